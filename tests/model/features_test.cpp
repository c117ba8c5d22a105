/*
 * Checks the geometry that features derive from their source lines: seam allowances, slots, marks,
 * notches and chamfers. A test sets up a small pattern or bare records with round coordinates,
 * fills in the parameters, runs the rebuild function and compares the resulting points with values
 * worked out by hand. Derived points are expected to follow their source, so several tests rebuild
 * a record after its source is changed or taken away and expect the old points to be gone. Tests
 * on a real pattern also validate it, to see that references stay sound.
 */
#include "model/features.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "model/elements.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/validate.h"

namespace {

// At 4000, the length of the straight test line, neighbouring floats are about 0.00024 apart, so
// this leaves room for accumulated rounding but not for a visible shift.
constexpr float kTol = 0.05f;

// An empty vector passes too, so a test that needs points must check the size separately.
bool AllFinite(const std::vector<TPointF>& points) {
  for (TPointF p : points)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  return true;
}

// A straight inner line from (0, 0) to (4000, 0) with a vertex every 1000.
TLine* StraightLine(PatternBuilder& b) {
  // The vertices lie at the fractions 0, 0.25, 0.5, 0.75 and 1, which makes the expected values
  // below easy to derive. The pattern owns the returned line.
  b.Inner({{0, 0}, {1000, 0}, {2000, 0}, {3000, 0}, {4000, 0}});
  return b.LastLine();
}

// The two vectors are set independently, so a test can give them different lengths on purpose.
void SetControls(TSeamAllow& sa, std::vector<float> positions, std::vector<float> widths) {
  sa.positions = std::move(positions);
  sa.widths = std::move(widths);
}

// ---------------------------------------------------------------------------------------
// Seam allowances

TEST(SeamAllowRebuild, WidthsAlongAStraightLine) {
  // A positive width lies right of the line's direction: below a line running to +x.
  struct Row {
    const char* name;
    std::vector<float> positions, widths;
    std::vector<float> wantDepth;  // per vertex, as -y
  };
  // Widths are interpolated between controls: growing from 0 to 600, the vertex at fraction 0.25
  // gets 150. Vertices outside the outermost of several controls get 0, while a single control
  // holds for the whole line. In the row with 0.01, that control lies 40 units from the first
  // vertex and lands on it, replacing the earlier 100 by 500; the widths then fall to 100 in steps
  // of 100.
  const Row rows[] = {
      {"parallel", {0, 1}, {300, 300}, {300, 300, 300, 300, 300}},
      {"growing", {0, 1}, {0, 600}, {0, 150, 300, 450, 600}},
      {"inner controls, zero outside", {0.25f, 0.75f}, {100, 100}, {0, 100, 100, 100, 0}},
      {"later control wins on a vertex", {0, 1, 0.01f}, {100, 100, 500}, {500, 400, 300, 200, 100}},
      {"one control holds everywhere", {0.5f}, {200}, {200, 200, 200, 200, 200}},
      {"no controls", {}, {}, {0, 0, 0, 0, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TPattern pattern;
    PatternBuilder b(pattern);
    StraightLine(b);
    b.SeamAllow();
    // The pattern is new for each row, so the head of the list is the allowance just added.
    TSeamAllow& sa = *b.CurrentPart().seamAllows;
    SetControls(sa, r.positions, r.widths);
    Rebuild(sa);
    ASSERT_EQ(sa.points.size(), r.wantDepth.size());
    for (size_t i = 0; i < sa.points.size(); ++i) {
      // The line runs along x, so an offset at right angles may change only y.
      EXPECT_NEAR(sa.points[i].x, 1000.0f * i, kTol) << i;
      EXPECT_NEAR(-sa.points[i].y, r.wantDepth[i], kTol) << i;
    }
    EXPECT_TRUE(PatternIsValid(pattern));
  }
}

TEST(SeamAllowRebuild, StretchBetweenFractions) {
  TPattern pattern;
  PatternBuilder b(pattern);
  StraightLine(b);
  b.SeamAllow(0.25f, 0.75f);
  TSeamAllow& sa = *b.CurrentPart().seamAllows;
  SetControls(sa, {0, 1}, {100, 100});
  Rebuild(sa);
  // The fractions 0.25 and 0.75 of 4000 give x = 1000 and x = 3000; with the vertex at 2000
  // between them that makes three points.
  ASSERT_EQ(sa.points.size(), 3u);
  EXPECT_NEAR(sa.points.front().x, 1000, kTol);
  EXPECT_NEAR(sa.points.back().x, 3000, kTol);
  for (TPointF p : sa.points) EXPECT_NEAR(p.y, -100, kTol);
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(SeamAllowRebuild, DamagedRecordsGiveFinitePointsOrNone) {
  TPattern pattern;
  PatternBuilder b(pattern);
  StraightLine(b);
  b.SeamAllow();
  TSeamAllow& sa = *b.CurrentPart().seamAllows;

  // More positions than widths, a position that is not a number, a width that is infinite.
  SetControls(sa, {0, NAN, 1}, {100, 200});
  // The unusable control and the missing width must not cost any vertex: the line's five points
  // are still expected.
  Rebuild(sa);
  EXPECT_EQ(sa.points.size(), 5u);
  EXPECT_TRUE(AllFinite(sa.points));
  SetControls(sa, {0, 1}, {INFINITY, 100});
  Rebuild(sa);
  EXPECT_TRUE(AllFinite(sa.points));

  // The start of the stretch is not a number from here on; this case asks only that no such value
  // reaches the points.
  sa.from = NAN;
  Rebuild(sa);
  EXPECT_TRUE(AllFinite(sa.points));

  // No source line, and a line without points: no allowance, the old one dropped.
  TLine* line = sa.line;
  // The line pointer was saved above because it is needed again for the case of a line without
  // points.
  sa.line = nullptr;
  Rebuild(sa);
  EXPECT_TRUE(sa.points.empty());
  sa.line = line;
  line->points.clear();
  Rebuild(sa);
  EXPECT_TRUE(sa.points.empty());
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(SeamAllowIsUniform, ByControlWidths) {
  struct Row {
    std::vector<float> widths;
    bool want;
  };
  // No widths and a single width count as uniform, and a difference of 1 in 300 is enough to count
  // as not uniform.
  const Row rows[] = {{{}, true}, {{300}, true}, {{300, 300, 300}, true}, {{300, 301}, false}};
  for (const Row& r : rows) {
    TSeamAllow sa;
    sa.widths = r.widths;
    // The positions are all equal, so only the widths can decide the result.
    sa.positions.assign(r.widths.size(), 0.5f);
    EXPECT_EQ(IsUniform(sa), r.want) << r.widths.size();
  }
}

// ---------------------------------------------------------------------------------------
// Slot lines

TEST(SlotRebuild, BuiltAroundTheStretch) {
  TPattern pattern;
  PatternBuilder b(pattern);
  TLine* line = StraightLine(b);
  TSlot* slot = NewSlot(b.CurrentPart().slots);
  slot->source = LineRef(line);
  slot->from = 0.25f;
  slot->to = 0.75f;
  slot->depth = 200;
  Rebuild(*slot);
  // The polygon is closed by repeating its first point, so even a plain rectangle has five points.
  ASSERT_GE(slot->points.size(), 5u);
  EXPECT_EQ(slot->points.front(), slot->points.back());
  // The start values lie far outside the line, so the first point replaces both.
  float x0 = 1e9f, x1 = -1e9f;
  for (TPointF p : slot->points) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    EXPECT_NEAR(std::fabs(p.y), 100, kTol);  // centred: 100 either side
  }
  EXPECT_NEAR(x0, 1000, kTol);
  EXPECT_NEAR(x1, 3000, kTol);

  // A one-sided slot lies on one side only.
  slot->flags |= kSlotOneSided;
  // The line runs to +x, so its right side is negative y, the same side a positive seam allowance
  // takes.
  Rebuild(*slot);
  for (TPointF p : slot->points) EXPECT_LE(p.y, kTol);
  EXPECT_TRUE(PatternIsValid(pattern));

  // A source of no polyline kind gives no polygon.
  slot->source = TElemRef{line, kKindMotif};
  // The pointer is still the same line and only the kind tag has changed, so it is the tag that
  // decides. The old polygon must be dropped, not kept.
  Rebuild(*slot);
  EXPECT_TRUE(slot->points.empty());
}

TEST(SlotBuildMirror, ReflectedAboutTheFoldSegment) {
  TSlot slot;
  slot.points = {{100, 0}, {300, 500}, {100, 0}};
  // Without a fold segment there is no axis, so the mirrored polygon stays empty.
  BuildMirror(slot);
  EXPECT_TRUE(slot.mirrored.empty());

  TPieceSeg fold;
  fold.working = {{0, 0}, {0, 400}, {0, 1000}};  // the y axis
  slot.foldSeg = &fold;
  // Reflection about the y axis only flips the sign of x: (300, 500) becomes (-300, 500).
  BuildMirror(slot);
  ASSERT_EQ(slot.mirrored.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(slot.mirrored[i].x, -slot.points[i].x, kTol);
    EXPECT_NEAR(slot.mirrored[i].y, slot.points[i].y, kTol);
  }

  // A fold segment without two working points leaves no mirror.
  fold.working.resize(1);
  // One point gives no direction for an axis. The three mirrored points of the previous call must
  // be cleared.
  BuildMirror(slot);
  EXPECT_TRUE(slot.mirrored.empty());
}

TEST(SlotGradeToSize, OnTheLinesGradedCopy) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.BasePoint({0, 0});
  TLine* line = StraightLine(b);
  b.GradedCopies(2);
  // The copies hang on the line as a chain, so size 0 is line->graded and size 1 is the one after
  // it.
  TLine* copy1 = line->graded->graded;
  // Only this copy is moved up, so the slot's y shows which copy it was built on.
  for (TPointF& p : copy1->points) p.y += 1000;
  TSlot* slot = NewSlot(b.CurrentPart().slots);
  slot->source = LineRef(line);
  slot->to = 1;
  slot->depth = 200;

  // With a depth of 200 the slot around the copy at y = 1000 spans 900 to 1100. The source must
  // still name the base line afterwards, as the next check shows.
  EXPECT_TRUE(GradeToSize(*slot, 1));
  EXPECT_EQ(slot->source, LineRef(line));
  for (TPointF p : slot->points) EXPECT_NEAR(p.y, 1000, 100 + kTol);
  EXPECT_TRUE(PatternIsValid(pattern));

  const std::vector<TPointF> graded = slot->points;
  // Sizes 0 and 1 exist, so 2 and -1 are out of range; a refused call must leave the last polygon
  // in place.
  EXPECT_FALSE(GradeToSize(*slot, 2));  // only two copies
  EXPECT_FALSE(GradeToSize(*slot, -1));
  EXPECT_EQ(slot->points, graded);

  // A piece segment is not graded; seam allowances and symmetry lines are rebuilt as they are.
  TPieceSeg seg;
  slot->source = PieceSegRef(&seg);
  EXPECT_FALSE(GradeToSize(*slot, 0));
  TSymLine sym;
  sym.points = {{0, 0}, {0, 2000}};
  slot->source = TElemRef{&sym, kKindSymLine};
  // The symmetry line is vertical and the depth still 200, so the slot lies 100 to either side of
  // x = 0.
  EXPECT_TRUE(GradeToSize(*slot, 0));
  for (TPointF p : slot->points) EXPECT_NEAR(std::fabs(p.x), 100, kTol);
  // seg and sym are locals declared after the pattern and are destroyed before it, so the slot is
  // pointed back at a line the pattern owns.
  slot->source = LineRef(line);
}

// ---------------------------------------------------------------------------------------
// Marks

struct MarkCase {
  const char* name;
  std::vector<TPointF> second;
  std::vector<TPointF> want;  // T1, W, T2; empty: no mark
};

TEST(MarkBuildOnLines, TickAtTheCrossing) {
  // With fraction 0.5 the walk starts at (2000, 0). For the row "ahead" it meets the second line
  // at (3000, 0): the apex W lies the depth of 100 back toward the start, at 2900, and the width
  // of 200 puts the arms 100 to either side. When the crossing is behind the start, the apex is at
  // 1100 and the arms swap sides, because they follow the direction of the walk.
  const std::vector<TPointF> first{{0, 0}, {1000, 0}, {2000, 0}, {3000, 0}, {4000, 0}};
  const MarkCase rows[] = {
      // From (2000, 0) the walk heads toward the second line.
      {"ahead", {{3000, -1000}, {3000, 1000}}, {{3000, 100}, {2900, 0}, {3000, -100}}},
      {"behind", {{1000, -1000}, {1000, 1000}}, {{1000, -100}, {1100, 0}, {1000, 100}}},
      // Crossed on two segments ahead: the mark stands at the last crossing.
      {"last crossing",
       {{2500, -1000}, {2500, 1000}, {3500, 1000}, {3500, -1000}},
       {{3500, 100}, {3400, 0}, {3500, -100}}},
      {"never crossed", {{1000, 500}, {3000, 500}}, {}},
  };
  for (const MarkCase& r : rows) {
    SCOPED_TRACE(r.name);
    TMark mark;
    mark.fraction = 0.5f;
    mark.depth = 100;
    mark.width = 200;
    BuildOnLines(first, mark, r.second);
    ASSERT_EQ(mark.points.size(), r.want.size());
    for (size_t i = 0; i < r.want.size(); ++i) {
      EXPECT_NEAR(mark.points[i].x, r.want[i].x, kTol) << i;
      EXPECT_NEAR(mark.points[i].y, r.want[i].y, kTol) << i;
    }
  }
}

// Lines that no longer cross leave the mark without its old polygon, as a reopened pattern
// has it (the polygon is not stored).
TEST(MarkBuildOnLines, HasNoPointsWithoutACrossing) {
  // One pass has two lines that never meet, the other has no points at all. Both start with an old
  // polygon and with a fraction and depth that are not numbers.
  for (bool lines : {true, false}) {
    TMark mark;
    mark.points = {{1, 1}, {2, 2}, {3, 3}};
    mark.fraction = NAN;
    mark.depth = NAN;
    if (lines) BuildOnLines(std::vector<TPointF>{{0, 0}, {4000, 0}}, mark, std::vector<TPointF>{{0, 500}, {10, 500}});
    else BuildOnLines({}, mark, {});
    EXPECT_TRUE(mark.points.empty());
  }
}

TEST(MarkRebuild, ReadsBothLinesOfAPart) {
  TPattern pattern;
  PatternBuilder b(pattern);
  TLine* a = StraightLine(b);
  b.Inner({{3000, -1000}, {3000, 1000}});
  TLine* c = b.LastLine();
  auto owned = std::make_unique<TMark>();
  TMark* mark = owned.get();
  // The part takes the record over here and mark is only a borrowed pointer. Setting the head
  // directly is enough because the part has no other marks.
  b.CurrentPart().marks = owned.release();
  mark->first = LineRef(a);
  mark->second = LineRef(c);
  mark->fraction = 0.5f;
  mark->depth = 100;
  mark->width = 200;
  Rebuild(*mark);
  ASSERT_EQ(mark->points.size(), 3u);
  // The second point is the apex, 100 short of the crossing at x = 3000.
  EXPECT_NEAR(mark->points[1].x, 2900, kTol);
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(MarkCutIntoOutline, SplicesTheVWhenBothArmsCross) {
  const std::vector<TPointF> square{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}};
  TMark mark;
  // Both arm ends lie on the top edge, y = 1000, and the apex is 100 inside, so the V can be
  // spliced into that edge and adds its three points.
  mark.points = {{400, 1000}, {500, 900}, {600, 1000}};
  std::vector<TPointF> outline = square;
  ASSERT_TRUE(CutIntoOutline(mark, outline));
  EXPECT_EQ(outline.size(), square.size() + 3);
  bool hasApex = false;
  for (TPointF p : outline) hasApex = hasApex || PtEqual(p, {500, 900});
  EXPECT_TRUE(hasApex);

  // Arms that stay inside the outline, and a mark never built, leave it as it was.
  mark.points = {{450, 500}, {500, 400}, {550, 500}};
  outline = square;
  // These arms end in the middle of the square and meet no edge. The outline is compared in full
  // because a refusal must not leave it half cut.
  EXPECT_FALSE(CutIntoOutline(mark, outline));
  EXPECT_EQ(outline, square);
  EXPECT_FALSE(CutIntoOutline(TMark{}, outline));
  EXPECT_EQ(outline, square);
}

// ---------------------------------------------------------------------------------------
// Notches

TEST(NewNotchAt, CutIntoThePartOutline) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Line({{0, 0}, {1000, 0}}).Line({{1000, 0}, {1000, 1000}}).Line({{1000, 1000}, {0, 1000}}).Closed();
  TPart& part = b.CurrentPart();
  for (bool cut : {true, false}) {
    TNotch* notch = NewNotchAt({500, 0}, part, cut, 80, 0.5f);
    // Only the output bits are compared, since the flags word carries other settings as well.
    EXPECT_EQ(notch->flags & kElemOutputMask, cut ? kOutFullCut : kOutPen);
    EXPECT_FLOAT_EQ(notch->depth, 80);
    EXPECT_FLOAT_EQ(notch->angle, 0.5f);
    ASSERT_EQ(notch->points.size(), 3u);
    EXPECT_NEAR(notch->points[1].x, 500, kTol);
    // The square's interior lies above the edge y = 0, so a depth of 80 puts the apex at (500,
    // 80).
    EXPECT_NEAR(notch->points[1].y, 80, kTol);  // the apex points into the part
    EXPECT_NEAR(notch->points[0].y, 0, kTol);
    EXPECT_NEAR(notch->points[2].y, 0, kTol);
  }
  EXPECT_TRUE(PatternIsValid(pattern));

  // Position, depth and angle are all unusable here, and the record is still created. Its points
  // must be finite, or there may be none.
  TNotch* bad = NewNotchAt({NAN, 0}, part, true, INFINITY, NAN);
  EXPECT_TRUE(AllFinite(bad->points));
  EXPECT_TRUE(PatternIsValid(pattern));
}

// ---------------------------------------------------------------------------------------
// Chamfers

void ExpectOnCircle(const TChamfer& c, float radius) {
  for (TPointF p : c.points) EXPECT_NEAR(Distance(p, c.centre), radius, 1.0f);
}

TEST(ChamferRebuild, RoundsACorner) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Inner({{0, 0}, {2000, 0}});
  TLine* a = b.LastLine();
  b.Inner({{0, 0}, {0, 2000}});
  TLine* c = b.LastLine();
  TChamfer* ch = NewChamfer(b.CurrentPart().chamfers);
  ch->first = LineRef(a);
  ch->second = LineRef(c);
  ch->radius = 500;
  // The lines leave the corner along +x and +y, so a circle of radius 500 touching both has its
  // centre at (500, 500) and meets them at (500, 0) and (0, 500), where the arc begins and ends.
  Rebuild(*ch);
  ASSERT_GE(ch->points.size(), 3u);
  EXPECT_NEAR(ch->centre.x, 500, kTol);
  EXPECT_NEAR(ch->centre.y, 500, kTol);
  EXPECT_NEAR(ch->points.front().x, 500, kTol);
  EXPECT_NEAR(ch->points.front().y, 0, kTol);
  EXPECT_EQ(ch->points.back(), (TPointF{0, 500}));
  ExpectOnCircle(*ch, 500);
  EXPECT_NEAR(Distance(ch->middle, ch->centre), 500, kTol);
  // The point of the circle nearest the corner is at about (146, 146); the opposite side of the
  // circle would give an x above 500.
  EXPECT_LT(ch->middle.x, 500);  // toward the corner
  EXPECT_TRUE(PatternIsValid(pattern));

  // With 0x20000 the first line is used from its other end: the same round.
  const std::vector<TPointF> round = ch->points;
  a->points = {{2000, 0}, {0, 0}};
  ch->flags |= kChamferFirstOtherEnd;
  Rebuild(*ch);
  EXPECT_EQ(ch->points, round);
  EXPECT_EQ(a->points, (std::vector<TPointF>{{2000, 0}, {0, 0}}));  // the source stays
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(ChamferRebuild, BridgesEndsApartWithAHalfCircle) {
  // Two lines running down from (0, 0) and (1000, 0): the bridge rounds over the top.
  for (float radius : {300.0f, 0.0f}) {
    SCOPED_TRACE(radius);
    TLine a, c;
    a.points = {{0, 0}, {0, -2000}};
    c.points = {{1000, 0}, {1000, -2000}};
    TChamfer ch;
    ch.first = LineRef(&a);
    ch.second = LineRef(&c);
    ch.radius = radius;
    Rebuild(ch);
    ASSERT_GE(ch.points.size(), 10u);
    EXPECT_EQ(ch.points.front(), (TPointF{0, 0}));
    EXPECT_EQ(ch.points.back(), (TPointF{1000, 0}));
    EXPECT_NEAR(ch.centre.x, 500, kTol);
    // The centre lies between the two ends at y = 0, which puts the top of the arc at y = 500,
    // away from the lines.
    EXPECT_NEAR(ch.middle.y, 500, kTol);
    ExpectOnCircle(ch, 500);
  }
}

TEST(ChamferRebuild, PieceSegmentsUseTheirWorkingPoints) {
  TPieceSeg s1, s2;
  // The cut points lie far from the corner, so an arc built from them could not have its centre at
  // (500, 500).
  s1.cut = {{5000, 5000}, {6000, 5000}};
  s1.working = {{0, 0}, {2000, 0}};
  s2.working = {{0, 0}, {0, 2000}};
  TChamfer ch;
  ch.first = PieceSegRef(&s1);
  ch.second = PieceSegRef(&s2);
  ch.radius = 500;
  Rebuild(ch);
  EXPECT_NEAR(ch.centre.x, 500, kTol);
  EXPECT_NEAR(ch.centre.y, 500, kTol);

  // A source without points leaves no arc.
  s2.working.clear();
  // The arc of the first rebuild is still stored at this point, so the call has to clear it and
  // not just return early.
  Rebuild(ch);
  EXPECT_TRUE(ch.points.empty());
}

}  // namespace

/*
 * Checks the free functions that search lists of pattern elements: picking and rubber-band
 * selection by box, visibility through references, occupied ranges, matching of ends, extents and
 * use by pieces. Elements come either from PatternBuilder or from stack objects wired by hand
 * through next pointers and kind-tagged references, since the queries walk plain linked
 * structures. Tests share just one constant box, but inside a test the order counts: flags set for
 * one expectation stay in force until they are cleared for the next.
 */
#include "model/queries.h"

#include <gtest/gtest.h>

#include <vector>

#include "geometry/chain.h"
#include "model/elements.h"
#include "model/line.h"
#include "tests/support/pattern_builder.h"

namespace {

// Members run min x, min y, max x, max y, and points on the border count as inside.
constexpr TBoxF kBox{0, 0, 100, 100};

// Each element would hit the box if visible. The inner line crosses it with both ends outside, and
// the others sit at its centre, so the hidden flag alone explains every miss. Picks skip records
// matching the mask passed in, while SelectInRect takes no mask and rejects hidden records itself.
TEST(KindQueries, HiddenRecordsAreNeverPickedNorSelected) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Inner({{-50, 50}, {150, 50}}).StitchMark({50, 50}).Motif({50, 50});
  TPart& part = b.CurrentPart();
  part.innerLines->flags |= kFlagHidden;
  part.stitchMarks->flags |= kFlagHidden;
  part.motifs->flags |= kFlagHidden;
  TText* text = NewText(part.texts);
  text->x = 50;
  text->y = 50;
  text->flags |= kFlagHidden;

  int index = -1;
  EXPECT_EQ(PickInRect(index, part.innerLines, kBox, kFlagHidden), nullptr);
  EXPECT_EQ(PickInRect(part.stitchMarks, kFlagHidden, kBox), nullptr);
  EXPECT_EQ(PickInRect(part.motifs, kFlagHidden, kBox), nullptr);
  EXPECT_EQ(PickInRect(part.texts, kFlagHidden, kBox), nullptr);
  for (int flag : {0, 1}) {
    EXPECT_FALSE(SelectInRect(part.innerLines, kBox, flag));
    EXPECT_FALSE(SelectInRect(part.stitchMarks, kBox, flag));
    EXPECT_FALSE(SelectInRect(part.motifs, kBox, flag));
    EXPECT_FALSE(SelectInRect(part.texts, kBox, flag));
  }
  EXPECT_EQ(part.innerLines->flags & kFlagSelected, 0u);
  // A zero mask picks the hidden line all the same.
  EXPECT_EQ(PickInRect(index, part.innerLines, kBox, 0), part.innerLines);
  // The line has a single segment, from point 0 to point 1, and the end index is what gets
  // reported.
  EXPECT_EQ(index, 1);
}

// The line-like picks report the end index of the touching segment; the piece-segment pick
// reports the vertex in the box, or the touching segment's end nearer the box centre.
TEST(KindQueries, PickIndexNearSegmentEnds) {
  const std::vector<TPointF> points = {{0, 0}, {1000, 0}, {2000, 0}};
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Inner({{0, 0}, {1000, 0}, {2000, 0}});
  TLine* line = b.CurrentPart().innerLines;
  line->points = points;
  line->offset = points;
  TSeamAllow allowance;
  allowance.points = points;
  TSymLine symLine;
  symLine.points = points;
  TPieceSeg seg;
  seg.working = points;
  // The two expected columns differ because a box may touch a segment far from its end. The box
  // from 1200 to 1210 has its centre at 1205, 205 from vertex 1 and 795 from vertex 2, so the
  // segment end is 2 but the vertex is 1. The box over the middle vertex touches both segments,
  // and the first one wins.
  const struct {
    const char* name;
    TBoxF box;
    int segmentEnd;
    int vertex;
  } cases[] = {
      {"over the first vertex", {-5, -5, 20, 5}, 1, 0},
      {"over the middle vertex", {990, -5, 1010, 5}, 1, 1},
      {"inside the second segment, nearer its start", {1200, -5, 1210, 5}, 2, 1},
      {"inside the second segment, nearer its end", {1790, -5, 1800, 5}, 2, 2},
      {"over the last vertex", {1995, -5, 2010, 5}, 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset before each pick, because the line-like picks expect the same value and a stale index
    // would hide one that failed to write its own.
    int index = -1;
    EXPECT_EQ(PickInRect(index, line, c.box, 0), line);
    EXPECT_EQ(index, c.segmentEnd);
    index = -1;
    EXPECT_EQ(PickOffsetInRect(index, line, c.box), line);
    EXPECT_EQ(index, c.segmentEnd);
    index = -1;
    EXPECT_EQ(PickInRect(index, &allowance, c.box), &allowance);
    EXPECT_EQ(index, c.segmentEnd);
    index = -1;
    EXPECT_EQ(PickInRect(index, &symLine, c.box), &symLine);
    EXPECT_EQ(index, c.segmentEnd);
    index = -1;
    EXPECT_EQ(PickInRect(index, &seg, c.box), &seg);
    EXPECT_EQ(index, c.vertex);
  }
}

// Mode 0 selects only lines wholly inside the box, mode 1 also those that merely touch it. The
// second line leaves the box at x = 100 on its way to 200, so it tells the modes apart.
TEST(KindQueries, RubberBandTouchingAndInside) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Inner({{10, 10}, {90, 90}}).Inner({{50, 50}, {200, 50}});
  TPart& part = b.CurrentPart();
  TLine* inside = part.innerLines;
  TLine* cut = inside->next;

  EXPECT_TRUE(SelectInRect(part.innerLines, kBox, 0));
  EXPECT_NE(inside->flags & kFlagSelected, 0u);
  EXPECT_EQ(cut->flags & kFlagSelected, 0u);
  // The result says whether anything was deselected, hence true and then false. It also gives the
  // second mode a clean start.
  EXPECT_TRUE(ClearSelectionAll(part.innerLines));
  EXPECT_FALSE(ClearSelectionAll(part.innerLines));

  EXPECT_TRUE(SelectInRect(part.innerLines, kBox, 1));
  EXPECT_NE(inside->flags & kFlagSelected, 0u);
  EXPECT_NE(cut->flags & kFlagSelected, 0u);
}

// The outline is a diamond reaching 50 from its centre. The first box holds the centre but lies
// clear of the outline; the second holds the outline point (550, 500) but not the centre. Either
// is enough for a hit.
TEST(KindQueries, StitchMarkHitsByOutlineOrCentre) {
  TDZ mark;
  mark.x = 500;
  mark.y = 500;
  mark.points = {{450, 500}, {500, 550}, {550, 500}, {500, 450}, {450, 500}};
  EXPECT_TRUE(HitsRect(TBoxF{490, 490, 510, 510}, mark));   // the centre
  EXPECT_TRUE(HitsRect(TBoxF{540, 490, 560, 510}, mark));   // the circle
  EXPECT_FALSE(HitsRect(TBoxF{0, 0, 100, 100}, mark));
  EXPECT_TRUE(PtInRectF({100, 0}, kBox));                   // borders count
  EXPECT_FALSE(PtInRectF({100.01f, 0}, kBox));
}

TEST(KindQueries, DependentVisibilityFollowsWhatItIsBuiltOn) {
  TLine line, axis;
  TSeamAllow sa;
  sa.line = &line;
  TSymLine sym;
  sym.master = {&sa, kKindSeamAllow};
  sym.axis = &axis;
  TSlot slot;
  slot.source = {&sym, kKindSymLine};
  TMark mark;
  mark.first = {&slot, kKindSlot};
  mark.second = {&line, kKindLine};
  TPieceSeg seg;
  TChamfer chamfer;
  chamfer.first = {&seg, kKindPieceSeg};
  chamfer.second = {&sa, kKindSeamAllow};
  TDZ stitch;
  TSymElem elem;
  elem.master = {&stitch, kKindStitchMark};
  elem.axis = &axis;

  // Baseline with nothing hidden, so each later false comes from the one flag just set.
  EXPECT_TRUE(IsVisible(sym) && IsVisible(slot) && IsVisible(mark) && IsVisible(chamfer) && IsVisible(elem));
  // Hiding the line must travel the whole chain: allowance, symmetric line, slot, mark. The
  // chamfer follows through its second reference, while elem rests on the stitch mark and the axis
  // and stays visible.
  line.flags |= kFlagHidden;
  EXPECT_FALSE(IsVisible(sa));
  EXPECT_FALSE(IsVisible(sym));
  EXPECT_FALSE(IsVisible(slot));
  EXPECT_FALSE(IsVisible(mark));
  EXPECT_FALSE(IsVisible(chamfer));
  EXPECT_TRUE(IsVisible(elem));
  line.flags = 0;
  axis.flags |= kFlagHidden;
  EXPECT_FALSE(IsVisible(sym));
  EXPECT_FALSE(IsVisible(elem));
  axis.flags = 0;
  stitch.flags |= kFlagHidden;
  EXPECT_FALSE(IsVisible(elem));

  // A hidden mark is skipped by the pick.
  line.flags |= kFlagHidden;
  // The diagonal lies within the box, so only the hidden line can make the first pick fail.
  mark.points = {{0, 0}, {100, 100}};
  EXPECT_EQ(PickInRect(&mark, kBox), nullptr);
  line.flags = 0;
  EXPECT_EQ(PickInRect(&mark, kBox), &mark);
}

TEST(KindQueries, RangeIsFree) {
  TLine line, other;
  TShared s;
  s.line = &line;
  s.fraction = {0.2f, 0.3f, 0.5f, 0.6f};
  struct Row {
    const char* name;
    float a, b;
  };
  const Row rows[] = {
      {"touching below", 0.1f, 0.2f}, {"touching above", 0.6f, 0.9f},
      {"apart", 0.7f, 0.8f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_TRUE(RangeIsFree(&s, &line, r.a, r.b));
  }
  const Row taken[] = {
      {"equal", 0.2f, 0.6f}, {"equal reversed", 0.6f, 0.2f}, {"overlap low", 0.1f, 0.3f},
      {"overlap high", 0.5f, 0.9f}, {"inside", 0.3f, 0.4f}, {"around", 0.1f, 0.9f},
      {"same start", 0.2f, 0.4f},
  };
  for (const Row& r : taken) {
    SCOPED_TRACE(r.name);
    EXPECT_FALSE(RangeIsFree(&s, &line, r.a, r.b));
  }
  EXPECT_TRUE(RangeIsFree(&s, &other, 0.2f, 0.6f));
  // Leaving the record itself out lets it keep its own range.
  EXPECT_TRUE(RangeIsFreeExcept(&s, &s, 0.2f, 0.6f));
  EXPECT_EQ(FindAt(&s, &line, 0.4f), &s);
  // The border is outside the span for a point lookup as well.
  EXPECT_EQ(FindAt(&s, &line, 0.2f), nullptr);

  TDZ driven;
  TFixDist rule;
  rule.driven = {&driven, kKindStitchMark};
  rule.fraction = {0.2f, 0.3f, 0.5f, 0.6f};
  EXPECT_FALSE(RangeIsFree(&rule, &driven, 0.2f, 0.6f));
  EXPECT_TRUE(RangeIsFree(&rule, &driven, 0.6f, 0.7f));
  EXPECT_EQ(FindAt(&rule, &driven, 0.5f), &rule);
}

// The reported end is 1 for a start point and 0 for a last point. The closed line has (10, 10) at
// both, and the start wins.
TEST(KindQueries, FindByEndPointPrefersTheStart) {
  TLine* lines = nullptr;
  TLine* open = NewLine(lines, 0);
  open->points = {{0, 0}, {5, 5}};
  TLine* closed = NewLine(lines, 0);
  closed->points = {{10, 10}, {20, 10}, {10, 10}};
  int end = -1;
  EXPECT_EQ(FindByEndPoint({10, 10}, lines, nullptr, end), closed);
  EXPECT_EQ(end, 1);
  EXPECT_EQ(FindByEndPoint({5, 5}, lines, nullptr, end), open);
  EXPECT_EQ(end, 0);
  // The third argument excludes a line, and no other line ends at (5, 5).
  EXPECT_EQ(FindByEndPoint({5, 5}, lines, open, end), nullptr);
  FreeLineList(lines);
}

TEST(KindQueries, SegmentAtAnEnd) {
  TPieceSeg a, b;
  a.working = {{0, 0}, {100, 0}};
  b.working = {{100, 0}, {100, 100}};
  a.next = &b;
  int end = -1;
  // A point 0.005 off still matches. The end of a and the start of b coincide here, so list order
  // decides until a is excluded.
  EXPECT_EQ(FindAtEnd(end, &a, {100.005f, 0}, nullptr), &a);
  EXPECT_EQ(end, 0);
  EXPECT_EQ(FindAtEnd(end, &a, {100, 0}, &a), &b);
  EXPECT_EQ(end, 1);
  EXPECT_EQ(FindAtEnd(end, &a, {50, 0}, nullptr), nullptr);
}

TEST(KindQueries, ChamferAtLineEnds) {
  TLine a, b, c;
  TChamfer ch;
  ch.first = {&a, kKindLine};
  ch.second = {&b, kKindLine};
  ch.flags = kChamferFirstOtherEnd;  // the end of a, the start of b
  // The first number goes with the first line passed and the second with the other, again 1 for
  // start and 0 for end. One matching side suffices, as c is not part of the chamfer.
  EXPECT_EQ(FindAtLineEnds(0, &ch, 0, &a, &c), &ch);
  EXPECT_EQ(FindAtLineEnds(1, &ch, 1, &a, &c), nullptr);
  EXPECT_EQ(FindAtLineEnds(0, &ch, 1, &c, &b), &ch);
  EXPECT_EQ(FindAtLineEnds(1, &ch, 0, &c, &b), nullptr);
}

TEST(KindQueries, BoxesAndPreviewExtent) {
  TLine* lines = nullptr;
  TLine* l = NewLine(lines, 0);
  l->points = {{10, 20}, {30, -5}};
  l->vertices = {{10, 20, 0}, {30, -5, 0}, {40, 0, 0}};
  l->flags |= kFlagHidden;
  // Preset to odd values to show that a list with nothing visible empties the box.
  TBoxF box{1, 2, 3, 4};
  EXPECT_FALSE(ListBox(lines, box));
  EXPECT_EQ(box, TBoxF{});
  l->flags &= ~kFlagHidden;
  EXPECT_TRUE(ListBox(lines, box));
  EXPECT_EQ(box, (TBoxF{10, -5, 30, 20}));

  bool first = true;
  int total = 0;
  TLine* graded = NewLine(lines, 0);
  graded->flags |= kLineGradedCopy;
  graded->vertices = {{1000, 1000, 0}};
  // The extent comes from vertices, not points: the vertex at x = 40 widens the box from 30 to 40.
  // The total is one more than the three vertices.
  PreviewExtent(lines, box, total, first);
  EXPECT_EQ(total, 4);  // the graded copy is not written, so not counted
  EXPECT_EQ(box, (TBoxF{10, -5, 40, 20}));

  TLineRef* refs = MakeLineRefList(lines);
  ASSERT_NE(refs, nullptr);
  l->flags |= kFlagHidden;
  TLineRef* visible = MakeLineRefList(lines);
  EXPECT_EQ(visible->line, graded);
  EXPECT_EQ(visible->next, nullptr);
  int index = -1;
  bool hit = false;
  // This list was made before the line was hidden and still holds it; vertex 2, at (40, 0), is the
  // one in the box.
  EXPECT_EQ(PickLineRefPoint(refs, 1, TBoxF{35, -1, 45, 1}, index, hit), refs);
  EXPECT_TRUE(hit);
  EXPECT_EQ(index, 2);
  FreeLineRefList(refs);
  FreeLineRefList(visible);
  FreeLineList(lines);
}

// Being in the part is not use. The line counts as used through a piece segment, the mark only
// once an element of the piece refers to it.
TEST(KindQueries, NoneUses) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Line({{0, 0}, {100, 0}}).StitchMark({5, 5}).Piece(1).Seg(LineRef(b.LastLine()));
  TDZ* unused = b.LastStitchMark();
  EXPECT_FALSE(NoneUses(pattern.pieces, b.LastLine()));
  EXPECT_TRUE(NoneUses(pattern.pieces, unused));
  b.Elem(StitchMarkRef(unused));
  EXPECT_FALSE(NoneUses(pattern.pieces, unused));
}

}  // namespace

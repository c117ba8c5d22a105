/*
 * Checks how stitch marks and motifs are created, resized, converted, mirrored, graded, shown and
 * scaled. Most tests fill a pattern through the builder, call one operation, compare coordinates,
 * flags and links with worked values, and end by validating the whole pattern. Elements made
 * outside the builder have to be linked into the pattern's lists before that check, or it would
 * not cover them. Chains returned as copies are freed by the test, while a chain given to a motif
 * stays with it.
 */
#include "model/stitchmark.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/chain.h"
#include "geometry/list.h"
#include "model/elements.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/validate.h"

namespace {

// Every point of the ring lies at radius r from c, and the ring is closed.
void ExpectCircle(const std::vector<TPointF>& ring, TPointF c, float r) {
  // A fatal check leaves only this helper, not the calling test; it must come first because
  // front() and back() on an empty ring are undefined.
  ASSERT_GE(ring.size(), 5u);
  EXPECT_EQ(ring.front(), ring.back());
  for (TPointF p : ring) EXPECT_NEAR(std::hypot(p.x - c.x, p.y - c.y), r, 0.05f * r);
}

// Five points, the first repeated to close the ring. Corner 1 is the one at x + side, which the
// mirror test relies on.
TPolyline* Square(float x, float y, float side) {
  return NewPolyline({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}});
}

// Entry 0 is the mark itself and entry i + 1 is graded copy i, reached through the graded links
// rather than next.
std::vector<bool> Hidden(const TDZ& mark) {
  std::vector<bool> hidden{(mark.flags & kFlagHidden) != 0};
  for (const TDZ* c = mark.graded; c != nullptr; c = c->graded) hidden.push_back((c->flags & kFlagHidden) != 0);
  return hidden;
}

TEST(StitchMarks, NewMarkTakesModeFromCutFlagAndBuildsCircleOfAtLeast40) {
  struct Case { bool cut; float diameter; uint32_t mode; float radius; };
  // Diameters 10 and 0 both give radius 20, since the outline is never drawn less than 40 across;
  // the stored diameter still keeps the value passed in.
  for (const Case& c : {Case{true, 100, kOutFullCut, 50}, Case{false, 10, kOutPen, 20},
                        Case{false, 0, kOutPen, 20}}) {
    TPattern pattern;
    PatternBuilder b(pattern);
    b.BasePoint({0, 0});
    TDZ* mark = NewStitchMarkAt(pattern.first.stitchMarks, {300, -200}, b.LastBasePoint(), c.cut, c.diameter);
    EXPECT_EQ(mark->flags & kElemOutputMask, c.mode);
    EXPECT_TRUE(mark->flags & kElemFolds);
    EXPECT_EQ(mark->diameter, c.diameter);
    EXPECT_EQ(mark->basePoint, b.LastBasePoint());
    ExpectCircle(mark->points, {300, -200}, c.radius);
    EXPECT_TRUE(PatternIsValid(pattern));
  }
}

TEST(StitchMarks, NeedleCircleRaisesPenTo40AndCutsTo150) {
  struct Case { int mode; float diameter; float radius; };
  // Mode 1 raises 10 to 40, so radius 20. The other modes raise 100 to 150, so radius 75, but
  // leave 200 alone. NaN ends at the minimum too instead of spreading into the points.
  for (const Case& c : {Case{1, 100, 50}, Case{1, 10, 20}, Case{2, 100, 75}, Case{3, 100, 75},
                        Case{4, 200, 100}, Case{3, std::numeric_limits<float>::quiet_NaN(), 75}}) {
    std::vector<TPointF> out;
    const int n = NeedleCircle(out, c.mode, c.diameter);
    EXPECT_EQ(n, static_cast<int>(out.size()));
    ExpectCircle(out, {0, 0}, c.radius);
  }
  // The vector starts filled to show that old contents are replaced, not appended to. A diameter
  // of exactly zero is not raised to 150: it yields the single point at the origin.
  std::vector<TPointF> out{{5, 5}, {6, 6}};
  EXPECT_EQ(NeedleCircle(out, 3, 0), 1);
  EXPECT_EQ(out, (std::vector<TPointF>{{0, 0}}));
}

TEST(StitchMarks, SetDiameterRebuildsOutlineAndTheGuidesOfItsRules) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.BasePoint({0, 0}).Line({{0, 0}, {1000, 0}}).StitchMark({500, 300}, 100).FixDist();
  TDZ* mark = b.LastStitchMark();
  BuildOutline(*mark);
  b.StitchMark({800, 300}, 100).FixDist();  // a rule driving another mark
  // The rules stand in the order they were built: the head drives the mark at {500, 300}, the next
  // one the mark at {800, 300}.
  TFixDist* own = pattern.first.fixDists;
  TFixDist* other = own->next;
  BuildOutline(*b.LastStitchMark());

  // The same diameter changes nothing.
  mark->points = {{1, 1}};
  // The one-point outline set above is a marker: any rebuild would overwrite it, so its survival
  // proves the early return.
  EXPECT_FALSE(SetDiameter(pattern.first.fixDists, *mark, 100));
  EXPECT_EQ(mark->points, (std::vector<TPointF>{{1, 1}}));
  EXPECT_EQ(own->guide, nullptr);
  // A diameter that is not finite is refused like an unchanged one, with false returned.
  EXPECT_FALSE(SetDiameter(pattern.first.fixDists, *mark, std::numeric_limits<float>::infinity()));

  EXPECT_TRUE(SetDiameter(pattern.first.fixDists, *mark, 300));
  EXPECT_EQ(mark->diameter, 300);
  ExpectCircle(mark->points, {500, 300}, 150);
  ASSERT_NE(own->guide, nullptr);
  EXPECT_EQ(own->guide->points, mark->points);
  // Only rules driving the resized mark get a new guide; the neighbour's stays null.
  EXPECT_EQ(other->guide, nullptr);
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(StitchMarks, SetDiameterAllReportsWhetherAnyChanged) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.StitchMark({0, 0}, 200).StitchMark({1000, 0}, 100);
  TDZ* first = pattern.first.stitchMarks;
  first->points = {{7, 7}};
  // The result is true on account of the second mark alone, which goes from 100 to 200.
  EXPECT_TRUE(SetDiameterAll(first, 200));
  EXPECT_EQ(first->points, (std::vector<TPointF>{{7, 7}}));  // already 200: left alone
  ExpectCircle(first->next->points, {1000, 0}, 100);
  EXPECT_FALSE(SetDiameterAll(first, 200));
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(StitchMarks, ConversionsKeepModeBasePointAndAxisOnly) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.BasePoint({0, 0}).Line({{0, -1000}, {0, 1000}}).StitchMark({500, 300}, 120);
  TDZ* mark = b.LastStitchMark();
  mark->flags = kElemFolds | kFlagSelected | kOutFullCut;
  mark->symAxis = b.LastLine();

  TPolyline* shape = Square(10, 10, 20);
  // The first argument is the point of the shape that lands on the mark: {10, 10} moves to {500,
  // 300}, so every corner shifts by {490, 290}.
  TMotif* motif = ToMotif({10, 10}, *mark, shape);
  EXPECT_EQ(motif->flags, kElemFolds | kOutFullCut);  // selection not carried over
  EXPECT_EQ(motif->x, 500);
  EXPECT_EQ(motif->y, 300);
  EXPECT_EQ(motif->basePoint, mark->basePoint);
  EXPECT_EQ(motif->symAxis, mark->symAxis);
  ASSERT_NE(motif->chain, shape);
  EXPECT_EQ(motif->chain->points.front(), (TPointF{500, 300}));
  EXPECT_EQ(shape->points.front(), (TPointF{10, 10}));  // the source shape is copied
  FreeChain(shape);
  ASSERT_EQ(AppendMotif(pattern.first.motifs, motif), 1);

  // Half cut differs from the mark's full cut, so the check below shows that the mode comes from
  // the motif; the hidden flag must be dropped.
  motif->flags = kElemFolds | kOutHalfCut | kFlagHidden;
  TDZ* back = ToStitchMark(*motif, 80);
  EXPECT_EQ(back->flags, kElemFolds | kOutHalfCut);
  EXPECT_EQ(back->basePoint, mark->basePoint);
  EXPECT_EQ(back->symAxis, mark->symAxis);
  ExpectCircle(back->points, {500, 300}, 40);
  ASSERT_EQ(AppendStitchMark(pattern.first.stitchMarks, back), 1);
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(StitchMarks, MirrorsAboutTheLineThroughTwoPoints) {
  RotationSaver keep;
  TPattern pattern;
  PatternBuilder b(pattern);
  b.StitchMark({300, 100}, 100);
  TDZ* mark = b.LastStitchMark();
  BuildOutline(*mark);

  // Outline mirrored into a new chain about y = x; the mark stays.
  TPolyline* mirrored = MirroredOutline(*mark, {1000, 1000}, {0, 0});
  // Mirroring about y = x swaps the coordinates, and the points keep their order, so they can be
  // compared index by index.
  ASSERT_NE(mirrored, nullptr);
  EXPECT_EQ(mirrored->next, nullptr);
  ASSERT_EQ(mirrored->points.size(), mark->points.size());
  for (std::size_t i = 0; i < mark->points.size(); ++i) {
    EXPECT_NEAR(mirrored->points[i].x, mark->points[i].y, 0.01f);
    EXPECT_NEAR(mirrored->points[i].y, mark->points[i].x, 0.01f);
  }
  FreeChain(mirrored);
  EXPECT_EQ(mark->x, 300);

  // The element stands between the two points of the line. {300, 100} becomes {100, 300}, this
  // time in place.
  MirrorAboutLine({1000, 1000}, *mark, {0, 0});
  EXPECT_NEAR(mark->x, 100, 0.01f);
  EXPECT_NEAR(mark->y, 300, 0.01f);

  // A motif: anchor and shape about the vertical line x = 100.
  b.Motif({300, 50});
  TMotif* motif = b.LastMotif();
  motif->chain = Square(200, 0, 50);
  // About x = 100 a point goes to 200 - x, so corner 1 at 250 lands on -50 while the source keeps
  // 250.
  TPolyline* copy = MirroredShape({100, 500}, {100, 0}, motif->chain);
  EXPECT_NEAR(copy->points[1].x, -50, 0.01f);
  EXPECT_EQ(motif->chain->points[1].x, 250);
  FreeChain(copy);
  MirrorAboutLine({100, 500}, *motif, {100, 0});
  EXPECT_NEAR(motif->x, -100, 0.01f);
  EXPECT_NEAR(motif->y, 50, 0.01f);
  EXPECT_NEAR(motif->chain->points[0].x, 0, 0.01f);
  EXPECT_NEAR(motif->chain->points[1].x, -50, 0.01f);
  EXPECT_NEAR(motif->chain->points[2].y, 50, 0.01f);
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(StitchMarks, GradedCopiesOnePerSizeOnlyWithBasePoint) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Sizes(200, 240, 10, 220).Graded();
  // Copy i moves by 10 * i, so the five copies stand at x = 100, 110, 120, 130 and 140.
  const TGradePoint grade = [](TBasePoint&, int size, TPointF& p) { p.x += 10.0f * size; };

  b.StitchMark({100, 50});
  EXPECT_EQ(MakeGraded(*b.LastStitchMark(), 5, grade), nullptr);  // no base point

  b.BasePoint({0, 0}).StitchMark({100, 50}, 120);
  TDZ* mark = b.LastStitchMark();
  mark->flags |= kFlagSelected;
  EXPECT_EQ(MakeGraded(*mark, 0, grade), nullptr);
  TDZ* copies = MakeGraded(*mark, 5, grade);
  ASSERT_EQ(ListLength(copies), 5u);
  int i = 0;
  for (TDZ* c = copies; c != nullptr; c = c->next, ++i) {
    // Copies are chained twice in the same order: next serves the pattern's list, graded the walk
    // from the mark.
    EXPECT_EQ(c->graded, c->next);
    // Unlike the conversions, grading carries the selection flag over.
    EXPECT_EQ(c->flags, mark->flags | kElemGraded);
    EXPECT_EQ(c->x, 100 + 10 * i);
    EXPECT_EQ(c->y, 50);
    EXPECT_EQ(c->diameter, 0);
    EXPECT_TRUE(c->points.empty());
    EXPECT_EQ(c->basePoint, nullptr);
  }
  pattern.first.gradedStitchMarks = copies;
  mark->graded = copies;
  EXPECT_TRUE(PatternIsValid(pattern));

  // Motifs: the shape is copied unchanged, the anchor graded; no grading function: unmoved.
  b.Motif({400, 400});
  TMotif* motif = b.LastMotif();
  motif->chain = Square(400, 400, 10);
  TMotif* motifCopies = MakeGraded(*motif, 3, TGradePoint());
  ASSERT_EQ(ListLength(motifCopies), 3u);
  for (TMotif* c = motifCopies; c != nullptr; c = c->next) {
    EXPECT_EQ(c->graded, c->next);
    EXPECT_EQ(c->flags, motif->flags | kElemGraded);
    EXPECT_EQ(c->x, 400);
    ASSERT_NE(c->chain, nullptr);
    EXPECT_NE(c->chain, motif->chain);
    EXPECT_EQ(c->chain->points, motif->chain->points);
    EXPECT_EQ(c->basePoint, nullptr);
  }
  pattern.first.gradedMotifs = motifCopies;
  motif->graded = motifCopies;
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(StitchMarks, ShowGradedSizeByDisplayCode) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.BasePoint({0, 0}).StitchMark({0, 0});
  TDZ* mark = b.LastStitchMark();
  mark->graded = MakeGraded(*mark, 4, TGradePoint());
  pattern.first.gradedStitchMarks = mark->graded;
  struct Case { int code; std::vector<bool> hidden; };
  // Code -1 shows the mark alone, -2 the copies alone, -3 nothing. Code 2 shows copy 2, which is
  // entry 3 here; 9 is past the four copies and hides everything. The cases share one mark, so
  // each call must clear flags as well as set them.
  for (const Case& c : {Case{-1, {false, true, true, true, true}},
                        Case{-2, {true, false, false, false, false}},
                        Case{-3, {true, true, true, true, true}},
                        Case{2, {true, true, true, false, true}},
                        Case{9, {true, true, true, true, true}}}) {
    ShowGradedSize(*mark, c.code);
    EXPECT_EQ(Hidden(*mark), c.hidden) << "code " << c.code;
  }

  b.Motif({0, 0});
  TMotif* motif = b.LastMotif();
  motif->graded = MakeGraded(*motif, 2, TGradePoint());
  pattern.first.gradedMotifs = motif->graded;
  ShowGradedSize(*motif, 1);
  EXPECT_TRUE(motif->flags & kFlagHidden);
  EXPECT_TRUE(motif->graded->flags & kFlagHidden);
  EXPECT_FALSE(motif->graded->graded->flags & kFlagHidden);
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(Motifs, NewMotifAtTakesShapeAndHalfCutMode) {
  TPattern pattern;
  TPolyline* shape = Square(0, 0, 10);
  // The motif takes the shape pointer itself, so the test must not free it.
  TMotif* cut = NewMotifAt(pattern.first.motifs, {5, 5}, nullptr, true, shape);
  TMotif* pen = NewMotifAt(pattern.first.motifs, {5, 5}, nullptr, false, nullptr);
  EXPECT_EQ(cut->flags, kElemFolds | kOutHalfCut);
  EXPECT_EQ(cut->chain, shape);
  EXPECT_EQ(pen->flags, kElemFolds | kOutPen);
  EXPECT_EQ(cut->next, pen);
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(Motifs, ScaleAboutWorksInTheTurnedFrame) {
  RotationSaver keep;
  struct Case { float angle; TPointF anchor; TPointF scaled; };
  // Factors (2, 1): the frame's x axis is world x at angle 0 and world y at a quarter turn.
  for (const Case& c : {Case{0, {1100, 1100}, {1200, 1100}},
                        Case{kPi / 2, {1100, 1100}, {1100, 1200}}}) {
    TMotif* list = nullptr;
    TMotif* motif = NewMotifAt(list, c.anchor, nullptr, false, NewPolyline({c.anchor, {1000, 1000}}));
    // The anchor lies {100, 100} from the centre. Doubling along the frame's x axis gives {200,
    // 100} at angle 0 and {100, 200} at a quarter turn.
    ScaleAbout(*motif, {1000, 1000}, c.angle, {2, 1});
    EXPECT_NEAR(motif->x, c.scaled.x, 0.05f);
    EXPECT_NEAR(motif->y, c.scaled.y, 0.05f);
    EXPECT_NEAR(motif->chain->points[0].x, c.scaled.x, 0.05f);
    EXPECT_NEAR(motif->chain->points[0].y, c.scaled.y, 0.05f);
    EXPECT_NEAR(motif->chain->points[1].x, 1000, 0.05f);  // the centre stays
    // This list belongs to no pattern, so it is freed by hand.
    FreeMotifList(list);
  }
}

}  // namespace

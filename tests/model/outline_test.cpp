/*
 * Checks the part-level outline functions on small patterns built in memory, comparing the results
 * with coordinates worked out by hand. A test builds a part with PatternBuilder, sets flags or
 * links directly on the records, calls the function and reads the changed fields back. Tests that
 * need the joined outline, its box or the orientation bit call UpdateOutline first, since adding
 * lines is not enough. Many end with PatternIsValid, so a broken link fails even where the
 * coordinates are right. The transform tests share a snapshot of positions taken before and after.
 */
#include "model/outline.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/chain.h"
#include "geometry/list.h"
#include "geometry/measures.h"
#include "model/elements.h"
#include "model/gradectl.h"
#include "model/line.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/validate.h"

namespace {

// A 1000 x 1000 square of four outline lines, counter-clockwise or clockwise.
void Square(PatternBuilder& b, bool ccw) {
  if (ccw) {
    b.Line({{0, 0}, {1000, 0}}).Line({{1000, 0}, {1000, 1000}}).Line({{1000, 1000}, {0, 1000}})
        .Line({{0, 1000}, {0, 0}});
  } else {
    b.Line({{0, 0}, {0, 1000}}).Line({{0, 1000}, {1000, 1000}}).Line({{1000, 1000}, {1000, 0}})
        .Line({{1000, 0}, {0, 0}});
  }
}

TPointF Pt(float x, float y) { return {x, y}; }

}  // namespace

TEST(OutlineBuild, OutwardCopyLiesOutsideOnTheFirstBuild) {
  // A new part starts without the orientation bit; the outward copy must still lie outside
  // whichever way the outline runs.
  for (bool ccw : {true, false}) {
    SCOPED_TRACE(ccw ? "counter-clockwise" : "clockwise");
    TPattern pattern;
    PatternBuilder b(pattern);
    b.Part(1);
    Square(b, ccw);
    TPart& part = b.CurrentPart();
    // Clearing the bit by hand makes the build find the direction from the points. If the outward
    // copy were made with the stale bit, the counter-clockwise square would get it on the inside.
    part.flags &= ~kPartCcw;
    UpdateOutline(part);
    EXPECT_EQ((part.flags & kPartCcw) != 0, ccw);
    EXPECT_EQ(part.outline.size(), 5u);
    EXPECT_EQ(part.outward.size(), part.outline.size());
    EXPECT_EQ(part.box, (TBoxF{0, 0, 1000, 1000}));
    // A point 50 outside the square still counts as contained and one 150 outside does not, so the
    // limit lies between them. A copy shifted inward would fail the first two checks.
    EXPECT_TRUE(ContainsPoint(part, Pt(-50, 500)));
    EXPECT_TRUE(ContainsPoint(part, Pt(500, 1050)));
    EXPECT_FALSE(ContainsPoint(part, Pt(-150, 500)));
    EXPECT_TRUE(PatternIsValid(pattern));
  }
}

TEST(OutlineBuild, AnOutlineWhoseEndsMissStillHoldsOnlyItsInside) {
  // The last line ends a float step above the first line's start: the points beside the
  // part on the rows and columns of that gap are outside it, the inside stays inside.
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part(1).Line({{0, 3000}, {1000, 3000}}).Line({{1000, 3000}, {1000, 4000}}).Line({{1000, 4000}, {0, 4000}})
      .Line({{0, 4000}, {0, std::nextafter(3000.0f, 4000.0f)}});
  TPart& part = b.CurrentPart();
  UpdateOutline(part);
  // Makes sure the gap, about 0.00024 at this magnitude, is still there after the build. With
  // equal ends the checks below would not test an open outline.
  ASSERT_NE(part.outline.front(), part.outline.back());
  // The far points share a row or column with the gap, where a crossing counted once too often or
  // too few would turn outside into inside. The near ones lie diagonally off the lower corners.
  for (TPointF p : {Pt(-5000, 3000), Pt(-150, 2950), Pt(1150, 2950), Pt(8000, 3000), Pt(-50, -2000), Pt(-50, 9000)})
    EXPECT_FALSE(ContainsPoint(part, p)) << p.x << " " << p.y;
  for (TPointF p : {Pt(500, 3500), Pt(500, 3000), Pt(-50, 3500), Pt(500, 2950)})
    EXPECT_TRUE(ContainsPoint(part, p)) << p.x << " " << p.y;
}

// The base point starts at the centre and must move to the corner with the smallest projection on
// its axis. At 45 degrees (0, 0) projects to 0, (1000, 0) to about 707 and (1000, 1000) to about
// 1414, so the corner is unique and both coordinates are checked. At angle 0 the sine is exactly
// 0, so the tie is exact and the first point wins.
TEST(OutlineBuild, MainBasePointGoesToLowestPointAlongItsAxis) {
  // Only the coordinate along the axis is compared where rounding of the angle decides a tie.
  struct Row {
    const char* name;
    float angle;
    TPointF expected;
    bool both;
  } rows[] = {
      {"axis x: smallest x, first of ties", 0, {0, 0}, true},
      {"axis y: smallest y", kPi / 2, {0, 0}, false},
      {"axis -x: largest x", kPi, {1000, 0}, false},
      {"axis -y: largest y", -kPi / 2, {1000, 1000}, false},
      {"diagonal: the corner", kPi / 4, {0, 0}, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TPattern pattern;
    PatternBuilder b(pattern);
    b.Part(1).BasePoint({500, 500});
    Square(b, true);
    TBasePoint* main = b.LastBasePoint();
    main->angle = r.angle;
    int glyphs = 0;
    // Counts the callback for the main base point only; it has to come exactly once for each
    // build.
    UpdateOutline(b.CurrentPart(), [&](TBasePoint& bp) { glyphs += &bp == main; });
    const bool alongX = std::fabs(std::cos(r.angle)) > 0.5f;
    if (r.both || alongX) {
      EXPECT_NEAR(main->x, r.expected.x, 1e-3);
    }
    if (r.both || !alongX) {
      EXPECT_NEAR(main->y, r.expected.y, 1e-3);
    }
    EXPECT_EQ(glyphs, 1);
  }
}

// The part has a line, but one without rendered points. The odd box and the set orientation bit
// are markers: they survive only if the function stops before it computes either from an empty
// outline.
TEST(OutlineBuild, NoRenderedPointsLeavesTheRestAlone) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part(1);
  TPart& part = b.CurrentPart();
  NewLine(part.outlineLines, 0);
  part.box = {1, 2, 3, 4};
  part.flags |= kPartCcw;
  UpdateOutline(part);
  EXPECT_TRUE(part.outline.empty());
  EXPECT_EQ(part.box, (TBoxF{1, 2, 3, 4}));
  EXPECT_NE(part.flags & kPartCcw, 0u);
}

TEST(OutlineSeam, ContributionsBySideOfTheOffset) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part(1);
  Square(b, false);  // clockwise: a negative distance lies outside
  TPart& part = b.CurrentPart();
  UpdateOutline(part);
  // The sign of an offset distance has meaning only together with the direction, so the cases
  // below are worthless if the bit is set.
  ASSERT_EQ(part.flags & kPartCcw, 0u);

  // All rendered: the joined ring, closed.
  BuildSeamOutline(part);
  std::vector<TPointF> joined{{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}, {0, 0}};
  EXPECT_EQ(part.outline, joined);

  // A positive distance on a clockwise outline lies inside: rendered points are used.
  TLine* second = b.OutlineLine(1);
  second->offsetDist = 100;
  second->offset = {{0, 900}, {1000, 900}};
  BuildSeamOutline(part);
  EXPECT_EQ(part.outline, joined);

  // A negative one lies outside: its offset points follow the first line's last point.
  second->offsetDist = -100;
  second->offset = {{0, 1100}, {1000, 1100}};
  BuildSeamOutline(part);
  // Corners shared by neighbouring lines appear once. The offset line does not meet its
  // neighbours, so (0, 1000) and (1000, 1000) both stay beside its own points, which gives seven
  // points instead of five. The box follows the seam and grows to y 1100.
  std::vector<TPointF> seam{{0, 0}, {0, 1000}, {0, 1100}, {1000, 1100}, {1000, 1000}, {1000, 0}, {0, 0}};
  EXPECT_EQ(part.outline, seam);
  EXPECT_EQ(part.outward.size(), seam.size());
  EXPECT_EQ(part.box, (TBoxF{0, 0, 1000, 1100}));
}

TEST(OutlineMirror, HalfIsReflectedAboutTheAxisChord) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part(1);
  b.Line({{0, 0}, {1000, 0}}).Line({{1000, 0}, {500, 500}}).Line({{500, 500}, {0, 0}});
  TPart& part = b.CurrentPart();
  TLine* axis = b.OutlineLine(0);
  // A line without rendered points in the ring adds nothing (and must not shorten the array).
  TLine* empty = nullptr;
  NewLine(empty, 0);
  empty->next = b.OutlineLine(2);
  b.OutlineLine(1)->next = empty;
  axis->flags |= kLineSymAxis;
  // With a null line the axis is found by its flag. The other lines are followed from the axis end
  // back to its start and reflected about the x axis: (500, 500) becomes (500, -500), while the
  // two ends lie on the axis and stay.
  BuildMirrorHalf(nullptr, part);
  ASSERT_EQ(axis->offset.size(), 3u);
  EXPECT_NEAR(axis->offset[0].x, 1000, 1e-3);
  EXPECT_NEAR(axis->offset[0].y, 0, 1e-3);
  EXPECT_NEAR(axis->offset[1].x, 500, 1e-3);
  EXPECT_NEAR(axis->offset[1].y, -500, 1e-3);
  EXPECT_EQ(axis->offset[2], Pt(0, 0));
  EXPECT_TRUE(PatternIsValid(pattern));
}

// The first line returns to its start, so its chord has no direction to reflect about; the second
// has a chord but lacks the axis bit. The single marker point in each offset shows that neither
// array was cleared or rebuilt.
TEST(OutlineMirror, AxisWithCoincidingEndsOrWithoutBitIsLeft) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part(1);
  b.Line({{0, 0}, {500, 300}, {0, 0}}).Line({{0, 0}, {800, 0}});
  TLine* loop = b.OutlineLine(0);
  TLine* plain = b.OutlineLine(1);
  loop->flags |= kLineSymAxis;
  loop->offset = {{7, 7}};
  plain->offset = {{8, 8}};
  BuildMirrorHalf(loop, b.CurrentPart());
  BuildMirrorHalf(plain, b.CurrentPart());  // no bit 17
  EXPECT_EQ(loop->offset, std::vector<TPointF>{Pt(7, 7)});
  EXPECT_EQ(plain->offset, std::vector<TPointF>{Pt(8, 8)});
}

// Follows one part through a chain of toggles, so each step depends on the state the last one
// left. The rule is that at most one outline line is the axis. Losing that role also resets the
// output mode to full cut and empties the mirrored points.
TEST(OutlineMirror, ToggleSymmetryAxis) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part(1);
  Square(b, true);
  b.Inner({{100, 100}, {900, 900}});
  TPart& part = b.CurrentPart();
  TLine* first = b.OutlineLine(0);
  TLine* second = b.OutlineLine(1);

  ToggleSymmetryAxis(first, part);
  EXPECT_EQ(first->flags & (kLineSymAxis | kLineOutputMask), kLineSymAxis | kOutHalfCut);
  EXPECT_EQ(first->offset.size(), 4u);  // three other lines of two points, plus the start

  // Another outline line takes over; the first is cleared.
  ToggleSymmetryAxis(second, part);
  EXPECT_EQ(first->flags & (kLineSymAxis | kLineOutputMask), kOutFullCut);
  EXPECT_TRUE(first->offset.empty());
  EXPECT_NE(second->flags & kLineSymAxis, 0u);

  // An inner line only clears the outline's axis.
  TLine* inner = part.innerLines;
  const uint32_t innerFlags = inner->flags;
  ToggleSymmetryAxis(inner, part);
  EXPECT_EQ(inner->flags, innerFlags);
  EXPECT_EQ(second->flags & (kLineSymAxis | kLineOutputMask), kOutFullCut);

  // Toggling the axis itself clears it.
  ToggleSymmetryAxis(first, part);
  ToggleSymmetryAxis(first, part);
  EXPECT_EQ(first->flags & kLineSymAxis, 0u);
  EXPECT_TRUE(PatternIsValid(pattern));
}

// The part keeps the smallest output mode among its outline lines. Modes 3, 3, 1, 3 give 1; once
// the line with mode 1 becomes the axis it is left out and the result is 3 again.
TEST(OutlineMirror, OutlineToolIsTheSmallestModeBesideTheAxis) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part(1);
  Square(b, true);
  TPart& part = b.CurrentPart();
  auto tool = [&] { return (part.flags & kPartOutlineToolMask) >> kPartOutlineToolShift; };
  for (TLine* l = part.outlineLines; l; l = l->next) l->flags = (l->flags & ~kLineOutputMask) | 3;
  UpdateOutlineTool(part);
  EXPECT_EQ(tool(), 3u);
  b.OutlineLine(2)->flags = (b.OutlineLine(2)->flags & ~kLineOutputMask) | 1;
  UpdateOutlineTool(part);
  EXPECT_EQ(tool(), 1u);
  b.OutlineLine(2)->flags |= kLineSymAxis;  // the axis does not count
  UpdateOutlineTool(part);
  EXPECT_EQ(tool(), 3u);
}

// Each check changes one condition: the part must be selected, must not be hidden and must contain
// the point. Passing one of the part's own lines rules that part out, so the same point no longer
// hits.
TEST(OutlinePick, PointInSelectedPart) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part(1);
  Square(b, true);
  TPart& part = b.CurrentPart();
  UpdateOutline(part);
  TPart* parts = pattern.first.next;
  EXPECT_FALSE(PointInSelectedPart(parts, {500, 500}, nullptr));  // not selected
  part.flags |= kFlagSelected;
  EXPECT_TRUE(PointInSelectedPart(parts, {500, 500}, nullptr));
  EXPECT_FALSE(PointInSelectedPart(parts, {1500, 500}, nullptr));
  EXPECT_FALSE(PointInSelectedPart(parts, {500, 500}, b.OutlineLine(2)));  // its own line
  part.flags |= kFlagHidden;
  EXPECT_FALSE(PointInSelectedPart(parts, {500, 500}, nullptr));
}

TEST(OutlineBox, ExtendBoxSkipsHiddenRecords) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part(1);
  Square(b, true);
  b.Inner({{-500, 200}, {200, 200}});
  b.StitchMark({3000, 500}, 100);
  TPart& part = b.CurrentPart();
  UpdateOutline(part);
  // The rendered points are set by hand, as the box is extended by them and not by the mark's
  // position: x reaches 3050, not 3000.
  part.stitchMarks->points = {{2950, 500}, {3050, 500}};
  TBoxF box = part.box;
  ExtendBox(part, box);
  EXPECT_EQ(box, (TBoxF{-500, 0, 3050, 1000}));
  part.innerLines->flags |= kFlagHidden;
  part.stitchMarks->flags |= kFlagHidden;
  // Starts again from the outline's box, because the first call has already widened the local one.
  box = part.box;
  ExtendBox(part, box);
  EXPECT_EQ(box, (TBoxF{0, 0, 1000, 1000}));
}

// Width and height come from different lines: the first is 300 by 0, the second 0 by 700. The much
// larger inner line is not selected and must not count. The length adds up both selected lines,
// 300 + 700.
TEST(OutlineBox, SelectedLinesBoxTakesTheLargestExtents) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part(1);
  b.Line({{0, 0}, {300, 0}}).Line({{0, 0}, {0, 700}});
  b.Inner({{0, 0}, {5000, 5000}});  // not selected
  b.OutlineLine(0)->flags |= kFlagSelected;
  b.OutlineLine(1)->flags |= kFlagSelected;
  TRotatedBox box;
  box.width = 99;
  SelectedLinesBox(box, b.CurrentPart());
  EXPECT_FLOAT_EQ(box.width, 300);
  EXPECT_FLOAT_EQ(box.height, 700);
  EXPECT_FLOAT_EQ(SelectedLineLength(b.CurrentPart()), 1000);
}

TEST(OutlineLookup, LinesByAttribute) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part(1);
  b.Line({{0, 0}, {1, 0}}).Inner({{0, 0}, {2, 0}}).Inner({{0, 0}, {3, 0}});
  TPart& part = b.CurrentPart();
  TLine* outline = part.outlineLines;
  TLine* inner1 = part.innerLines;
  TLine* inner2 = inner1->next;
  // The outline and the first inner line are marked as tidied, so the second inner line is the
  // first one left. Type 1 marks the length line and type 2 the width line.
  outline->flags |= kLineTidied;
  inner1->flags |= kLineTidied | (2u << kLineTypeShift);
  inner2->flags |= (1u << kLineTypeShift);
  EXPECT_EQ(FirstUnsmoothedLine(part), inner2);
  EXPECT_EQ(FindLengthLine(part), inner2);
  EXPECT_EQ(FindWidthLine(part), inner1);
  inner1->symAxis = outline;
  EXPECT_TRUE(IsFrontSymAxis(part, outline));
  EXPECT_FALSE(IsFrontSymAxis(part, inner2));
}

TEST(OutlineLookup, GradingControlsByPosition) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part(1).BasePoint({0, 0}).BasePoint({5, 5});
  b.Line({{0, 0}, {1000, 0}}).Inner({{0, 100}, {1000, 100}}).StitchMark({500, 200});
  TPart& part = b.CurrentPart();
  TLine* master = part.outlineLines;
  TLine* driven = part.innerLines;
  TFixDist* onMark = NewFixDist(part.fixDists);
  onMark->driven = StitchMarkRef(part.stitchMarks);
  onMark->master = master;
  TFixDist* onLine = NewFixDist(part.fixDists);
  onLine->driven = LineRef(driven);
  onLine->master = master;
  // The first and last fractions bound the stretch and belong to it: 0.2 and 0.7 hit, 0.1 misses.
  // The control on the stitch mark is found at 0.99, as a mark has no stretch to compare.
  onLine->fraction = {0.2f, 0.3f, 0.6f, 0.7f};
  EXPECT_EQ(FindFixDistMaster(part, part.stitchMarks, 0.99f), master);
  EXPECT_EQ(FindFixDistMaster(part, driven, 0.2f), master);  // exactly the first fraction
  EXPECT_EQ(FindFixDistMaster(part, driven, 0.7f), master);
  EXPECT_EQ(FindFixDistMaster(part, driven, 0.1f), nullptr);

  TShared* shared = NewShared(part.shared);
  shared->line = driven;
  shared->basePoint = part.basePoints->next;
  // The same rule from 0.1 to 0.5, with the base point as the result. The master line gives null
  // at 0.3 because the record belongs to another line.
  shared->fraction = {0.1f, 0.2f, 0.4f, 0.5f};
  EXPECT_EQ(FindSharedBlend(part, driven, 0.1f), part.basePoints->next);
  EXPECT_EQ(FindSharedBlend(part, driven, 0.51f), nullptr);
  EXPECT_EQ(FindSharedBlend(part, master, 0.3f), nullptr);

  TSymLine* sym = NewSymLine(part.symLines);
  sym->master = LineRef(driven);
  sym->axis = master;
  sym->from = 0.25f;
  sym->to = 0.75f;
  // Both ends are compared with a tolerance: 0.005 off still matches, 0.02 off does not.
  EXPECT_EQ(FindSymLine(part, driven, 0.255f, 0.745f), sym);
  EXPECT_EQ(FindSymLine(part, driven, 0.27f, 0.75f), nullptr);
  EXPECT_TRUE(PatternIsValid(pattern));
}

// An empty part gives a mean of 0, without dividing by the count, and a largest index of -1. Base
// points are found by their stored index, not by their place in the list, so 2 finds the third
// one.
TEST(OutlineLookup, NeedleDiameterAndBasePointIndices) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part(1);
  EXPECT_EQ(MeanNeedleDiameter(b.CurrentPart()), 0);
  EXPECT_EQ(MaxBasePointIndex(b.CurrentPart()), -1);
  b.StitchMark({0, 0}, 100).StitchMark({10, 0}, 200);
  b.BasePoint({0, 0}).BasePoint({1, 1}).BasePoint({2, 2});
  TPart& part = b.CurrentPart();
  EXPECT_FLOAT_EQ(MeanNeedleDiameter(part), 150);
  part.basePoints->index = 4;
  part.basePoints->next->index = 9;
  part.basePoints->next->next->index = 2;
  EXPECT_EQ(MaxBasePointIndex(part), 9);
  EXPECT_EQ(FindBasePoint(part, 2), part.basePoints->next->next);
  EXPECT_EQ(FindBasePoint(part, 3), nullptr);

  std::vector<TBasePoint*> rebuilt;
  // Numbers follow the list order, and the callback comes only where the number changes: 4 becomes
  // 0 and 9 becomes 1, while the third already has 2.
  RenumberBasePoints(part, [&](TBasePoint& bp) { rebuilt.push_back(&bp); });
  EXPECT_EQ(part.basePoints->index, 0);
  EXPECT_EQ(part.basePoints->next->index, 1);
  EXPECT_EQ(part.basePoints->next->next->index, 2);
  EXPECT_EQ(rebuilt.size(), 2u);  // the third kept its index
}

TEST(OutlineBasePoints, RefCountTextAndRebase) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part(1).BasePoint({0, 0}).BasePoint({100, 0});
  TPart& part = b.CurrentPart();
  TBasePoint* root = part.basePoints;
  TBasePoint* child = root->next;
  b.Line({{0, 0}, {10, 0}}).Inner({{0, 5}, {10, 5}});
  part.outlineLines->basePoint = child;
  part.innerLines->basePoint = child;
  // The first number counts outline and inner lines together, the fourth counts base points that
  // have this one in their parent chain. A base point without references gives an empty text.
  EXPECT_EQ(BaseRefCountText(child, part), "(2,0,0,0,0)");
  // A grandchild whose parent chain contains child.
  b.BasePoint({200, 0});
  TBasePoint* grandchild = child->next;
  grandchild->parent = child;
  EXPECT_EQ(BaseRefCountText(child, part), "(2,0,0,1,0)");
  TPattern other;
  PatternBuilder ob(other);
  ob.Part(1).BasePoint({0, 0});
  EXPECT_EQ(BaseRefCountText(other.first.next->basePoints, other.first.next[0]), "");

  // Rebasing has to come before the deletion. It moves the two lines and the grandchild to the
  // root, and without it they would keep pointers to freed memory.
  RebaseOnParent(child, part);
  EXPECT_EQ(part.outlineLines->basePoint, root);
  EXPECT_EQ(part.innerLines->basePoint, root);
  EXPECT_EQ(grandchild->parent, root);
  EXPECT_EQ(BaseRefCountText(child, part), "");
  // Deleting the base point now leaves nothing pointing at it.
  ASSERT_EQ(UnlinkFromList(part.basePoints, child), 1);
  delete child;
  EXPECT_TRUE(PatternIsValid(pattern));

  b.StitchMark({1, 1}).Motif({2, 2});
  part.stitchMarks->basePoint = grandchild;
  BindToMainBase(part);
  EXPECT_EQ(part.stitchMarks->basePoint, root);
  EXPECT_EQ(part.motifs->basePoint, root);
  EXPECT_EQ(part.outlineLines->basePoint, root);
  EXPECT_TRUE(PatternIsValid(pattern));
}

// The base point goes 300 below the label as seen along its own axis. At angle 0 the step is (0,
// -300); turned by 90 degrees it becomes (300, 0), hence (1300, 2000).
TEST(OutlineBasePoints, PlacedBelowTheSizeLabel) {
  for (float angle : {0.0f, kPi / 2}) {
    TPattern pattern;
    PatternBuilder b(pattern);
    b.Part(1).BasePoint({0, 0});
    TPart& part = b.CurrentPart();
    TSizeLabel* label = NewSizeLabel(part.sizeLabels);
    label->x = 1000;
    label->y = 2000;
    part.basePoints->angle = angle;
    int glyphs = 0;
    PlaceBaseBelowLabel(part, [&](TBasePoint&) { ++glyphs; });
    const TPointF expected = angle == 0 ? Pt(1000, 1700) : Pt(1300, 2000);
    EXPECT_NEAR(part.basePoints->x, expected.x, 1e-3);
    EXPECT_NEAR(part.basePoints->y, expected.y, 1e-3);
    EXPECT_EQ(glyphs, 1);
  }
}

TEST(OutlineSizeLabel, CreatedAtTheHeadAtTheCentroid) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part(1);
  Square(b, true);
  TPart& part = b.CurrentPart();
  UpdateOutline(part);
  // An older label is there first, to show that the new one goes in front of it. The pair (300,
  // 500) is the character size; the position comes from the outline, whose centroid is (500, 500).
  TSizeLabel* old = NewSizeLabel(part.sizeLabels);
  TSizeLabel* label = CreateSizeLabel({300, 500}, part, "", 2);
  EXPECT_EQ(part.sizeLabels, label);
  EXPECT_EQ(label->next, old);
  EXPECT_FLOAT_EQ(label->x, 500);
  EXPECT_FLOAT_EQ(label->y, 500);
  EXPECT_FLOAT_EQ(label->charWidth, 300);
  EXPECT_FLOAT_EQ(label->charHeight, 500);
  EXPECT_EQ(label->colour, 0x008080u);
  EXPECT_EQ(label->flags & kElemOutputMask, 2u);
  // Resizing reaches both labels, the old one and the new one.
  ResizeSizeLabels(part, "", {120, 140});
  EXPECT_FLOAT_EQ(old->charWidth, 120);
  EXPECT_FLOAT_EQ(label->charHeight, 140);
  EXPECT_TRUE(PatternIsValid(pattern));
}

namespace {

// A part with one record of each moved kind, each at a known position.
struct Positions {
  std::vector<TPointF> p;
  // Snapshots of different length are unequal, so a lost or doubled record fails too. The 0.05
  // tolerance absorbs the float rounding of repeated turns.
  friend bool Near(const Positions& a, const Positions& b) {
    if (a.p.size() != b.p.size()) return false;
    for (size_t i = 0; i < a.p.size(); ++i)
      if (std::fabs(a.p[i].x - b.p[i].x) > 0.05f || std::fabs(a.p[i].y - b.p[i].y) > 0.05f) return false;
    return true;
  }
};

// Walks the lists in a fixed order, so the same index in two snapshots means the same record as
// long as no list is reordered. It holds positions only; angles and flags need checks of their
// own.
Positions Collect(const TPart& part) {
  Positions s;
  for (const TLine* list : {part.gradedLines, part.outlineLines, part.innerLines})
    for (const TLine* l = list; l; l = l->next)
      for (const TVertex& v : l->vertices) s.p.push_back(v.Pt());
  for (const TDZ* list : {part.gradedStitchMarks, part.stitchMarks})
    for (const TDZ* m = list; m; m = m->next) s.p.push_back({m->x, m->y});
  for (const TSizeLabel* l = part.sizeLabels; l; l = l->next) s.p.push_back({l->x, l->y});
  for (const TNotch* n = part.notches; n; n = n->next) s.p.push_back({n->x, n->y});
  for (const TMotif* list : {part.gradedMotifs, part.motifs})
    for (const TMotif* m = list; m; m = m->next) {
      s.p.push_back({m->x, m->y});
      for (const TPolyline* c = m->chain; c; c = c->next) s.p.insert(s.p.end(), c->points.begin(), c->points.end());
    }
  for (const TText* t = part.texts; t; t = t->next) s.p.push_back({t->x, t->y});
  for (const TBasePoint* bp = part.basePoints; bp; bp = bp->next) s.p.push_back({bp->x, bp->y});
  return s;
}

void FillEveryKind(PatternBuilder& b) {
  b.Part(1).BasePoint({10, 20});
  b.Line({{0, 0}, {1000, 0}}).Line({{1000, 0}, {500, 800}}).Closed().GradedCopies(2);
  b.Inner({{200, 200}, {700, 300}});
  b.StitchMark({300, 100}).Motif({400, 150});
  TPart& part = b.CurrentPart();
  part.motifs->chain = NewPolyline({{400, 150}, {450, 190}});
  TDZ* gm = NewStitchMark(part.gradedStitchMarks);
  gm->x = 310;
  gm->y = 110;
  TSizeLabel* label = NewSizeLabel(part.sizeLabels);
  label->x = 500;
  label->y = 400;
  TNotch* notch = NewNotch(part.notches);
  notch->x = 600;
  notch->y = 5;
  TText* text = NewText(part.texts);
  text->x = 450;
  text->y = 450;
  // Not zero, so that a turn that is not undone shows in the text's angle.
  text->angle = 0.5f;
}

}  // namespace

TEST(OutlineTransform, MoveShiftsEverythingAndTheStoredOffset) {
  TPattern pattern;
  PatternBuilder b(pattern);
  FillEveryKind(b);
  TPart& part = b.CurrentPart();
  Positions before = Collect(part);
  Move({30, -40}, part);
  // The expected snapshot is the old one shifted by hand, so a record kind that Move leaves out
  // fails the comparison.
  for (TPointF& p : before.p) p = {p.x + 30, p.y - 40};
  EXPECT_TRUE(Near(Collect(part), before));
  EXPECT_EQ(part.storedOffset, Pt(30, -40));

  // MoveContents leaves the outline lines and the stored offset.
  const std::vector<TVertex> outline = part.outlineLines->vertices;
  MoveContents({5, 5}, part);
  EXPECT_EQ(part.outlineLines->vertices, outline);
  EXPECT_EQ(part.storedOffset, Pt(30, -40));
  // The inner line began at x 200 and has taken both moves: 200 + 30 + 5.
  EXPECT_FLOAT_EQ(part.innerLines->vertices[0].x, 235);
  EXPECT_TRUE(PatternIsValid(pattern));
}

// Each transform is applied and then undone: four quarter turns, two equal mirrors, and a turn of
// 0.7 with its negative. The check for a difference in between matters, since a function that did
// nothing would also come back to the start.
TEST(OutlineTransform, TurnsAndMirrorsComeBackWhenRepeated) {
  RotationSaver saver;
  TPattern pattern;
  PatternBuilder b(pattern);
  FillEveryKind(b);
  TPart& part = b.CurrentPart();
  const Positions start = Collect(part);
  const float textAngle = part.texts->angle;
  const uint32_t flags = part.flags;

  Rotate90({100, 100}, part);
  EXPECT_FALSE(Near(Collect(part), start));
  EXPECT_NEAR(part.stitchMarks->x, 100, 1e-3);  // (300,100) about (100,100) -> (100,300)
  EXPECT_NEAR(part.stitchMarks->y, 300, 1e-3);
  for (int i = 0; i < 3; ++i) Rotate90({100, 100}, part);
  EXPECT_TRUE(Near(Collect(part), start));
  // Positions repeat after a full turn, but an angle that was only added up would be larger by two
  // pi, so it has to be brought back into range.
  EXPECT_NEAR(part.texts->angle, textAngle, 1e-5);

  for (int flag : {0, 1}) {
    Mirror(flag, part, {250, 50});
    // A mirror reverses the direction of the outline, so the orientation bit has to flip with
    // either flag value; the second mirror restores it.
    EXPECT_NE(part.flags & kPartCcw, flags & kPartCcw);
    EXPECT_FALSE(Near(Collect(part), start));
    Mirror(flag, part, {250, 50});
    EXPECT_EQ(part.flags, flags);
    EXPECT_TRUE(Near(Collect(part), start));
  }

  Rotate({100, 100}, part, 0.7f);
  EXPECT_FALSE(Near(Collect(part), start));
  Rotate({100, 100}, part, -0.7f);
  EXPECT_TRUE(Near(Collect(part), start));
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(OutlineTransform, OffsetGradedCopiesBySize) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Part(1).BasePoint({0, 0});
  b.Line({{0, 0}, {100, 0}}).GradedCopies(2);
  TPart& part = b.CurrentPart();
  TLine* line = part.outlineLines;
  // Entry k moves the copy k + 1 steps down the graded chain: (100, 0) becomes (110, 0) in the
  // first and (100, 20) in the second. The spare entry must be ignored, and the line itself stays.
  const std::vector<TPointF> v{{10, 0}, {0, 20}, {99, 99}};  // one more than the copies
  OffsetGradedCopies(part, v);
  EXPECT_EQ(line->graded->points[1], Pt(110, 0));
  EXPECT_EQ(line->graded->graded->points[1], Pt(100, 20));
  EXPECT_EQ(line->points[1], Pt(100, 0));
  EXPECT_TRUE(PatternIsValid(pattern));
}

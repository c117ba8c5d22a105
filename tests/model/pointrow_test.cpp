#include "model/pointrow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

#include "geometry/chain.h"
#include "geometry/list.h"
#include "geometry/measures.h"
#include "geometry/smooth.h"
#include "model/line.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/validate.h"

namespace {

constexpr float kTol = 0.05f;

void SetArrangement(TPointRow& row, int arrangement) {
  row.flags = (row.flags & ~kRowArrangeMask) | (static_cast<uint32_t>(arrangement) << kRowArrangeShift);
}

// A part with a base point and one straight outline line through the given points, and a
// point row on it.
struct RowFixture {
  TPattern pattern;
  PatternBuilder b{pattern};
  TLine* line = nullptr;
  TPointRow* row = nullptr;

  explicit RowFixture(std::initializer_list<TPointF> points, int arrangement = kRowByCount) {
    b.Part(0).BasePoint({0, 0}).Line(points).PointRow();
    line = b.LastLine();
    row = b.CurrentPart().pointRows;
    SetArrangement(*row, arrangement);
  }
  TPart& Part() { return b.CurrentPart(); }
};

// Graded copies of the fixture's line whose points are the base points scaled along x by
// factor[k] (copy k), as a longer or shorter size would have them.
void StretchGradedCopies(RowFixture& f, std::initializer_list<float> factors) {
  f.b.GradedCopies(static_cast<int>(factors.size()));
  TLine* copy = f.line->graded;
  for (float s : factors) {
    for (TVertex& v : copy->vertices) v.x *= s;
    for (TPointF& p : copy->points) p.x *= s;
    copy = copy->graded;
  }
}

std::vector<float> Xs(const std::vector<TPointF>& points) {
  std::vector<float> xs;
  for (TPointF p : points) xs.push_back(p.x);
  return xs;
}

void ExpectXs(const std::vector<TPointF>& points, std::initializer_list<float> xs) {
  ASSERT_EQ(points.size(), xs.size()) << ::testing::PrintToString(Xs(points));
  std::size_t i = 0;
  for (float x : xs) {
    EXPECT_NEAR(points[i].x, x, kTol) << "point " << i;
    ++i;
  }
}

// ---------------------------------------------------------------------------------------
// Layout

TEST(PointRowLayout, ByCountDropsEndsOnlyAboveTwoPoints) {
  struct Case {
    int count;
    uint32_t flags;
    std::initializer_list<float> xs;
  };
  const Case cases[] = {
      {10, 0, {0, 100, 200, 300, 400, 500, 600, 700, 800, 900}},
      {10, kRowDropFirst | kRowDropLast, {100, 200, 300, 400, 500, 600, 700, 800}},
      {4, kRowDropFirst, {300, 600, 900}},
      {4, kRowDropLast, {0, 300, 600}},
      {2, kRowDropFirst | kRowDropLast, {0, 900}},
      {1, 0, {}},
      {-5, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "count " << c.count << " flags " << std::hex << c.flags);
    RowFixture f({{0, 0}, {900, 0}});
    f.row->requested = c.count;
    f.row->flags |= c.flags;
    Layout(*f.row);
    ExpectXs(f.row->points, c.xs);
    EXPECT_EQ(f.row->directions.size(), f.row->points.size());
    EXPECT_EQ(f.row->requested, c.count);  // the requested count is kept for the next layout
    EXPECT_TRUE(PatternIsValid(f.pattern));
  }
}

TEST(PointRowLayout, ByCountFollowsSideOffsetAndEndExtensions) {
  RowFixture f({{0, 0}, {1000, 0}});
  f.row->requested = 5;
  f.row->sideOffset = 50;  // to the left of the line's direction
  f.row->startExt = 200;   // extends the start
  f.row->endExt = -200;    // trims the end
  f.row->secondDist = 30;
  Layout(*f.row);
  ExpectXs(f.row->points, {-200, 50, 300, 550, 800});
  for (TPointF p : f.row->points) EXPECT_NEAR(p.y, 50, kTol);
  EXPECT_NEAR(f.row->spacing, 250, kTol);
  ASSERT_EQ(f.row->second.size(), f.row->points.size());
  for (TPointF p : f.row->second) EXPECT_NEAR(p.y, 80, kTol);
  for (float a : f.row->directions) EXPECT_NEAR(a, 0, 1e-6f);

  // Laying out again with the count now held by the row gives the same row; no second row
  // without its distance.
  f.row->secondDist = 0;
  LayoutByCount(*f.row);
  EXPECT_EQ(f.row->points.size(), 5u);
  EXPECT_TRUE(f.row->second.empty());
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

TEST(PointRowLayout, ByCountWithoutLineOrPathLeavesNoStalePoints) {
  RowFixture f({{0, 0}, {1000, 0}});
  f.row->requested = 5;
  Layout(*f.row);
  ASSERT_EQ(f.row->points.size(), 5u);
  f.line->points.resize(1);  // a degenerate line
  Layout(*f.row);
  EXPECT_TRUE(f.row->points.empty());
  EXPECT_TRUE(f.row->directions.empty());
  f.row->line = nullptr;
  LayoutBySpacing(*f.row);
  EXPECT_TRUE(f.row->points.empty());
  EXPECT_EQ(f.row->requested, 0);
}

TEST(PointRowLayout, BySpacingSetsRequestedCountAndHasNoDirections) {
  RowFixture f({{0, 0}, {1000, 0}}, kRowBySpacing);
  f.row->spacing = 250;
  f.row->directions = {1, 2, 3};
  Layout(*f.row);
  EXPECT_GE(f.row->points.size(), 3u);
  EXPECT_EQ(f.row->requested, static_cast<int>(f.row->points.size()));
  EXPECT_TRUE(f.row->directions.empty());
  for (std::size_t i = 1; i < f.row->points.size(); ++i)
    EXPECT_GT(f.row->points[i].x, f.row->points[i - 1].x);

  // A line shorter than the spacing: whatever the row walk gives, counted as requested.
  RowFixture s({{0, 0}, {150, 0}}, kRowBySpacing);
  s.row->spacing = 400;
  Layout(*s.row);
  EXPECT_EQ(s.row->requested, static_cast<int>(s.row->points.size()));
  EXPECT_TRUE(PatternIsValid(s.pattern));

  // Both drops on a long row remove exactly two points; the requested count is the number
  // the walk made.
  f.row->flags |= kRowDropFirst | kRowDropLast;
  Layout(*f.row);
  EXPECT_EQ(f.row->requested, static_cast<int>(f.row->points.size()) + 2);
}

TEST(PointRowLayout, AtNodesDropsAndDirectsToNextNode) {
  RowFixture f({{0, 0}, {100, 0}, {100, 100}, {200, 100}, {200, 100}}, kRowAtNodes);
  f.row->flags |= kRowDropFirst;
  f.row->requested = 99;
  Layout(*f.row);
  ASSERT_EQ(f.row->points.size(), 4u);
  EXPECT_EQ(f.row->requested, 4);
  EXPECT_EQ(f.row->points.front(), (TPointF{100, 0}));
  ASSERT_EQ(f.row->directions.size(), 4u);
  EXPECT_NEAR(f.row->directions[0], kPi / 2, 1e-6f);
  EXPECT_NEAR(f.row->directions[1], 0, 1e-6f);
  EXPECT_EQ(f.row->directions[2], 0);  // equal points have no direction
  EXPECT_EQ(f.row->directions[3], 0);  // nor has the last

  // Too few nodes for both drops: no points, and never a negative count.
  RowFixture one({{0, 0}}, kRowAtNodes);
  one.row->flags |= kRowDropFirst | kRowDropLast;
  one.row->secondDist = 10;
  Layout(*one.row);
  EXPECT_TRUE(one.row->points.empty());
  EXPECT_TRUE(one.row->second.empty());
  EXPECT_EQ(one.row->requested, 0);
  EXPECT_TRUE(PatternIsValid(one.pattern));
}

TEST(PointRowLayout, AtNodesOffsetsSideways) {
  RowFixture f({{0, 0}, {500, 0}, {1000, 0}}, kRowAtNodes);
  f.row->sideOffset = -40;  // to the right
  Layout(*f.row);
  ASSERT_EQ(f.row->points.size(), 3u);
  for (TPointF p : f.row->points) EXPECT_NEAR(p.y, -40, kTol);
}

TEST(PointRowLayout, UnknownArrangementChangesNothing) {
  RowFixture f({{0, 0}, {1000, 0}}, 5);
  f.row->points = {{1, 2}};
  f.row->requested = 7;
  Layout(*f.row);
  EXPECT_EQ(f.row->points, (std::vector<TPointF>{{1, 2}}));
  EXPECT_EQ(f.row->requested, 7);
}

// ---------------------------------------------------------------------------------------
// Count rule and grading

TEST(PointRowGrading, CountRule) {
  struct Case {
    int count, offset, interval, change, expected;
  };
  const Case cases[] = {
      // Interval 10, change 1: +0..+9 keep, +10..+19 add one, -1..-10 remove one, -11..-21
      // remove two.
      {10, 0, 10, 1, 10}, {10, 9, 10, 1, 10}, {10, 10, 10, 1, 11}, {10, 19, 10, 1, 11},
      {10, -1, 10, 1, 9}, {10, -10, 10, 1, 9}, {10, -11, 10, 1, 8}, {10, -21, 10, 1, 8},
      {10, -22, 10, 1, 7},
      // A negative interval counts from the other side.
      {10, 1, -10, 1, 11}, {10, 10, -10, 1, 11}, {10, 11, -10, 1, 12}, {10, 0, -10, 1, 10},
      {10, -9, -10, 1, 10}, {10, -10, -10, 1, 9},
      // The change multiplies; nothing without interval or change; never below 2.
      {10, 20, 5, 3, 22}, {10, 50, 0, 3, 10}, {10, 50, 5, 0, 10}, {3, -100, 10, 9, 2},
      // Values from a damaged file saturate instead of overflowing.
      {10, std::numeric_limits<int>::max(), 1, 9, std::numeric_limits<int>::max()},
      {10, std::numeric_limits<int>::min(), -1, 1, 2},
      {10, -5, std::numeric_limits<int>::max(), 1, 9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GradedRowCount(c.count, c.offset, c.interval, c.change), c.expected)
        << "count " << c.count << " offset " << c.offset << " interval " << c.interval << " change "
        << c.change;
  }
}

TEST(PointRowGrading, MissingGradedCopyLeavesRowUnchanged) {
  RowFixture f({{0, 0}, {1000, 0}});
  f.row->requested = 5;
  Layout(*f.row);
  const std::vector<TPointF> before = f.row->points;
  EXPECT_FALSE(GradeToSize(0, *f.row, 0));  // no graded copies at all
  StretchGradedCopies(f, {1.5f, 2.0f});
  EXPECT_FALSE(GradeToSize(0, *f.row, 2));
  EXPECT_FALSE(GradeToSize(0, *f.row, -1));
  EXPECT_EQ(f.row->points, before);
  EXPECT_EQ(f.row->line, f.line);
}

TEST(PointRowGrading, ByCountAppliesCountRuleOnGradedLine) {
  RowFixture f({{0, 0}, {1000, 0}});
  f.row->requested = 5;
  f.row->sizeInterval = 10;
  f.row->countChange = 1;
  StretchGradedCopies(f, {0.8f, 2.0f});
  ASSERT_TRUE(GradeToSize(-1, *f.row, 0));
  ExpectXs(f.row->points, {0, 266.667f, 533.333f, 800});  // one point less on the shorter copy
  EXPECT_EQ(f.row->line, f.line);
  EXPECT_EQ(f.row->requested, 5);

  ASSERT_TRUE(GradeToSize(10, *f.row, 1));
  EXPECT_EQ(f.row->points.size(), 6u);
  EXPECT_NEAR(f.row->points.back().x, 2000, kTol);
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

TEST(PointRowGrading, KeepsBaseSpacingFromEitherEnd) {
  RowFixture f({{0, 0}, {1000, 0}});
  f.row->requested = 11;
  f.row->sizeInterval = 10;
  f.row->countChange = 1;
  f.row->flags |= kRowKeepSpacing;
  Layout(*f.row);
  ASSERT_NEAR(f.row->spacing, 100, kTol);
  StretchGradedCopies(f, {1.5f, 0.5f});

  // Two more points on the longer copy: the base spacing for eleven, the rest spread evenly.
  ASSERT_TRUE(GradeToSize(20, *f.row, 0));
  ExpectXs(f.row->points, {0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1166.667f, 1333.333f});
  ASSERT_EQ(f.row->directions.size(), 13u);

  // From the other end, with the end point dropped: positions counted from the end.
  f.row->flags |= kRowKeepFromOtherEnd | kRowDropLast;
  ASSERT_TRUE(GradeToSize(-1, *f.row, 1));  // ten points on a 500 line
  ASSERT_EQ(f.row->points.size(), 10u);
  EXPECT_NEAR(f.row->points.front().x, 0, kTol);  // positions past the start stop there
  EXPECT_NEAR(f.row->points.back().x, 400, kTol);
  EXPECT_NEAR(f.row->directions.back(), 0, 1e-5f);  // still along the line's own direction
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

TEST(PointRowGrading, NodeRowKeepsBaseNodePositionsFromStart) {
  // Without a seam copy the base nodes are measured along the base line itself.
  RowFixture f({{0, 0}, {100, 0}, {200, 0}, {300, 0}, {400, 0}}, kRowAtNodes);
  f.row->flags |= kRowKeepSpacing;
  f.row->sizeInterval = 10;
  f.row->countChange = 1;
  Layout(*f.row);
  StretchGradedCopies(f, {2.0f});
  ASSERT_TRUE(GradeToSize(10, *f.row, 0));
  ExpectXs(f.row->points, {0, 100, 200, 300, 400, 600});

  // With a seam copy 50 outside, the nodes are measured along that copy; the first node is
  // dropped, so the positions start at the second.
  f.line->offset = {{-50, -50}, {450, -50}};
  f.row->flags |= kRowDropFirst;
  Layout(*f.row);
  ASSERT_EQ(f.row->requested, 4);
  ASSERT_TRUE(GradeToSize(0, *f.row, 0));
  ExpectXs(f.row->points, {150, 250, 350, 450});
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

// At a graded size a node row starts from every node of the graded line, with no dropping,
// whether its count stays or changes.
TEST(PointRowGrading, NodeRowAtAGradedSizeUsesEveryNode) {
  const struct {
    const char* name;
    int offset;  // interval 10, change 1
    std::initializer_list<float> xs;
  } cases[] = {
      {"count unchanged", 0, {0, 200, 400, 600, 800}},
      {"one more", 10, {0, 160, 320, 480, 640, 800}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RowFixture f({{0, 0}, {100, 0}, {200, 0}, {300, 0}, {400, 0}}, kRowAtNodes);
    f.row->flags |= kRowDropFirst;
    f.row->nodeIndex = 2;
    f.row->sizeInterval = 10;
    f.row->countChange = 1;
    StretchGradedCopies(f, {2.0f});
    ASSERT_TRUE(GradeToSize(c.offset, *f.row, 0));
    ExpectXs(f.row->points, c.xs);
  }
}

TEST(PointRowGrading, NodeRowRedistributesAroundNodeIndex) {
  struct Case {
    const char* name;
    int nodeIndex;
    int offset;  // interval 10, change 1
    std::initializer_list<float> xs;
  };
  const Case cases[] = {
      {"one added", 2, 10, {0, 160, 320, 480, 640, 800}},
      {"one removed", 2, -1, {0, 266.667f, 533.333f, 800}},
      {"two removed beside the first inner node", 1, -11, {200, 400, 800}},
      {"index from a file beyond the nodes", 99, 10, {0, 200, 400, 600, 800}},
      {"negative index", -3, 10, {0, 200, 400, 600, 800}},
      {"first node", 0, 10, {0, 200, 400, 600, 800}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RowFixture f({{0, 0}, {100, 0}, {200, 0}, {300, 0}, {400, 0}}, kRowAtNodes);
    f.row->nodeIndex = c.nodeIndex;
    f.row->sizeInterval = 10;
    f.row->countChange = 1;
    StretchGradedCopies(f, {2.0f});
    ASSERT_TRUE(GradeToSize(c.offset, *f.row, 0));
    ExpectXs(f.row->points, c.xs);
    EXPECT_TRUE(PatternIsValid(f.pattern));
  }
}

TEST(PointRowGrading, NodeRemovalNearAnEndOrAcrossALongStretchStaysOnTheLine) {
  // Four removed beside node 1 of six: more than the one node before it. Exactly two
  // positions result (the removal moves over to the other side).
  RowFixture near({{0, 0}, {100, 0}, {200, 0}, {300, 0}, {400, 0}, {500, 0}}, kRowAtNodes);
  near.row->nodeIndex = 1;
  near.row->sizeInterval = 10;
  near.row->countChange = 1;
  StretchGradedCopies(near, {2.0f});
  ASSERT_TRUE(GradeToSize(-33, *near.row, 0));
  ExpectXs(near.row->points, {200, 1000});

  // Three removed around node 3 whose neighbours lie far apart: the scale factor would turn
  // negative and push the second node off the start of the line; the nodes stay in place.
  RowFixture wide({{0, 0}, {50, 0}, {100, 0}, {150, 0}, {950, 0}, {1000, 0}}, kRowAtNodes);
  wide.row->nodeIndex = 3;
  wide.row->sizeInterval = 1;
  wide.row->countChange = 1;
  wide.b.GradedCopies(1);
  ASSERT_TRUE(GradeToSize(-4, *wide.row, 0));
  ExpectXs(wide.row->points, {0, 50, 1000});
  EXPECT_TRUE(PatternIsValid(wide.pattern));
}

// ---------------------------------------------------------------------------------------
// Converting a row

// A one-polyline shape: the segment from the origin to (100, 0).
TPolyline* BarShape() { return NewPolyline({{0, 0}, {100, 0}}); }

TEST(PointRowConvert, MarksWithoutShapeAreStitchMarksOfBothRows) {
  RowFixture f({{0, 0}, {1000, 0}});
  f.row->requested = 3;
  f.row->secondDist = 50;
  f.row->diameter = 120;
  Layout(*f.row);
  TPart& part = f.Part();
  EXPECT_EQ(MakeMarks(*f.row, part.stitchMarks, part.motifs, true, false), 6);
  ASSERT_EQ(ListLength(part.stitchMarks), 6u);
  EXPECT_EQ(part.motifs, nullptr);
  int i = 0;
  for (TDZ* m = part.stitchMarks; m != nullptr; m = m->next, ++i) {
    EXPECT_EQ(m->flags & kElemOutputMask, kOutFullCut);
    EXPECT_EQ(m->diameter, 120);
    EXPECT_EQ(m->basePoint, f.line->basePoint);
    EXPECT_FALSE(m->points.empty());
    EXPECT_NEAR(m->y, i < 3 ? 0 : 50, kTol);
  }
  EXPECT_TRUE(PatternIsValid(f.pattern));
}

TEST(PointRowConvert, MotifsTurnByArrangement) {
  // By spacing with pairs: one motif per pair, turned towards the next point; the last point
  // turns the way it was reached.
  RowFixture f({{0, 0}, {0, 1000}}, kRowBySpacing);
  f.row->shape = BarShape();
  f.row->points = {{0, 0}, {0, 100}, {0, 500}, {0, 600}, {0, 900}};
  f.row->pairDist = 100;
  TPart& part = f.Part();
  EXPECT_EQ(MakeMarks(*f.row, part.stitchMarks, part.motifs, false, true), 3);
  ASSERT_EQ(ListLength(part.motifs), 3u);
  for (TMotif* m = part.motifs; m != nullptr; m = m->next) {
    EXPECT_EQ(m->flags & kElemOutputMask, kOutHalfCut);
    ASSERT_NE(m->chain, nullptr);
    // The bar points up from its anchor.
    EXPECT_NEAR(m->chain->points[1].x, m->x, kTol);
    EXPECT_NEAR(m->chain->points[1].y, m->y + 100, kTol);
  }
  EXPECT_NEAR(LastInList(part.motifs)->y, 900, kTol);

  // By count: every point of both rows, turned by the row's directions.
  RowFixture c({{0, 0}, {1000, 0}});
  c.row->shape = BarShape();
  c.row->points = {{0, 0}, {500, 0}};
  c.row->second = {{0, 50}, {500, 50}};
  c.row->directions = {kPi / 2, kPi};
  TPart& cp = c.Part();
  EXPECT_EQ(MakeMarks(*c.row, cp.stitchMarks, cp.motifs, false, false), 4);
  std::vector<TPointF> tips;
  for (TMotif* m = cp.motifs; m != nullptr; m = m->next) tips.push_back(m->chain->points[1]);
  ASSERT_EQ(tips.size(), 4u);
  EXPECT_NEAR(tips[0].y, 100, kTol);
  EXPECT_NEAR(tips[1].x, 400, kTol);
  EXPECT_NEAR(tips[2].y, 150, kTol);
  EXPECT_NEAR(tips[3].x, 400, kTol);
  EXPECT_EQ(cp.motifs->flags & kElemOutputMask, kOutPen);

  // At nodes: every second point.
  RowFixture n({{0, 0}, {1000, 0}}, kRowAtNodes);
  n.row->shape = BarShape();
  n.row->points = {{0, 0}, {100, 0}, {200, 0}, {300, 0}, {400, 0}};
  TPart& np = n.Part();
  EXPECT_EQ(MakeMarks(*n.row, np.stitchMarks, np.motifs, false, false), 3);
  EXPECT_NEAR(LastInList(np.motifs)->x, 400, kTol);
  EXPECT_TRUE(PatternIsValid(f.pattern));
  EXPECT_TRUE(PatternIsValid(c.pattern));
  EXPECT_TRUE(PatternIsValid(n.pattern));
}

TEST(PointRowConvert, LinesFromNeedleCirclesAreAppendedWithStyle) {
  SmootherScope smoother;
  RowFixture f({{0, 0}, {1000, 0}});
  f.row->requested = 3;
  f.row->secondDist = 50;
  f.row->diameter = 100;
  Layout(*f.row);
  TPart& part = f.Part();
  TLine* existing = NewLine(part.innerLines, kLineNewColour);
  const std::vector<TPointF> centres{{0, 0}, {500, 0}, {1000, 0}, {0, 50}, {500, 50}, {1000, 50}};

  const TRowLineStyle style{5, 1, 0};
  EXPECT_EQ(MakeLines(part.innerLines, f.line->basePoint, *f.row, true, style), 6);
  ASSERT_EQ(ListLength(part.innerLines), 7u);
  EXPECT_EQ(part.innerLines, existing);
  std::size_t i = 0;
  for (TLine* l = existing->next; l != nullptr; l = l->next, ++i) {
    EXPECT_EQ(l->Width(), 5u);
    EXPECT_EQ(l->Style(), 1u);
    EXPECT_EQ(l->CurveType(), 0u);
    EXPECT_EQ(l->OutputMode(), kOutFullCut);
    EXPECT_EQ(l->basePoint, f.line->basePoint);
    ASSERT_GE(l->vertices.size(), 3u);
    ASSERT_FALSE(l->points.empty());
    // A hole around its row point, no wider than the cut circle (raised to 150 across); the
    // smoother's simplification may take corners off it.
    float x0 = l->points[0].x, x1 = x0, y0 = l->points[0].y, y1 = y0;
    for (TPointF p : l->points) {
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    EXPECT_NEAR((x0 + x1) / 2, centres[i].x, 1.0f);
    EXPECT_NEAR((y0 + y1) / 2, centres[i].y, 1.0f);
    EXPECT_GT(x1 - x0, 50);
    EXPECT_LE(x1 - x0, 150 + 1.0f);
  }
  EXPECT_TRUE(PatternIsValid(f.pattern));

  // Into an empty list the first line becomes its head; the pen keeps bit 0 only.
  TLine* fresh = nullptr;
  EXPECT_EQ(MakeLines(fresh, nullptr, *f.row, false), 6);
  EXPECT_EQ(ListLength(fresh), 6u);
  EXPECT_EQ(fresh->OutputMode(), kOutPen);
  FreeLineList(fresh);
}

TEST(PointRowConvert, ShapeLinesTurnAtPointsAndAlongPairs) {
  SmootherScope smoother;
  TPolyline* shape = BarShape();
  const std::vector<TPointF> points{{0, 0}, {0, 300}, {500, 500}, {500, 900}, {700, 0}};
  const std::vector<float> directions{kPi / 2};

  TLine* tail = nullptr;
  TLine* first = PlaceShapeLinesAtPoints(points, tail, 2, shape, directions, false);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(ListLength(first), 2u);
  EXPECT_EQ(tail, first->next);
  // Turned by its direction at the first point; the second has no direction entry.
  EXPECT_NEAR(first->points.back().x, 0, kTol);
  EXPECT_NEAR(first->points.back().y, 100, kTol);
  EXPECT_NEAR(first->next->points.back().x, 100, kTol);
  EXPECT_NEAR(first->next->points.back().y, 300, kTol);

  // Pairs (0, 1) and (2, 3); the odd fifth point makes none. Linked behind the tail.
  TLine* more = PlaceShapeLinesOnSegments(5, points, tail, shape, true);
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(first->next->next, more);
  ASSERT_EQ(ListLength(first), 4u);
  EXPECT_NEAR(more->points.back().y, 100, kTol);
  EXPECT_NEAR(more->next->points.back().x, 500, kTol);
  EXPECT_NEAR(more->next->points.back().y, 600, kTol);
  // Counts beyond the points are limited to them; none below 2 pairs nothing.
  EXPECT_EQ(PlaceShapeLinesOnSegments(1, points, tail, shape, true), nullptr);
  EXPECT_EQ(PlaceShapeLinesAtPoints(points, tail, 0, shape, {}, true), nullptr);
  EXPECT_EQ(ListLength(first), 4u);

  FreeLineList(first);
  FreeChain(shape);
}

}  // namespace

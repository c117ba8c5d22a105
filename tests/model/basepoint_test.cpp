#include "model/basepoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "geometry/chain.h"
#include "geometry/font.h"
#include "geometry/list.h"
#include "model/records.h"
#include "model/series.h"
#include "tests/model/test_font.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/validate.h"

namespace {

constexpr float kHalfPi = 1.57079632679f;

void ExpectNear(TPointF expected, TPointF actual, float tolerance = 1e-3f) {
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
}

int NodeCount(const TPolyline* chain) {
  int n = 0;
  for (; chain != nullptr; chain = chain->next) ++n;
  return n;
}

// A five-size series with base index 2 and increments of (2, 1) mm per size step.
void FiveSizes(TSizeSeries& s) {
  s.smallest = 220;
  s.largest = 260;
  s.step = 10;
  s.base = 240;
  s.count = 5;
  s.baseLength = 200;
  s.baseGirth = 100;
  s.increments = {{2, 1}, {2, 1}, {0, 0}, {2, 1}, {2, 1}};
}

}  // namespace

TEST(BasePointList, NewRemoveAndClone) {
  TBasePoint* list = nullptr;
  TBasePoint* root = NewBasePoint(list);
  TBasePoint* second = NewBasePoint(list);
  TBasePoint* third = NewBasePoint(list);
  EXPECT_EQ(root, list);
  EXPECT_EQ(0, root->index);
  EXPECT_EQ(0u, root->mode);
  EXPECT_EQ(nullptr, root->parent);
  EXPECT_EQ(1, second->index);
  EXPECT_EQ(2, third->index);
  EXPECT_EQ(root, third->parent);
  EXPECT_EQ(kBaseAxisAligned, third->mode);

  TBasePoint stranger;
  RemoveBasePoint(list, &stranger);  // not in the list: nothing
  EXPECT_EQ(3u, ListLength(list));
  RemoveBasePoint(list, second);
  EXPECT_EQ(2u, ListLength(list));
  EXPECT_EQ(third, root->next);

  third->x = 5;
  third->angle = 0.5f;
  third->lengthStep = 7;
  third->targets = {{1, 2}, {3, 4}};
  third->sharing = {0x81, 1, 2};
  third->factors = {{1, 1}};
  BuildGlyph(*third);
  // Count 3: the shorter target array is padded, the sharing codes copied; the rest empty.
  std::unique_ptr<TBasePoint> copy(Clone(*third, 3));
  EXPECT_EQ(5, copy->x);
  EXPECT_EQ(0.5f, copy->angle);
  EXPECT_EQ(7, copy->lengthStep);
  EXPECT_EQ(kBaseAxisAligned, copy->mode);
  ASSERT_EQ(3u, copy->targets.size());
  EXPECT_EQ(3, copy->targets[1].x);
  EXPECT_EQ(0, copy->targets[2].x);
  EXPECT_EQ((std::vector<uint8_t>{0x81, 1, 2}), copy->sharing);
  EXPECT_TRUE(copy->factors.empty());
  EXPECT_EQ(nullptr, copy->glyph);
  EXPECT_EQ(nullptr, copy->parent);
  EXPECT_EQ(0, copy->index);
  FreeBasePointList(list);
  EXPECT_EQ(nullptr, list);
}

TEST(BasePointParents, CyclesAreRefusedAndWalksEnd) {
  TBasePoint* list = nullptr;
  TBasePoint* root = NewBasePoint(list);
  TBasePoint* a = NewBasePoint(list);
  TBasePoint* b = NewBasePoint(list);
  EXPECT_TRUE(SetBaseParent(*b, a));
  EXPECT_FALSE(SetBaseParent(*a, b));  // a -> b -> a
  EXPECT_FALSE(SetBaseParent(*a, a));
  EXPECT_EQ(root, a->parent);
  EXPECT_EQ(2, BaseDepth(*b));

  // A loop as a damaged file could bring: every walk still ends.
  a->parent = b;
  a->factors = {{2, 2}};
  b->factors = {{2, 2}};
  EXPECT_LE(BaseDepth(*a), 1);
  TPointF p{10, 10};
  GradePoint(*a, 0, p);
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  ComputeDisplacements(*a, 1);
  BuildGlyph(*a);
  EXPECT_NE(nullptr, a->glyph);

  TBasePoint* tail = NewBasePoint(list);  // leads into the loop without being on it
  tail->parent = a;
  EXPECT_LE(BaseDepth(*tail), 2);

  root->parent = b;  // the root too
  EXPECT_GE(BreakBaseCycles(list), 2);
  EXPECT_EQ(nullptr, root->parent);
  EXPECT_FALSE(WouldCycle(*a, a->parent));
  EXPECT_FALSE(WouldCycle(*b, b->parent));
  EXPECT_EQ(0, BreakBaseCycles(list));
  EXPECT_EQ(a, tail->parent);
  FreeBasePointList(list);
}

TEST(BasePointParents, LongChainsAreBounded) {
  TBasePoint* list = nullptr;
  TBasePoint* last = NewBasePoint(list);
  for (int i = 0; i < kMaxBaseDepth + 10; ++i) {
    TBasePoint* b = NewBasePoint(list);
    if (SetBaseParent(*b, last)) last = b;
  }
  EXPECT_EQ(kMaxBaseDepth, BaseDepth(*last));
  FreeBasePointList(list);
}

TEST(BasePointSharing, IsFixedAndFix) {
  TSizeSeries s;
  FiveSizes(s);
  TBasePoint b;
  EXPECT_FALSE(IsFixed(b, 5));
  Fix(s, b);
  EXPECT_EQ((std::vector<uint8_t>{1, 1, 0x81, 1, 1}), b.sharing);
  EXPECT_TRUE(IsFixed(b, 5));
  b.sharing[4] = 2;
  EXPECT_FALSE(IsFixed(b, 5));
  EXPECT_TRUE(IsFixed(b, 4));

  TSizeSeries empty;
  TBasePoint c;
  Fix(empty, c);
  EXPECT_TRUE(c.sharing.empty());
}

TEST(BasePointSharing, GroupsTakeTheirMaster) {
  TBasePoint b;
  b.factors = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
  // Group 1: sizes 0, 1, 3 with master 1. Group 2: sizes 2 and 4 without a master.
  b.sharing = {1, 0x81, 2, 1, 2};
  ApplySharingGroups(b, 5);
  ExpectNear({2, 2}, b.factors[0]);
  ExpectNear({2, 2}, b.factors[1]);
  ExpectNear({2, 2}, b.factors[3]);
  // A group without master shares its first size's factors rather than collapsing to 0.
  ExpectNear({3, 3}, b.factors[2]);
  ExpectNear({3, 3}, b.factors[4]);
}

TEST(BasePointGlyph, SizeArrowAndIndexText) {
  RotationSaver rotation;
  FontScope font(DiagonalFont());
  TBasePoint* list = nullptr;
  TBasePoint* root = NewBasePoint(list);
  root->mode = kBaseAxisAligned;
  root->x = 1000;
  root->y = 500;
  BuildGlyph(*root);
  EXPECT_EQ(0u, root->mode & kBaseAxisAligned);
  EXPECT_EQ(3, NodeCount(root->glyph));  // bars and circle, no arrow this time
  EXPECT_EQ(nullptr, root->indexText);
  ExpectNear({700, 500}, root->glyph->points[0]);
  BuildGlyph(*root);
  ASSERT_EQ(5, NodeCount(root->glyph));  // now with the arrow along angle 0
  ExpectNear({2500, 500}, root->glyph->next->next->next->points[1]);

  // Index 12 at depth 2: size 600 * (2/3)^2, two characters of width size/4.
  TBasePoint* mid = NewBasePoint(list);
  TBasePoint* deep = NewBasePoint(list);
  deep->parent = mid;
  deep->index = 12;
  BuildGlyph(*deep);
  const float size = 600.0f * 4.0f / 9.0f;
  EXPECT_NEAR(-size / 2, deep->glyph->points[0].x, 1e-3);
  EXPECT_EQ(3, NodeCount(deep->glyph));
  ASSERT_NE(nullptr, deep->indexText);
  TFont& f = StrokeFont();
  f.width = size / 4;
  f.height = size / 2;
  TPolyline* expected = f.TextAt("12", 0, {-size / 6, -size / 3});
  ASSERT_EQ(NodeCount(expected), NodeCount(deep->indexText));
  for (const TPolyline *e = expected, *g = deep->indexText; e != nullptr; e = e->next, g = g->next) {
    ASSERT_EQ(e->points.size(), g->points.size());
    for (std::size_t i = 0; i < e->points.size(); ++i) ExpectNear(e->points[i], g->points[i]);
  }
  FreeChain(expected);

  // The arrow turns with the axis angle.
  mid->mode = 0;
  mid->angle = kHalfPi;
  BuildGlyph(*mid);
  ASSERT_EQ(5, NodeCount(mid->glyph));
  ExpectNear({0, 1500}, mid->glyph->next->next->next->points[1], 1e-2f);
  FreeBasePointList(list);
}

TEST(BasePointScales, SizeScalesFromIncrementsAndTargets) {
  TSizeSeries s;
  FiveSizes(s);
  TBasePoint b;
  BuildSizeScales(s, b, {200, 100});
  ASSERT_EQ(5u, b.factors.size());
  ExpectNear({1 - 4.0f / 200, 1 - 2.0f / 100}, b.factors[0], 1e-6f);
  ExpectNear({1, 1}, b.factors[2], 0);
  ExpectNear({1 + 4.0f / 200, 1 + 2.0f / 100}, b.factors[4], 1e-6f);

  BuildSizeScales(s, b, {0, 100});  // a reference of 0 gives 1.0
  EXPECT_EQ(1.0f, b.factors[0].x);
  EXPECT_EQ(1.0f, b.factors[4].x);
  EXPECT_NE(1.0f, b.factors[4].y);

  b.targets = {{0, 0}, {0, 0}, {0, 0}, {10, 0}, {0, 0}};  // own targets replace the series'
  BuildSizeScales(s, b, {100, 100});
  ExpectNear({1.1f, 1}, b.factors[3], 1e-6f);
  ExpectNear({1.1f, 1}, b.factors[4], 1e-6f);
  ExpectNear({1, 1}, b.factors[1], 0);
}

TEST(BasePointScales, PartFactorsBySourceAndRule) {
  TPattern pattern;
  PatternBuilder builder(pattern);
  builder.Sizes(220, 260, 10, 240).Graded();
  FiveSizes(pattern.series);
  builder.First()
      .BasePoint({0, 0})
      .Line({{0, 0}, {20000, 0}})
      .Line({{20000, 0}, {20000, 5000}})
      .Line({{20000, 5000}, {0, 5000}})
      .Closed()
      .BasePoint({1000, 1000})
      .BasePoint({2000, 1000})
      .BasePoint({3000, 1000})
      .Inner({{0, 1000}, {5000, 3000}, {10000, 1000}});  // chord 10000: 100 mm
  TPart& part = pattern.first;
  TLine* lengthLine = builder.LastLine();
  lengthLine->flags = (lengthLine->flags & ~kLineTypeMask) | (1u << kLineTypeShift);
  TBasePoint* root = part.basePoints;
  TBasePoint* outline = root->next;
  TBasePoint* linear = outline->next;
  root->mode = 0;                          // series: 200 + 5 by 100 - 5
  pattern.series.lengthAdj = 5;
  pattern.series.widthAdj = -5;
  outline->mode = 0x11;                    // outline extent: 200 by 50 mm
  linear->mode = 0x2133;                   // explicit refs; length constant, width linear
  linear->lengthRef = 400;
  linear->widthRef = 50;
  linear->widthStep = 5;
  linear->sharing = {1, 1, 0x81, 2, 0x82};
  TBasePoint* chord = linear->next;
  chord->mode = 0x22;  // length from the length line; no width line: the series
  ComputeBaseFactors(pattern.series, part);

  ExpectNear({1 + 4.0f / 100, 1 + 2.0f / 95}, chord->factors[4], 1e-5f);
  ExpectNear({1 + 4.0f / 205, 1 + 2.0f / 95}, root->factors[4], 1e-5f);
  ExpectNear({1 + 4.0f / 200, 1 + 2.0f / 50}, outline->factors[4], 1e-5f);
  // Constant length; width 1 + (i - 2) * 5 / 50, then sizes 0-2 share the base's pair.
  ExpectNear({1, 1}, linear->factors[0], 1e-6f);
  ExpectNear({1, 1}, linear->factors[1], 1e-6f);
  ExpectNear({1, 1.2f}, linear->factors[3], 1e-6f);
  ExpectNear({1, 1.2f}, linear->factors[4], 1e-6f);
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(BasePointScales, LinearRuleCountsStepsOffTheGrid) {
  // Sizes 220, 230, 235 (base, off the grid), 240, 250: the neighbours are half a step away.
  TSizeSeries s;
  s.smallest = 220;
  s.largest = 250;
  s.step = 10;
  s.base = 235;
  s.count = SizeCount(s);
  ASSERT_EQ(5, s.count);
  ASSERT_EQ(2, BaseIndex(s));
  TPart part;
  TBasePoint* b = NewBasePoint(part.basePoints);
  b->mode = 0x2233;
  b->lengthRef = 100;
  b->widthRef = 100;
  b->lengthStep = 10;
  b->widthStep = 10;
  ComputeBaseFactors(s, part);
  const float expected[] = {0.85f, 0.95f, 1.0f, 1.05f, 1.15f};
  for (int i = 0; i < 5; ++i) ExpectNear({expected[i], expected[i]}, b->factors[i], 1e-6f);

  // A reference of 0 leaves the linear factors at 1.
  b->lengthRef = 0;
  ComputeBaseFactors(s, part);
  EXPECT_EQ(1.0f, b->factors[4].x);
}

TEST(BasePointGrading, ScaleAndMirror) {
  RotationSaver rotation;
  TPointF p{110, 10};
  ScalePointAbout({2, 3}, {100, 0}, p, 0);
  ExpectNear({120, 30}, p, 0);
  // In the frame turned by 90 degrees the length axis is y.
  p = {110, 10};
  ScalePointAbout({2, 3}, {100, 0}, p, kHalfPi);
  ExpectNear({130, 20}, p);

  TBasePoint b;
  b.x = 3;
  b.y = 1;
  MirrorAboutLine({0, 0}, {10, 10}, b);
  ExpectNear({1, 3}, {b.x, b.y});
}

// Root at (0, 0) with (1.1, 1.2) at size 1; child at (100, 0) with (2, 3).
TEST(BasePointGrading, WorkedChain) {
  RotationSaver rotation;
  TBasePoint* list = nullptr;
  TBasePoint* root = NewBasePoint(list);
  TBasePoint* child = NewBasePoint(list);
  TBasePoint* grand = NewBasePoint(list);
  root->factors = {{1, 1}, {1.1f, 1.2f}};
  child->x = 100;
  child->factors = {{1, 1}, {2, 3}};
  grand->parent = child;
  grand->x = 100;
  grand->y = 50;
  grand->factors = {{1, 1}, {0.5f, 0.5f}};

  struct Case {
    const TBasePoint* by;
    TPointF p;
    TPointF graded;
  } cases[] = {
      {root, {10, 10}, {11, 12}},
      {child, {110, 10}, {110 + 20, 30}},     // offset (10, 10) doubled/tripled, child at x 110
      {grand, {100, 60}, {110, 150 + 5}},     // (0, 10) halved; grand's origin via child
      {child, {100, 0}, {110, 0}},            // the child's own origin follows the root
  };
  for (const Case& c : cases) {
    TPointF p = c.p;
    GradePoint(*c.by, 1, p);
    ExpectNear(c.graded, p);
    TPointF same = c.p;  // size 0 has factors 1: nothing moves
    GradePoint(*c.by, 0, same);
    ExpectNear(c.p, same, 0);
    TPointF out = c.p;  // a size without factors leaves the point
    GradePoint(*c.by, 7, out);
    ExpectNear(c.p, out, 0);
  }

  // Turned child frame (not axis-aligned): offset (10, 10) becomes (30, 20).
  child->mode = 0;
  child->angle = kHalfPi;
  TPointF p{110, 10};
  GradePoint(*child, 1, p);
  ExpectNear({140, 20}, p);

  // Displacements are where grading takes each origin.
  for (TBasePoint* b = list; b != nullptr; b = b->next) {
    ComputeDisplacements(*b, 2);
    TPointF o{b->x, b->y};
    GradePoint(*b, 1, o);
    ExpectNear({o.x - b->x, o.y - b->y}, b->displacements[1]);
    ExpectNear({0, 0}, b->displacements[0], 0);
  }
  ExpectNear({0, 0}, root->displacements[1], 0);
  FreeBasePointList(list);
}

TEST(BasePointGrading, SharingWithoutMasterKeepsTheShape) {
  TSizeSeries s;
  FiveSizes(s);
  TBasePoint* list = nullptr;
  TBasePoint* root = NewBasePoint(list);
  root->sharing = {1, 1, 0x82, 3, 3};  // group 3 has no master
  BuildSizeScales(s, *root, {200, 100});
  const TPointF size3 = root->factors[3];
  ApplySharingGroups(*root, 5);
  TPointF p{1000, 1000};
  GradePoint(*root, 4, p);
  ExpectNear({1000 * size3.x, 1000 * size3.y}, p);
  FreeBasePointList(list);
}

TEST(BasePointGrading, ScaleAboutBaseMovesEveryElement) {
  RotationSaver rotation;
  TPattern pattern;
  PatternBuilder builder(pattern);
  builder.First()
      .BasePoint({100, 100})
      .Line({{100, 100}, {300, 100}})
      .Inner({{200, 200}, {200, 300}})
      .StitchMark({300, 300})
      .Motif({0, 0})
      .BasePoint({200, 100});
  TPart& part = pattern.first;
  ScaleAboutBase({2, 3}, part);
  EXPECT_EQ(500, part.outlineLines->vertices[1].x);
  EXPECT_EQ(100, part.outlineLines->vertices[1].y);
  EXPECT_EQ(300, part.innerLines->vertices[0].x);
  EXPECT_EQ(400, part.innerLines->vertices[0].y);
  EXPECT_EQ(700, part.innerLines->vertices[1].y);
  ExpectNear({500, 700}, {part.stitchMarks->x, part.stitchMarks->y}, 0);
  ExpectNear({-100, -200}, {part.motifs->x, part.motifs->y}, 0);
  ExpectNear({300, 100}, {part.basePoints->next->x, part.basePoints->next->y}, 0);
  ExpectNear({100, 100}, {part.basePoints->x, part.basePoints->y}, 0);
  EXPECT_TRUE(PatternIsValid(pattern));

  // In the root's turned frame: a point along the axis grows by the length factor.
  part.basePoints->angle = kHalfPi;
  part.stitchMarks->x = 100;
  part.stitchMarks->y = 200;
  ScaleAboutBase({2, 3}, part);
  ExpectNear({100, 300}, {part.stitchMarks->x, part.stitchMarks->y}, 1e-3f);

  builder.Part().Line({{5, 5}, {10, 5}});  // no base point: nothing moves
  ScaleAboutBase({2, 2}, builder.CurrentPart());
  EXPECT_EQ(10, builder.CurrentPart().outlineLines->vertices[1].x);
}

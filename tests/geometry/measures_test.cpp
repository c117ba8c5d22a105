/*
 * Checks the plane-geometry helpers one group at a time, from point comparison, rounding and
 * lengths up to angles, side tests and polygon orientation. Each test builds its own small inputs
 * and shares no state with the others, so they can run in any order. Expected values are worked
 * out by hand, and many rows pin down degenerate input: empty lists, repeated points, NaN and
 * out-of-range floats. Several helpers write through their arguments, so those tests check the
 * changed variable as well as the return value.
 */
#include "geometry/measures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(Measures, EqualityIsStrictOnBothTests) {
  TPointF a{0, 0}, b{0.5e-8f, 0.5e-8f};
  EXPECT_EQ(PtEqual(a, b), 1);
  EXPECT_EQ(PtDiffer(a, b), 0);
  TPointF c{1, 0};
  EXPECT_EQ(PtEqual(a, c), 0);
  EXPECT_EQ(PtDiffer(a, c), 1);
  EXPECT_EQ(PtNear(0, 0, 0.009f, -0.009f), 1);
  EXPECT_EQ(PtNear(0, 0, 0.011f, 0), 0);
}

TEST(Measures, RoundHalfAwayFromZero) {
  // Halves move away from zero, so -2.5 gives -3 rather than -2. A value too large for int
  // saturates at the int maximum, and NaN becomes 0.
  struct Row { float v; int want; } rows[] = {
      {2.5f, 3}, {-2.5f, -3}, {0.49f, 0}, {-0.49f, 0}, {0, 0}, {1e20f, 2147483647},
      {NAN, 0}};
  for (auto r : rows) EXPECT_EQ(RoundHalfAway(r.v), r.want) << r.v;
}

TEST(Measures, SmallHelpers) {
  float p = 1, q = 2;
  OrderDescending(p, q);
  EXPECT_EQ(p, 2);
  EXPECT_EQ(q, 1);
  float v = 12000;
  ClampTo9990(v);
  EXPECT_EQ(v, 9990);
  EXPECT_EQ(RangesOverlap(0, 1, 2, 3), 0);
  EXPECT_EQ(RangesOverlap(0, 5, 2, 3), 1);
  EXPECT_EQ(RangesOverlap(2, 3, 0, 5), 1);
  std::vector<float> same{3, 3, 3}, diff{3, 4};
  EXPECT_EQ(AllFloatsEqual(same), 1);
  // An empty list counts as all equal.
  EXPECT_EQ(AllFloatsEqual({}), 1);
  EXPECT_EQ(AllFloatsEqual(diff), 0);
}

TEST(Measures, LengthsAndMeans) {
  std::vector<TPointF> one{{5, 5}};
  EXPECT_EQ(PolylineLength(one), 0);
  std::vector<TPointF> l{{0, 0}, {3, 4}, {3, 10}};
  EXPECT_FLOAT_EQ(PolylineLength(l), 11);
  std::vector<TVertex> v{{0, 0, 0}, {0, 10, 0}, {0, 30, 0}};
  // The gaps are 10 and 20, so the mean divides by the two gaps, not the three vertices: 30 / 2 =
  // 15.
  EXPECT_FLOAT_EQ(MeanVertexSpacing(v), 15);
  EXPECT_EQ(MeanPoint({}).x, 0);
  EXPECT_FLOAT_EQ(MeanPoint(l).x, 2);
}

TEST(Measures, LineDistancesAndProjection) {
  // The measured point is the middle argument; the line runs from the first to the last. For a
  // line heading along +x, larger y is the positive side.
  EXPECT_FLOAT_EQ(SignedPointLineDistance({0, 0}, {5, 3}, {10, 0}), 3);
  EXPECT_FLOAT_EQ(SignedPointLineDistance({0, 0}, {5, -3}, {10, 0}), -3);
  EXPECT_FLOAT_EQ(PointLineDistance({0, 0}, {5, -3}, {10, 0}), 3);
  // Coinciding a and b: distance to b, positive.
  EXPECT_FLOAT_EQ(SignedPointLineDistance({1, 1}, {4, 5}, {1, 1}), 5);

  TPointF out;
  EXPECT_EQ(ProjectOnSegment({0, 0}, {5, 7}, {10, 0}, out), 0);
  EXPECT_EQ(out, (TPointF{5, 0}));
  // Result 2 means the foot lies outside the segment; it is still written unclamped, at x = 15.
  EXPECT_EQ(ProjectOnSegment({0, 0}, {15, 7}, {10, 0}, out), 2);
  EXPECT_FLOAT_EQ(out.x, 15);
  // A segment this short takes its own path: result 1, with the midpoint of its ends as the
  // output.
  EXPECT_EQ(ProjectOnSegment({0, 0}, {15, 7}, {0.00001f, 0}, out), 1);
  EXPECT_FLOAT_EQ(out.x, 0.000005f);
}

TEST(Measures, Angles) {
  EXPECT_EQ(SegmentAngle({1, 1}, {1, 1}), 0);
  EXPECT_EQ(ScreenAngle({3, 4}, {3, 4}), 0);
  EXPECT_FLOAT_EQ(ScreenAngle({0, 0}, {0, -10}), kPi / 2);  // up on screen
  float d170 = 170 * kPi / 180, dm170 = -170 * kPi / 180;
  TPointF o{0, 0};
  TPointF a{std::cos(d170), std::sin(d170)}, b{std::cos(dm170), std::sin(dm170)};
  // The raw difference is 340 degrees; the result must wrap to the short way round, 20.
  EXPECT_NEAR(AngleBetween(o, a, o, b), 20 * kPi / 180, 1e-5);
  // Vertex angle: pi on a straight line, pi/2 at a right angle, pi for a repeated point.
  EXPECT_NEAR(VectorAngle({0, 0}, {1, 0}, {0, 0}, {-1, 0}), kPi, 1e-6);
  EXPECT_NEAR(VectorAngle({0, 0}, {1, 0}, {0, 0}, {0, 1}), kPi / 2, 1e-6);
  EXPECT_NEAR(VectorAngle({0, 0}, {1, 0}, {0, 0}, {0, 0}), kPi, 1e-6);
  // Squaring 1e30 overflows a float and squaring 1e-30 underflows to zero, so this guards against
  // NaN from extreme lengths.
  EXPECT_FALSE(std::isnan(VectorAngle({0, 0}, {1e-30f, 0}, {0, 0}, {-1e30f, 1e-30f})));
}

TEST(Measures, SideTests) {
  EXPECT_EQ(IsLeftOf({0, 0}, {10, 0}, {5, 1}), 1);
  EXPECT_EQ(IsLeftOf({0, 0}, {10, 0}, {5, -1}), 0);
  // A point exactly on the line is not left of it.
  EXPECT_EQ(IsLeftOf({0, 0}, {10, 0}, {5, 0}), 0);
  EXPECT_EQ(IsCcwAround({0, 0}, {0, 10}, {10, 0}), 1);

  std::vector<TPointF> l{{0, 0}, {10, 0}, {20, 0}};
  // The index is both input and output: it returns as the start vertex of the segment used, so it
  // is set again before each call.
  int index = 2;  // segment 1 -> 2
  EXPECT_EQ(IsLeftOfPolylineAt(index, l, {15, 5}), 1);
  EXPECT_EQ(index, 1);
  index = -2;  // the last vertex uses the segment before it
  EXPECT_EQ(IsLeftOfPolylineAt(index, l, {15, -5}), 0);
  EXPECT_EQ(index, 1);
  index = 0;  // vertex 0
  IsLeftOfPolylineAt(index, l, {1, 1});
  EXPECT_EQ(index, 0);
}

TEST(Measures, OrientationOfPolygons) {
  struct Row {
    const char* name;
    std::vector<TPointF> pts;
    int want;
  } rows[] = {
      {"ccw square", {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}, 1},
      {"cw square", {{0, 0}, {0, 100}, {100, 100}, {100, 0}, {0, 0}}, 0},
      // The highest vertex is the first point: its previous point is the one before the
      // closing repeat, not the repeat itself.
      {"cw, top first", {{50, 100}, {100, 0}, {0, 0}, {50, 100}}, 0},
      {"ccw, top first", {{50, 100}, {0, 0}, {100, 0}, {50, 100}}, 1},
      {"open ccw triangle", {{0, 0}, {100, 0}, {50, 100}}, 1},
      // Both neighbours right of the top vertex.
      {"ccw, both right", {{0, 10}, {10, 0}, {10, 9}, {0, 10}}, 1},
      {"cw, both right", {{0, 10}, {10, 9}, {10, 0}, {0, 10}}, 0},
      {"ccw, both left", {{0, 10}, {-10, 9}, {-10, 0}, {0, 10}}, 1},
      {"cw, both left", {{0, 10}, {-10, 0}, {-10, 9}, {0, 10}}, 0},
  };
  for (auto& r : rows) EXPECT_EQ(IsCounterClockwise(r.pts), r.want) << r.name;
}

TEST(Measures, PerpendicularLine) {
  float la, lb, lc;
  PerpendicularLineABC({5, 0}, {0, 0}, {10, 0}, la, lb, lc);
  // The line x = 5.
  EXPECT_FLOAT_EQ(la * 5 + lb * 77 + lc, 0);
  // At x = 6, y = 0 the value is positive, which fixes the sign of the coefficients: they grow
  // from the second point towards the third.
  EXPECT_GT(la * 6 + lc, 0);
}

}  // namespace

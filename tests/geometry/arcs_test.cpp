#include "geometry/arcs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/measures.h"

namespace {

constexpr float kDeg = kPi / 180;

bool AllFinite(const std::vector<TPointF>& pts) {
  for (auto p : pts)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  return true;
}

// Twice the signed area (shoelace): positive for a counter-clockwise polygon.
float ShoelaceArea(const std::vector<TPointF>& pts) {
  double s = 0;
  for (std::size_t i = 1; i < pts.size(); ++i)
    s += double(pts[i - 1].x) * pts[i].y - double(pts[i].x) * pts[i - 1].y;
  return static_cast<float>(s / 2);
}

void ExpectOnCircle(const std::vector<TPointF>& pts, TPointF c, float r, float tol) {
  for (auto p : pts) EXPECT_NEAR(Distance(p, c), r, tol) << p.x << "," << p.y;
}

TEST(Arcs, CircleFrom3Points) {
  TPointF c{-1, -1};
  EXPECT_NEAR(CircleFrom3Points({600, 200}, {100, 700}, {-400, 200}, c), 500, 1e-3);
  EXPECT_NEAR(c.x, 100, 1e-3);
  EXPECT_NEAR(c.y, 200, 1e-3);

  // Far from the origin the centre stays accurate (no squares of large coordinates).
  EXPECT_NEAR(CircleFrom3Points({100600, 90200}, {100100, 90700}, {99600, 90200}, c), 500, 0.05);
  EXPECT_NEAR(c.x, 100100, 0.05);
  EXPECT_NEAR(c.y, 90200, 0.05);

  TPointF untouched{7, 7};
  EXPECT_EQ(CircleFrom3Points({0, 0}, {50, 50}, {100, 100}, untouched), 0);
  EXPECT_EQ(untouched, (TPointF{7, 7}));
}

TEST(Arcs, ArcSweepFollowsTheMiddleDirection) {
  auto dir = [](float deg) { return TPointF{std::cos(deg * kDeg), std::sin(deg * kDeg)}; };
  struct Row { const char* name; TPointF start, middle, end; float want; } rows[] = {
      {"ccw half", {1, 0}, {0, 1}, {-1, 0}, kPi},
      {"cw half", {1, 0}, {0, -1}, {-1, 0}, -kPi},
      {"ccw through 0", dir(350), dir(10), dir(30), 40 * kDeg},
      {"cw through 0", dir(30), dir(10), dir(350), -40 * kDeg},
      {"cw quarter", dir(90), dir(45), dir(0), -90 * kDeg},
      {"cw long way", dir(0), dir(180), dir(90), -270 * kDeg},
  };
  for (const auto& r : rows)
    EXPECT_NEAR(ArcSweep(r.end, r.middle, r.start), r.want, 1e-4) << r.name;
}

TEST(Arcs, SplitArcGivesPartsOfEqualSweepThatJoinEndToEnd) {
  const TPointF c{300, -200};
  auto at = [&](float deg) { return TPointF{c.x + 1000 * std::cos(deg * kDeg), c.y + 1000 * std::sin(deg * kDeg)}; };
  // All but a degree of a circle, clockwise from 100 degrees.
  const TThreePointArc arc{at(100), at(-80), at(-259)};
  EXPECT_NEAR(ThreePointSweep(arc), -359 * kDeg, 1e-4);
  const std::vector<TThreePointArc> parts = SplitArc(arc, 4);
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts.front().start, arc.start);
  EXPECT_EQ(parts.back().end, arc.end);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) EXPECT_EQ(parts[i].start, parts[i - 1].end);
    EXPECT_NEAR(ThreePointSweep(parts[i]), -359 * kDeg / 4, 1e-4) << i;
    ExpectOnCircle({parts[i].start, parts[i].middle, parts[i].end}, c, 1000, 0.05f);
  }
  // Collinear points and fewer than two parts give the arc alone.
  const TThreePointArc straight{{0, 0}, {5, 5}, {10, 10}};
  EXPECT_EQ(ThreePointSweep(straight), 0);
  EXPECT_EQ(SplitArc(straight, 3), std::vector<TThreePointArc>{straight});
  EXPECT_EQ(SplitArc(arc, 1), std::vector<TThreePointArc>{arc});
}

TEST(Arcs, ArcSegmentCountRuleAndBounds) {
  struct Row { float radius; int want; } rows[] = {
      {10, 2}, {100, 4}, {1000, 7}, {10000, 15},
      {0, 2}, {-50, 2}, {std::numeric_limits<float>::quiet_NaN(), 2},
      {std::numeric_limits<float>::infinity(), 2},
  };
  for (auto r : rows) EXPECT_EQ(ArcSegmentCount(r.radius), r.want) << r.radius;
  // Radii beyond any pattern still give a bounded count.
  for (float r : {1e12f, 1e30f, 3.4e38f}) {
    EXPECT_GE(ArcSegmentCount(r), 2) << r;
    EXPECT_LE(ArcSegmentCount(r), kMaxQuarterSegments) << r;
  }
}

TEST(Arcs, PointAtDistanceOnSegment) {
  TPointF p{0, 0};
  TPointF q = PointAtDistanceOnSegment(p, {-100, 50}, {100, 50}, 100);
  EXPECT_NEAR(q.x, 86.6025f, 1e-2);  // the larger root lies on the segment
  EXPECT_NEAR(q.y, 50, 1e-4);
  q = PointAtDistanceOnSegment(p, {-100, 50}, {50, 50}, 100);
  EXPECT_NEAR(q.x, -86.6025f, 1e-2);  // the larger root is beyond b: the smaller one
  q = PointAtDistanceOnSegment(p, {-100, 50}, {100, 50}, 10);  // no such point
  EXPECT_NEAR(q.x, 0, 1e-3);
  EXPECT_NEAR(q.y, 50, 1e-3);
  q = PointAtDistanceOnSegment(p, {5, 5}, {5, 5}, 10);
  EXPECT_EQ(q, (TPointF{5, 5}));
}

TEST(Arcs, ArcPolylineCountsAndRadius) {
  std::vector<TPointF> out;
  TPointF c{100, -200};
  // Step 0: angular steps of (pi/4) / ArcSegmentCount(1000) = (pi/4) / 7.
  EXPECT_EQ(ArcPolyline(c, out, kPi / 2, 1000, 0, {1000, 0}), 15);
  EXPECT_EQ(out.size(), 15u);
  ExpectOnCircle(out, c, 1000, 0.05f);
  EXPECT_NEAR(out.back().x, 100, 0.05);
  EXPECT_NEAR(out.back().y, 800, 0.05);
  // Step length: n = pi·1000 / 50 + 0.5 = 63; clockwise for a negative sweep.
  EXPECT_EQ(ArcPolyline(c, out, -kPi, 1000, 50, {0, 500}), 64);
  ExpectOnCircle(out, c, 500, 0.05f);  // the start vector sets the actual radius
  EXPECT_GT(out[1].x, c.x);
  // Degenerate sweeps give one segment; huge ones stay bounded.
  EXPECT_EQ(ArcPolyline(c, out, 0, 1000, 0, {10, 0}), 2);
  EXPECT_EQ(ArcPolyline(c, out, std::numeric_limits<float>::quiet_NaN(), 1000, 0, {10, 0}), 2);
  EXPECT_TRUE(AllFinite(out));
  EXPECT_EQ(ArcPolyline(c, out, 2 * kPi, 1e9f, 1e-6f, {10, 0}), kMaxArcSegments + 1);
  EXPECT_EQ(ArcPolyline(c, out, 1e30f, 10, 0, {10, 0}), kMaxArcSegments + 1);
  EXPECT_TRUE(AllFinite(out));
}

TEST(Arcs, ArcFromAnglesFullCircleCloses) {
  RotationSaver keep;
  std::vector<TPointF> out;
  int n = ArcFromAngles(out, {50, 50}, 300, 0, 2 * kPi, 0);
  ASSERT_GT(n, 8);
  EXPECT_NEAR(out.back().x, out.front().x, 1e-2);
  EXPECT_NEAR(out.back().y, out.front().y, 1e-2);
  ExpectOnCircle(out, {50, 50}, 300, 0.01f);

  ArcFromAngles(out, {0, 0}, 100, kPi / 2, kPi, 0);
  EXPECT_NEAR(out.front().x, 0, 1e-4);
  EXPECT_NEAR(out.front().y, 100, 1e-4);
  EXPECT_NEAR(out.back().x, -100, 1e-3);
  EXPECT_NEAR(CurrentRotation().sin, 1, 1e-6);  // left at the start angle
}

TEST(Arcs, ArcThrough3Points) {
  std::vector<TPointF> out;
  // Through the top, ending exactly on end.
  int n = ArcThrough3Points(out, 0, {-100, 0}, {0, 100}, {100, 0});
  ASSERT_GT(n, 3);
  EXPECT_EQ(out.front(), (TPointF{-100, 0}));
  EXPECT_EQ(out.back(), (TPointF{100, 0}));
  ExpectOnCircle(out, {0, 0}, 100, 0.01f);
  for (auto p : out) EXPECT_GE(p.y, -1e-3);
  // Through the bottom instead.
  ArcThrough3Points(out, 0, {-100, 0}, {0, -100}, {100, 0});
  for (auto p : out) EXPECT_LE(p.y, 1e-3);

  struct Row { const char* name; TPointF s, m, e, want1; } rows[] = {
      {"collinear", {0, 0}, {50, 0}, {100, 0}, {100, 0}},
      {"end on start", {0, 0}, {50, 0}, {0, 0}, {50, 0}},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(ArcThrough3Points(out, 0, r.s, r.m, r.e), 2) << r.name;
    EXPECT_EQ(out[0], r.s) << r.name;
    EXPECT_EQ(out[1], r.want1) << r.name;
  }
}

TEST(Arcs, TwoPointArcCentreFromGuide) {
  std::vector<TPointF> out;
  TPointF guide{30, -50};
  int n = TwoPointArc(out, {-100, 0}, {100, 0}, guide);
  ASSERT_GT(n, 3);
  EXPECT_NEAR(guide.x, 0, 1e-4);
  EXPECT_NEAR(guide.y, -50, 1e-4);
  float r = std::sqrt(100.0f * 100 + 50 * 50);
  ExpectOnCircle(out, guide, r, 0.01f);
  EXPECT_EQ(out.back(), (TPointF{100, 0}));
  // The shorter way: over the top, never below the chord.
  for (auto p : out) EXPECT_GE(p.y, -1e-3);

  guide = {5, 5};
  EXPECT_EQ(TwoPointArc(out, {10, 10}, {10, 10}, guide), 2);
  EXPECT_EQ(guide, (TPointF{10, 10}));
}

TEST(Arcs, EllipsePolygonIsClosedCounterClockwiseInAllQuadrants) {
  std::vector<TPointF> out;
  int j = ArcSegmentCount(200);
  ASSERT_EQ(EllipsePolygon(out, 400, 200), 4 * j + 1);
  ASSERT_EQ(out.size(), std::size_t(4 * j + 1));
  EXPECT_EQ(out.front(), (TPointF{200, 0}));
  EXPECT_EQ(out.back(), out.front());
  for (auto p : out) EXPECT_NEAR((p.x / 200) * (p.x / 200) + (p.y / 100) * (p.y / 100), 1, 1e-4);
  // Each quadrant holds j - 1 points strictly inside it.
  int quadrant[4] = {0, 0, 0, 0};
  for (auto p : out) {
    if (p.x > 1e-3 && p.y > 1e-3) ++quadrant[0];
    if (p.x < -1e-3 && p.y > 1e-3) ++quadrant[1];
    if (p.x < -1e-3 && p.y < -1e-3) ++quadrant[2];
    if (p.x > 1e-3 && p.y < -1e-3) ++quadrant[3];
  }
  for (int q = 0; q < 4; ++q) EXPECT_EQ(quadrant[q], j - 1) << q;
  EXPECT_GT(ShoelaceArea(out), 0.97f * kPi * 200 * 100);  // positive: counter-clockwise
  EXPECT_EQ(IsCounterClockwise(out), 1);

  // Too small (or nonsense) sizes are raised to 40: a circle of diameter 40.
  for (auto wh : {std::pair{20.0f, 10.0f}, std::pair{-5.0f, std::nanf("")}}) {
    EllipsePolygon(out, wh.first, wh.second);
    ExpectOnCircle(out, {0, 0}, 20, 1e-3f);
  }
}

TEST(Arcs, QuarterEllipse) {
  std::vector<TPointF> out;
  int e = QuarterEllipse(out, -100, 50);
  EXPECT_EQ(e, ArcSegmentCount(100) + 1);
  EXPECT_EQ(out.front(), (TPointF{-100, 0}));
  EXPECT_EQ(out.back(), (TPointF{0, 50}));
  for (auto p : out) {
    EXPECT_LE(p.x, 0);
    EXPECT_GE(p.y, 0);
    EXPECT_NEAR((p.x / 100) * (p.x / 100) + (p.y / 50) * (p.y / 50), 1, 1e-4);
  }
  // a = 0: the straight run up the y axis, no division by zero.
  e = QuarterEllipse(out, 0, -80);
  ASSERT_GE(e, 2);
  EXPECT_TRUE(AllFinite(out));
  EXPECT_EQ(out.front(), (TPointF{0, 0}));
  EXPECT_EQ(out.back(), (TPointF{0, -80}));
  for (auto p : out) EXPECT_EQ(p.x, 0);
}

TEST(Arcs, FilletTangents) {
  TPointF d1{1000, 0}, d2{0, 1000}, corner, centre;
  float length = -1;
  EXPECT_EQ(FilletTangents(d1, corner, d2, 100, {0, 0}, {0, 0}, centre, length), 1);
  EXPECT_NEAR(length, 100, 1e-3);
  EXPECT_NEAR(d1.x, 100, 1e-3);
  EXPECT_NEAR(d1.y, 0, 1e-3);
  EXPECT_NEAR(d2.x, 0, 1e-3);
  EXPECT_NEAR(d2.y, 100, 1e-3);
  EXPECT_NEAR(centre.x, 100, 1e-3);
  EXPECT_NEAR(centre.y, 100, 1e-3);

  // 60 degrees: tangent length r·cot 30°, centre r / sin 30° along the bisector.
  d1 = {1000, 0};
  d2 = {500, 866.0254f};
  FilletTangents(d1, corner, d2, 100, {0, 0}, {0, 0}, centre, length);
  EXPECT_NEAR(length, 173.205f, 1e-2);
  EXPECT_NEAR(Distance(centre, {0, 0}), 200, 1e-2);
  EXPECT_NEAR(Distance(centre, d1), 100, 1e-2);
  EXPECT_NEAR(Distance(centre, d2), 100, 1e-2);

  // No fillet: lines running the same way, straight on, or without a direction.
  struct Row { const char* name; TPointF d1, d2; } rows[] = {
      {"same direction", {1000, 0}, {500, 0}},
      {"straight on", {1000, 0}, {-1000, 0}},
      {"null direction", {0, 0}, {0, 1000}},
  };
  for (const auto& r : rows) {
    TPointF a = r.d1, b = r.d2;
    centre = {9, 9};
    EXPECT_EQ(FilletTangents(a, corner, b, 100, {0, 0}, {0, 0}, centre, length), 0) << r.name;
    EXPECT_EQ(length, 0) << r.name;
    EXPECT_EQ(a, (TPointF{0, 0})) << r.name;
    EXPECT_EQ(b, (TPointF{0, 0})) << r.name;
    EXPECT_EQ(centre, (TPointF{0, 0})) << r.name;
  }
}

TEST(Arcs, CornerFilletPointsOnTheLines) {
  std::vector<TPointF> a{{0, 0}, {1000, 0}};
  // Three points: the direction is the midpoint of the second and third.
  std::vector<TPointF> b{{0, 0}, {0, 500}, {0, 1000}};
  TCornerFillet f;
  f.line1 = a;
  f.line2 = b;
  f.radius = 100;
  EXPECT_EQ(CornerFilletPoints(f), 1);
  EXPECT_NEAR(f.length, 100, 1e-3);
  EXPECT_NEAR(f.tangent1.x, 100, 1e-3);
  EXPECT_NEAR(f.tangent2.y, 100, 1e-3);
  EXPECT_NEAR(f.centre.x, 100, 1e-3);
  EXPECT_NEAR(f.centre.y, 100, 1e-3);

  std::vector<TPointF> one{{5, 5}};
  f.line2 = one;
  EXPECT_EQ(CornerFilletPoints(f), 0);
  EXPECT_EQ(f.tangent1, (TPointF{0, 0}));
  EXPECT_EQ(f.length, 0);
}

TEST(Arcs, NearestSegmentsCorner) {
  std::vector<TPointF> a{{2000, 0}, {1000, 0}, {100, 0}};
  std::vector<TPointF> b{{0, 100}, {0, 1000}};
  TPointF corner, f1, f2;
  EXPECT_EQ(NearestSegmentsCorner(a, b, corner, f1, {300, 300}, f2), 1);
  EXPECT_NEAR(f1.x, 300, 1e-3);
  EXPECT_NEAR(f1.y, 0, 1e-3);
  EXPECT_NEAR(f2.x, 0, 1e-3);
  EXPECT_NEAR(f2.y, 300, 1e-3);
  EXPECT_NEAR(corner.x, 0, 1e-3);
  EXPECT_NEAR(corner.y, 0, 1e-3);

  std::vector<TPointF> c{{0, 500}, {1000, 500}};
  EXPECT_EQ(NearestSegmentsCorner(a, c, corner, f1, {300, 300}, f2), 0);
  EXPECT_NEAR(corner.x, 300, 1e-3);
  EXPECT_NEAR(corner.y, 250, 1e-3);
}

TEST(Arcs, CornerConicArcIsTangentToBothLines) {
  RotationSaver keep;
  std::vector<TPointF> out;
  // A square corner with equal tangent distances: a quarter circle about (100, 100).
  ASSERT_GT(CornerConicArc({100, 0}, {0, 100}, {0, 0}, out), 3);
  EXPECT_NEAR(out.front().x, 0, 1e-3);
  EXPECT_NEAR(out.front().y, 100, 1e-3);
  EXPECT_NEAR(out.back().x, 100, 1e-3);
  EXPECT_NEAR(out.back().y, 0, 1e-3);
  ExpectOnCircle(out, {100, 100}, 100, 1e-2f);

  // A skewed, rotated corner.
  float c30 = std::cos(30 * kDeg), s30 = std::sin(30 * kDeg);
  auto frame = [&](float x, float y) { return TPointF{50 + x * c30 - y * s30, 50 + x * s30 + y * c30}; };
  TPointF corner = frame(0, 0), t1 = frame(200, 0), t2 = frame(60, 120);
  int n = CornerConicArc(t1, t2, corner, out);
  ASSERT_GT(n, 3);
  EXPECT_NEAR(Distance(out.front(), t2), 0, 1e-2);
  EXPECT_NEAR(Distance(out.back(), t1), 0, 1e-2);
  // Back in the corner frame and unsheared, every point lies on the ellipse about (200, 120)
  // with semi-axes 200 and 120, in the quarter that touches both lines.
  for (auto q : out) {
    float dx = q.x - corner.x, dy = q.y - corner.y;
    float x = dx * c30 + dy * s30, y = -dx * s30 + dy * c30;
    float x0 = x - 60 * y / 120;
    EXPECT_NEAR((x0 - 200) / 200 * (x0 - 200) / 200 + (y - 120) / 120 * (y - 120) / 120, 1, 1e-3);
    EXPECT_GE(y, -1e-2f);
    EXPECT_LE(x0, 200 + 1e-2f);
  }
  EXPECT_NEAR(CurrentRotation().cos, c30, 1e-5);
  EXPECT_NEAR(CurrentRotation().sin, s30, 1e-5);

  // t2 on the line corner–t1, or t1 on the corner: the straight segment t2, t1.
  struct Row { TPointF t1, t2, corner; } rows[] = {
      {{100, 0}, {-50, 0}, {0, 0}},
      {{100, 0}, {50, 0}, {0, 0}},
      {{0, 0}, {0, 100}, {0, 0}},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(CornerConicArc(r.t1, r.t2, r.corner, out), 2);
    EXPECT_EQ(out[0], r.t2);
    EXPECT_EQ(out[1], r.t1);
  }
}

TEST(Arcs, CircleTests) {
  std::vector<TPointF> square{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
  EXPECT_EQ(AllWithinCircle(square, 70.71f, 0.01f, 50, 50), 1);
  EXPECT_EQ(AllWithinCircle(square, 50, 20, 50, 50), 0);

  TPointF centre;
  float size = 0;
  EXPECT_EQ(IsSmallCircle(square, centre, size, 100, 10), 1);  // corners 20.7 off radius 50
  EXPECT_EQ(centre, (TPointF{50, 50}));
  EXPECT_EQ(size, 100);
  EXPECT_EQ(IsSmallCircle(square, centre, size, 99, 1000), 0);  // too big
  // A long thin sliver is neither near its centre nor near its radius.
  std::vector<TPointF> sliver{{0, 0}, {400, 0}, {400, 4}, {0, 4}, {0, 0}};
  EXPECT_EQ(IsSmallCircle(sliver, centre, size, 1000, 150), 0);
  EXPECT_EQ(IsSmallCircle(sliver, centre, size, 1000, 250), 1);  // all within 250 of the centre
  EXPECT_EQ(IsSmallCircle({}, centre, size, 1000, 1000), 0);
}

}  // namespace

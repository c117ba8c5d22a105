#include "geometry/offset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/intersect.h"

namespace {

constexpr float kTol = 1e-3f;

void ExpectPoints(const std::vector<TPointF>& got, const std::vector<TPointF>& want, float tol = kTol) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) {
    EXPECT_NEAR(got[k].x, want[k].x, tol) << "point " << k;
    EXPECT_NEAR(got[k].y, want[k].y, tol) << "point " << k;
  }
}

// Pairs of segments that cross although they are not neighbours (segment k runs from point
// k - 1 to k); on a closed outline the first and last segment are neighbours too.
int ForeignCrossings(const std::vector<TPointF>& p) {
  const int last = static_cast<int>(p.size()) - 1;
  const bool closed = p.size() > 2 && p.front() == p.back();
  int n = 0;
  for (int i = 1; i <= last; ++i) {
    for (int k = i + 2; k <= last; ++k) {
      if (closed && i == 1 && k == last) continue;
      TPointF x;
      if (IntersectSegments(p[i - 1], p[i], x, p[k - 1], p[k])) ++n;
    }
  }
  return n;
}

double ShoelaceArea(const std::vector<TPointF>& p) {
  double s = 0;
  for (std::size_t k = 1; k < p.size(); ++k) s += double(p[k - 1].x) * p[k].y - double(p[k].x) * p[k - 1].y;
  return s / 2;
}

// Closed wavy outline, counter-clockwise, r = 10000 + 800·cos(12θ): its lobes curve tighter
// than radius 1500, so an inset by 1500 makes a swallowtail loop at each of the 12 lobes,
// one of them across the seam at θ = 0.
std::vector<TPointF> WavyOutline(int n) {
  std::vector<TPointF> p;
  for (int k = 0; k < n; ++k) {
    const double t = 2 * M_PI * k / n;
    const double r = 10000 + 800 * std::cos(12 * t);
    p.push_back({float(r * std::cos(t)), float(r * std::sin(t))});
  }
  p.push_back(p.front());
  return p;
}

TEST(Offset, SegmentShiftsLeftAndKeepsNullSegment) {
  TPointF a, b;
  EXPECT_EQ(OffsetSegment({0, 0}, a, b, {1000, 0}, 100), 1);
  ExpectPoints({a, b}, {{0, 100}, {1000, 100}});
  EXPECT_EQ(OffsetSegment({5, 5}, a, b, {5, 5}, 100), 0);
  ExpectPoints({a, b}, {{5, 5}, {5, 5}}, 0);
}

TEST(Offset, CornerFallbacks) {
  struct Row {
    const char* name;
    TPointF p, prev, next;
    float d1, d2;
    TPointF want;
  } rows[] = {
      {"mitre", {1000, 0}, {0, 0}, {1000, 1000}, 100, 100, {1100, -100}},
      {"unequal distances", {1000, 0}, {0, 0}, {1000, 1000}, 100, 50, {1050, -100}},
      {"straight: shifted ends coincide", {500, 0}, {0, 0}, {1000, 0}, 100, 100, {500, -100}},
      {"straight, unequal: midpoint", {500, 0}, {0, 0}, {1000, 0}, 100, 50, {500, -75}},
      {"spike back: midpoint", {500, 0}, {0, 0}, {0, 0}, 100, 100, {500, 0}},
      {"null first edge", {0, 0}, {0, 0}, {0, 1000}, 100, 30, {30, 0}},
      {"null second edge", {0, 1000}, {0, 0}, {0, 1000}, 100, 30, {100, 1000}},
      {"both null", {7, 7}, {7, 7}, {7, 7}, 100, 100, {7, 7}},
  };
  for (const Row& r : rows) {
    const TPointF q = OffsetCorner(r.p, r.prev, r.next, r.d1, r.d2);
    EXPECT_NEAR(q.x, r.want.x, kTol) << r.name;
    EXPECT_NEAR(q.y, r.want.y, kTol) << r.name;
  }
}

TEST(Offset, OpenPolylineRightOfDirectionWithMitre) {
  const std::vector<TPointF> base{{0, 0}, {1000, 0}, {1000, 1000}};
  std::vector<TPointF> p = base;
  OffsetPolyline(p, 100, 0);
  ExpectPoints(p, {{0, -100}, {1100, -100}, {1100, 1000}});
  p = base;
  OffsetPolyline(p, -100, 1);
  ExpectPoints(p, {{0, 100}, {900, 100}, {900, 1000}});
}

TEST(Offset, OpenEndsWithRepeatedPointsAreStillShifted) {
  std::vector<TPointF> p{{0, 0}, {0, 0}, {1000, 0}, {1000, 0}};
  OffsetPolyline(p, 100, 0);
  EXPECT_NEAR(p.front().y, -100, kTol);
  EXPECT_NEAR(p.back().y, -100, kTol);
  EXPECT_NEAR(p.back().x, 1000, kTol);
}

TEST(Offset, ClosedOutlineGetsOneSeamCorner) {
  // Counter-clockwise square: right of the direction is outside.
  std::vector<TPointF> p{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}};
  OffsetPolyline(p, 100, 1);
  ExpectPoints(p, {{-100, -100}, {1100, -100}, {1100, 1100}, {-100, 1100}, {-100, -100}});
}

TEST(Offset, VariableDistancesAndRefusal) {
  std::vector<TPointF> p{{0, 0}, {500, 0}, {1000, 0}};
  const float d[] = {10, 20, 30};
  OffsetPolylineVar(d, p, 0);
  ExpectPoints(p, {{0, -10}, {500, -20}, {1000, -30}});
  std::vector<TPointF> q{{0, 0}, {500, 0}, {1000, 0}};
  OffsetPolylineVar(std::span<const float>(d, 2), q, 0);  // too few distances: unchanged
  ExpectPoints(q, {{0, 0}, {500, 0}, {1000, 0}}, 0);
}

// Two distances at a vertex: at a corner the two shifted edges meet; where the line runs on
// straight the offset steps across at the vertex; equal distances offset as one.
TEST(Offset, StepsMeetAtACornerAndStepAcrossOnAStraight) {
  struct Row {
    const char* name;
    std::vector<TPointF> points;
    std::vector<float> arriving, leaving;
    std::vector<TPointF> expected;
  } rows[] = {
      {"corner", {{0, 0}, {1000, 0}, {1000, -1000}}, {10, 10, 20}, {10, 20, 20},
       {{0, -10}, {980, -10}, {980, -1000}}},
      {"straight", {{0, 0}, {500, 0}, {1000, 0}}, {10, 10, 20}, {10, 20, 20},
       {{0, -10}, {500, -10}, {500, -20}, {1000, -20}}},
      {"no step", {{0, 0}, {500, 0}, {1000, 0}}, {10, 20, 30}, {10, 20, 30}, {{0, -10}, {500, -20}, {1000, -30}}},
  };
  for (Row& r : rows) {
    SCOPED_TRACE(r.name);
    OffsetPolylineSteps(r.arriving, r.leaving, r.points, 1);
    ExpectPoints(r.points, r.expected);
  }
}

TEST(Offset, LoopIsCutAndJointInterpolated) {
  // Segment 1 is crossed by segment 4 at (100, 0): points 2 and 3 go, point 1 becomes
  // 9/16·(P0 + P4) − 1/16·(P0 + P5).
  std::vector<TPointF> p{{0, 0}, {200, 0}, {200, 100}, {100, 100}, {100, -100}, {300, -100}};
  RemoveOffsetLoops(p);
  ExpectPoints(p, {{0, 0}, {37.5f, -50}, {100, -100}, {300, -100}});
}

TEST(Offset, CollinearSegmentsApartAreNoLoop) {
  // Two teeth whose tops lie on one line, far apart.
  const std::vector<TPointF> comb{{0, 0},   {0, 100},   {100, 100}, {100, 50},
                                  {200, 50}, {200, 100}, {300, 100}, {300, 0}};
  std::vector<TPointF> p = comb;
  RemoveOffsetLoops(p);
  ExpectPoints(p, comb, 0);
}

TEST(Offset, ClosedOutlineLoopOnFirstSegmentIsCut) {
  // A small loop right after the seam: segment 1 is crossed by segment 3; segment 1 also
  // touches the last segment at the seam, which is no loop.
  std::vector<TPointF> p{{0, 0}, {300, 0}, {300, 50}, {200, -50}, {1000, -50},
                         {1000, 1000}, {0, 1000}, {0, 0}};
  RemoveOffsetLoops(p);
  EXPECT_EQ(ForeignCrossings(p), 0);
  EXPECT_EQ(p.size(), 7u);
  EXPECT_EQ(p.front(), p.back());
  EXPECT_GT(ShoelaceArea(p), 900000);
}

TEST(Offset, LoopAcrossTheSeamIsCutNotTheOutline) {
  // The same small loop with the seam inside it: segment 2 is crossed by the last segment,
  // and the part between them is the bulk of the outline.
  std::vector<TPointF> p{{300, 0},     {300, 50}, {200, -50}, {1000, -50},
                         {1000, 1000}, {0, 1000}, {0, 0},     {300, 0}};
  RemoveOffsetLoops(p);
  EXPECT_EQ(ForeignCrossings(p), 0);
  EXPECT_EQ(p.size(), 7u);
  EXPECT_EQ(p.front(), p.back());
  EXPECT_GT(ShoelaceArea(p), 900000);
}

TEST(Offset, InsetOfWavyOutlineLosesOnlyItsLoops) {
  const std::vector<TPointF> base = WavyOutline(480);
  std::vector<TPointF> raw = base;
  OffsetPolyline(raw, -1500, 0);  // left of a counter-clockwise outline is inside
  ASSERT_GT(ForeignCrossings(raw), 0);
  std::vector<TPointF> p = base;
  OffsetPolyline(p, -1500, 1);
  EXPECT_EQ(ForeignCrossings(p), 0);
  EXPECT_EQ(p.front(), p.back());
  EXPECT_GT(p.size(), base.size() / 2);
  // The inset of a radius-10000 outline by 1500 is about a radius-8500 disc.
  EXPECT_NEAR(ShoelaceArea(p) / (M_PI * 8500.0 * 8500.0), 1.0, 0.1);
}

// An inset that the outline can take keeps its orientation; one that consumes it leaves
// nothing, never the smaller square of the other orientation that the passing edges make.
TEST(Offset, InsetThatConsumesTheOutlineGivesNothing) {
  const std::vector<TPointF> ccw{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}};
  const std::vector<TPointF> cw(ccw.rbegin(), ccw.rend());
  const struct {
    const char* name;
    const std::vector<TPointF>& square;
    float d;
    double area;  // 0: nothing left
  } cases[] = {
      {"counter-clockwise by -400", ccw, -400, 200.0 * 200.0},
      {"counter-clockwise by -600", ccw, -600, 0},
      {"clockwise by 400", cw, 400, -200.0 * 200.0},
      {"clockwise by 600", cw, 600, 0},
      {"counter-clockwise by -500, down to a point", ccw, -500, 0},
      {"outward by 600", ccw, 600, 2200.0 * 2200.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TPointF> p = c.square;
    OffsetPolyline(p, c.d, 1);
    if (c.area == 0) {
      EXPECT_TRUE(p.empty());
    } else {
      ASSERT_EQ(p.size(), 5u);
      EXPECT_NEAR(ShoelaceArea(p), c.area, 1.0);
    }
  }
  // A strip narrower than the inset closes the other way round.
  std::vector<TPointF> strip{{0, 0}, {1000, 0}, {1000, 100}, {0, 100}, {0, 0}};
  OffsetPolyline(strip, -60, 1);
  EXPECT_TRUE(strip.empty());
  // Without loop removal the offset stays as computed: the square turned through its centre.
  std::vector<TPointF> raw = ccw;
  OffsetPolyline(raw, -600, 0);
  ExpectPoints(raw, {{600, 600}, {400, 600}, {400, 400}, {600, 400}, {600, 600}});
}

TEST(Offset, DegenerateInputStaysFinite) {
  // A non-finite distance shifts nothing.
  std::vector<TPointF> p{{0, 0}, {1000, 0}, {1000, 1000}, {0, 0}};
  OffsetPolyline(p, NAN, 1);
  for (const TPointF& q : p) EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
  // Repeated points and a non-finite point neither crash nor grow the array.
  std::vector<std::vector<TPointF>> cases{
      {{5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}},
      {{0, 0}, {100, 0}, {NAN, 50}, {100, 100}, {0, 100}, {0, 0}},
      {{0, 0}, {1e30f, 0}, {1e30f, 1e30f}, {-1e30f, 5}, {0, 0}}};
  for (const auto& c : cases) {
    std::vector<TPointF> q = c;
    RemoveOffsetLoops(q);
    EXPECT_LE(q.size(), c.size());
    EXPECT_GE(q.size(), 2u);
  }
}

TEST(Offset, VertexCurveKeepsOnlyCornerBits) {
  std::vector<TVertex> v{{0, 0, 5}, {1000, 0, kVertexCorner | 7}, {1000, 1000, 9}};
  OffsetVertexCurve(v, 100);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].flags, 0u);
  EXPECT_EQ(v[1].flags, kVertexCorner);
  EXPECT_EQ(v[2].flags, 0u);
  EXPECT_NEAR(v[1].x, 1100, kTol);
  EXPECT_NEAR(v[1].y, -100, kTol);

  // With a loop cut the corner bit follows the shifted corner's exact position.
  std::vector<TVertex> w{{0, 0, 0}, {200, 0, 0}, {200, 100, 0}, {100, 100, 0},
                         {100, -100, 0}, {300, -100, kVertexCorner}, {300, -300, 0}};
  std::vector<TPointF> shifted;
  for (const TVertex& x : w) shifted.push_back(x.Pt());
  OffsetPolyline(shifted, 1, 0);
  OffsetVertexCurve(w, 1);
  ASSERT_LT(w.size(), 7u);
  int corners = 0;
  for (const TVertex& x : w) {
    if (x.flags == kVertexCorner) {
      ++corners;
      EXPECT_EQ(x.Pt(), shifted[5]);
    } else {
      EXPECT_EQ(x.flags, 0u);
    }
  }
  EXPECT_EQ(corners, 1);
}

TEST(Offset, FootAndPerpendicularPoints) {
  const TPointF a{0, 0}, b{1000, 0};
  TPointF q = OffsetFootPoint(a, b, {300, 50}, 100);
  EXPECT_NEAR(q.x, 300, kTol);
  EXPECT_NEAR(q.y, -100, kTol);
  EXPECT_EQ(OffsetFootPoint(a, a, {3, 4}, 100), (TPointF{3, 4}));

  struct Row {
    int mode;
    TPointF want;
  } rows[] = {{0, {0, -100}}, {2, {1000, -100}}, {1, {500, -100}}, {7, {500, -100}}};
  for (const Row& r : rows) {
    q = PerpendicularOffsetPoint(a, b, r.mode, 100);
    EXPECT_NEAR(q.x, r.want.x, kTol) << r.mode;
    EXPECT_NEAR(q.y, r.want.y, kTol) << r.mode;
  }
  EXPECT_EQ(PerpendicularOffsetPoint(b, b, 0, 100), b);
}

}  // namespace

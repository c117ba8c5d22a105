#include "geometry/smooth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "geometry/measures.h"

namespace {

std::vector<TVertex> Vertices(std::initializer_list<TPointF> points) {
  std::vector<TVertex> v;
  for (TPointF p : points) v.push_back(MakeVertex(p));
  return v;
}

std::vector<TPointF> Eval(TSmooth& s, int type, std::vector<TVertex> v, int samples = 0) {
  s.curveType = type;
  s.samples = samples;
  std::vector<TPointF> out;
  const int n = s.EvalCurve(out, v);
  EXPECT_EQ(n, static_cast<int>(out.size()));
  return out;
}

// Writes the by-length sample counts into v and returns the curve's total point count.
int Counts(std::vector<TVertex>& v) {
  TSmooth s;
  return SetSegmentSamples(s, v);
}

bool AllFinite(const std::vector<TPointF>& pts) {
  for (TPointF p : pts)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  return true;
}

float MinDistanceTo(const std::vector<TPointF>& pts, TPointF q) {
  float best = std::numeric_limits<float>::max();
  for (TPointF p : pts) best = std::min(best, Distance(p, q));
  return best;
}

// ---------------------------------------------------------------------------------------
// Sample counts

TEST(SmoothSamples, CountByLength) {
  struct Row { float length; int want; } rows[] = {
      {1000, 15}, {2560, 26}, {1549, 15}, {1550, 16}, {0, 15}, {1e30f, kMaxSegmentSamples}};
  for (auto r : rows) {
    TSmooth s;
    auto v = Vertices({{0, 0}, {r.length, 0}});
    EXPECT_EQ(SetSegmentSamples(s, v), r.want + 1) << r.length;
    EXPECT_EQ(static_cast<int>(v[1].Samples()), r.want) << r.length;
    EXPECT_EQ(s.samples, r.want) << "samples follows the last count";
  }
}

TEST(SmoothSamples, TotalAndCornerBitKept) {
  TSmooth s;
  auto v = Vertices({{0, 0}, {1000, 0}, {1000, 2560}, {1000, 2560}});
  v[1].flags = kVertexCorner | 0x40000u | 7u;  // old count is replaced, other bits kept
  EXPECT_EQ(SetSegmentSamples(s, v), 15 + 26 + 15 + 1);
  EXPECT_EQ(v[0].Samples(), 0u);
  EXPECT_EQ(v[1].flags, kVertexCorner | 0x40000u | 15u);
  EXPECT_EQ(s.samples, 15);

  auto one = Vertices({{5, 5}});
  EXPECT_EQ(SetSegmentSamples(s, one), 1);
  EXPECT_EQ(SetSegmentSamples(s, std::span<TVertex>()), 1);
}

TEST(SmoothSamples, FixedCountSaturatesBelowCornerBit) {
  TSmooth s;
  s.samples = 70000;
  auto v = Vertices({{0, 0}, {10, 0}, {20, 0}});
  v[2].flags = kVertexCorner;
  EXPECT_EQ(SetSegmentSamples(s, v), 2 * kMaxSegmentSamples + 1);
  EXPECT_EQ(v[1].flags, kVertexSampleMask);
  EXPECT_EQ(v[2].flags, kVertexCorner | kVertexSampleMask);
  EXPECT_EQ(s.samples, 70000) << "a fixed count is the caller's and stays";

  // The curve holds exactly the points counted.
  std::vector<TPointF> out;
  s.curveType = 1;
  s.samples = 70000;
  EXPECT_EQ(s.EvalCurve(out, v), 2 * kMaxSegmentSamples + 1);
}

TEST(SmoothSamples, HugeLengthsStayWithinTheBudget) {
  TSmooth s;
  std::vector<TVertex> v;
  for (int i = 0; i < 200; ++i) v.push_back(MakeVertex({i * 1e35f, 0}));
  const int total = SetSegmentSamples(s, v);
  EXPECT_LE(total, kMaxCurvePoints + 200);
  for (std::size_t i = 1; i < v.size(); ++i) EXPECT_GE(v[i].Samples(), 1u);

  // NaN coordinates give the minimum count, not an undefined conversion.
  auto bad = Vertices({{0, 0}, {NAN, 0}});
  EXPECT_EQ(Counts(bad), 16);
}

// ---------------------------------------------------------------------------------------
// Evaluation

TEST(SmoothEval, TwoPointBSplinePassesItsEnds) {
  TSmooth s;
  for (int type : {0, 1}) {
    auto out = Eval(s, type, Vertices({{0, 0}, {1000, 0}}));
    ASSERT_EQ(out.size(), 16u) << type;
    // Collinear, evenly spaced control points: the spline is the straight run at even steps.
    for (std::size_t j = 0; j < out.size(); ++j) {
      EXPECT_NEAR(out[j].x, 1000.0f * j / 15, 1e-2) << type;
      EXPECT_NEAR(out[j].y, 0, 1e-3) << type;
    }
  }
}

TEST(SmoothEval, CornerSplitsIntoIndependentRuns) {
  // A corner in the middle gives exactly the two halves evaluated on their own, joined at
  // the corner; each half passes the corner point.
  const TPointF a{0, 0}, b{2000, 1500}, c{4000, 0}, d{5000, 2500}, e{7000, 500};
  for (int type : {0, 1, 2}) {
    TSmooth s;
    auto whole = Vertices({a, b, c, d, e});
    whole[2].flags = kVertexCorner;
    auto out = Eval(s, type, whole);
    auto left = Eval(s, type, Vertices({a, b, c}));
    auto right = Eval(s, type, Vertices({c, d, e}));
    ASSERT_EQ(out.size(), left.size() + right.size() - 1) << type;
    for (std::size_t i = 0; i + 1 < left.size(); ++i) EXPECT_EQ(out[i], left[i]) << type;
    for (std::size_t i = 0; i < right.size(); ++i)
      EXPECT_EQ(out[left.size() - 1 + i], right[i]) << type;
    EXPECT_LT(Distance(left.back(), c), 1e-2f) << type;
    EXPECT_LT(Distance(right.front(), c), 1e-2f) << type;
  }
}

TEST(SmoothEval, PreCorrectedSplineRunsCloserToThePoints) {
  TSmooth s;
  const TPointF peak{2000, 2000};
  auto pts = Vertices({{0, 0}, {1000, 0}, peak, {3000, 0}, {4000, 0}});
  const float approximating = MinDistanceTo(Eval(s, 1, pts), peak);
  const float interpolating = MinDistanceTo(Eval(s, 0, pts), peak);
  EXPECT_GT(approximating, 200.0f);
  EXPECT_LT(interpolating, approximating * 0.6f);
}

TEST(SmoothEval, ClosedBSplineMeetsItselfSmoothly) {
  TSmooth s;
  auto square = Vertices({{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}, {0, 0}});
  for (int type : {0, 1}) {
    auto out = Eval(s, type, square);
    EXPECT_LT(Distance(out.front(), out.back()), 1e-2f) << type;
    // The seam is rounded like every other corner: the curve start is inside the square.
    EXPECT_GT(out.front().x, 50.0f) << type;
    EXPECT_GT(out.front().y, 50.0f) << type;
  }
}

TEST(SmoothEval, SplineThroughPointsHitsEveryPoint) {
  TSmooth s;
  auto v = Vertices({{0, 0}, {1000, 500}, {2600, -300}, {3000, 800}, {4500, 800}});
  const int total = Counts(v);
  auto out = Eval(s, 2, v);
  ASSERT_EQ(static_cast<int>(out.size()), total);
  std::size_t at = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i > 0) at += v[i].Samples();
    EXPECT_LT(Distance(out[at], v[i].Pt()), 1e-2f) << i;
  }
  // Smooth, not straight: the middle of the first segment leaves the chord.
  EXPECT_GT(PointLineDistance(v[0].Pt(), out[v[1].Samples() / 2], v[1].Pt()), 10.0f);
}

TEST(SmoothEval, SamplesRunSmoothly) {
  // No jumps or kinks anywhere, also not where segments meet: consecutive steps keep their
  // direction and, where the parameter speed is continuous, their length. (Type 2 spends
  // the same count on chords of different lengths, so its step changes at the points.)
  auto v = Vertices({{0, 0}, {1000, 800}, {2200, 600}, {4000, -900}, {5000, 0}, {5400, 1500}});
  for (int type : {0, 1, 2}) {
    TSmooth s;
    auto out = Eval(s, type, v, 40);
    ASSERT_EQ(out.size(), 5u * 40 + 1) << type;
    for (std::size_t i = 2; i < out.size(); ++i) {
      const float l0 = Distance(out[i - 2], out[i - 1]), l1 = Distance(out[i - 1], out[i]);
      if (type != 2 || (i - 1) % 40 != 0) {
        EXPECT_LT(std::max(l0, l1) / std::min(l0, l1), 1.3f) << type << " at " << i;
      }
      EXPECT_LT(AngleBetween(out[i - 2], out[i - 1], out[i - 1], out[i]), 0.15f) << type << " at " << i;
    }
  }
}

TEST(SmoothEval, SplineThroughPointsIsCurvatureContinuous) {
  // Unequal chords (1000 then 3000): the second derivative by arc parameter agrees on both
  // sides of the inner point, as the chord-length C2 spline requires.
  auto v = Vertices({{0, 0}, {1000, 0}, {3000, 2236.068f}, {5000, 1000}});
  const int n = 400;
  TSmooth s;
  auto out = Eval(s, 2, v, n);
  ASSERT_EQ(out.size(), 3u * n + 1);
  for (int knot = 1; knot <= 2; ++knot) {
    const std::size_t at = static_cast<std::size_t>(knot * n);
    const float hl = Distance(v[knot - 1].Pt(), v[knot].Pt()) / n;
    const float hr = Distance(v[knot].Pt(), v[knot + 1].Pt()) / n;
    auto second = [&](std::size_t i, float h) {  // second difference at out[i] by step h
      return TPointF{(out[i - 1].x - 2 * out[i].x + out[i + 1].x) / (h * h),
                     (out[i - 1].y - 2 * out[i].y + out[i + 1].y) / (h * h)};
    };
    const TPointF left = second(at - 2, hl), right = second(at + 2, hr);
    const float scale = std::max(std::hypot(left.x, left.y), std::hypot(right.x, right.y));
    ASSERT_GT(scale, 1e-5f);
    EXPECT_LT(std::hypot(left.x - right.x, left.y - right.y) / scale, 0.05f) << knot;
  }
}

TEST(SmoothEval, ClosedTriangleIsStraightQuadrilateralIsSmoothed) {
  TSmooth s;
  auto tri = Vertices({{0, 0}, {3000, 0}, {1500, 2500}, {0, 0}});
  const int total = Counts(tri);
  auto out = Eval(s, 2, tri);
  ASSERT_EQ(static_cast<int>(out.size()), total);
  std::size_t at = 0;
  for (std::size_t seg = 1; seg < tri.size(); ++seg) {
    const std::size_t n = tri[seg].Samples();
    for (std::size_t j = 0; j <= n; ++j)
      EXPECT_LT(PointLineDistance(tri[seg - 1].Pt(), out[at + j], tri[seg].Pt()), 1e-2f);
    at += n;
  }

  auto quad = Vertices({{0, 0}, {3000, 0}, {3000, 3000}, {0, 3000}, {0, 0}});
  Counts(quad);
  auto smooth = Eval(s, 2, quad);
  const std::size_t mid = quad[1].Samples() / 2;
  EXPECT_GT(PointLineDistance(quad[0].Pt(), smooth[mid], quad[1].Pt()), 10.0f);
  EXPECT_LT(Distance(smooth.front(), smooth.back()), 1e-2f);
}

TEST(SmoothEval, CurvesEndExactlyOnTheirEndVertices) {
  // 2,000 random curves, 500 of each type 0 to 3, each starting where the one before ended,
  // off the integer grid, some with corners (types 0 to 2) and some ending on a near repeat
  // of their last point (type 2): each curve, evaluated and simplified as a line is
  // regenerated, starts and ends exactly on its end control points.
  std::mt19937 rng(69);
  std::uniform_real_distribution<float> coordinate(-30000.0f, 30000.0f);
  auto random = [&] { return TPointF{coordinate(rng), coordinate(rng)}; };
  for (int type : {0, 1, 2, 3}) {
    TSmooth s;
    TPointF joint = random();
    int misses = 0;
    for (int k = 0; k < 500; ++k) {
      const std::size_t n = type == 3 ? 3 : 2 + rng() % 5;
      std::vector<TVertex> v{MakeVertex(joint)};
      while (v.size() < n) v.push_back(MakeVertex(random(), rng() % 4 == 0 ? kVertexCorner : 0u));
      if (type == 2 && k % 5 == 0) v.push_back(MakeVertex({v.back().x + 0.004f, v.back().y - 0.003f}));
      std::vector<TPointF> out;
      s.CurveFromRange(v, type, out);
      if (out.size() < 2 || !(out.front() == joint) || !(out.back() == v.back().Pt())) ++misses;
      joint = v.back().Pt();
    }
    EXPECT_EQ(misses, 0) << "type " << type;
  }
}

TEST(SmoothEval, RepeatedPointsAreTakenOnce) {
  TSmooth s;
  auto v = Vertices({{0, 0}, {1000, 500}, {1000.005f, 500}, {2000, 0}, {3000, 600}});
  auto out = Eval(s, 2, v);  // the count returned is what was written (checked in Eval)
  EXPECT_TRUE(AllFinite(out));
  EXPECT_LT(static_cast<int>(out.size()), Counts(v));
  for (const TVertex& p : v) EXPECT_LT(MinDistanceTo(out, p.Pt()), 1e-2f);
  for (std::size_t i = 1; i < out.size(); ++i) EXPECT_FALSE(out[i] == out[i - 1]) << i;

  auto same = Vertices({{7, 7}, {7, 7}, {7, 7}});
  EXPECT_EQ(Eval(s, 2, same), (std::vector<TPointF>{TPointF{7, 7}}));
}

TEST(SmoothEval, StraightAndFallbackTypesCopyThePoints) {
  TSmooth s;
  auto v = Vertices({{0, 0}, {100, 50}, {300, -20}, {400, 10}});
  std::vector<TPointF> want{{0, 0}, {100, 50}, {300, -20}, {400, 10}};
  for (int type : {4, 3, 5, 6, -1}) EXPECT_EQ(Eval(s, type, v), want) << type;
}

TEST(SmoothEval, FewerThanTwoPoints) {
  TSmooth s;
  for (int type : {0, 1, 2, 3, 4, 5}) {
    EXPECT_EQ(Eval(s, type, Vertices({{12, 34}})), (std::vector<TPointF>{TPointF{12, 34}}));
    std::vector<TPointF> out{{1, 1}};
    s.curveType = type;
    EXPECT_EQ(s.EvalCurve(out, std::span<TVertex>()), 0);
    EXPECT_TRUE(out.empty());
  }
}

TEST(SmoothEval, NoNonFiniteOutput) {
  TSmooth s;
  auto nan = Vertices({{0, 0}, {1000, 0}, {NAN, 500}, {3000, 0}});
  auto huge = Vertices({{-3e38f, 0}, {3e38f, 3e38f}, {-3e38f, 3e38f}});
  for (int type : {0, 1, 2, 4}) {
    EXPECT_TRUE(AllFinite(Eval(s, type, nan))) << type;
    EXPECT_TRUE(AllFinite(Eval(s, type, huge))) << type;
  }
}

// ---------------------------------------------------------------------------------------
// Arcs

TEST(SmoothArcs, ThreePointArc) {
  TSmooth s;
  auto out = Eval(s, 3, Vertices({{1000, 0}, {0, 1000}, {-1000, 0}}));
  ASSERT_GT(out.size(), 8u);
  EXPECT_EQ(out.back(), (TPointF{-1000, 0}));
  for (TPointF p : out) EXPECT_NEAR(Distance(p, {0, 0}), 1000, 0.5);
}

TEST(SmoothArcs, CentreArcRunsByItsClockwiseFlag) {
  // Centre (5000, 3000), radius 1000, from 0 to pi/2.
  const TPointF c{5000, 3000};
  auto v = Vertices({c, {1000, 0}, {0, kPi / 2}});
  struct Row { bool clockwise; float cross; } rows[] = {{false, 1}, {true, -1}};
  for (auto r : rows) {
    v[0].flags = r.clockwise ? kVertexCorner : 0u;
    TSmooth s;
    auto out = Eval(s, 5, v);
    ASSERT_GT(out.size(), 4u);
    // Stays about its own centre and runs from the start angle's point to the end angle's.
    for (TPointF p : out) EXPECT_NEAR(Distance(p, c), 1000, 0.5) << r.clockwise;
    EXPECT_LT(Distance(out.front(), {6000, 3000}), 0.5f) << r.clockwise;
    EXPECT_LT(Distance(out.back(), {5000, 4000}), 0.5f) << r.clockwise;
    // Turning direction: counter-clockwise the short way, clockwise the long way round.
    const TPointF a = out[0], b = out[1];
    const float cross = (a.x - c.x) * (b.y - c.y) - (a.y - c.y) * (b.x - c.x);
    EXPECT_GT(cross * r.cross, 0) << r.clockwise;
    const bool passesLeft = MinDistanceTo(out, {4000, 3000}) < 1.0f;
    EXPECT_EQ(passesLeft, r.clockwise);
  }
}

TEST(SmoothArcs, RoundArcVertices) {
  SmootherScope scope;
  std::vector<TVertex> out;
  const TPointF c{100, 200};
  const int n = RoundArcVertices(out, {0, 1000}, {707, 707}, 1000, {1000, 0}, c);
  ASSERT_EQ(n, static_cast<int>(out.size()));
  ASSERT_GE(n, 3);
  EXPECT_EQ(out.front().Pt(), (TPointF{1100, 200}));
  EXPECT_EQ(out.back().Pt(), (TPointF{100, 1200}));
  for (const TVertex& p : out) {
    EXPECT_NEAR(Distance(p.Pt(), c), 1000, 0.5);
    EXPECT_EQ(p.flags, 0u);
  }
}

TEST(SmoothArcs, FitArcsToRangeRefusals) {
  TSmooth s;
  auto v = Vertices({{0, 0}, {1000, 1000}, {2000, 0}, {3000, 1000}});
  const auto before = v;
  struct Row { int first, last; float step; } rows[] = {
      {0, 3, 99}, {2, 2, 200}, {-1, 2, 200}, {1, 4, 200}, {0, 3, NAN}};
  for (auto r : rows) {
    int first = r.first, last = r.last;
    EXPECT_EQ(s.FitArcsToRange(v, first, last, r.step), 0) << r.first << " " << r.step;
    EXPECT_EQ(v, before);
  }
}

TEST(SmoothArcs, FitArcsToRangeReplacesTheStretch) {
  // A half circle of radius 5000 sampled every 5 degrees, between two straight tails.
  std::vector<TVertex> v;
  v.push_back(MakeVertex({-9000, -3000}));
  for (int i = 0; i <= 36; ++i) {
    const float a = kPi - kPi * static_cast<float>(i) / 36.0f;
    v.push_back(MakeVertex({5000 * std::cos(a), 5000 * std::sin(a)}));
  }
  v.push_back(MakeVertex({9000, -3000}));
  const TVertex tail = v.back(), lastKept = v[37];

  TSmooth s;
  int first = 37, last = 1;  // given in reverse order
  ASSERT_EQ(s.FitArcsToRange(v, first, last, 200), 1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(v.size(), static_cast<std::size_t>(last) + 2);
  EXPECT_EQ(v[last].Pt(), lastKept.Pt());
  EXPECT_EQ(v.back(), tail);
  EXPECT_LT(Distance(v[1].Pt(), {-5000, 0}), 1.0f);
  // The new points follow the circle, about 200 apart.
  EXPECT_GT(last - first, 60);
  for (int i = first; i < last; ++i) {
    EXPECT_NEAR(Distance(v[i].Pt(), {0, 0}), 5000, 25) << i;
    EXPECT_EQ(v[i].flags, 0u);
  }
}

TEST(SmoothArcs, FitArcsToRangeKeepsAClosedCircle) {
  // A closed round outline, last vertex on the first: the refit still follows the circle.
  std::vector<TVertex> v;
  for (int i = 0; i <= 40; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / 40.0f;
    v.push_back(MakeVertex({3000 * std::cos(a), 3000 * std::sin(a)}));
  }
  v.back() = v.front();
  TSmooth s;
  int first = 0, last = 40;
  ASSERT_EQ(s.FitArcsToRange(v, first, last, 200), 1);
  EXPECT_GT(last - first, 40);
  for (int i = first; i <= last; ++i) EXPECT_NEAR(Distance(v[i].Pt(), {0, 0}), 3000, 25) << i;
}

// ---------------------------------------------------------------------------------------
// Simplification and tolerance tests

TEST(SmoothTools, SimplifyUsesTheSettings) {
  TSmooth s;  // maximum chord 20 mm, deviation 1 mm
  std::vector<TPointF> line;
  for (int i = 0; i <= 100; ++i) line.push_back({i * 50.0f, (i % 2) * 90.0f});
  std::vector<TPointF> pts = line;
  s.Simplify(pts);
  ASSERT_LT(pts.size(), line.size());
  EXPECT_EQ(pts.front(), line.front());
  EXPECT_EQ(pts.back(), line.back());
  for (std::size_t i = 1; i < pts.size(); ++i) EXPECT_LE(Distance(pts[i - 1], pts[i]), 2000.5f);

  s.deviation = 0;  // tolerance 0: every point off the chord stays
  pts = line;
  s.Simplify(pts);
  EXPECT_EQ(pts.size(), line.size());

  std::vector<TVertex> out{MakeVertex({1, 1}, 5)};
  s.deviation = 1;
  const int n = s.SimplifyToVertices(line, out);
  EXPECT_EQ(n, static_cast<int>(out.size()));
  EXPECT_GT(n, 2);
  for (const TVertex& v : out) EXPECT_EQ(v.flags, 0u);
  EXPECT_EQ(s.SimplifyToVertices({}, out), 0);
  EXPECT_TRUE(out.empty());
}

TEST(SmoothTools, CurveFromRangeSetsTypeAndSimplifies) {
  TSmooth s;
  s.samples = 40;
  auto v = Vertices({{0, 0}, {3000, 0}, {6000, 0}});
  std::vector<TPointF> out;
  const int n = s.CurveFromRange(v, 1, out);
  EXPECT_EQ(s.curveType, 1);
  EXPECT_EQ(v[1].Samples(), 30u) << "counts by length, not the old fixed 40";
  EXPECT_EQ(n, static_cast<int>(out.size()));
  EXPECT_LT(n, 61);  // a straight curve keeps only what the chord limit needs
  EXPECT_NEAR(out.back().x, 6000, 1e-2);
}

TEST(SmoothTools, NearAndCollinear) {
  TSmooth s;
  EXPECT_EQ(s.PointsNear({0, 0}, {30, 40}), 1);  // exactly 50
  EXPECT_EQ(s.PointsNear({0, 0}, {30, 40.01f}), 0);
  EXPECT_EQ(s.VerticesNear(MakeVertex({0, 0}), MakeVertex({0, 50})), 1);
  EXPECT_EQ(s.VerticesNear(MakeVertex({0, 0}), MakeVertex({0, 50.01f})), 0);

  struct Row { TThreePointArc piece; int want; } rows[] = {
      {{{0, 0}, {500, 0.99f}, {1000, 0}}, 1},
      {{{0, 0}, {500, 1.0f}, {1000, 0}}, 0},
      {{{0, 0}, {500, 900}, {0, 0}}, 1},  // start and end coincide
      {{{0, 0}, {500, 900}, {0, 1e-6f}}, 0},
  };
  for (auto r : rows) EXPECT_EQ(s.Collinear(r.piece), r.want) << r.piece.middle.y;
}

// ---------------------------------------------------------------------------------------
// Settings block and the shared smoother

TEST(SmoothSettings, BlockLayoutAndRoundTrip) {
  TSmooth s;
  ByteWriter w;
  s.Write(w);
  const std::vector<uint8_t> defaults = {0x00, 0x00, 0x48, 0x42, 20, 0, 0, 0, 1, 0, 0, 0,
                                         0x00, 0x00, 0x40, 0x41, 0x00, 0x00, 0x80, 0x3F};
  EXPECT_EQ(w.data(), defaults);

  TSmooth t;
  t.pointTolerance = 12.5f;
  t.maxChord = -3;
  t.deviation = 7;
  t.arcTolerance = 0.25f;
  t.collinearTolerance = 2.0f;
  ByteWriter w2;
  t.Write(w2);
  ASSERT_EQ(w2.size(), static_cast<std::size_t>(kSmoothBlockSize));
  ByteReader r(w2.data());
  TSmooth u;
  u.curveType = 4;
  u.samples = 9;
  EXPECT_TRUE(u.Read(r));
  EXPECT_TRUE(r.AtEnd());
  EXPECT_EQ(u.pointTolerance, 12.5f);
  EXPECT_EQ(u.maxChord, -3);
  EXPECT_EQ(u.deviation, 7);
  EXPECT_EQ(u.arcTolerance, 0.25f);
  EXPECT_EQ(u.collinearTolerance, 2.0f);
  EXPECT_EQ(u.curveType, 4) << "not stored";
  EXPECT_EQ(u.samples, 9) << "not stored";

  u.SetDefaults();
  ByteWriter w3;
  u.Write(w3);
  EXPECT_EQ(w3.data(), defaults);
}

TEST(SmoothSettings, ShortOrBadBlockKeepsWhatItCannotRead) {
  ByteWriter w;
  w.F32(NAN);  // not a usable tolerance
  w.I32(30);
  w.I32(2);
  w.U16(0);  // the file ends inside the arc tolerance
  ByteReader r(w.data());
  TSmooth s;
  s.pointTolerance = 33;
  s.arcTolerance = 44;
  EXPECT_FALSE(s.Read(r));
  EXPECT_EQ(s.pointTolerance, 33);
  EXPECT_EQ(s.maxChord, 30);
  EXPECT_EQ(s.deviation, 2);
  EXPECT_EQ(s.arcTolerance, 44);
  EXPECT_EQ(s.collinearTolerance, 1.0f);
}

TEST(SmoothShared, ScopeInstallsAndRestores) {
  TSmooth& outer = Smoother();
  {
    SmootherScope scope;
    EXPECT_EQ(&Smoother(), &scope.get());
    Smoother().deviation = 5;
    {
      SmootherScope inner;
      EXPECT_EQ(Smoother().deviation, 1);
    }
    EXPECT_EQ(Smoother().deviation, 5);
  }
  EXPECT_EQ(&Smoother(), &outer);

  TSmooth mine;
  TSmooth* previous = InstallSmoother(&mine);
  EXPECT_EQ(&Smoother(), &mine);
  InstallSmoother(previous);
  EXPECT_EQ(&Smoother(), &outer);
}

}  // namespace

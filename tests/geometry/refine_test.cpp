#include "geometry/refine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "geometry/arcs.h"
#include "geometry/measures.h"
#include "geometry/smooth.h"

namespace {

std::vector<TVertex> Vertices(std::initializer_list<TPointF> pts, uint32_t flags = 0) {
  std::vector<TVertex> v;
  for (TPointF p : pts) v.push_back(MakeVertex(p, flags));
  return v;
}

bool Finite(TPointF p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// ---- Four-point subdivision ------------------------------------------------------------

TEST(RefineSubdivide, WholeStraightArrayStaysEvenlySpaced) {
  // One pass gives the points 50 apart; a second pass must keep the ends evenly spaced too,
  // which needs the end phantoms to follow the refined end segments.
  for (int rounds : {1, 2}) {
    auto v = Vertices({{0, 0}, {100, 0}, {200, 0}}, 7);
    const int step = rounds == 1 ? 50 : 25;
    EXPECT_EQ(SubdivideFourPoint(v, 0, 2, rounds), 2 * ((1 << rounds) - 1));
    ASSERT_EQ(v.size(), 200u / step + 1);
    for (std::size_t i = 0; i < v.size(); ++i) {
      EXPECT_FLOAT_EQ(v[i].x, static_cast<float>(i * step)) << rounds << " " << i;
      EXPECT_EQ(v[i].y, 0);
      // Old vertices keep their flags, new ones get 0.
      EXPECT_EQ(v[i].flags, i % (1u << rounds) == 0 ? 7u : 0u);
    }
  }
}

TEST(RefineSubdivide, InnerRangeUsesRealNeighboursAndReproducesCubics) {
  // The four-point rule is exact on evenly spaced cubics: with real neighbours outside the
  // range, every new point of a range on y = x^3 lies on the cubic.
  std::vector<TVertex> v;
  for (int i = 0; i <= 5; ++i) v.push_back(MakeVertex({i * 10.0f, i * i * i * 1.0f}, 1));
  EXPECT_EQ(SubdivideFourPoint(v, 1, 4, 1), 3);
  ASSERT_EQ(v.size(), 9u);
  EXPECT_EQ(v[0], MakeVertex({0, 0}, 1));
  for (int i = 1; i <= 7; ++i) {
    float t = 1 + (i - 1) / 2.0f;  // parameter in original index units
    EXPECT_FLOAT_EQ(v[i].x, t * 10) << i;
    EXPECT_FLOAT_EQ(v[i].y, t * t * t) << i;
  }
  // The vertex after the range moved up unchanged.
  EXPECT_EQ(v[8], MakeVertex({50, 125}, 1));
  // Refining the refined range again doubles its 6 segments.
  EXPECT_EQ(SubdivideFourPoint(v, 1, 7, 1), 6);
}

TEST(RefineSubdivide, RefusesBadRangesAndRounds) {
  const auto orig = Vertices({{0, 0}, {100, 0}, {200, 50}, {300, 0}});
  struct Row { int first, last, rounds; } rows[] = {
      {1, 1, 1}, {2, 1, 1}, {-1, 2, 1}, {0, 4, 1}, {0, 3, 0}, {0, 3, -2},
      {0, 3, 40},  // would need billions of vertices
      {0, 3, 20},  // 3 million: above the size cap
  };
  for (auto r : rows) {
    auto v = orig;
    EXPECT_EQ(SubdivideFourPoint(v, r.first, r.last, r.rounds), 0) << r.first << r.last << r.rounds;
    EXPECT_EQ(v, orig);
  }
}

TEST(RefineSubdivide, RangeOrdersIndicesAndMovesLast) {
  auto v = Vertices({{0, 0}, {100, 0}, {200, 50}, {300, 0}, {400, 0}});
  int first = 3, last = 1;
  EXPECT_EQ(SubdivideRange(first, last, 1, v), 1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 5);
  EXPECT_EQ(v.size(), 7u);
  EXPECT_EQ(v[last].x, 300);

  // Equal indices take the whole array.
  first = last = 2;
  EXPECT_EQ(SubdivideRange(first, last, 1, v), 1);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 12);
  EXPECT_EQ(v.size(), 13u);

  // No rounds: nothing changes, not even the order of the indices.
  auto before = v;
  first = 4, last = 1;
  EXPECT_EQ(SubdivideRange(first, last, 0, v), 0);
  EXPECT_EQ(first, 4);
  EXPECT_EQ(last, 1);
  EXPECT_EQ(v, before);

  // A single vertex cannot be refined.
  auto one = Vertices({{5, 5}});
  first = last = 0;
  EXPECT_EQ(SubdivideRange(first, last, 3, one), 0);
  EXPECT_EQ(one.size(), 1u);
}

TEST(RefineSubdivide, MidpointScalesNeighboursToTheSegment) {
  // Collinear neighbours at very different lengths: rescaled to the middle segment's
  // length they give the plain midpoint; unscaled they would throw it off the segment.
  auto v = Vertices({{-1000, 0}, {0, 0}, {100, 0}, {101, 0}});
  TPointF m = SubdivisionMidpoint(v, 2);
  EXPECT_FLOAT_EQ(m.x, 50);
  EXPECT_FLOAT_EQ(m.y, 0);

  // A bent neighbour pulls the midpoint outward.
  auto bent = Vertices({{0, -100}, {0, 0}, {100, 0}, {100, -100}});
  m = SubdivisionMidpoint(bent, 2);
  EXPECT_FLOAT_EQ(m.x, 50);
  EXPECT_FLOAT_EQ(m.y, 12.5f);  // 0 - 1/16 (-100 - 100)
}

TEST(RefineSubdivide, MidpointFallbacksOnRepeatedVerticesAndBadIndices) {
  // Repeated vertices make a neighbour segment of length 0: the phantom stands in.
  auto rep = Vertices({{0, 0}, {0, 0}, {100, 0}, {100, 0}});
  TPointF m = SubdivisionMidpoint(rep, 2);
  ASSERT_TRUE(Finite(m));
  EXPECT_FLOAT_EQ(m.x, 50);
  EXPECT_FLOAT_EQ(m.y, 0);

  // A zero-length middle segment gives its point.
  auto zero = Vertices({{0, 0}, {50, 50}, {50, 50}, {100, 0}});
  m = SubdivisionMidpoint(zero, 2);
  EXPECT_FLOAT_EQ(m.x, 50);
  EXPECT_FLOAT_EQ(m.y, 50);

  auto line = Vertices({{0, 0}, {100, 0}, {200, 0}});
  EXPECT_FLOAT_EQ(SubdivisionMidpoint(line, 0).x, 50);   // nearest segment
  EXPECT_FLOAT_EQ(SubdivisionMidpoint(line, 9).x, 150);
  EXPECT_EQ(SubdivisionMidpoint(Vertices({{7, 8}}), 1), (TPointF{7, 8}));
  EXPECT_EQ(SubdivisionMidpoint({}, 1), (TPointF{0, 0}));
}

// ---- Sharp vertices and fairing ----------------------------------------------------------

TEST(RefineFair, SharpestVertexFindsTheSpike) {
  auto v = Vertices({{0, 0}, {100, 0}, {200, 0}, {250, 300}, {300, 0}, {400, 0}});
  int index = -1;
  float a = SharpestVertex(v, 0, 5, index);
  EXPECT_EQ(index, 3);
  EXPECT_LT(a, 0.4f);
  // The range limits the search to its inner vertices.
  EXPECT_FLOAT_EQ(SharpestVertex(v, 0, 2, index), kPi);
  EXPECT_EQ(index, 1);
  // Equal angles: the first wins.
  auto zig = Vertices({{0, 0}, {100, 100}, {200, 0}, {300, 100}, {400, 0}});
  SharpestVertex(zig, 4, 0, index);
  EXPECT_EQ(index, 1);
  // No inner vertex.
  EXPECT_FLOAT_EQ(SharpestVertex(v, 2, 3, index), kPi);
  EXPECT_EQ(index, 2);
  EXPECT_FLOAT_EQ(SharpestVertex({}, 0, 5, index), kPi);
  EXPECT_EQ(index, 0);
}

TEST(RefineFair, StraightOrCoincidentRangeIsUnchanged) {
  auto straight = Vertices({{0, 0}, {100, 0}, {200, 0}, {300, 0}});
  auto same = Vertices({{5, 5}, {5, 5}, {5, 5}, {5, 5}});
  for (auto* v : {&straight, &same}) {
    auto before = *v;
    EXPECT_EQ(FairVertexRange(*v, 0, 3, kPi), 1);
    EXPECT_EQ(*v, before);
  }
}

TEST(RefineFair, SpikeIsFlattenedInsideTheRangeOnly) {
  auto v = Vertices({{-100, 500}, {0, 0}, {100, 0}, {200, 0}, {250, 300}, {300, 0}, {400, 0},
                     {500, 0}, {600, 500}});
  auto before = v;
  int index;
  float was = SharpestVertex(v, 1, 7, index);
  EXPECT_EQ(FairVertexRange(v, 1, 7, kPi), 1);
  float now = SharpestVertex(v, 1, 7, index);
  EXPECT_GT(now, was + 0.5f);
  EXPECT_LT(v[4].y, 300);
  // The range's ends and everything outside stay where they were.
  for (int i : {0, 1, 7, 8}) EXPECT_EQ(v[i], before[i]) << i;
  // A limit below every angle stops it at once.
  auto w = before;
  FairVertexRange(w, 1, 7, 0.1f);
  EXPECT_EQ(w, before);
}

TEST(RefineFair, EndsOnRangesThatNeverSettle) {
  // A fine zig-zag and a many-sided circle keep some vertex at the threshold for a long
  // time; the step cap must end the loop and leave finite points.
  std::vector<TVertex> zig;
  for (int i = 0; i < 600; ++i) zig.push_back(MakeVertex({i * 10.0f, (i % 2) * 10.0f}));
  std::vector<TVertex> circle;
  for (int i = 0; i <= 720; ++i) {
    float t = i * kPi / 360;
    circle.push_back(MakeVertex({1000 * std::cos(t), 1000 * std::sin(t)}));
  }
  for (auto* v : {&zig, &circle}) {
    EXPECT_EQ(FairVertexRange(*v, 0, static_cast<int>(v->size()) - 1, kPi), 1);
    for (const TVertex& p : *v) ASSERT_TRUE(Finite(p.Pt()));
  }
}

// ---- Straightness ------------------------------------------------------------------------

TEST(RefineStraight, ToleratesCountOverTwentyOffChord) {
  // 40 points: 19 sampled (odd indices below 38), at most 2 may be off the chord.
  auto line = [](std::initializer_list<int> off, float by) {
    std::vector<TPointF> p;
    for (int i = 0; i < 40; ++i) p.push_back({i * 10.0f, 0});
    for (int j : off) p[j].y = by;
    return p;
  };
  EXPECT_EQ(IsNearlyStraight(line({3, 7}, 50), 20), 1);
  EXPECT_EQ(IsNearlyStraight(line({3, 7, 11}, 50), 20), 0);
  EXPECT_EQ(IsNearlyStraight(line({3, 7, 11}, 20), 20), 0);   // at the tolerance counts
  EXPECT_EQ(IsNearlyStraight(line({3, 7, 11}, 19.9f), 20), 1);
  EXPECT_EQ(IsNearlyStraight(line({2, 4, 6, 38}, 50), 20), 1);  // even and last not sampled

  EXPECT_EQ(IsNearlyStraight(std::vector<TPointF>{{0, 0}, {50, 80}, {0, 0}}, 20), 0);
  EXPECT_EQ(IsNearlyStraight({}, 20), 0);
  EXPECT_EQ(IsNearlyStraight(std::vector<TPointF>{{0, 0}, {1, 0}}, 20), 1);
}

// ---- Midpoint reduction ------------------------------------------------------------------

TEST(RefineReduce, CornerBecomesMidpoints) {
  std::vector<TPointF> p{{0, 0}, {100, 0}, {200, 0}, {300, 0}, {300, 100}, {300, 200}, {300, 300}};
  ReduceToMidpoints(p, 1);
  std::vector<TPointF> want{{50, 0}, {250, 0}, {300, 50}};
  EXPECT_EQ(p, want);

  std::vector<TPointF> straight{{0, 0}, {10, 0}, {20, 0}, {30, 0.5f}, {40, 0}};
  EXPECT_EQ(ReduceToMidpoints(std::span<TPointF>(straight), 1), 1);
  EXPECT_EQ(straight[0], (TPointF{5, 0}));

  std::vector<TPointF> two{{0, 0}, {10, 0}};
  ReduceToMidpoints(two, 1);
  EXPECT_TRUE(two.empty());
  // Repeated points make a null line through the midpoints: distances to a point instead.
  std::vector<TPointF> rep(6, TPointF{3, 3});
  ReduceToMidpoints(rep, 1);
  ASSERT_EQ(rep.size(), 1u);
  EXPECT_EQ(rep[0], (TPointF{3, 3}));
}

// ---- Simplification ----------------------------------------------------------------------

TEST(RefineSimplify, MaxDeviationPointRules) {
  std::vector<TPointF> p{{0, 0}, {10, 5}, {20, 8}, {30, 8}, {40, 2}, {50, 0}, {0, 0}};
  struct Row { int start, end, split; float chord, tol; int want; } rows[] = {
      {0, 1, 0, 0, 1, 0},      // adjacent
      {0, 5, 0, 0, 1, 2},      // farthest point, first of the equal maxima 2 and 3
      {0, 5, 0, 0, 8, 0},      // exactly at the tolerance does not count
      {0, 5, 1, 40, 8, 2},     // chord 50 > 40: the middle index
      {0, 5, 1, 50, 8, 0},     // not longer than the maximum
      {0, 6, 0, 0, 100, 3},    // coinciding ends: the middle
      {1, 9, 0, 0, 1, 0},      // beyond the array
      {-1, 3, 0, 0, 1, 0},
  };
  for (auto r : rows)
    EXPECT_EQ(MaxDeviationPoint(p, r.start, r.end, r.split, r.chord, r.tol), r.want)
        << r.start << ".." << r.end << " tol " << r.tol;
}

TEST(RefineSimplify, ClosedSquareKeepsAllCorners) {
  std::vector<TPointF> sq{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
  auto want = sq;
  EXPECT_EQ(SimplifyPolyline(sq, 0, 0, 1), 5);
  EXPECT_EQ(sq, want);
  // Extra points on the sides go, the corners stay.
  std::vector<TPointF> dense{{0, 0}, {50, 0.3f}, {100, 0}, {100, 50}, {100, 100}, {50, 100},
                             {0, 100}, {0, 50}, {0, 0}};
  EXPECT_EQ(SimplifyPolyline(dense, 0, 0, 1), 5);
  EXPECT_EQ(dense, want);
}

TEST(RefineSimplify, LongChordsSplitOnlyWhenAsked) {
  std::vector<TPointF> run;
  for (int i = 0; i <= 500; ++i) run.push_back({i * 10.0f, 0});
  auto plain = run;
  EXPECT_EQ(SimplifyPolyline(plain, 0, 2000, 1), 2);
  EXPECT_EQ(plain.back(), (TPointF{5000, 0}));

  EXPECT_GT(SimplifyPolyline(run, 1, 2000, 1), 2);
  EXPECT_EQ(run.front(), (TPointF{0, 0}));
  EXPECT_EQ(run.back(), (TPointF{5000, 0}));
  for (std::size_t i = 1; i < run.size(); ++i) {
    EXPECT_LE(Distance(run[i - 1], run[i]), 2000) << i;
    EXPECT_LT(run[i - 1].x, run[i].x);
  }
}

TEST(RefineSimplify, KeepsEveryPointFartherThanTheTolerance) {
  // A noisy wave: every removed point must lie within the tolerance of its kept chord.
  std::vector<TPointF> p;
  for (int i = 0; i < 400; ++i)
    p.push_back({i * 5.0f, 300 * std::sin(i * 0.05f) + ((i * 37) % 11 - 5) * 0.3f});
  auto orig = p;
  const float tol = 4;
  int n = SimplifyPolyline(p, 0, 0, tol);
  ASSERT_LT(n, 100);
  ASSERT_GE(n, 2);
  std::size_t k = 0;
  for (int s = 0; s + 1 < n; ++s) {
    while (!(orig[k] == p[s])) ++k;
    std::size_t e = k + 1;
    while (!(orig[e] == p[s + 1])) ++e;
    for (std::size_t i = k + 1; i < e; ++i)
      EXPECT_LE(PointLineDistance(orig[k], orig[i], orig[e]), tol) << i;
    k = e;
  }
  EXPECT_EQ(k, orig.size() - 1);
}

TEST(RefineSimplify, DegenerateInputsEnd) {
  std::vector<TPointF> one{{1, 1}};
  EXPECT_EQ(SimplifyPolyline(one, 1, 0, 1), 1);
  std::vector<TPointF> none;
  EXPECT_EQ(SimplifyPolyline(none, 1, 0, 1), 0);
  // All points equal: every chord is null and is split down to single steps.
  std::vector<TPointF> same(50, TPointF{2, 2});
  EXPECT_EQ(SimplifyPolyline(same, 0, 0, 1), 50);
  // A zero or negative maximum chord splits down to single steps as well.
  std::vector<TPointF> line{{0, 0}, {1, 0}, {2, 0}, {3, 0}};
  EXPECT_EQ(SimplifyPolyline(line, 1, -5, 1), 4);
  // NaN points must not keep the walk going.
  std::vector<TPointF> bad{{0, 0}, {NAN, 1}, {2, NAN}, {3, 0}};
  EXPECT_LE(SimplifyPolyline(bad, 0, 0, 1), 4);
}

// ---- Arc and line fitting ----------------------------------------------------------------

std::vector<TPointF> ArcPoints(TPointF centre, float r, float fromDeg, float toDeg, int segments) {
  std::vector<TPointF> p;
  for (int i = 0; i <= segments; ++i) {
    float t = (fromDeg + (toDeg - fromDeg) * i / segments) * kPi / 180;
    p.push_back({centre.x + r * std::cos(t), centre.y + r * std::sin(t)});
  }
  return p;
}

// Pieces run end to end from the first point to the last, and none holds a non-finite point.
void ExpectChained(const std::vector<TThreePointArc>& pieces, std::span<const TPointF> pts) {
  ASSERT_FALSE(pieces.empty());
  EXPECT_EQ(pieces.front().start, pts.front());
  EXPECT_EQ(pieces.back().end, pts.back());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_TRUE(Finite(pieces[i].start) && Finite(pieces[i].middle) && Finite(pieces[i].end));
    if (i > 0) {
      EXPECT_EQ(pieces[i].start, pieces[i - 1].end) << i;
    }
  }
}

bool IsStraight(const TThreePointArc& p) { return PtEqual(p.start, p.middle); }

// How far (x, y) lies from the piece as a cutter follows it: its segment, or its arc from
// the start through the middle to the end on its circle (PieceCircle).
double PieceDistance(const TThreePointArc& p, double x, double y) {
  const double sx = p.start.x, sy = p.start.y, ex = p.end.x, ey = p.end.y;
  TCircleD c;
  if (IsStraight(p) || !PieceCircle(sx, sy, p.middle.x, p.middle.y, ex, ey, c)) {
    const double dx = ex - sx, dy = ey - sy, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((x - sx) * dx + (y - sy) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(x - sx - t * dx, y - sy - t * dy);
  }
  auto angle = [&](double px, double py) { return std::atan2(py - c.cy, px - c.cx); };
  auto wrap = [](double a) { return a - 2 * M_PI * std::floor(a / (2 * M_PI)); };
  const double a0 = angle(sx, sy);
  const double ccw = wrap(angle(ex, ey) - a0), middle = wrap(angle(p.middle.x, p.middle.y) - a0);
  const double along = middle < ccw ? wrap(angle(x, y) - a0) : wrap(a0 - angle(x, y));
  const double sweep = middle < ccw ? ccw : 2 * M_PI - ccw;
  if (along <= sweep) return std::fabs(std::hypot(x - c.cx, y - c.cy) - c.r);
  return std::min(std::hypot(x - sx, y - sy), std::hypot(x - ex, y - ey));
}

double PolylineDistance(std::span<const TPointF> pts, double x, double y) {
  double best = INFINITY;
  for (std::size_t i = 1; i < pts.size(); ++i)
    best = std::min(best, PieceDistance({pts[i - 1], pts[i - 1], pts[i]}, x, y));
  return pts.size() == 1 ? std::hypot(x - pts[0].x, y - pts[0].y) : best;
}

// The pieces run from point to point of the polyline in order; every point a piece passes
// over lies within tol of it, and the piece (sampled) within tol of the polyline between
// its ends. Returns the indexes the pieces end on.
std::vector<int> ExpectTrueToThePoints(const std::vector<TThreePointArc>& pieces, std::span<const TPointF> pts,
                                       double tol) {
  ExpectChained(pieces, pts);
  std::vector<int> ends;
  int from = 0;
  for (const TThreePointArc& p : pieces) {
    int to = from + 1;
    while (to < static_cast<int>(pts.size()) && pts[static_cast<std::size_t>(to)] != p.end) ++to;
    if (to == static_cast<int>(pts.size())) {
      ADD_FAILURE() << "a piece ends off the polyline";
      return ends;
    }
    const std::span<const TPointF> stretch = pts.subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from + 1));
    for (const TPointF q : stretch) EXPECT_LE(PieceDistance(p, q.x, q.y), tol) << "point " << q.x << ", " << q.y;
    // The piece itself, in 200 steps along its arc or segment.
    TCircleD c;
    const bool arc = !IsStraight(p) && PieceCircle(p.start.x, p.start.y, p.middle.x, p.middle.y, p.end.x, p.end.y, c);
    for (int k = 0; k <= 200; ++k) {
      const double t = k / 200.0;
      double x = p.start.x + t * (p.end.x - p.start.x), y = p.start.y + t * (p.end.y - p.start.y);
      if (arc) {
        const TThreePointArc halfA{p.start, p.start, p.middle}, halfB{p.middle, p.middle, p.end};
        const TThreePointArc& h = t < 0.5 ? halfA : halfB;
        const double u = t < 0.5 ? 2 * t : 2 * t - 1;
        // Project the point of the chord of each half onto the circle: it lies on the arc.
        const double hx = h.start.x + u * (h.end.x - h.start.x) - c.cx, hy = h.start.y + u * (h.end.y - h.start.y) - c.cy;
        const double len = std::hypot(hx, hy);
        if (len > 0) x = c.cx + hx / len * c.r, y = c.cy + hy / len * c.r;
      }
      EXPECT_LE(PolylineDistance(stretch, x, y), tol * 1.01) << "piece from " << p.start.x << ", " << p.start.y;
    }
    ends.push_back(to);
    from = to;
  }
  return ends;
}

TEST(RefineArcs, StraightLinesOfSeveralVerticesKeepEveryCorner) {
  // Polylines as the straight input draws them: every vertex a corner, some with points on
  // their edges.
  std::mt19937 random(70);
  auto randomPolyline = [&](int count) {
    std::uniform_real_distribution<float> at(0, 10000);
    std::vector<TPointF> p;
    for (int i = 0; i < count; ++i) p.push_back({std::round(at(random)), std::round(at(random))});
    return p;
  };
  std::vector<TPointF> polygon;
  for (int i = 0; i <= 12; ++i)
    polygon.push_back({std::round(3000 * std::cos(i * kPi / 6)), std::round(3000 * std::sin(i * kPi / 6))});
  struct Row {
    const char* name;
    std::vector<TPointF> pts;
    std::vector<int> corners;  // the indexes that must end a piece
  } rows[] = {
      {"four points", {{0, 0}, {100, 50}, {200, -40}, {300, 0}}, {1, 2, 3}},
      {"closed rectangle", {{1000, 1000}, {6000, 1000}, {6000, 4000}, {1000, 4000}, {1000, 1000}}, {1, 2, 3, 4}},
      {"L of five vertices", {{0, 0}, {0, 2000}, {0, 4000}, {2000, 4000}, {4000, 4000}}, {2, 4}},
      {"zig-zag", {{0, 0}, {1000, 3000}, {2000, 0}, {3000, 3000}, {4000, 0}, {5000, 3000}, {6000, 0}}, {1, 2, 3, 4, 5, 6}},
      {"closed twelve-gon, its vertices on a circle", polygon, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"straight run", {{0, 0}, {100, 50}, {200, 100}, {300, 150}, {400, 200}, {500, 250}}, {5}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const auto pieces = FitArcsAndLines(r.pts, 12, TFitOf::kPolylineSegments);
    const std::vector<int> ends = ExpectTrueToThePoints(pieces, r.pts, 1);
    EXPECT_EQ(ends, r.corners);
    for (const auto& p : pieces) EXPECT_TRUE(IsStraight(p));
  }
  for (int k = 0; k < 20; ++k) {
    const std::vector<TPointF> pts = randomPolyline(3 + k);
    const auto pieces = FitArcsAndLines(pts, 12, TFitOf::kPolylineSegments);
    std::vector<int> every(pts.size() - 1);
    for (std::size_t i = 0; i < every.size(); ++i) every[i] = static_cast<int>(i + 1);
    EXPECT_EQ(ExpectTrueToThePoints(pieces, pts, 1), every) << k;
  }
  EXPECT_EQ(FitArcsAndLines(std::vector<TPointF>{{1, 1}, {2, 2}}, 12).size(), 1u);
  EXPECT_TRUE(FitArcsAndLines(std::vector<TPointF>{{1, 1}}, 12).empty());
  EXPECT_TRUE(FitArcsAndLines({}, 12).empty());
}

TEST(RefineArcs, ALongArcIsFewArcsTrueToItsPoints) {
  // A closed circle of 10,001 points and one that stops a point short of closing: a few
  // arcs, each within the tolerance of every point it passes over.
  for (const int missing : {0, 1}) {
    std::vector<TPointF> circle;
    for (int i = 0; i < 10000; ++i) {
      const double t = 2 * M_PI * i / 10000;
      circle.push_back({static_cast<float>(20000 + 10000 * std::cos(t)), static_cast<float>(15000 + 10000 * std::sin(t))});
    }
    if (missing == 0) circle.push_back(circle.front());
    const auto pieces = FitArcsAndLines(circle, 12);
    ExpectTrueToThePoints(pieces, circle, 12);
    EXPECT_LE(pieces.size(), 4u) << missing;
    EXPECT_FALSE(IsStraight(pieces.front()));
  }
}

TEST(RefineArcs, CircleBecomesOneArcThroughItsPoints) {
  auto pts = ArcPoints({0, 0}, 1000, 0, 180, 40);
  auto pieces = FitArcsAndLines(pts, 12);
  ExpectChained(pieces, pts);
  ASSERT_EQ(pieces.size(), 1u);
  TPointF c;
  float r = CircleFrom3Points(pieces[0].start, pieces[0].middle, pieces[0].end, c);
  EXPECT_NEAR(r, 1000, 1);
  EXPECT_NEAR(c.x, 0, 1);
  EXPECT_NEAR(c.y, 0, 1);
}

TEST(RefineArcs, ClosedCircleKeepsItsShape) {
  // A whole circle whose last point is its first: no piece may end where it starts, or the
  // arc through its three points collapses to nothing.
  auto pts = ArcPoints({0, 0}, 1000, 0, 360, 40);
  pts.back() = pts.front();
  auto pieces = FitArcsAndLines(pts, 12);
  ExpectChained(pieces, pts);
  ASSERT_FALSE(pieces.empty());
  for (const auto& p : pieces) EXPECT_TRUE(PtDiffer(p.start, p.end));
  EXPECT_FALSE(IsStraight(pieces[0]));
  TPointF c;
  EXPECT_NEAR(CircleFrom3Points(pieces[0].start, pieces[0].middle, pieces[0].end, c), 1000, 12);
}

TEST(RefineArcs, NeighbourArcsMustJoinTangentially) {
  // An S of two tangent arcs: two arc pieces meeting at the inflection.
  auto s = ArcPoints({0, 0}, 1000, 180, 90, 9);
  auto s2 = ArcPoints({0, 2000}, 1000, -90, 0, 9);
  s.insert(s.end(), s2.begin() + 1, s2.end());
  auto pieces = FitArcsAndLines(s, 12);
  ExpectChained(pieces, s);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_FALSE(IsStraight(pieces[0]));
  EXPECT_FALSE(IsStraight(pieces[1]));
  EXPECT_NEAR(pieces[0].end.x, 0, 1e-3);
  EXPECT_NEAR(pieces[0].end.y, 1000, 1e-3);

  // A pointed arch of two arcs that meet at a kink: the second arc may not follow the
  // first directly, a short straight piece comes between.
  auto g = ArcPoints({400, 0}, 1000, 180, 113.578f, 10);
  auto g2 = ArcPoints({-400, 0}, 1000, 66.422f, 0, 10);
  g.insert(g.end(), g2.begin() + 1, g2.end());
  pieces = FitArcsAndLines(g, 12);
  ExpectChained(pieces, g);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_FALSE(IsStraight(pieces[0]));
  EXPECT_TRUE(IsStraight(pieces[1]));
  EXPECT_FALSE(IsStraight(pieces[2]));
  EXPECT_EQ(pieces[1].start, g[10]);
}

TEST(RefineArcs, JaggedAndRepeatedPointsStayChained) {
  std::vector<TPointF> zig;
  for (int i = 0; i < 25; ++i) zig.push_back({i * 100.0f, (i % 2) * 300.0f});
  auto pieces = FitArcsAndLines(zig, 12);
  ExpectChained(pieces, zig);
  for (const auto& p : pieces) EXPECT_TRUE(IsStraight(p));

  std::vector<TPointF> same(12, TPointF{5, 5});
  pieces = FitArcsAndLines(same, 12);
  ExpectChained(pieces, same);

  // A closed circle: the candidates that close the loop have a null chord.
  auto ring = ArcPoints({0, 0}, 800, 0, 360, 36);
  ring.back() = ring.front();
  pieces = FitArcsAndLines(ring, 12);
  ExpectChained(pieces, ring);
}

}  // namespace

// The maximum-deviation rule as a plain point-by-point scan, the way it was first written:
// the fast scan must choose exactly the same points.
namespace {

int ReferenceDeviationPoint(std::span<const TPointF> points, int start, int end, int splitChords,
                            float maxChord, float tolerance) {
  if (start < 0 || end >= static_cast<int>(points.size()) || end <= start + 1) return 0;
  const int middle = start + (end - start) / 2;
  const TPointF a = points[start];
  const TPointF b = points[end];
  if (!PtDiffer(a, b)) return middle;
  int best = 0;
  float bestDist = tolerance;
  for (int i = start + 1; i < end; ++i) {
    const float d = PointLineDistance(a, points[i], b);
    if (d > bestDist) {
      bestDist = d;
      best = i;
    }
  }
  if (best != 0) return best;
  if (splitChords && Distance(a, b) > maxChord) return middle;
  return 0;
}

std::vector<TPointF> ReferenceSimplify(std::vector<TPointF> points, int splitChords, float maxChord,
                                       float tolerance) {
  const int count = static_cast<int>(points.size());
  if (count < 3) return points;
  std::vector<int> next(static_cast<std::size_t>(count), -1);
  next[0] = count - 1;
  int s = 0;
  while (s >= 0 && next[s] >= 0) {
    const int e = next[s];
    const int d = ReferenceDeviationPoint(points, s, e, splitChords, maxChord, tolerance);
    if (d > 0) {
      next[d] = e;
      next[s] = d;
    } else {
      s = e;
    }
  }
  std::vector<TPointF> kept;
  for (int i = 0; i >= 0; i = next[i]) kept.push_back(points[static_cast<std::size_t>(i)]);
  return kept;
}

bool SameBits(const std::vector<TPointF>& a, const std::vector<TPointF>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(TPointF)) == 0;
}

// Polylines of many kinds: dense smooth waves, waves on a coarse grid (so equal distances
// and rounding ties are common), mirror-symmetric arcs (exactly equal maxima), huge
// coordinates whose cross products overflow, tiny ones whose chords underflow, repeated
// points, NaN and infinite points.
std::vector<std::vector<TPointF>> VariedPolylines() {
  std::vector<std::vector<TPointF>> all;
  std::mt19937 rng(21);
  std::uniform_real_distribution<float> u(-1, 1);
  for (int n : {3, 4, 5, 7, 8, 9, 13, 40, 129, 600}) {
    for (float scale : {1e-22f, 1e-3f, 1.0f, 250.0f, 3e4f, 1e19f, 3e37f}) {
      std::vector<TPointF> wave, grid, noisy, arc;
      for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        wave.push_back({scale * 20 * t, scale * std::sin(9 * t) * (1 + t)});
        grid.push_back({std::round(40 * t) * scale, std::round(6 * std::sin(5 * t)) * scale});
        noisy.push_back({scale * (t * 10 + u(rng)), scale * u(rng)});
        arc.push_back({scale * std::cos(3.1415926f * t), scale * std::sin(3.1415926f * t)});
      }
      arc.push_back({-scale, 0});
      for (auto* v : {&wave, &grid, &noisy, &arc}) all.push_back(*v);
    }
  }
  std::vector<TPointF> odd;
  for (int i = 0; i < 50; ++i) odd.push_back({static_cast<float>(i % 7) * 100, static_cast<float>(i % 3) * 50});
  odd[10] = {std::numeric_limits<float>::infinity(), 0};
  odd[20] = {std::numeric_limits<float>::quiet_NaN(), 5};
  odd[31] = {3e38f, -3e38f};
  all.push_back(odd);
  // Points at (nearly) the tolerance from chords of (nearly) the chord limit, in several
  // directions: the decisions made on squares must agree with the quotients.
  for (TPointF dir : {TPointF{1, 0}, TPointF{0.6f, 0.8f}, TPointF{-0.28f, 0.96f}}) {
    for (float length : {1999.999f, 2000.0f, 2000.001f}) {
      for (float offset : {1.0f - 1e-6f, 1.0f, 1.0f + 1e-6f, 100.0f}) {
        std::vector<TPointF> band;
        const TPointF end{dir.x * length + 7, dir.y * length - 3};
        band.push_back({7, -3});
        for (int i = 1; i < 6; ++i) {
          const float t = static_cast<float>(i) / 6;
          const float side = i % 2 == 0 ? offset : -offset;
          band.push_back({7 + t * (end.x - 7) - dir.y * side, -3 + t * (end.y + 3) + dir.x * side});
        }
        band.push_back(end);
        all.push_back(band);
      }
    }
  }
  std::vector<TPointF> repeated(20, TPointF{5, 5});
  repeated[9] = {5, 9};
  all.push_back(repeated);
  return all;
}

}  // namespace

TEST(RefineSimplify, FastScanChoosesThePlainScansPoints) {
  const auto lines = VariedPolylines();
  int compared = 0;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const auto& p = lines[l];
    const int n = static_cast<int>(p.size());
    for (float tol : {-2.0f, 0.0f, 1e-30f, 1.0f, 100.0f}) {
      // Every chord of the short lines, a spread of chords of the long ones.
      const int stride = n > 40 ? 37 : 1;
      for (int s = 0; s < n; s += stride)
        for (int e = s; e < n; e += (n > 40 ? 11 : 1)) {
          ASSERT_EQ(MaxDeviationPoint(p, s, e, 1, 2000, tol),
                    ReferenceDeviationPoint(p, s, e, 1, 2000, tol))
              << "line " << l << " chord " << s << ".." << e << " tol " << tol;
          ++compared;
        }
      for (int split : {0, 1}) {
        std::vector<TPointF> fast = p;
        SimplifyPolyline(fast, split, 2000, tol);
        ASSERT_TRUE(SameBits(fast, ReferenceSimplify(p, split, 2000, tol)))
            << "line " << l << " split " << split << " tol " << tol;
      }
    }
  }
  EXPECT_GT(compared, 10000);
}

TEST(RefineSimplify, SmoothedCurvesSimplifyAsThePlainScanDoes) {
  // The curves regeneration simplifies: every curve type over wavy control points.
  TSmooth smooth;
  for (int type : {0, 1, 2}) {
    for (int l = 0; l < 12; ++l) {
      std::vector<TVertex> v;
      for (int i = 0; i < 40; ++i) {
        const float t = static_cast<float>(i);
        TVertex x = MakeVertex({500 * t, 1700.0f * l + 800 * std::sin(0.4f * t + 0.37f * l)});
        if (i % 13 == 12) x.flags = kVertexCorner;
        v.push_back(x);
      }
      std::vector<TPointF> dense, kept;
      smooth.curveType = type;
      smooth.samples = 0;
      smooth.EvalCurve(dense, v);
      const std::vector<TPointF> want = ReferenceSimplify(dense, 1, 2000, 1);
      EXPECT_EQ(smooth.CurveFromRange(v, type, kept), static_cast<int>(want.size()));
      EXPECT_TRUE(SameBits(kept, want)) << "type " << type << " line " << l;
    }
  }
}

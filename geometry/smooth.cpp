#include "geometry/smooth.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "geometry/arcs.h"
#include "geometry/measures.h"
#include "geometry/refine.h"

namespace {

// Chord and tolerance of the simplification that follows every curve evaluation.
constexpr float kCurveMaxChord = 2000.0f;
constexpr float kCurveTolerance = 1.0f;
// Fewest samples a segment gets when its count comes from its length.
constexpr int kMinLengthSamples = 15;

TPointF Add(TPointF a, TPointF b) { return {a.x + b.x, a.y + b.y}; }
TPointF Sub(TPointF a, TPointF b) { return {a.x - b.x, a.y - b.y}; }
TPointF Scale(TPointF a, float f) { return {a.x * f, a.y * f}; }

bool IsFinite(TPointF p) { return p.x - p.x == 0.0f && p.y - p.y == 0.0f; }

// Scratch arrays reused by every run of one evaluation.
struct RunScratch {
  std::vector<TPointF> control;  // B-spline control points, Bezier run points
  std::vector<TPointF> old;      // B-spline pre-correction input
  std::vector<int> counts;       // Bezier: sample count of the segment ending at each point
  std::vector<TPointF> tangent;  // Bezier tangents
  std::vector<float> chord;      // Bezier chord lengths
  std::vector<TPointF> rhs;      // Thomas right-hand sides
  std::vector<float> upper;      // Thomas modified super-diagonal
};

// Ends of a B-spline control polygon P[0..b+1] whose inner points are P[1..b].
void SetBSplineEnds(std::vector<TPointF>& p, std::size_t b, bool closed) {
  if (closed) {
    p[0] = p[b - 1];
    p[b + 1] = p[2];
  } else {
    p[0] = Sub(Scale(p[1], 2.0f), p[2]);
    p[b + 1] = Sub(Scale(p[b], 2.0f), p[b - 1]);
  }
}

// Appends the uniform cubic B-spline of one run (b >= 2 vertices). The first point it
// writes is the run's start; out already ends with the point it replaces, if any.
void AppendBSplineRun(std::span<const TVertex> run, bool preCorrect, std::vector<TPointF>& out,
                      RunScratch& s) {
  const std::size_t b = run.size();
  std::vector<TPointF>& p = s.control;
  p.assign(b + 2, TPointF{});
  for (std::size_t i = 0; i < b; ++i) p[i + 1] = run[i].Pt();
  const bool closed = PtEqual(run.front().Pt(), run.back().Pt()) != 0;
  SetBSplineEnds(p, b, closed);
  if (preCorrect) {
    // Each point from the old values of both neighbours, so the curve runs near the points.
    s.old = p;
    for (std::size_t i = 1; i <= b; ++i) {
      p[i] = {(8.0f * s.old[i].x - s.old[i - 1].x - s.old[i + 1].x) / 6.0f,
              (8.0f * s.old[i].y - s.old[i - 1].y - s.old[i + 1].y) / 6.0f};
    }
    SetBSplineEnds(p, b, closed);
  }

  auto knot = [&](std::size_t k) {  // (P[k] + 4 P[k+1] + P[k+2]) / 6
    return TPointF{(p[k].x + 4.0f * p[k + 1].x + p[k + 2].x) / 6.0f,
                   (p[k].y + 4.0f * p[k + 1].y + p[k + 2].y) / 6.0f};
  };
  // An open run starts and ends on its end vertices exactly: the knot there equals them
  // only up to rounding, and lines drawn to one point must meet there.
  if (!out.empty()) out.pop_back();
  out.push_back(closed ? knot(0) : run.front().Pt());
  for (std::size_t k = 0; k + 1 < b; ++k) {
    const int n = static_cast<int>(run[k + 1].Samples());
    const TPointF p0 = p[k], p1 = p[k + 1], p2 = p[k + 2], p3 = p[k + 3];
    const TPointF a = knot(k);
    const TPointF bb = {(p2.x - p0.x) / 2.0f, (p2.y - p0.y) / 2.0f};
    const TPointF c = {(p0.x - 2.0f * p1.x + p2.x) / 2.0f, (p0.y - 2.0f * p1.y + p2.y) / 2.0f};
    const TPointF d = {(3.0f * (p1.x - p2.x) - p0.x + p3.x) / 6.0f,
                       (3.0f * (p1.y - p2.y) - p0.y + p3.y) / 6.0f};
    for (int j = 1; j < n; ++j) {
      const float t = static_cast<float>(j) / static_cast<float>(n);
      out.push_back({a.x + t * (bb.x + t * (c.x + d.x * t)), a.y + t * (bb.y + t * (c.y + d.y * t))});
    }
    if (n > 0) out.push_back(knot(k + 1));
    else out.back() = knot(k + 1);
  }
  if (!closed) out.back() = run.back().Pt();
}

// Tangents of the C2 spline with chord-length parameters through pts[0..m-1] (m >= 2,
// consecutive points distinct), natural ends, solved by the Thomas algorithm in float.
void SolveTangents(const std::vector<TPointF>& pts, RunScratch& s) {
  const std::size_t m = pts.size();
  std::vector<float>& h = s.chord;
  h.resize(m - 1);
  for (std::size_t i = 0; i + 1 < m; ++i) h[i] = Distance(pts[i], pts[i + 1]);
  auto slope = [&](std::size_t i) {  // (P[i+1] - P[i]) / h[i], 0 for a null chord
    if (!(h[i] > 0.0f)) return TPointF{};
    return TPointF{(pts[i + 1].x - pts[i].x) / h[i], (pts[i + 1].y - pts[i].y) / h[i]};
  };
  std::vector<TPointF>& r = s.rhs;
  std::vector<float>& c = s.upper;
  r.resize(m);
  c.resize(m);
  // Row 0: 2 D0 + D1 = 3 slope0.
  float diag = 2.0f;
  c[0] = 1.0f / diag;
  r[0] = Scale(slope(0), 3.0f / diag);
  for (std::size_t i = 1; i < m; ++i) {
    float lower, upper;
    TPointF rhs;
    if (i + 1 < m) {
      const float sum = h[i - 1] + h[i];
      const float lambda = sum > 0.0f ? FiniteOr(h[i] / sum, 0.5f) : 0.5f;
      lower = lambda;
      upper = 1.0f - lambda;
      const TPointF s0 = slope(i - 1), s1 = slope(i);
      rhs = {3.0f * (lambda * s0.x + upper * s1.x), 3.0f * (lambda * s0.y + upper * s1.y)};
    } else {
      lower = 1.0f;
      upper = 0.0f;
      rhs = Scale(slope(i - 1), 3.0f);
    }
    diag = 2.0f - lower * c[i - 1];  // at least 1: the rows are diagonally dominant
    c[i] = upper / diag;
    r[i] = {(rhs.x - lower * r[i - 1].x) / diag, (rhs.y - lower * r[i - 1].y) / diag};
  }
  std::vector<TPointF>& d = s.tangent;
  d.resize(m);
  d[m - 1] = r[m - 1];
  for (std::size_t i = m - 1; i-- > 0;) {
    d[i] = {r[i].x - c[i] * d[i + 1].x, r[i].y - c[i] * d[i + 1].y};
  }
}

void AppendBezier(TPointF q0, TPointF q1, TPointF q2, TPointF q3, int n,
                  std::vector<TPointF>& out) {
  for (int i = 1; i <= n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    const float u = 1.0f - t;
    const float b0 = u * u * u, b1 = 3.0f * t * u * u, b2 = 3.0f * t * t * u, b3 = t * t * t;
    out.push_back({b0 * q0.x + b1 * q1.x + b2 * q2.x + b3 * q3.x,
                   b0 * q0.y + b1 * q1.y + b2 * q2.y + b3 * q3.y});
  }
}

// Appends the Bezier segments of one type-2 run. Points that repeat their predecessor
// within 0.01 are taken once, and only the segments between the points kept are sampled,
// each with the count of its end vertex; the run therefore writes at most its share of
// SetSegmentSamples' total.
void AppendBezierRun(std::span<const TVertex> run, std::vector<TPointF>& out, RunScratch& s) {
  const TPointF first = run.front().Pt(), last = run.back().Pt();
  const bool closed = PtNear(first.x, first.y, last.x, last.y) != 0;
  std::vector<TPointF>& pts = s.control;
  std::vector<int>& counts = s.counts;
  pts.clear();
  counts.clear();
  for (const TVertex& v : run) {
    if (!pts.empty() && PtNear(v.x, v.y, pts.back().x, pts.back().y)) {
      // The run's end vertex stands in for the point it repeats: the curve ends on it.
      if (&v == &run.back() && pts.size() > 1) pts.back() = v.Pt();
      continue;
    }
    pts.push_back(v.Pt());
    counts.push_back(static_cast<int>(v.Samples()));
  }
  const std::size_t m = pts.size();
  if (!out.empty()) out.pop_back();
  out.push_back(pts[0]);
  if (m < 2) {
    // The whole run lies within 0.01 of its start: one straight step to its end vertex.
    if (!(run.back().Pt() == pts[0])) out.push_back(run.back().Pt());
    return;
  }

  if (closed && m < 5) {
    // Too few points to wrap: straight segments (both inner control points at the start).
    for (std::size_t i = 0; i + 1 < m; ++i) AppendBezier(pts[i], pts[i], pts[i], pts[i + 1], counts[i + 1], out);
    return;
  }

  // A closed run is solved with two points wrapped onto each end, then only its own
  // segments are sampled; an open run is solved as it stands.
  std::size_t offset = 0;
  if (closed) {
    std::vector<TPointF>& ext = s.old;
    ext.clear();
    ext.push_back(pts[m - 3]);
    ext.push_back(pts[m - 2]);
    ext.insert(ext.end(), pts.begin(), pts.end());
    ext.push_back(pts[1]);
    ext.push_back(pts[2]);
    SolveTangents(ext, s);
    offset = 2;
  } else {
    SolveTangents(pts, s);
  }
  for (std::size_t i = 0; i + 1 < m; ++i) {
    const float h = s.chord[i + offset];
    const TPointF d0 = s.tangent[i + offset], d1 = s.tangent[i + 1 + offset];
    const TPointF q1 = {pts[i].x + h * d0.x / 3.0f, pts[i].y + h * d0.y / 3.0f};
    const TPointF q2 = {pts[i + 1].x - h * d1.x / 3.0f, pts[i + 1].y - h * d1.y / 3.0f};
    AppendBezier(pts[i], q1, q2, pts[i + 1], counts[i + 1], out);
  }
}

// Splits the vertices into runs at corner vertices and appends each run's spline.
void EvalSplineRuns(int type, std::span<const TVertex> v, std::vector<TPointF>& out) {
  thread_local RunScratch scratch;  // kept between evaluations: no allocation per curve
  std::size_t start = 0;
  for (std::size_t i = 1; i < v.size(); ++i) {
    if (i + 1 != v.size() && !v[i].IsCorner()) continue;
    const auto run = v.subspan(start, i - start + 1);
    if (type == 2) AppendBezierRun(run, out, scratch);
    else AppendBSplineRun(run, type == 0, out, scratch);
    start = i;
  }
}

// No NaN or infinity leaves the smoother: such a point (from overflowing coordinates)
// takes the place of the point before it, or the origin at the start.
void ReplaceNonFinite(std::vector<TPointF>& points) {
  TPointF previous{};
  for (TPointF& p : points) {
    if (!IsFinite(p)) p = previous;
    previous = p;
  }
}

// Type 5: the arc about the first point with the second point's x as radius, from the third
// point's x to its y (radians). The centre's corner bit marks a clockwise arc: it then runs
// clockwise from the start angle to the end angle, about its own centre, so it ends where a
// wire-cut export of the same control points puts its end.
void EvalCentreArc(std::span<const TVertex> v, std::vector<TPointF>& out) {
  const float start = v[2].x;
  const float sweep = CentreArcSweep(start, v[2].y, v[0].IsCorner());
  ArcFromAngles(out, v[0].Pt(), v[1].x, start, start + sweep, 0.0f);
}

void ReplaceNonFiniteVertices(std::vector<TVertex>& vertices) {
  TPointF previous{};
  for (TVertex& v : vertices) {
    if (!IsFinite(v.Pt())) {
      v.x = previous.x;
      v.y = previous.y;
    }
    previous = v.Pt();
  }
}

}  // namespace

void TSmooth::SetDefaults() {
  pointTolerance = 50.0f;
  maxChord = 20;
  deviation = 1;
  arcTolerance = 12.0f;
  collinearTolerance = 1.0f;
}

int SetSegmentSamples(TSmooth& smooth, std::span<TVertex> vertices) {
  if (vertices.size() < 2) return 1;
  const bool byLength = smooth.samples <= 0;
  const int fixed = std::min(smooth.samples, kMaxSegmentSamples);
  int64_t sum = 0;
  for (std::size_t i = 1; i < vertices.size(); ++i) {
    int n = fixed;
    if (byLength) {
      const float q = VertexDistance(vertices[i - 1], vertices[i]) / 100.0f + 0.5f;
      // NaN fails both tests and takes the minimum.
      n = q >= static_cast<float>(kMaxSegmentSamples) ? kMaxSegmentSamples
          : q >= static_cast<float>(kMinLengthSamples) ? static_cast<int>(q)
                                                        : kMinLengthSamples;
    }
    // Past the curve's point budget every segment gets a single step.
    const int64_t budget = kMaxCurvePoints - 1 - sum;
    if (n > budget) n = budget > 1 ? static_cast<int>(budget) : 1;
    if (byLength) smooth.samples = n;
    vertices[i].SetSamples(static_cast<uint64_t>(n));
    sum += n;
  }
  return static_cast<int>(sum + 1);
}

int TSmooth::EvalCurve(std::vector<TPointF>& out, std::span<TVertex> vertices) {
  out.clear();
  if (vertices.empty()) return 0;
  const bool threePoints = vertices.size() == 3;
  if (curveType == 0 || curveType == 1 || curveType == 2) {
    const int total = SetSegmentSamples(*this, vertices);
    if (vertices.size() < 2) {
      out.push_back(vertices[0].Pt());
    } else {
      out.reserve(static_cast<std::size_t>(total));
      EvalSplineRuns(curveType, vertices, out);
    }
  } else if (curveType == 3 && threePoints) {
    ArcThrough3Points(out, 0.0f, vertices[0].Pt(), vertices[1].Pt(), vertices[2].Pt());
  } else if (curveType == 5 && threePoints) {
    EvalCentreArc(vertices, out);
  } else {
    out.reserve(vertices.size());
    for (const TVertex& v : vertices) out.push_back(v.Pt());
  }
  ReplaceNonFinite(out);
  return static_cast<int>(out.size());
}

int TSmooth::CurveFromRange(std::span<TVertex> vertices, int type, std::vector<TPointF>& out) {
  curveType = type;
  samples = 0;
  // The dense curve lives in a buffer kept per thread; out receives only the points kept.
  thread_local std::vector<TPointF> dense;
  EvalCurve(dense, vertices);
  const int kept = SimplifyPolyline(std::span<TPointF>(dense), 1, kCurveMaxChord, kCurveTolerance);
  out.assign(dense.begin(), dense.begin() + kept);
  return kept;
}

void TSmooth::Simplify(std::vector<TPointF>& points) const {
  SimplifyPolyline(points, 1, static_cast<float>(maxChord) * 100.0f,
                   static_cast<float>(deviation) * 100.0f);
}

int TSmooth::SimplifyToVertices(std::span<const TPointF> points, std::vector<TVertex>& out) const {
  out.clear();
  if (points.empty()) return 0;
  std::vector<TPointF> copy(points.begin(), points.end());
  Simplify(copy);
  out.reserve(copy.size());
  for (TPointF p : copy) out.push_back(MakeVertex(p));
  return static_cast<int>(out.size());
}

int TSmooth::FitArcsToRange(std::vector<TVertex>& vertices, int& first, int& last, float step) {
  if (first > last) std::swap(first, last);
  if (first == last || !(step >= 100.0f)) return 0;
  if (first < 0 || static_cast<std::size_t>(last) >= vertices.size()) return 0;

  std::vector<TPointF> curve;
  CurveFromRange(std::span<TVertex>(vertices).subspan(static_cast<std::size_t>(first),
                                                      static_cast<std::size_t>(last - first + 1)),
                 1, curve);
  const std::vector<TThreePointArc> pieces = FitArcsAndLines(curve, arcTolerance);
  if (pieces.empty()) return 0;

  // Every piece sampled at the step, all its points but the last (the next piece's start,
  // or vertex last after the final piece).
  std::vector<TVertex> fitted;
  std::vector<TPointF> arc;
  for (const TThreePointArc& piece : pieces) {
    ArcThrough3Points(arc, step, piece.start, piece.middle, piece.end);
    for (std::size_t i = 0; i + 1 < arc.size(); ++i) fitted.push_back(MakeVertex(arc[i]));
  }
  ReplaceNonFiniteVertices(fitted);
  vertices.erase(vertices.begin() + first, vertices.begin() + last);
  vertices.insert(vertices.begin() + first, fitted.begin(), fitted.end());
  last = first + static_cast<int>(fitted.size());
  return 1;
}

int RoundArcVertices(std::vector<TVertex>& out, TPointF endVector, TPointF middleVector,
                     float radius, TPointF startVector, TPointF centre) {
  std::vector<TPointF> arc;
  ArcPolyline(centre, arc, ArcSweep(endVector, middleVector, startVector), radius, 50.0f,
              startVector);
  arc.back() = Add(centre, endVector);
  ReplaceNonFinite(arc);
  return Smoother().SimplifyToVertices(arc, out);
}

int TSmooth::VerticesNear(const TVertex& a, const TVertex& b) const {
  return VerticesWithin(a, b, pointTolerance);
}

int TSmooth::PointsNear(TPointF a, TPointF b) const {
  return Distance(a, b) <= pointTolerance ? 1 : 0;
}

int TSmooth::Collinear(const TThreePointArc& piece) const {
  if (piece.start.x - piece.end.x == 0.0f && piece.start.y - piece.end.y == 0.0f) return 1;
  return PointLineDistance(piece.start, piece.middle, piece.end) < collinearTolerance ? 1 : 0;
}

bool TSmooth::Read(ByteReader& r) {
  // Each field only when the reader reaches it; a tolerance that is not a number keeps its
  // value, as it could not be used.
  auto readFloat = [&r](float& field) {
    const float v = r.F32();
    if (r.ok() && v - v == 0.0f) field = v;
  };
  auto readInt = [&r](int32_t& field) {
    const int32_t v = r.I32();
    if (r.ok()) field = v;
  };
  readFloat(pointTolerance);
  readInt(maxChord);
  readInt(deviation);
  readFloat(arcTolerance);
  readFloat(collinearTolerance);
  return r.ok();
}

void TSmooth::Write(ByteWriter& w) const {
  w.F32(pointTolerance);
  w.I32(maxChord);
  w.I32(deviation);
  w.F32(arcTolerance);
  w.F32(collinearTolerance);
}

namespace {
TSmooth* gInstalled = nullptr;
}  // namespace

TSmooth& Smoother() {
  static TSmooth builtIn;
  return gInstalled != nullptr ? *gInstalled : builtIn;
}

TSmooth* InstallSmoother(TSmooth* s) {
  TSmooth* previous = &Smoother();
  gInstalled = s;
  return previous;
}

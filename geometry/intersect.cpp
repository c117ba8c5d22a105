#include "geometry/intersect.h"

#include <cmath>

#include "geometry/chain.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"

namespace {

// Cross product of u and v: positive when v turns counter-clockwise from u.
float Cross(float ux, float uy, float vx, float vy) { return ux * vy - uy * vx; }

// Side of p against the directed line a → b: positive on the left, negative on the right,
// 0 on it. Only its sign is used.
float SideValue(TPointF a, TPointF b, TPointF p) {
  return Cross(b.x - a.x, b.y - a.y, p.x - a.x, p.y - a.y);
}

// Both values strictly on the same side of 0. Compared by sign so that a product cannot
// underflow to 0 or overflow.
bool SameStrictSide(float u, float v) { return (u > 0 && v > 0) || (u < 0 && v < 0); }

bool OppositeStrictSides(float u, float v) { return (u > 0 && v < 0) || (u < 0 && v > 0); }

bool Finite(TPointF p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The point on p–q where the line values vp and vq (strictly opposite signs) pass 0.
TPointF CrossingOnSegment(TPointF p, TPointF q, float vp, float vq) {
  float t = vp / (vp - vq);  // vp − vq has the sign of vp and is never 0 here
  t = FiniteOr(t, 0.5f);
  if (t < 0) t = 0;
  if (t > 1) t = 1;
  return {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)};
}

// First crossing of the segment a1–a2 with any segment of poly; 1 and out when found.
int FirstCrossingWithSegment(TPointF a1, TPointF a2, std::span<const TPointF> poly, TPointF& out) {
  for (std::size_t j = 1; j < poly.size(); ++j)
    if (IntersectSegments(a1, a2, out, poly[j - 1], poly[j])) return 1;
  return 0;
}

}  // namespace

int SolveLines2x2(TPointF& out, float a1, float b1, float c1, float a2, float b2, float c2) {
  float det = a1 * b2 - b1 * a2;
  if (!(std::fabs(det) >= kEqualTol)) return 0;  // also refuses a NaN determinant
  TPointF r{(b1 * c2 - b2 * c1) / det, (c1 * a2 - c2 * a1) / det};
  if (!Finite(r)) return 0;
  out = r;
  return 1;
}

int IntersectLineABC(TPointF p, TPointF q, TPointF& out, float a, float b, float c) {
  float det = (p.x - q.x) * a - (q.y - p.y) * b;
  if (!(std::fabs(det) >= kEqualTol)) return 0;
  // Walk from p along p → q to where the line value reaches 0; exact at p when p is on it.
  float vp = a * p.x + b * p.y + c;
  float along = a * (q.x - p.x) + b * (q.y - p.y);
  if (along == 0.0f) return 0;
  float t = -vp / along;
  TPointF r{p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)};
  if (!Finite(r)) return 0;
  out = r;
  return 1;
}

int IntersectLines(TPointF a1, TPointF a2, TPointF& out, TPointF b1, TPointF b2) {
  float a = a2.y - a1.y;
  float b = a1.x - a2.x;
  float c = -(a * a1.x + b * a1.y);
  return IntersectLineABC(b1, b2, out, a, b, c);
}

int SegBoxesOverlap(TPointF a1, TPointF a2, TPointF b1, TPointF b2) {
  float ax0 = std::fmin(a1.x, a2.x), ax1 = std::fmax(a1.x, a2.x);
  float ay0 = std::fmin(a1.y, a2.y), ay1 = std::fmax(a1.y, a2.y);
  float bx0 = std::fmin(b1.x, b2.x), bx1 = std::fmax(b1.x, b2.x);
  float by0 = std::fmin(b1.y, b2.y), by1 = std::fmax(b1.y, b2.y);
  return ax0 <= bx1 && bx0 <= ax1 && ay0 <= by1 && by0 <= ay1;
}

int IntersectSegments(TPointF a1, TPointF a2, TPointF& out, TPointF b1, TPointF b2) {
  if (!SegBoxesOverlap(a1, a2, b1, b2)) return 0;
  float v1 = SideValue(a1, a2, b1);
  float v2 = SideValue(a1, a2, b2);
  if (SameStrictSide(v1, v2)) return 0;
  float w1 = SideValue(b1, b2, a1);
  float w2 = SideValue(b1, b2, a2);
  if (SameStrictSide(w1, w2)) return 0;
  float den = Cross(a2.x - a1.x, a2.y - a1.y, b2.x - b1.x, b2.y - b1.y);
  if (!(std::fabs(den) > kEqualTol)) return 0;
  // An end point that lies on the other line is the crossing itself, exactly.
  if (w1 == 0) out = a1;
  else if (w2 == 0) out = a2;
  else if (v1 == 0) out = b1;
  else if (v2 == 0) out = b2;
  else out = CrossingOnSegment(a1, a2, w1, w2);
  return 1;
}

int SegmentCrossesLine(TPointF p, TPointF q, TPointF& out, float a, float b, float c) {
  float vp = a * p.x + b * p.y + c;
  float vq = a * q.x + b * q.y + c;
  if (!OppositeStrictSides(vp, vq)) return 0;
  out = CrossingOnSegment(p, q, vp, vq);
  return 1;
}

TPointF LinesMeetOrMidpoint(TPointF a, TPointF b, TPointF c, TPointF d) {
  TPointF out;
  if (IntersectLines(c, b, out, d, a)) return out;
  return MidPoint(c, d);
}

int FirstCrossingPoint(TPointF& out, std::span<const TPointF> p, std::span<const TPointF> q) {
  for (std::size_t i = 1; i < p.size(); ++i)
    if (FirstCrossingWithSegment(p[i - 1], p[i], q, out)) return 1;
  return 0;
}

int PolylinesIntersect(std::span<const TPointF> p, std::span<const TPointF> q) {
  TPointF unused;
  return FirstCrossingPoint(unused, p, q);
}

int SegmentCrossesPolyline(TPointF a, TPointF b, std::span<const TPointF> poly) {
  std::size_t n = poly.size();
  TPointF x;
  for (std::size_t j = 1; j < n; ++j) {
    if (!IntersectSegments(a, b, x, poly[j - 1], poly[j])) continue;
    if (j == 1 && PtEqual(x, poly.front())) continue;
    if (j == n - 1 && PtEqual(x, poly.back())) continue;
    return 1;
  }
  return 0;
}

int PolylineCrossesInside(std::span<const TPointF> p, std::span<const TPointF> q) {
  for (std::size_t i = 1; i < p.size(); ++i)
    if (SegmentCrossesPolyline(p[i - 1], p[i], q)) return 1;
  return 0;
}

void PolylineLineCrossings(std::span<const TPointF> points, float a, float b, float c,
                           std::vector<TPointF>& out) {
  TPointF x;
  for (std::size_t i = 1; i < points.size(); ++i)
    if (SegmentCrossesLine(points[i - 1], points[i], x, a, b, c)) out.push_back(x);
}

TPointF FirstLineCrossing(int& index, float a, float b, float c, std::span<const TPointF> points) {
  int n = static_cast<int>(points.size());
  TPointF x;
  for (int i = 1; i < n; ++i) {
    if (SegmentCrossesLine(points[i - 1], points[i], x, a, b, c)) {
      index = i;
      return x;
    }
  }
  index = n;
  return {};
}

TPointF LastLineCrossing(std::span<const TPointF> points, int& index, float a, float b, float c) {
  TPointF x;
  for (int i = static_cast<int>(points.size()) - 1; i >= 1; --i) {
    if (SegmentCrossesLine(points[i - 1], points[i], x, a, b, c)) {
      index = i;
      return x;
    }
  }
  index = 0;
  return {};
}

TPointF BisectorCrossing(std::span<const TPointF> points) {
  if (points.empty()) return {};
  float la, lb, lc;
  PerpendicularLineABC(MidPoint(points.front(), points.back()), points.front(), points.back(), la,
                       lb, lc);
  int index;
  TPointF x = FirstLineCrossing(index, la, lb, lc, points);
  if (index < static_cast<int>(points.size())) return x;
  // No crossing (a closed or folded-back polyline): the middle of the path stands in.
  if (!(PolylineLength(points) > 0)) return points.front();
  return MidLengthPoint(points, index);
}

void TrimStartAtCrossing(std::span<const TPointF> fixed, std::vector<TPointF>& points) {
  constexpr float kSnap = 50;  // a crossing this close to the next vertex replaces it
  std::size_t n = points.size();
  TPointF x;
  for (std::size_t i = 1; i < n; ++i) {
    if (!FirstCrossingWithSegment(points[i - 1], points[i], fixed, x)) continue;
    // The last point is never replaced, so the trimmed line keeps at least two points.
    std::size_t from = (i + 1 < n && Distance(x, points[i]) <= kSnap) ? i + 1 : i;
    std::vector<TPointF> trimmed;
    trimmed.reserve(n - from + 1);
    trimmed.push_back(x);
    trimmed.insert(trimmed.end(), points.begin() + static_cast<std::ptrdiff_t>(from), points.end());
    points.swap(trimmed);
    return;
  }
}

int SplitPolylineAtCrossing(TPolyline* node, std::span<const TPointF> cutter) {
  if (node == nullptr || cutter.size() < 2) return 0;
  // Lengthen the cutter's end segments a little so that a cutter drawn to an edge still cuts.
  constexpr float kReach = 3;
  std::vector<TPointF> c(cutter.begin(), cutter.end());
  std::size_t m = c.size();
  c[0] = PointBeyond(cutter[0], cutter[1], kReach);
  if (m > 2) c[m - 1] = PointBeyond(cutter[m - 1], cutter[m - 2], kReach);

  std::vector<TPointF>& pts = node->points;
  std::size_t n = pts.size();
  TPointF x;
  for (std::size_t i = 1; i < n; ++i) {
    for (std::size_t j = 1; j < m; ++j) {
      if (!IntersectSegments(pts[i - 1], pts[i], x, c[j - 1], c[j])) continue;
      if (i == 1 && PtNear(x.x, x.y, pts[0].x, pts[0].y)) continue;
      if (i == n - 1 && PtNear(x.x, x.y, pts[n - 1].x, pts[n - 1].y)) continue;
      // A cut exactly at point i does not repeat it after the crossing.
      std::size_t from = PtEqual(x, pts[i]) ? i + 1 : i;
      std::vector<TPointF> tail;
      tail.reserve(n - from + 1);
      tail.push_back(x);
      tail.insert(tail.end(), pts.begin() + static_cast<std::ptrdiff_t>(from), pts.end());
      TPolyline* rest = NewPolyline(std::move(tail));
      pts.resize(i);
      pts.push_back(x);
      rest->next = node->next;
      node->next = rest;
      return 1;
    }
  }
  return 0;
}

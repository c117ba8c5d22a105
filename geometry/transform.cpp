#include "geometry/transform.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "geometry/measures.h"

namespace {

// The rotation pair of an angle: cosine and sine in double, stored as floats.
void StoreRotation(float angle) {
  TRotation& r = CurrentRotation();
  r.cos = static_cast<float>(std::cos(static_cast<double>(angle)));
  r.sin = static_cast<float>(std::sin(static_cast<double>(angle)));
}

inline void RotateXY(TPointF c, float& x, float& y) {
  const TRotation& r = CurrentRotation();
  const float dx = x - c.x;
  const float dy = y - c.y;
  const float nx = c.x + dx * r.cos - dy * r.sin;
  const float ny = c.y + dx * r.sin + dy * r.cos;
  x = nx;
  y = ny;
}

inline void Rotate90XY(TPointF c, float& x, float& y) {
  const float nx = c.x - (y - c.y);
  const float ny = c.y + (x - c.x);
  x = nx;
  y = ny;
}

inline void ScaleXY(TPointF c, TPointF f, float& x, float& y) {
  x = c.x + (x - c.x) * f.x;
  y = c.y + (y - c.y) * f.y;
}

template <class F>
void ForEachChainPoint(TPolyline* chain, F&& f) {
  for (TPolyline* n = chain; n != nullptr; n = n->next)
    for (TPointF& p : n->points) f(p);
}

}  // namespace

void SetRotation(TPointF& v, float angle) {
  if (angle == 0.0f) return;
  StoreRotation(angle);
  RotateVector(v);
}

void SetRotationOnVertex(TVertex& vertex, float angle) {
  if (angle == 0.0f) return;
  StoreRotation(angle);
  RotateXY({0, 0}, vertex.x, vertex.y);
}

float SetRotationToSegment(TPointF a, TPointF b) {
  const float angle = PtDiffer(a, b) ? SegmentAngle(a, b) : 0.0f;
  StoreRotation(angle);
  return angle;
}

void RotateChain(TPolyline* chain, TPointF centre, float angle) {
  StoreRotation(angle);
  ForEachChainPoint(chain, [&](TPointF& p) { RotateXY(centre, p.x, p.y); });
}

void MovePoints(std::span<TPointF> points, float dx, float dy) {
  for (TPointF& p : points) {
    p.x += dx;
    p.y += dy;
  }
}

void MoveVertices(std::span<TVertex> vertices, float dx, float dy) {
  for (TVertex& v : vertices) {
    v.x += dx;
    v.y += dy;
  }
}

void MoveChain(TPolyline* chain, TPointF v) {
  ForEachChainPoint(chain, [&](TPointF& p) {
    p.x += v.x;
    p.y += v.y;
  });
}

void MoveChainBack(TPolyline* chain, TPointF v) {
  ForEachChainPoint(chain, [&](TPointF& p) {
    p.x -= v.x;
    p.y -= v.y;
  });
}

void RotatePoints(TPointF centre, std::span<TPointF> points) {
  for (TPointF& p : points) RotateXY(centre, p.x, p.y);
}

void RotatePoint(TPointF centre, TPointF& p) { RotateXY(centre, p.x, p.y); }

void RotateVector(TPointF& v) { RotateXY({0, 0}, v.x, v.y); }

void RotateVertices(TPointF centre, std::span<TVertex> vertices) {
  for (TVertex& v : vertices) RotateXY(centre, v.x, v.y);
}

void RotatePoints90(TPointF centre, std::span<TPointF> points) {
  for (TPointF& p : points) Rotate90XY(centre, p.x, p.y);
}

void RotateVertices90(TPointF centre, std::span<TVertex> vertices) {
  for (TVertex& v : vertices) Rotate90XY(centre, v.x, v.y);
}

void RotatePoints180(TPointF centre, std::span<TPointF> points) {
  for (TPointF& p : points) {
    p.x = 2 * centre.x - p.x;
    p.y = 2 * centre.y - p.y;
  }
}

void MirrorPoints(TPointF p, std::span<TPointF> points, int flag) {
  for (TPointF& q : points) {
    if (flag == 0) q.x = 2 * p.x - q.x;
    else q.y = 2 * p.y - q.y;
  }
}

void MirrorVertices(TPointF p, std::span<TVertex> vertices, int flag) {
  for (TVertex& v : vertices) {
    if (flag == 0) v.x = 2 * p.x - v.x;
    else v.y = 2 * p.y - v.y;
  }
}

void MirrorChainX(TPointF p, TPolyline* chain) {
  ForEachChainPoint(chain, [&](TPointF& q) { q.x = 2 * p.x - q.x; });
}

void MirrorChainY(TPolyline* chain, TPointF p) {
  ForEachChainPoint(chain, [&](TPointF& q) { q.y = 2 * p.y - q.y; });
}

namespace {

// The mirror of (x, y) about the line through b whose direction has the rotation `forth`:
// turned about b by `back` (minus that angle), mirrored in y there and turned back. The two
// turns round by a few units in the last place of the coordinates; a point whose mirror
// lands within that of itself lies on the line and keeps its exact place, so lines that meet
// on the line still meet there exactly when mirrored, and a mirrored copy meets its original.
inline void MirrorXY(TPointF b, TRotation back, TRotation forth, float& x, float& y) {
  const float dx = x - b.x, dy = y - b.y;
  const float tx = b.x + dx * back.cos - dy * back.sin;
  const float ty = 2 * b.y - (b.y + dx * back.sin + dy * back.cos);
  const float nx = b.x + (tx - b.x) * forth.cos - (ty - b.y) * forth.sin;
  const float ny = b.y + (tx - b.x) * forth.sin + (ty - b.y) * forth.cos;
  const float scale = std::max({std::fabs(x), std::fabs(y), std::fabs(b.x), std::fabs(b.y), 1.0f});
  if (std::fabs(nx - x) + std::fabs(ny - y) <= 32 * std::numeric_limits<float>::epsilon() * scale) return;
  x = nx;
  y = ny;
}

// The two rotation pairs of a mirror about the line through a and b; the current rotation
// is left at the direction angle of b -> a.
std::pair<TRotation, TRotation> MirrorRotations(TPointF a, TPointF b) {
  const float theta = SegmentAngle(b, a);
  StoreRotation(-theta);
  const TRotation back = CurrentRotation();
  StoreRotation(theta);
  return {back, CurrentRotation()};
}

}  // namespace

// Turns the line onto the horizontal through b, mirrors y there and turns back.
void MirrorVerticesLine(std::span<TVertex> vertices, TPointF a, TPointF b) {
  const auto [back, forth] = MirrorRotations(a, b);
  for (TVertex& v : vertices) MirrorXY(b, back, forth, v.x, v.y);
}

void MirrorChainLine(TPointF a, TPointF b, TPolyline* chain) {
  const std::pair<TRotation, TRotation> turns = MirrorRotations(a, b);
  ForEachChainPoint(chain, [&](TPointF& p) { MirrorXY(b, turns.first, turns.second, p.x, p.y); });
}

void ScalePoints(TPointF centre, TPointF factors, std::span<TPointF> points) {
  for (TPointF& p : points) ScaleXY(centre, factors, p.x, p.y);
}

void ScaleVertices(TPointF centre, TPointF factors, std::span<TVertex> vertices) {
  for (TVertex& v : vertices) ScaleXY(centre, factors, v.x, v.y);
}

void ScaleChain(TPointF centre, TPointF factors, TPolyline* chain) {
  ForEachChainPoint(chain, [&](TPointF& p) { ScaleXY(centre, factors, p.x, p.y); });
}

void ScaleChainTo(TPolyline* chain, TPointF origin, TPointF factors, float x, float y) {
  ForEachChainPoint(chain, [&](TPointF& p) {
    p.x = x + (p.x - origin.x) * factors.x;
    p.y = y + (p.y - origin.y) * factors.y;
  });
}

void ReversePoints(std::span<TPointF> points) { std::reverse(points.begin(), points.end()); }

void ReverseVertices(std::span<TVertex> vertices) {
  std::reverse(vertices.begin(), vertices.end());
}

void FitVerticesToChord(std::span<TVertex> vertices, TPointF a, TPointF b, float factor) {
  if (vertices.empty()) return;
  const TVertex first = vertices.front();
  const TVertex last = vertices.back();
  if (vertices.size() < 2 || !PtDiffer(first.Pt(), last.Pt())) {
    // No chord of its own (one vertex, or a closed curve): place it on a as it is.
    MoveVertices(vertices, a.x - first.x, a.y - first.y);
    return;
  }
  const TPointF pivot = first.Pt();
  std::span<TVertex> rest = vertices.subspan(1);

  StoreRotation(-VertexSegmentAngle(last, first));
  RotateVertices(pivot, rest);

  const float s = FiniteOr(Distance(a, b) / VertexDistance(last, first), 0.0f);
  ScaleVertices(pivot, {s, factor == 0.0f ? s : factor}, rest);

  StoreRotation(SegmentAngle(b, a));
  RotateVertices(pivot, rest);

  MoveVertices(vertices, a.x - pivot.x, a.y - pivot.y);
}

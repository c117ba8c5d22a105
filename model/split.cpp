// Splitting and cutting lines on their control points.
#include "model/split.h"

#include <algorithm>

#include "geometry/intersect.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/smooth.h"
#include "model/line.h"

namespace {

// A new line with line's attributes holding vertices, linked directly after line.
TLine* LinkSecondHalf(TLine& line, std::vector<TVertex> vertices) {
  TLine* second = CloneAttributes(line);
  second->vertices = std::move(vertices);
  second->next = line.next;
  line.next = second;
  return second;
}

// Arc length along the polyline of its point nearest to p, looked for at or after `from`.
float PositionAfter(std::span<const TPointF> pts, TPointF p, float from) {
  float best = -1.0f, at = from, walked = 0.0f;
  for (std::size_t k = 1; k < pts.size(); ++k) {
    const TPointF a = pts[k - 1], b = pts[k];
    const float len = Distance(a, b);
    if (walked + len < from || !(len > 0.0f)) {
      walked += FiniteOr(len, 0.0f);
      continue;
    }
    const float least = std::max(0.0f, (from - walked) / len);
    const float foot = ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / (len * len);
    const float t = std::clamp(FiniteOr(foot, least), least, 1.0f);
    const float d = Distance(p, {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
    if (best < 0.0f || d < best) {
      best = d;
      at = walked + t * len;
    }
    walked += len;
  }
  return at;
}

// The control-point index at which a point of the rendered curve at arc length s belongs:
// the first vertex that the curve passes (nearest, walking on from the vertex before) after
// s. The nearest control point alone misplaces a crossing near the line's start, such as a
// second crossing of the segment that cut the piece off.
int CurveInsertIndex(const TLine& line, float s) {
  const std::size_t n = line.vertices.size();
  float at = 0.0f;
  for (std::size_t i = 1; i + 1 < n; ++i) {
    at = PositionAfter(line.points, line.vertices[i].Pt(), at);
    if (at > s) return static_cast<int>(i);
  }
  return static_cast<int>(n) - 1;
}

}  // namespace

void SplitLineAtPoint(TLine*& line, TLine*& second, int index, TPointF p) {
  second = nullptr;
  if (line == nullptr) return;
  std::vector<TVertex>& v = line->vertices;
  const int n = static_cast<int>(v.size());
  // Index 0 has no control point before it; an index past the last has none at it.
  if (index <= 0 || index >= n) return;
  const TSmooth& smooth = Smoother();
  const int i = index;

  if (smooth.PointsNear(p, v[i].Pt())) {
    v[i] = MakeVertex(p);
    if (i == n - 1) return;  // the line now ends at p
    second = LinkSecondHalf(*line, {v.begin() + i, v.end()});
    v.resize(i + 1);
  } else if (smooth.PointsNear(p, v[i - 1].Pt())) {
    v[i - 1] = MakeVertex(p);
    if (i == 1) {  // the line now starts at p: nothing before it
      second = line;
      line = nullptr;
      return;
    }
    second = LinkSecondHalf(*line, {v.begin() + (i - 1), v.end()});
    v.resize(i);
  } else {
    std::vector<TVertex> rest{MakeVertex(p)};
    rest.insert(rest.end(), v.begin() + i, v.end());
    second = LinkSecondHalf(*line, std::move(rest));
    v.resize(i);
    v.push_back(MakeVertex(p));
  }
}

bool CutLineBySegment(TPointF a, TPointF b, TLine& line) {
  if (line.flags & (kLineAuxiliary | kLineFixedLength)) return false;
  const std::vector<TPointF>& pts = line.points;
  const size_t count = pts.size();
  if (count < 2) return false;
  for (size_t k = 1; k < count; ++k) {
    TPointF x;
    if (!IntersectSegments(a, b, x, pts[k - 1], pts[k])) continue;
    // Touching the line's own ends does not cut it.
    if (k == 1 && PtEqual(x, pts.front())) continue;
    if (k == count - 1 && PtEqual(x, pts.back())) continue;

    // A split that leaves one half only would still move an end control point; keep the
    // line as it was so that "not cut" means unchanged.
    const std::vector<TVertex> before = line.vertices;
    TLine* first = &line;
    TLine* second = nullptr;
    // Arcs about a centre have no control points on the curve to place the cut by.
    const float along = PolylineLength(std::span(pts).first(k)) + Distance(pts[k - 1], x);
    const int index = line.CurveType() <= 4 ? CurveInsertIndex(line, along) : VertexInsertIndex(line.vertices, x);
    SplitLineAtPoint(first, second, index, x);
    if (first != nullptr && second != nullptr) {
      Regenerate(*first);
      Regenerate(*second);
      return true;
    }
    line.vertices = before;
    // The crossing lies at an end within the point tolerance, often the point this piece
    // was just cut at, met again through rounding: the segment may still cross further on.
  }
  return false;
}

bool CutLinesByPolyline(std::span<const TPointF> points, TLine& line) {
  TLine* rest = line.next;  // set aside: only the line's own pieces are cut
  line.next = nullptr;
  // Each cut is a crossing of a segment with the curve; a regenerated piece may cross again
  // where the old curve did not, so a bound keeps such input from cutting without end.
  std::size_t budget = (line.points.size() + line.vertices.size() + 4) * points.size();
  for (size_t j = 1; j < points.size(); ++j) {
    // A piece split off is linked right after the one cut, so the walk visits it as well.
    for (TLine* piece = &line; piece != nullptr && budget > 0; piece = piece->next)
      if (CutLineBySegment(points[j - 1], points[j], *piece)) --budget;
  }
  const bool cut = line.next != nullptr;
  TLine* last = &line;
  while (last->next != nullptr) last = last->next;
  last->next = rest;
  return cut;
}

// Splitting and cutting lines on their control points.
#include "model/split.h"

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
    SplitLineAtPoint(first, second, VertexInsertIndex(line.vertices, x), x);
    if (first != nullptr && second != nullptr) {
      Regenerate(*first);
      Regenerate(*second);
      return true;
    }
    line.vertices = before;
    return false;
  }
  return false;
}

bool CutLinesByPolyline(std::span<const TPointF> points, TLine& line) {
  TLine* rest = line.next;  // set aside: only the line's own pieces are cut
  line.next = nullptr;
  for (size_t j = 1; j < points.size(); ++j) {
    // A piece split off is linked right after the one cut, so the walk visits it as well.
    for (TLine* piece = &line; piece != nullptr; piece = piece->next)
      CutLineBySegment(points[j - 1], points[j], *piece);
  }
  const bool cut = line.next != nullptr;
  TLine* last = &line;
  while (last->next != nullptr) last = last->next;
  last->next = rest;
  return cut;
}

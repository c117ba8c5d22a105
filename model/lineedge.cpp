#include "model/lineedge.h"

#include <algorithm>
#include <limits>

#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/smooth.h"
#include "model/stretch.h"

namespace {

// Samples per span of the curve the edges are told apart on: enough that the nearest span
// to a click on the rendered course is the span the click lies on.
constexpr int kEdgeSamples = 10;

}  // namespace

bool IsClosedLine(const TLine& line) {
  const std::vector<TVertex>& v = line.vertices;
  return v.size() > 2 && PtNear(v.front().x, v.front().y, v.back().x, v.back().y);
}

bool ClickedEdge(const TLine& line, TPointF click, TLineEdge& edge) {
  const std::vector<TVertex>& v = line.vertices;
  std::vector<TPointF> course = LineCourse(line);
  if (v.size() < 2 || course.size() < 2) return false;
  const uint32_t type = line.CurveType();
  const int n = static_cast<int>(v.size());
  if (!IsClosedLine(line) || type == 3 || type == 5) {
    edge.first = 0;
    edge.last = n - 1;
    edge.whole = true;
    edge.course = std::move(course);
    return true;
  }
  // The span points and the control point each stands on: a spline's curve at a fixed count
  // of samples per span (type 2 takes a repeated point once, as its renderer does), the
  // control polygon of every other type. A run of repeats is one node, from its first control
  // point to its last.
  std::vector<TVertex> w;
  std::vector<std::pair<int, int>> runs;
  for (int k = 0; k < n; ++k) {
    const TVertex& p = v[static_cast<std::size_t>(k)];
    if (type == 2 && !w.empty() && PtNear(p.x, p.y, w.back().x, w.back().y)) {
      runs.back().second = k;
      continue;
    }
    w.push_back(p);
    runs.emplace_back(k, k);
  }
  const int spans = static_cast<int>(w.size()) - 1;
  int per = 1;
  std::vector<TPointF> pts;
  if (type <= 2) {
    TSmooth s = Smoother();
    s.curveType = static_cast<int32_t>(type);
    s.samples = kEdgeSamples;
    s.EvalCurve(pts, w);
    per = kEdgeSamples;
  } else {
    for (const TVertex& p : w) pts.push_back(p.Pt());
  }
  if (spans < 1 || pts.size() != static_cast<std::size_t>(spans * per + 1)) {
    edge.first = 0;
    edge.last = n - 1;
    edge.whole = true;
    edge.course = std::move(course);
    return true;
  }
  // The span of the segment nearest to the click; a segment of no length never wins.
  std::size_t best = 0;
  float bestD = std::numeric_limits<float>::max();
  for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
    const TPointF a = pts[k], b = pts[k + 1];
    const float dx = b.x - a.x, dy = b.y - a.y;
    if (!(dx * dx + dy * dy > 0.0f)) continue;
    const float t = std::clamp(((click.x - a.x) * dx + (click.y - a.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    const float d = Distance(click, {a.x + t * dx, a.y + t * dy});
    if (d < bestD) {
      bestD = d;
      best = k;
    }
  }
  const std::size_t m = std::min(best / static_cast<std::size_t>(per), static_cast<std::size_t>(spans - 1));
  edge.first = runs[m].second;
  edge.last = runs[m + 1].first;
  edge.whole = false;
  edge.course.assign(pts.begin() + static_cast<std::ptrdiff_t>(m * static_cast<std::size_t>(per)),
                     pts.begin() + static_cast<std::ptrdiff_t>((m + 1) * static_cast<std::size_t>(per) + 1));
  return true;
}

// The select tool's right-button menu of one path node on the back screen: merge the ends
// of other paths onto the node, join another path at an end, quick draw and point reduction.
#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "geometry/arcs.h"
#include "geometry/refine.h"
#include "geometry/smooth.h"
#include "geometry/transform.h"
#include "output/tdocedt5.h"
#include "platform/feedback.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "resources/popupmenus.h"

namespace {

constexpr int kCmdMergeEnds = 32825;  // 重合
constexpr int kCmdJoin = 34199;       // 接合
constexpr int kCmdQuickDraw = 32837;  // 速绘
constexpr int kCmdReduce = 34200;     // 减点
constexpr float kMergeReach = 50.0f;  // 0.5 mm
constexpr float kQuickDrawChord = 2000.0f;
constexpr float kQuickDrawDeviation = 5.0f;
constexpr float kReduceChord = 2000.0f;
constexpr float kReduceDeviation = 10.0f;

bool Within(TPointF a, TPointF b, float reach) { return std::fabs(a.x - b.x) <= reach && std::fabs(a.y - b.y) <= reach; }

// The points refitted as arcs and lines within the smoother's arc tolerance, each piece
// re-sampled through its three points; empty when no piece could be fitted.
std::vector<TPointF> FitPathArcs(std::span<const TPointF> points) {
  std::vector<TPointF> out;
  const std::vector<TThreePointArc> pieces = FitArcsAndLines(points, Smoother().arcTolerance);
  for (const TThreePointArc& a : pieces) {
    std::vector<TPointF> arc;
    ArcThrough3Points(arc, 0.0f, a.start, a.middle, a.end);
    // Each piece starts where the one before ended.
    const std::size_t from = !out.empty() && !arc.empty() && arc.front() == out.back() ? 1 : 0;
    out.insert(out.end(), arc.begin() + static_cast<std::ptrdiff_t>(std::min(from, arc.size())), arc.end());
  }
  return out;
}

}  // namespace

void TDocEdt5::PageSelectOnRButtonDown(uint32_t) {
  PLTC& page = CurrentPageOf();
  TOutNode* path = HitTestPath();
  if (path == nullptr || picks == nullptr) return;
  if (page.IsSending()) {
    BeepHigh();
    return;
  }
  const int count = path->count();
  const int node = std::clamp(static_cast<int>(picks[step].filter), 0, std::max(count - 1, 0));
  std::vector<int> disabled;
  if (node > 0 && node < count - 1) disabled = {kCmdMergeEnds, kCmdJoin};
  const TPointI screen = ClientToScreen(canvas, TPointI{cur.lastMouse.x + 8, cur.lastMouse.y});
  switch (TrackWithStates(kPageNodeMenuId, 0, screen, canvas, std::move(disabled))) {
    case kCmdMergeEnds:
      if (MergeEndsAtNode(*path, node) != 0) CommitPage();
      else BeepHigh();
      break;
    case kCmdJoin:
      if (JoinPathAtEnd(*path, node) != 0) CommitPage();
      else BeepHigh();
      break;
    case kCmdQuickDraw:
      if (QuickDrawPath(*path) != 0) CommitPage();
      break;
    case kCmdReduce:
      ReducePathPoints(*path);
      // A step of its own, so that an Undo takes back the reduction and nothing before it.
      page.PushSnapshot();
      break;
    default:
      break;
  }
}

int TDocEdt5::MergeEndsAtNode(TOutNode& path, int node) {
  if (node < 0 || node >= path.count()) return 0;
  const TPointF p = path.points[static_cast<std::size_t>(node)];
  int moved = 0;
  for (TOutNode* n = CurrentPageOf().paths; n != nullptr; n = n->next) {
    if (n == &path || n->points.empty()) continue;
    for (TPointF* end : {&n->points.front(), &n->points.back()}) {
      if (!Within(*end, p, kMergeReach) || *end == p) continue;
      *end = p;
      moved = 1;
    }
  }
  return moved;
}

int TDocEdt5::JoinPathAtEnd(TOutNode& path, int node) {
  if (path.points.empty() || node < 0 || node >= path.count()) return 0;
  PLTC& page = CurrentPageOf();
  const float tolerance = Dat().backTolerance;
  const TPointF p = path.points[static_cast<std::size_t>(node)];
  const bool atFirst = node == 0;
  for (TOutNode* n = page.paths; n != nullptr; n = n->next) {
    if (n == &path || n->points.empty()) continue;
    const bool firstMeets = Within(n->points.front(), p, tolerance);
    if (!firstMeets && !Within(n->points.back(), p, tolerance)) continue;
    if (atFirst) ReversePoints(path.points);
    if (!firstMeets) ReversePoints(n->points);
    path.points.insert(path.points.end(), n->points.begin() + 1, n->points.end());
    RemoveOutNode(page.paths, n);
    return 1;
  }
  return 0;
}

int TDocEdt5::QuickDrawPath(TOutNode& path) {
  if (path.points.size() < 3 || (path.flags & kOutSmoothed) != 0) return 0;
  const bool closed = path.points.front() == path.points.back();
  std::vector<TPointF> out = FitPathArcs(path.points);
  if (out.size() < 2) return 0;
  if (out.size() > 2) SimplifyPolyline(out, 1, kQuickDrawChord, kQuickDrawDeviation);
  if (closed) out.back() = out.front();
  path.points = std::move(out);
  path.flags |= kOutSmoothed;
  return 1;
}

void TDocEdt5::ReducePathPoints(TOutNode& path) {
  if (path.points.size() > 2) SimplifyPolyline(path.points, 1, kReduceChord, kReduceDeviation);
  RedrawBackScreen();
  Present();
}

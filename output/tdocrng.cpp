/*
 * Fills a clicked outline or inner line with one zig-zag line. TrajectoryFill picks the shape and
 * adds the result to the part; TrajectoryPoints works out the points without touching the
 * document. An empty result is how the second tells the first that nothing can be filled.
 */
#include "output/tdocrng.h"

#include <algorithm>
#include <cmath>

#include "geometry/measures.h"
#include "geometry/offset.h"
#include "model/patternq.h"
#include "platform/feedback.h"

namespace {

constexpr std::size_t kMaxColumnCrossings = 32;
constexpr std::size_t kMaxTrajectoryPoints = 2047;

}  // namespace

void TrajectoryPoints(std::span<const TPointF> polygon, float spacing, std::vector<TPointF>& out) {
  out.clear();
  if (!(spacing > 0) || polygon.size() < 3) return;
  std::vector<TPointF> inset(polygon.begin(), polygon.end());
  // The sign follows the polygon's direction, so that either direction is shrunk rather than
  // grown.
  OffsetPolyline(inset, IsCounterClockwise(inset) ? -spacing : spacing, 1);
  if (inset.size() < 3) return;
  float x0 = inset[0].x, x1 = inset[0].x;
  for (const TPointF& p : inset) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
  std::vector<float> ys;
  bool upward = true;
  for (int k = 1;; ++k) {
    const float x = x0 + static_cast<float>(k) * spacing;
    if (!(x < x1)) break;
    ys.clear();
    for (std::size_t i = 0; i + 1 < inset.size() && ys.size() < kMaxColumnCrossings; ++i) {
      const TPointF a = inset[i], b = inset[i + 1];
      if (a.x == x && b.x == x) ys.push_back((a.y + b.y) / 2);
      else if (a.x == x) ys.push_back(a.y);
      else if ((a.x < x && x < b.x) || (b.x < x && x < a.x)) ys.push_back(a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x));
    }
    std::sort(ys.begin(), ys.end());
    // Crossings 100, 500, 700, 900 give 100 to 500 and 700 to 900, or 500 to 100 and 900 to 700 in
    // a downward column; an odd last crossing is dropped.
    for (std::size_t i = 0; i + 1 < ys.size(); i += 2) {
      if (out.size() + 2 > kMaxTrajectoryPoints) return;
      const float lo = ys[i], hi = ys[i + 1];
      out.push_back({x, upward ? lo : hi});
      out.push_back({x, upward ? hi : lo});
    }
    upward = !upward;
  }
}

TDocRng::TDocRng() = default;
TDocRng::~TDocRng() = default;

void TDocRng::TrajectoryFill() {
  pick.filter = kHitLines;
  const int kind = HitTest();
  const TLine* line = static_cast<const TLine*>(pick.object);
  TPart* part = pick.part;
  std::span<const TPointF> shape;
  if (part != nullptr && line != nullptr && (line->flags & kLineAuxiliary) == 0) {
    if (kind == kPickOutlineLine) shape = part->outline;
    else if (kind == kPickInnerLine) shape = line->points;
  }
  std::vector<TPointF> zigzag;
  TrajectoryPoints(shape, static_cast<float>(CurrentPageOf().cut.knifeSpacing), zigzag);
  // A miss, an auxiliary line and a shape too small all end here, so part is not null below.
  if (zigzag.empty()) {
    BeepHigh();
    return;
  }
  SetPointBuffer(zigzag);
  TLine* fill = AddInnerLine(*part, 4);
  fill->flags |= kLineAuxiliary;
  DrawLine(*fill);
  Present();
  PushUndo();
}

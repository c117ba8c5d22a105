// Automatic layout of a page's items: each turned to its smallest box, then packed from
// the largest box down by guillotine cuts of free rectangles, sheet after sheet to the
// right; and the push-apart of one item out of the outlines it crosses.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "document/globals.h"
#include "document/tdat.h"
#include "geometry/intersect.h"
#include "geometry/polygon.h"
#include "geometry/transform.h"
#include "model/kindxform.h"
#include "model/pltc.h"

namespace {

constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;
constexpr float kBoxMargin = 100.0f;   // 1 mm round every box: 2 mm between neighbours

TBoxF Grown(const TBoxF& b) { return {b.x0 - kBoxMargin, b.y0 - kBoxMargin, b.x1 + kBoxMargin, b.y1 + kBoxMargin}; }

void FillRecord(TItemBox& r, const TBoxF& b) {
  r.x0 = b.x0;
  r.y0 = b.y0;
  r.x1 = b.x1;
  r.y1 = b.y1;
  r.width = b.x1 - b.x0;
  r.height = b.y1 - b.y0;
  r.area = r.width * r.height;
}

// One free rectangle of the guillotine packing.
struct TFreeRect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float width = 0, height = 0;
};

TFreeRect MakeFree(float x0, float y0, float x1, float y1) { return {x0, y0, x1, y1, x1 - x0, y1 - y0}; }

bool Wide(float w, float h) { return w > h; }
bool High(float w, float h) { return h > w; }

}  // namespace

void PLTC::MinAreaOrientation(TItemBox& record, int32_t itemId) {
  record = TItemBox{itemId};
  std::vector<TPointF> copy;
  if (CopyItemOutline(itemId, copy) == 0) return;
  TBoxF box;
  BoundingBox(box, copy);
  TBoxF best = Grown(box);
  const TPointF centre{(best.x0 + best.x1) / 2, (best.y0 + best.y1) / 2};
  float bestArea = (best.x1 - best.x0) * (best.y1 - best.y0);
  int bestAngle = 0;
  SetCurrentRotation(kDegree);
  for (int k = 1; k <= 90; ++k) {
    RotatePoints(centre, copy);
    BoundingBox(box, copy);
    const TBoxF grown = Grown(box);
    const float area = (grown.x1 - grown.x0) * (grown.y1 - grown.y0);
    if (area < bestArea) {
      bestArea = area;
      best = grown;
      bestAngle = k;
    }
  }
  if (bestAngle > 0) {
    SetCurrentRotation(static_cast<float>(bestAngle) * kDegree);
    RotateItem(itemId, centre);
  }
  FillRecord(record, best);
}

int PLTC::PackItems(std::vector<TItemBox>& records, TPointF sheet, const std::function<bool(int)>& progress) {
  std::vector<TFreeRect> free{MakeFree(0, 0, sheet.x, sheet.y)};
  float column = 0;
  int placed = 0;
  const int total = static_cast<int>(records.size());
  // Every pass but the last places at least one record, so there are at most total + 1.
  for (int pass = 0; pass <= total; ++pass) {
    int placedInPass = 0;
    for (TItemBox& r : records) {
      if (r.itemId == -1) continue;
      if (progress && !progress(placed)) return -1;
      for (std::size_t i = 0; i < free.size(); ++i) {
        const TFreeRect f = free[i];
        // A quarter turn when the item lies across the free rectangle and fits turned.
        const bool across = (Wide(f.width, f.height) && High(r.width, r.height)) ||
                            (High(f.width, f.height) && Wide(r.width, r.height));
        if (across && f.height > r.width && f.width > r.height) {
          TurnItem90(r.itemId, {r.x0, r.y0}, 1);
          const TBoxF b = ItemOutlineBox(r.itemId);
          r.x0 = b.x0;
          r.y0 = b.y0;
          r.x1 = b.x1;
          r.y1 = b.y1;
          std::swap(r.width, r.height);
        }
        if (!(f.width > r.width && f.height > r.height)) continue;
        const float w = r.width;
        const float h = r.height;
        MoveItem(r.itemId, f.x0 - r.x0, f.y0 - r.y0);
        r.x1 += f.x0 - r.x0;
        r.y1 += f.y0 - r.y0;
        r.x0 = f.x0;
        r.y0 = f.y0;
        // The cut whose two parts are nearer to squares.
        const float dA = std::abs(w - (f.height - h)) + std::abs((f.width - w) - f.height);
        const float dB = std::abs(f.width - (f.height - h)) + std::abs((f.width - w) - h);
        TFreeRect first;
        TFreeRect second;
        if (dB > dA) {
          first = MakeFree(f.x0, f.y0 + h, f.x0 + w, f.y1);
          second = MakeFree(f.x0 + w, f.y0, f.x1, f.y1);
        } else {
          first = MakeFree(f.x0 + w, f.y0, f.x1, f.y0 + h);
          second = MakeFree(f.x0, f.y0 + h, f.x1, f.y1);
        }
        free[i] = first;
        free.insert(free.begin() + static_cast<std::ptrdiff_t>(i) + 1, second);
        r.itemId = -1;
        ++placed;
        ++placedInPass;
        break;
      }
    }
    if (placed == total || placedInPass == 0) break;
    column += sheet.x;
    free.push_back(MakeFree(column, 0, column + sheet.x, sheet.y));
  }
  return placed;
}

// ---- push-apart ----

namespace {

constexpr int kMaxPushOutlines = 128;
constexpr float kPushStep = 10000.0f;   // 100 mm coarse steps
constexpr float kPushClearance = 200.0f;
constexpr int kMaxHalvings = 64;

bool CrossesAny(const std::vector<const TOutNode*>& others, std::span<const TPointF> moved) {
  for (const TOutNode* o : others)
    if (PolylineCrossesInside(o->points, moved)) return true;
  return false;
}

}  // namespace

void TOutNode::PushApart(TOutNode* list, int32_t itemId, TPointF& v) {
  const TPointF dir = v;
  v = {0, 0};
  const double length = std::hypot(static_cast<double>(dir.x), static_cast<double>(dir.y));
  if (!(length > 0) || !std::isfinite(length)) return;
  const TOutNode* outline = nullptr;
  for (const TOutNode* n = list; n != nullptr && outline == nullptr; n = n->next)
    if (n->itemId == itemId && n->Kind() == kOutKindOutline && n->points.size() >= 2) outline = n;
  if (outline == nullptr) return;
  std::vector<const TOutNode*> others;
  TBoxF span;
  BoundingBox(span, outline->points);
  for (const TOutNode* n = list; n != nullptr && static_cast<int>(others.size()) < kMaxPushOutlines; n = n->next) {
    if (n->itemId == itemId || n->Kind() != kOutKindOutline || n->points.size() < 2) continue;
    if (!PolylineCrossesInside(outline->points, n->points)) continue;
    others.push_back(n);
    ExtendBox(span, n->points);
  }
  if (others.empty()) return;

  const TPointF u{static_cast<float>(-dir.x / length), static_cast<float>(-dir.y / length)};
  std::vector<TPointF> moved(outline->points.size());
  auto crossesAt = [&](float distance) {
    for (std::size_t i = 0; i < moved.size(); ++i)
      moved[i] = {outline->points[i].x + u.x * distance, outline->points[i].y + u.y * distance};
    return CrossesAny(others, moved);
  };
  // A move longer than the diagonal of everything involved clears it all, which bounds
  // the coarse search.
  const float diagonal = std::hypot(span.x1 - span.x0, span.y1 - span.y0);
  if (!std::isfinite(diagonal)) return;
  const int maxSteps = static_cast<int>(diagonal / kPushStep) + 1;
  float lo = 0;
  float hi = 0;
  for (int k = 1; k <= maxSteps; ++k) {
    hi = static_cast<float>(k) * kPushStep;
    if (!crossesAt(hi)) break;
    lo = hi;
  }
  const float gap = Dat().safetyDistance;
  const float tolerance = std::isfinite(gap) && gap >= 1.0f ? gap : 1.0f;
  for (int i = 0; i < kMaxHalvings && hi - lo >= tolerance; ++i) {
    const float mid = (lo + hi) / 2;
    if (crossesAt(mid)) lo = mid;
    else hi = mid;
  }
  const float distance = hi + kPushClearance;
  v = {u.x * distance, u.y * distance};
  for (TOutNode* n = list; n != nullptr; n = n->next)
    if (n->itemId == itemId) MovePoints(n->points, v.x, v.y);
}

// The closed outline contours of layout items, which the stacking tool combines.
#include <algorithm>
#include <cmath>

#include "model/contour.h"
#include "model/pltc.h"

ContourNode* PLTC::ClosedOutlinesOfItems(std::span<const int32_t> ids) const {
  ContourNode* list = nullptr;
  ContourNode** tail = &list;
  for (const TOutNode* n = paths; n != nullptr; n = n->next) {
    if (n->Kind() != kOutKindOutline || n->points.empty()) continue;
    if (std::find(ids.begin(), ids.end(), n->itemId) == ids.end()) continue;
    auto* c = new ContourNode;
    c->points = n->points;
    // The item id rides in the reference word above its kind byte.
    c->source = TElemRef(nullptr, static_cast<uint32_t>(n->itemId) << 8);
    const TPointF first = c->points.front();
    TPointF& last = c->points.back();
    if (std::fabs(last.x - first.x) > 1e-8f || std::fabs(last.y - first.y) > 1e-8f) last = first;
    *tail = c;
    tail = &c->next;
  }
  return list;
}

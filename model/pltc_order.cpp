// Output order of a page: layout items in serpentine column bands, paths by tool type.
//
// The bands are formed from the items' boxes in sheet coordinates (y up), so the order of a
// page does not change with the zoom of the screen it is shown on.
#include <algorithm>
#include <utility>
#include <vector>

#include "geometry/polygon.h"
#include "model/pltc.h"

namespace {

struct TItemOrder {
  int32_t id = 0;
  TBoxF box;  // of the item's outline paths; all 0 without an outline
};

// The box of the item's outline paths (kind 8) in the list; a zero box without any.
TBoxF ItemSheetBox(const TOutNode* list, int32_t itemId) {
  TBoxF box;
  bool found = false;
  for (const TOutNode* n = list; n != nullptr; n = n->next) {
    if (n->itemId != itemId || n->Kind() != kOutKindOutline || n->points.empty()) continue;
    if (!found) BoundingBox(box, n->points);
    else ExtendBox(box, n->points);
    found = true;
  }
  return found ? box : TBoxF{};
}

// The words of a path that an undo step holds: what the output marks and the selection
// leave alone.
bool SameStep(const TOutNode& a, const TOutNode& b) {
  constexpr uint32_t kStepFlags = ~(kOutSelected | kOutSkip | kOutSend);
  return a.itemId == b.itemId && (a.flags & kStepFlags) == (b.flags & kStepFlags) && a.points == b.points;
}

// The live paths paired in list order with the snapshot's, sorted by the live node; none
// when the snapshot holds other paths than the page.
std::vector<std::pair<const TOutNode*, TOutNode*>> PairWithSnapshot(const TOutNode* live, TOutNode* held) {
  std::vector<std::pair<const TOutNode*, TOutNode*>> pairs;
  for (; live != nullptr && held != nullptr; live = live->next, held = held->next) {
    if (!SameStep(*live, *held)) return {};
    pairs.emplace_back(live, held);
  }
  if (live != nullptr || held != nullptr) return {};
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

// Moves the unplaced item with the smallest left edge (the first of equals) to start, then
// the later items whose left edge lies within half the leader's width of its left edge
// behind it, keeping their order; returns the index after the band's last item.
std::size_t PickBandLeader(std::vector<TItemOrder>& items, std::size_t start) {
  std::size_t leader = start;
  for (std::size_t i = start + 1; i < items.size(); ++i)
    if (items[i].box.x0 < items[leader].box.x0) leader = i;
  std::rotate(items.begin() + static_cast<long>(start), items.begin() + static_cast<long>(leader),
              items.begin() + static_cast<long>(leader) + 1);
  const float left = items[start].box.x0;
  const float reach = left + (items[start].box.x1 - left) / 2;
  std::size_t end = start + 1;
  for (std::size_t i = start + 1; i < items.size(); ++i) {
    if (items[i].box.x0 < left || items[i].box.x0 > reach) continue;
    std::rotate(items.begin() + static_cast<long>(end), items.begin() + static_cast<long>(i),
                items.begin() + static_cast<long>(i) + 1);
    ++end;
  }
  return end;
}

// Direction 0 takes the lowest lower edge first (the bottom of the sheet upwards), 1 the
// highest; equal edges keep their order.
void SortBand(std::vector<TItemOrder>& items, std::size_t start, std::size_t end, int direction) {
  std::stable_sort(items.begin() + static_cast<long>(start), items.begin() + static_cast<long>(end),
                   [direction](const TItemOrder& a, const TItemOrder& b) {
                     return direction == 0 ? a.box.y0 < b.box.y0 : a.box.y0 > b.box.y0;
                   });
}

// Unlinks the paths for which take is true into a list of their own, in order.
template <class Take>
TOutNode* SplitOff(TOutNode*& head, Take take) {
  TOutNode* out = nullptr;
  TOutNode** tail = &out;
  for (TOutNode** link = &head; *link != nullptr;) {
    TOutNode* n = *link;
    if (!take(*n)) {
      link = &n->next;
      continue;
    }
    *link = n->next;
    n->next = nullptr;
    *tail = n;
    tail = &n->next;
  }
  return out;
}

}  // namespace

void PLTC::OrderLayoutItems() {
  if (paths == nullptr || ordered != 0) return;
  // The order is no edit: the current snapshot, when it holds the page as it stands, takes
  // it too, so that an undo or redo onto it gives back the order the output used.
  TPageSnapshot* held = current != nullptr && current != writeCursor ? current : nullptr;
  std::vector<std::pair<const TOutNode*, TOutNode*>> pairs;
  if (held != nullptr) pairs = PairWithSnapshot(paths, held->paths);
  OrderList(paths);
  ordered = 1;
  if (pairs.empty()) return;
  TOutNode** link = &held->paths;
  for (const TOutNode* n = paths; n != nullptr; n = n->next) {
    const auto at = std::lower_bound(pairs.begin(), pairs.end(), std::make_pair(n, static_cast<TOutNode*>(nullptr)));
    *link = at->second;
    link = &at->second->next;
  }
  *link = nullptr;
  held->ordered = 1;
}

bool PLTC::InOutputOrder() const {
  TOutListHead copy;
  copy.node.next = TOutNode::CopyList(paths);
  MarkToSend(copy.node.next);
  std::size_t waiting = 0;
  for (const TOutNode* n = copy.node.next; n != nullptr; n = n->next)
    if ((n->flags & (kOutSkip | kOutSend)) == 0) ++waiting;
  OrderList(copy.node.next);
  std::vector<const TOutNode*> was, now;
  for (const TOutNode* n = paths; n != nullptr; n = n->next) was.push_back(n);
  for (const TOutNode* n = copy.node.next; n != nullptr; n = n->next) now.push_back(n);
  if (was.size() != now.size()) return false;
  std::reverse(was.end() - static_cast<long>(waiting), was.end());
  constexpr uint32_t kKept = ~(kOutSkip | kOutSend);
  for (std::size_t i = 0; i < was.size(); ++i)
    if (was[i]->itemId != now[i]->itemId || (was[i]->flags & kKept) != (now[i]->flags & kKept) ||
        was[i]->points != now[i]->points)
      return false;
  return true;
}

void PLTC::OrderList(TOutNode*& list) const {
  // 1. Paths that go nowhere (off the sheet, or not marked at all) wait at the end.
  TOutNode* aside = nullptr;
  for (TOutNode** link = &list; *link != nullptr;) {
    TOutNode* n = *link;
    if ((n->flags & (kOutSkip | kOutSend)) != 0) {
      link = &n->next;
      continue;
    }
    *link = n->next;
    n->next = aside;
    aside = n;
  }
  // 2. The items in list order with their boxes.
  std::vector<TItemOrder> items;
  for (const TOutNode* n = list; n != nullptr; n = n->next) {
    const bool known = std::any_of(items.begin(), items.end(), [&](const TItemOrder& i) { return i.id == n->itemId; });
    if (!known) items.push_back({n->itemId, ItemSheetBox(list, n->itemId)});
  }
  // 3. The bands.
  if (cut.outputMode != 2) {
    int direction = 0;
    for (std::size_t start = 0; start < items.size();) {
      const std::size_t end = PickBandLeader(items, start);
      SortBand(items, start, end, direction);
      direction = 1 - direction;
      start = end;
    }
  }
  std::vector<int32_t> ids;
  ids.reserve(items.size());
  for (const TItemOrder& i : items) ids.push_back(i.id);
  // 4. The paths of each item together, by tool type and kind.
  if (cut.cuttingMethod == 2) {
    TOutNode* pens = SplitOff(list, [](const TOutNode& n) { return n.ToolType() <= kToolTypePen; });
    TOutNode* halves = SplitOff(list, [](const TOutNode& n) { return n.ToolType() == kToolTypeHalfCut; });
    TOutNode::RegroupByItems(ids, pens, false);
    TOutNode::RegroupByItems(ids, halves, true);
    TOutNode::RegroupByItems(ids, list, true);
    TOutNode* fulls = list;
    list = pens;
    AppendOutList(list, halves);
    AppendOutList(list, fulls);
  } else {
    TOutNode::RegroupByItems(ids, list, true);
  }
  // 5.
  AppendOutList(list, aside);
}

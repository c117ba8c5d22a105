/*
 * Keeps the singly linked lists of output paths: building, copying, removing, freeing and
 * regrouping them, and pushing one item off the outlines it crosses. Several functions walk the
 * address of a link rather than a node, so a change at the head needs no separate case. FreeList,
 * Remove and AppendList only forward to the free functions further down. A list owns its nodes,
 * which are made with new and deleted by RemoveOutNode or FreeOutNodeList.
 */
#include "output/outnode.h"

#include <cmath>

#include "document/globals.h"
#include "document/tdat.h"
#include "geometry/intersect.h"

TOutNode* TOutNode::CopyNode(const TOutNode& node) {
  auto* copy = new TOutNode;
  copy->points = node.points;
  copy->flags = node.flags;
  copy->itemId = node.itemId;
  return copy;
}

void TOutNode::FreeList(TOutNode*& head) { FreeOutNodeList(head); }
int TOutNode::Remove(TOutNode*& head, TOutNode* node) { return RemoveOutNode(head, node); }
void TOutNode::AppendList(TOutNode*& head, TOutNode* list) { AppendOutList(head, list); }

// Only relinks nodes, so no points are copied and pointers to the nodes stay valid. An id without
// paths, or one given a second time, adds nothing.
void TOutNode::RegroupByItems(std::span<const int32_t> ids, TOutNode*& head, bool ascending) {
  TOutNode* regrouped = nullptr;
  TOutNode** tail = &regrouped;
  for (int32_t id : ids) {
    // Unlink the item's paths in order.
    TOutNode* run = nullptr;
    TOutNode** runTail = &run;
    // The loop header has no step because after an unlink the same link already leads to the
    // following node.
    for (TOutNode** link = &head; *link != nullptr;) {
      TOutNode* n = *link;
      if (n->itemId != id) {
        link = &n->next;
        continue;
      }
      *link = n->next;
      n->next = nullptr;
      *runTail = n;
      runTail = &n->next;
    }
    // Selection sort of the run by the low byte: the first extreme of the rest moves up.
    for (TOutNode** pos = &run; *pos != nullptr; pos = &(*pos)->next) {
      TOutNode** best = pos;
      for (TOutNode** link = &(*pos)->next; *link != nullptr; link = &(*link)->next) {
        // The strict comparison keeps the first of equal keys, so ties stay in list order.
        // Ascending, low bytes 3, 1, 2 become 1, 3, 2 and then 1, 2, 3.
        const uint32_t key = (*link)->flags & 0xFFu;
        const uint32_t bestKey = (*best)->flags & 0xFFu;
        if (ascending ? key < bestKey : key > bestKey) best = link;
      }
      if (best != pos) {
        // b must be unlinked before its next is overwritten, or the nodes behind it would be lost.
        TOutNode* b = *best;
        *best = b->next;
        b->next = *pos;
        *pos = b;
      }
    }
    *tail = run;
    while (*tail != nullptr) tail = &(*tail)->next;
  }
  // Paths of ids not asked for keep their order behind.
  *tail = head;
  head = regrouped;
}

TOutNode* TOutNode::CopyList(const TOutNode* list) {
  TOutNode* head = nullptr;
  TOutNode** tail = &head;
  for (const TOutNode* n = list; n != nullptr; n = n->next) {
    auto* copy = new TOutNode;
    copy->points = n->points;
    copy->flags = n->flags;
    copy->itemId = n->itemId;
    *tail = copy;
    tail = &copy->next;
  }
  return head;
}

namespace {

// Returns the address of the null link at the end, which is head itself for an empty list.
TOutNode** TailLink(TOutNode*& head) {
  TOutNode** link = &head;
  while (*link != nullptr) link = &(*link)->next;
  return link;
}

}  // namespace

TOutNode* NewOutNode(TOutNode*& head, std::span<const TPointF> points, uint32_t flags,
                     int32_t itemId) {
  auto* node = new TOutNode;
  node->points.assign(points.begin(), points.end());
  node->flags = flags;
  node->itemId = itemId;
  *TailLink(head) = node;
  return node;
}

void AppendOutNode(TOutNode*& head, TOutNode* node) {
  if (node == nullptr) return;
  // Cuts the node off from whatever followed it; AppendOutList keeps the whole chain instead.
  node->next = nullptr;
  *TailLink(head) = node;
}

void AppendOutList(TOutNode*& head, TOutNode* list) {
  if (list == nullptr) return;
  *TailLink(head) = list;
}

// Matches by address. After a result of 1 the caller's pointer is dangling; a node that is not in
// the list is left alone and gives 0.
int RemoveOutNode(TOutNode*& head, TOutNode* node) {
  for (TOutNode** link = &head; *link != nullptr; link = &(*link)->next) {
    if (*link == node) {
      *link = node->next;
      delete node;
      return 1;
    }
  }
  return 0;
}

void FreeOutNodeList(TOutNode*& head) {
  while (head != nullptr) {
    TOutNode* next = head->next;
    delete head;
    head = next;
  }
}

int CountOutNodes(const TOutNode* list) {
  int n = 0;
  for (; list != nullptr; list = list->next) ++n;
  return n;
}

// Inserts behind tail, which must not be null, and moves tail on to the new node: repeated calls
// keep their order, ahead of any nodes that followed tail. The masks drop bits that do not fit
// their field.
int32_t AppendOutNode(int32_t toolNumber, uint32_t toolType, TOutNode*& tail, uint32_t kind, int32_t itemId) {
  auto* node = new TOutNode;
  node->flags = (kind & kOutKindMask) | ((toolType << kOutToolTypeShift) & kOutToolTypeMask) |
                ((static_cast<uint32_t>(toolNumber) << kOutToolNumberShift) & kOutToolNumberMask);
  node->itemId = itemId;
  node->next = tail->next;
  tail->next = node;
  tail = node;
  return itemId;
}

namespace {

// Whether the outline moved by d crosses one of the others.
bool CrossesAny(const std::vector<TPointF>& outline, TPointF d, const std::vector<const TOutNode*>& others) {
  std::vector<TPointF> moved(outline);
  for (TPointF& p : moved) p = {p.x + d.x, p.y + d.y};
  for (const TOutNode* o : others)
    for (std::size_t i = 1; i < moved.size(); ++i)
      if (SegmentCrossesPolyline(moved[i - 1], moved[i], o->points) != 0) return true;
  return false;
}

}  // namespace

void TOutNode::PushApart(TOutNode* list, int32_t itemId, TPointF& v) {
  constexpr std::size_t kMaxOthers = 128;
  constexpr float kCoarseStep = 10000.0f;
  constexpr int kMaxCoarseSteps = 1000;
  constexpr float kExtra = 200.0f;
  // v comes in as a direction and goes out as the move made, so it is saved and zeroed before the
  // early returns.
  const TPointF dir = v;
  v = {0, 0};
  const float length = std::sqrt(dir.x * dir.x + dir.y * dir.y);
  // Written as a negation so that a NaN length is refused too.
  if (!(length > 0) || !std::isfinite(length)) return;
  const TOutNode* own = nullptr;
  for (const TOutNode* n = list; n != nullptr && own == nullptr; n = n->next)
    if (n->itemId == itemId && n->Kind() == kOutKindOutline && n->points.size() >= 2) own = n;
  if (own == nullptr) return;
  std::vector<const TOutNode*> others;
  for (const TOutNode* n = list; n != nullptr && others.size() < kMaxOthers; n = n->next)
    if (n->itemId != itemId && n->Kind() == kOutKindOutline && n->points.size() >= 2 &&
        PolylineCrossesInside(own->points, n->points) != 0)
      others.push_back(n);
  if (others.empty()) return;
  // The push runs against the incoming v.
  const TPointF unit{-dir.x / length, -dir.y / length};
  auto at = [&](float d) { return TPointF{unit.x * d, unit.y * d}; };
  // These bracket the contact: blocked is the last distance found crossing, or 0, and free the
  // first one found clear.
  float blocked = 0, free = 0;
  for (int k = 1; k <= kMaxCoarseSteps; ++k) {
    const float d = kCoarseStep * static_cast<float>(k);
    if (!CrossesAny(own->points, at(d), others)) {
      free = d;
      break;
    }
    blocked = d;
  }
  if (free == 0) return;
  const float tolerance = HasDat() && Dat().safetyDistance > 1.0f ? Dat().safetyDistance : 1.0f;
  // Halves the bracket, keeping free clear throughout. From 20000 and 30000 with a tolerance of
  // 200, six halvings leave a gap of 156.25.
  while (free - blocked > tolerance) {
    const float mid = (blocked + free) / 2;
    if (CrossesAny(own->points, at(mid), others)) blocked = mid;
    else free = mid;
  }
  v = at(free + kExtra);
  // Moves every path of the item, not just the tested outline, so its parts stay together.
  for (TOutNode* n = list; n != nullptr; n = n->next)
    if (n->itemId == itemId)
      for (TPointF& p : n->points) p = {p.x + v.x, p.y + v.y};
}

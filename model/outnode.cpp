/*
 * Builds, copies, reorders and frees singly linked path lists. Walks that relink nodes hold a
 * TOutNode** to the link under examination, so a change at the head needs no special case. The
 * static members either forward to the free functions or copy and regroup nodes themselves.
 * Appending through a head walks the whole list, whereas NewOutNodeAtTail writes through a kept
 * link; that link lies inside the last node, so it is valid only while that node exists.
 */
#include "model/outnode.h"

#include <cmath>
#include <memory>

#include "geometry/intersect.h"
#include "geometry/list.h"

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

void TOutNode::RegroupByItems(std::span<const int32_t> ids, TOutNode*& head, bool ascending) {
  TOutNode* regrouped = nullptr;
  TOutNode** tail = &regrouped;
  // An id repeated in ids finds nothing the second time, as its paths have already left head, and
  // adds an empty run.
  for (int32_t id : ids) {
    // Unlink the item's paths in order.
    TOutNode* run = nullptr;
    TOutNode** runTail = &run;
    // link advances only past a node that stays; after an unlink it already leads to the
    // successor.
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
        // The tool type is the high nibble and so outweighs the kind: type 1 with kind 6 gives
        // 0x16 and sorts below type 3 with kind 5, 0x35.
        const uint32_t key = (*link)->flags & 0xFFu;
        const uint32_t bestKey = (*best)->flags & 0xFFu;
        if (ascending ? key < bestKey : key > bestKey) best = link;
      }
      if (best != pos) {
        // b is moved in front of *pos, not swapped with it, so the paths it passes keep their
        // order. Together with the strict comparison above, this keeps equal keys stable.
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
  // When no id matched, tail still refers to regrouped, which then holds the whole old list.
  head = regrouped;
}

TOutNode* TOutNode::CopyList(const TOutNode* list) {
  TListBuilder<TOutNode> copy;  // freed should memory run out part way
  for (const TOutNode* n = list; n != nullptr; n = n->next) {
    TOutNode* c = copy.Add(new TOutNode);
    c->points = n->points;
    c->flags = n->flags;
    c->itemId = n->itemId;
  }
  return copy.Take();
}

namespace {

TOutNode** TailLink(TOutNode*& head) {
  TOutNode** link = &head;
  while (*link != nullptr) link = &(*link)->next;
  return link;
}

}  // namespace

TOutNode* NewOutNode(TOutNode*& head, std::span<const TPointF> points, uint32_t flags,
                     int32_t itemId) {
  TOutNode** tail = TailLink(head);
  return NewOutNodeAtTail(tail, points, flags, itemId);
}

TOutNode** OutListTail(TOutNode*& head) { return TailLink(head); }

TOutNode* NewOutNodeAtTail(TOutNode**& tail, std::span<const TPointF> points, uint32_t flags, int32_t itemId) {
  auto node = std::make_unique<TOutNode>();  // freed should memory run out for the points
  node->points.assign(points.begin(), points.end());
  node->flags = flags;
  node->itemId = itemId;
  *tail = node.release();
  TOutNode* added = *tail;
  tail = &added->next;
  return added;
}

void AppendOutNode(TOutNode*& head, TOutNode* node) {
  if (node == nullptr) return;
  node->next = nullptr;
  *TailLink(head) = node;
}

void AppendOutList(TOutNode*& head, TOutNode* list) {
  if (list == nullptr) return;
  *TailLink(head) = list;
}

int RemoveOutNode(TOutNode*& head, TOutNode* node) {
  for (TOutNode** link = &head; *link != nullptr; link = &(*link)->next) {
    // node is dereferenced only once its address has been met in the list, so null or a node from
    // another list just gives 0.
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

int32_t AppendOutNode(int32_t toolNumber, uint32_t toolType, TOutNode*& tail, uint32_t kind, int32_t itemId) {
  auto* node = new TOutNode;
  // Each field is cut to its own nibble: number 2, type 3 and kind 8 give 0x238, and number 17
  // would be stored as 1.
  node->flags = (kind & kOutKindMask) | ((toolType << kOutToolTypeShift) & kOutToolTypeMask) |
                ((static_cast<uint32_t>(toolNumber) << kOutToolNumberShift) & kOutToolNumberMask);
  node->itemId = itemId;
  // Nodes already behind tail stay linked behind the new one. tail itself must not be null.
  node->next = tail->next;
  tail->next = node;
  tail = node;
  return itemId;
}

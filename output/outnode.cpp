#include "output/outnode.h"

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
  node->next = nullptr;
  *TailLink(head) = node;
}

void AppendOutList(TOutNode*& head, TOutNode* list) {
  if (list == nullptr) return;
  *TailLink(head) = list;
}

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

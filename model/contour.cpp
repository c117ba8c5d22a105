#include "model/contour.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>

#include "geometry/arcs.h"
#include "geometry/chain.h"
#include "geometry/intersect.h"
#include "geometry/list.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/polygon.h"
#include "geometry/smooth.h"
#include "geometry/transform.h"
#include "model/carry.h"
#include "model/line.h"
#include "model/stretch.h"

// ---------------------------------------------------------------------------------------
// Nodes

void FreeContourPoints(ContourNode& node) { std::vector<TPointF>().swap(node.points); }

ContourNode* FreeContourNode(ContourNode* node) {
  if (node == nullptr) return nullptr;
  ContourNode* next = node->next;
  delete node;
  return next;
}

void FreeContourList(ContourNode*& list) { FreeList(list); }

namespace {

bool IsOpen(const ContourNode& n) {
  return n.points.empty() || !PtEqual(n.points.front(), n.points.back());
}

// Some node other than self starts or ends at p.
bool MeetsAnother(const ContourNode* list, const ContourNode* self, TPointF p) {
  for (const ContourNode* n = list; n != nullptr; n = n->next) {
    if (n == self || n->points.empty()) continue;
    if (PtEqual(n->points.front(), p) || PtEqual(n->points.back(), p)) return true;
  }
  return false;
}

bool SameSource(const ContourNode& a, const ContourNode& b) { return a.source == b.source; }

void ReverseNode(ContourNode& n) {
  std::reverse(n.points.begin(), n.points.end());
  n.reversed = n.reversed ? 0 : 1;
}

// Takes node out of the list (it is after prev, or the head when prev is nullptr) and links
// it after dest.
void MoveAfter(ContourNode*& list, ContourNode* node, ContourNode* dest) {
  if (node == dest || dest->next == node) return;
  UnlinkFromList(list, node);
  node->next = dest->next;
  dest->next = node;
}

// The points of a node in its walk direction.
std::vector<TPointF> WalkPoints(const ContourNode& n) {
  std::vector<TPointF> p = n.points;
  if (n.reversed) std::reverse(p.begin(), p.end());
  return p;
}

// A walk's ends: its first and last point in walk direction.
TPointF WalkStart(const ContourNode& n) { return n.reversed ? n.points.back() : n.points.front(); }
TPointF WalkEnd(const ContourNode& n) { return n.reversed ? n.points.front() : n.points.back(); }

}  // namespace

// ---------------------------------------------------------------------------------------
// Assembly steps

void SplitChainNodeAt(ContourNode& node, int index, TPointF x) {
  const int n = static_cast<int>(node.points.size());
  if (index <= 0 || index >= n) return;
  std::vector<TPointF> tail;
  if (PtEqual(x, node.points[index])) {
    if (index == n - 1) return;
    tail.assign(node.points.begin() + index, node.points.end());
    node.points.resize(static_cast<size_t>(index) + 1);
  } else if (PtEqual(x, node.points[index - 1])) {
    if (index == 1) return;
    tail.assign(node.points.begin() + (index - 1), node.points.end());
    node.points.resize(static_cast<size_t>(index));
  } else {
    tail.reserve(static_cast<size_t>(n - index) + 1);
    tail.push_back(x);
    tail.insert(tail.end(), node.points.begin() + index, node.points.end());
    node.points.resize(static_cast<size_t>(index));
    node.points.push_back(x);
  }
  auto* added = new ContourNode;
  added->reversed = node.reversed;
  added->source = node.source;
  added->points = std::move(tail);
  added->next = node.next;
  node.next = added;
}

namespace {

// to := to followed by from, their common end point once. The point is kept when it is a
// real corner of the source (a split at an existing vertex); a point that a split put inside
// a straight segment is dropped again.
void AppendJoined(std::vector<TPointF>& to, std::vector<TPointF>& from) {
  if (to.empty()) {
    to = std::move(from);
    return;
  }
  if (from.empty()) return;
  const size_t joint = to.size() - 1;
  to.insert(to.end(), from.begin() + 1, from.end());
  if (joint > 0 && joint + 1 < to.size()) {
    const TPointF a = to[joint - 1];
    const TPointF p = to[joint];
    const TPointF b = to[joint + 1];
    if (Distance(a, p) + Distance(p, b) - Distance(a, b) < 1e-3f)
      to.erase(to.begin() + static_cast<std::ptrdiff_t>(joint));
  }
}

}  // namespace

void JoinChainNodes(ContourNode& node, ContourNode* follower) {
  if (follower == nullptr || follower == &node) return;
  AppendJoined(node.points, follower->points);
  if (node.next == follower) node.next = follower->next;
  delete follower;
}

void SplitChainsAtCrossings(ContourNode* list) {
  // Each split adds a node; a bound on them keeps degenerate input (overlapping stretches
  // met again and again through rounding) from running without end.
  size_t total = 0;
  for (const ContourNode* n = list; n != nullptr; n = n->next) total += n->points.size();
  size_t budget = std::min<size_t>(total * total + 16, size_t{1} << 20);
  // Node boxes let a segment skip whole nodes it cannot reach; a split node's box is
  // computed again.
  std::unordered_map<const ContourNode*, TBoxF> boxes;
  auto boxOf = [&](const ContourNode* n) -> const TBoxF& {
    auto it = boxes.find(n);
    if (it == boxes.end()) {
      TBoxF box;
      BoundingBox(box, n->points);
      it = boxes.emplace(n, box).first;
    }
    return it->second;
  };
  for (ContourNode* a = list; a != nullptr; a = a->next) {
    for (size_t i = 1; i < a->points.size(); ++i) {
      for (ContourNode* b = a->next; b != nullptr; b = b->next) {
        if (b->points.size() < 2 || i >= a->points.size()) continue;
        {
          const TPointF s0 = a->points[i - 1];
          const TPointF s1 = a->points[i];
          const TBoxF& nb = boxOf(b);
          if (std::max(s0.x, s1.x) < nb.x0 || std::min(s0.x, s1.x) > nb.x1 ||
              std::max(s0.y, s1.y) < nb.y0 || std::min(s0.y, s1.y) > nb.y1)
            continue;
        }
        for (size_t j = 1; j < b->points.size() && i < a->points.size(); ++j) {
          const auto& p = a->points;
          const auto& q = b->points;
          const size_t lastA = p.size() - 1;
          const size_t lastB = q.size() - 1;
          if (i == 1 && j == 1 && PtEqual(p.front(), q.front())) continue;
          if (i == 1 && j == lastB && PtEqual(p.front(), q.back())) continue;
          if (i == lastA && j == 1 && PtEqual(p.back(), q.front())) continue;
          if (i == lastA && j == lastB && PtEqual(p.back(), q.back())) continue;
          TPointF x;
          if (!IntersectSegments(p[i - 1], p[i], x, q[j - 1], q[j])) continue;
          if (budget == 0) return;
          --budget;
          SplitChainNodeAt(*a, static_cast<int>(i), x);
          SplitChainNodeAt(*b, static_cast<int>(j), x);
          boxes.erase(a);
          boxes.erase(b);
        }
      }
    }
  }
}

void DropDanglingChains(ContourNode*& list) {
  // Dropping is monotone (a node left without a partner stays so), so the nodes that
  // remain do not depend on the order of removal: whole passes until one removes nothing.
  for (bool removed = true; removed;) {
    removed = false;
    std::vector<ContourNode*> dangling;
    for (ContourNode* n = list; n != nullptr; n = n->next) {
      if (!IsOpen(*n)) continue;
      if (!n->points.empty() && MeetsAnother(list, n, n->points.front()) &&
          MeetsAnother(list, n, n->points.back()))
        continue;
      dangling.push_back(n);
    }
    for (ContourNode* n : dangling) {
      UnlinkFromList(list, n);
      delete n;
      removed = true;
    }
  }
}

void MergeChainsBySource(ContourNode*& list) {
  ContourNode* node = list;
  while (node != nullptr) {
    ContourNode* follower = node->next;
    if (follower == nullptr) break;
    if (SameSource(*node, *follower) && !node->points.empty() && !follower->points.empty() &&
        PtEqual(follower->points.front(), node->points.back())) {
      JoinChainNodes(*node, follower);
    } else {
      node = follower;
    }
  }
  // The last node continues into the head when a crossing split one source across the
  // list's ends; joined only when the two really meet.
  if (node != nullptr && node != list && SameSource(*node, *list) && !node->points.empty() &&
      !list->points.empty() && PtEqual(list->points.front(), node->points.back())) {
    ContourNode* head = list;
    list = head->next;
    head->next = nullptr;
    AppendJoined(node->points, head->points);
    delete head;
  }
}

void AssembleContours(ContourNode*& list) {
  if (list == nullptr || list->points.empty()) return;
  SplitChainsAtCrossings(list);
  DropDanglingChains(list);
  MergeChainsBySource(list);
  DropDanglingChains(list);
  if (list != nullptr && list->next == nullptr && IsOpen(*list)) FreeContourList(list);
  // Order end to start: each node is followed by a node that starts where it ends.
  for (ContourNode* node = list; node != nullptr; node = node->next) {
    if (node->points.empty()) continue;
    const TPointF end = node->points.back();
    for (ContourNode* c = node->next; c != nullptr; c = c->next) {
      if (c->points.empty()) continue;
      const bool atStart = PtEqual(c->points.front(), end);
      if (!atStart && !PtEqual(c->points.back(), end)) continue;
      if (!atStart) ReverseNode(*c);
      MoveAfter(list, c, node);
      break;
    }
  }
}

TPolyline* LinkChainsIntoLoops(ContourNode*& list) {
  TPolyline* out = nullptr;
  ContourNode* first = list;
  while (first != nullptr) {
    if (first->points.empty()) {
      first = first->next;
      continue;
    }
    const TPointF start = WalkStart(*first);
    TPointF open = WalkEnd(*first);
    ContourNode* current = first;
    bool closed = PtEqual(open, start);
    while (!closed) {
      ContourNode* found = nullptr;
      for (ContourNode* c = current->next; c != nullptr; c = c->next) {
        if (c->points.empty()) continue;
        if (PtEqual(c->points.front(), open) || PtEqual(c->points.back(), open)) {
          found = c;
          break;
        }
      }
      if (found == nullptr) break;  // the walk stays open: nothing is output for it
      MoveAfter(list, found, current);
      current = found;
      const bool atLast = PtEqual(found->points.back(), open);
      found->reversed = atLast ? 1 : 0;
      open = atLast ? found->points.front() : found->points.back();
      closed = PtEqual(open, start);
    }
    if (closed) {
      TPolyline* walk = nullptr;
      for (ContourNode* n = first;; n = n->next) {
        AppendToChain(walk, NewPolyline(WalkPoints(*n)));
        if (n == current) break;
      }
      FlattenChain(walk);
      AppendToChain(out, walk);
    }
    first = current->next;
  }
  return out;
}

// ---------------------------------------------------------------------------------------
// Contours to lines

TLine* ContourToLines(const ContourNode* list, int curveType, TBasePoint* basePoint, int plainStyle,
                      int lineWidth, std::vector<TLineCopy>* made) {
  TListBuilder<TLine> lines;  // freed should memory run out part way
  for (const ContourNode* n = list; n != nullptr; n = n->next) {
    TLine* alone = nullptr;  // NewLine's list until the builder takes the line
    TLine* line = lines.Add(NewLine(alone, kLineNewColour));
    line->flags = kOutFullCut | ((static_cast<uint32_t>(plainStyle) & 0x3u) << kLineStyleShift) |
                  ((static_cast<uint32_t>(lineWidth) & 0xFu) << kLineWidthShift);
    line->SetCurveType(static_cast<uint32_t>(curveType));
    line->basePoint = basePoint;
    if (n->points.empty()) continue;
    const TPieceSeg* seg = n->source.PieceSeg();
    const TLine* source = seg != nullptr ? seg->source.Line() : nullptr;
    if (source != nullptr) {
      // A stretch of a line keeps the line's attributes, its extensions at the line's own
      // ends; it belongs to another part, so no symmetry axis goes with it.
      std::vector<TPointF> along = n->points;
      if (n->reversed) std::reverse(along.begin(), along.end());
      // A contour that goes once round a closed line is that whole line: its control points
      // as drawn (both ends of the ring are one point, which no stretch between them holds).
      const bool ring = along.size() > 2 && PtEqual(along.front(), along.back()) && source->vertices.size() > 2 &&
                        PtEqual(source->vertices.front().Pt(), source->vertices.back().Pt());
      const TLineStretch stretch = ring ? TLineStretch{line, 0.0f, 1.0f, 0.0f, 1.0f}
                                        : StretchOfPoints(source->points, along, line);
      CopyLineAttributes(*source, *line, EndsHeld(stretch), n->reversed != 0);
      if (made != nullptr) made->push_back({source, stretch, n->reversed != 0});
      line->basePoint = basePoint;
      line->symAxis = nullptr;
      // The source's control points run with the source; a reversed node's run against it.
      if (ring) line->vertices = source->vertices;
      if (ring || LineStretchBetween(*source, along.front(), along.back(), line->vertices) > 0) {
        if (n->reversed) ReverseVertices(line->vertices);
        continue;
      }
    }
    // The node's points already run in contour order.
    Smoother().SimplifyToVertices(n->points, line->vertices);
  }
  return lines.Take();
}

// ---------------------------------------------------------------------------------------
// Stitch marks

bool UnifySizes(TDZ* list) {
  std::vector<float> sorted;
  for (const TDZ* m = list; m != nullptr; m = m->next) sorted.push_back(m->diameter);
  if (sorted.empty()) return false;
  std::sort(sorted.begin(), sorted.end());
  std::vector<float> value(sorted.size());
  for (size_t g = 0; g < sorted.size();) {
    size_t e = g;
    double sum = 0;
    while (e < sorted.size() && sorted[e] - sorted[g] < 50.0f) sum += sorted[e++];
    const float mean = static_cast<float>(sum / static_cast<double>(e - g));
    for (size_t k = g; k < e; ++k) value[k] = mean;
    g = e;
  }
  bool changed = false;
  for (TDZ* m = list; m != nullptr; m = m->next) {
    const auto it = std::find(sorted.begin(), sorted.end(), m->diameter);
    if (it == sorted.end()) continue;  // a NaN diameter matches nothing
    const float v = value[static_cast<size_t>(it - sorted.begin())];
    if (v == m->diameter) continue;
    m->diameter = v;
    EllipsePolygon(m->points, v, v);
    MovePoints(m->points, m->x, m->y);
    changed = true;
  }
  return changed;
}

void OrderByNearest(TDZ* head) {
  for (TDZ* cur = head; cur != nullptr && cur->next != nullptr; cur = cur->next) {
    TDZ* bestPrev = cur;
    float best = Distance({cur->x, cur->y}, {cur->next->x, cur->next->y});
    for (TDZ* prev = cur->next; prev->next != nullptr; prev = prev->next) {
      const float d = Distance({cur->x, cur->y}, {prev->next->x, prev->next->y});
      if (d < best) {
        best = d;
        bestPrev = prev;
      }
    }
    if (bestPrev != cur) {
      TDZ* m = bestPrev->next;
      bestPrev->next = m->next;
      m->next = cur->next;
      cur->next = m;
    }
  }
}

void StartOrderAt(TDZ* mark, TDZ*& head) {
  if (mark != nullptr && mark != head) {
    UnlinkFromList(head, mark);
    mark->next = head;
    head = mark;
  }
  OrderByNearest(head);
}

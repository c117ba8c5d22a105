// The figures that the back-screen drag tools show, and the path-list tests of the page
// clean-up.
#include <algorithm>
#include <cmath>

#include "document/tdoc1.h"
#include "geometry/chain.h"

namespace {

// Copies the points of page paths into new polyline chains with a screen box, and sorts paths by
// flags, kind and end points. The figure methods differ in which paths they take; each appends
// through a moving tail pointer and ends in ToFigure. The list tests work on the nodes themselves:
// SplitPathsByTest relinks them, while EndsMeetOtherOutlines only reads.
constexpr float kSamePoint = 1e-8f;

// The tolerance applies per axis and is tiny: floats near 1.0 lie about 1e-7 apart, so there this
// amounts to exact equality.
bool SamePoint(TPointF a, TPointF b) { return std::fabs(a.x - b.x) <= kSamePoint && std::fabs(a.y - b.y) <= kSamePoint; }

bool IsClosed(const TOutNode& n) { return n.points.size() >= 2 && SamePoint(n.points.front(), n.points.back()); }

// Appends a copy of the path's points to the chain under construction.
void AddToChain(TPolyline**& tail, const TOutNode& n) {
  if (n.points.empty()) return;
  *tail = NewPolyline(n.points);
  tail = &(*tail)->next;
}

}  // namespace

namespace {

// The chain in client pixels and its rounded box; none and a zero box for an empty chain.
TPolyline* ToFigure(const TDoc1& doc, TPolyline* chain, TRectI& box) {
  box = {};
  if (chain == nullptr) return nullptr;
  box = doc.ChainScreenBox(chain);
  return chain;
}

}  // namespace

TPolyline* TDoc1::ItemsOutlineFigure(std::span<const int32_t> ids, TRectI& box) const {
  TPolyline* chain = nullptr;
  TPolyline** tail = &chain;
  const PLTC& page = pages[cur.currentPage == 1 ? 1u : 0u];
  for (const TOutNode* n = page.paths; n != nullptr; n = n->next) {
    if (n->Kind() != kOutKindOutline || std::find(ids.begin(), ids.end(), n->itemId) == ids.end()) continue;
    AddToChain(tail, *n);
  }
  return ToFigure(*this, chain, box);
}

TPolyline* TDoc1::PathFigure(const TOutNode& path, TRectI& box) const {
  TPolyline* chain = nullptr;
  TPolyline** tail = &chain;
  AddToChain(tail, path);
  return ToFigure(*this, chain, box);
}

TPolyline* TDoc1::SelectedPathsFigure(TRectI& box) const {
  TPolyline* chain = nullptr;
  TPolyline** tail = &chain;
  const PLTC& page = pages[cur.currentPage == 1 ? 1u : 0u];
  for (const TOutNode* n = page.paths; n != nullptr; n = n->next)
    if ((n->flags & kOutSelected) != 0) AddToChain(tail, *n);
  return ToFigure(*this, chain, box);
}

// Moves the picked nodes into the returned list without copying or freeing them; both lists keep
// their order. A one-point path counts as open, so mode 1 takes it unless it is an outline, and an
// unknown mode takes nothing.
TOutNode* TDoc1::SplitPathsByTest(TOutNode*& head, int mode) {
  auto picked = [mode](const TOutNode& n) {
    switch (mode) {
      case 0: return (n.flags & kOutHidden) != 0;
      case 1: return !IsClosed(n) && n.Kind() != kOutKindOutline;
      case 2: return IsClosed(n);
      default: return false;
    }
  };
  TOutNode* out = nullptr;
  TOutNode** outTail = &out;
  for (TOutNode** link = &head; *link != nullptr;) {
    TOutNode* n = *link;
    if (!picked(*n)) {
      link = &n->next;
      continue;
    }
    *link = n->next;
    // Its successor is already stored in the link, so the node can be cut; otherwise the returned
    // list would run on into nodes that stay.
    n->next = nullptr;
    *outTail = n;
    outTail = &n->next;
  }
  return out;
}

bool TDoc1::EndsMeetOtherOutlines(const TOutNode& path, const TOutNode* list) {
  if (path.points.empty()) return false;
  auto meets = [&](TPointF p) {
    for (const TOutNode* n = list; n != nullptr; n = n->next) {
      // A closed path would otherwise meet itself at both ends.
      if (n == &path || n->Kind() != kOutKindOutline || n->points.empty()) continue;
      if (SamePoint(p, n->points.front()) || SamePoint(p, n->points.back())) return true;
    }
    return false;
  };
  return meets(path.points.front()) && meets(path.points.back());
}

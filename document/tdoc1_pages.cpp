/*
 * Decides whether a back-screen page may be emptied, empties it, selects and hides its paths, and
 * switches between page 0 and page 1. A page's paths form a linked list, and selection and hiding
 * are bits in each path's flags, so these methods walk the list, change bits and redraw the paths
 * concerned. A mouse drag runs inside TrackSelectionBox, which calls back here to clear, select or
 * toggle. Drawing a path does not show it: a later Present does.
 */
#include "document/tdoc1.h"

#include <algorithm>
#include <vector>

#include "document/shellhooks.h"
#include "geometry/polygon.h"
#include "platform/feedback.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/windows.h"

namespace {

inline constexpr int kDiscardPageQuestion = 33033;  // "放弃后屏所做修改？"

}  // namespace

int TDoc1::MayClearPage(int page) {
  if (page < 0 || page >= static_cast<int>(pages.size())) return 0;
  PLTC& p = pages[static_cast<size_t>(page)];
  if (p.outputRunning) {
    // The thread is offered a stop; while it still runs the page stays as it is. Without
    // the output layer nothing can stop it, so the page stays too.
    if (StopOutputThread(page) == 0) return 0;
  }
  // Reached only once output is no longer in the way. A page without paths or without changes
  // passes with no question.
  if (p.paths != nullptr && p.modified && !MessageBoxId(kDiscardPageQuestion, kBoxAsk)) return 0;
  return 1;
}

int TDoc1::ClearPage(int page) {
  if (MayClearPage(page) == 0) return 0;
  EmptyPage(page);
  return 1;
}

// The index is not checked here, so callers must pass a valid page; ClearPage gets that from
// MayClearPage.
void TDoc1::EmptyPage(int page) {
  PLTC& p = pages[static_cast<size_t>(page)];
  if (!p.outputRunning) p.FreePaths();
  p.name = kUntitledName;
  p.cursor = {p.cut.SheetSize().x, 0.0f};
  // The empty page is the ring's first snapshot: the first edit after it can be undone.
  p.RestartUndo();
}

namespace {

constexpr uint32_t kFlagRightButton = 0x2u;
constexpr uint32_t kFlagCtrl = 0x8u;
constexpr uint32_t kUnselectable = kOutSkip | kOutHidden | kOutSend;

bool InBox(TPointF p, const TBoxF& b) { return p.x >= b.x0 && p.x <= b.x1 && p.y >= b.y0 && p.y <= b.y1; }

// A single point has no segment to cross the box, so it is tested by position. The index
// PolylineHitsRect reports is not needed.
bool PathTouches(const TOutNode& n, const TBoxF& box) {
  if (n.points.size() == 1) return InBox(n.points[0], box);
  int index = 0;
  return PolylineHitsRect(box, n.points, index) != 0;
}

}  // namespace

// Leaves the Present to the caller; TrackSelectionBox does one right after clearing.
bool TDoc1::ClearItemSelection() {
  bool any = false;
  for (TOutNode* n = CurrentPageOf().paths; n != nullptr; n = n->next) {
    if ((n->flags & kOutSelected) == 0 || (n->flags & kUnselectable) != 0) continue;
    n->flags &= ~kOutSelected;
    DrawPagePath(*n);
    any = true;
  }
  return any;
}

// Works both ways: with a selection it hides every path sharing a selected item's id, and with
// none it shows all hidden paths again. Hiding also drops the selected bit, so hidden paths do not
// stay selected.
void TDoc1::HideSelectedItems() {
  PLTC& page = CurrentPageOf();
  if (page.IsSending()) {
    BeepHigh();
    return;
  }
  std::vector<int32_t> ids;
  page.SelectedItemIds(ids);
  bool changed = false;
  for (TOutNode* n = page.paths; n != nullptr; n = n->next) {
    if (!ids.empty()) {
      if (std::find(ids.begin(), ids.end(), n->itemId) == ids.end()) continue;
      n->flags = (n->flags | kOutHidden) & ~kOutSelected;
    } else {
      if ((n->flags & kOutHidden) == 0) continue;
      n->flags &= ~kOutHidden;
    }
    DrawPagePath(*n);
    changed = true;
  }
  if (changed) {
    // Hiding is kept in the ring like any edit, but it does not ask to be saved.
    const int32_t modified = page.modified;
    page.PushSnapshot();
    page.modified = modified;
    // The snapshot carries its own modified value, so it is put back there as well as on the page.
    page.current->modified = modified;
  }
  Present();
}

// Returns 1 when a box was drawn or Ctrl was held, and 0 for a plain click, a right button or a
// page being sent.
int TDoc1::SelectItemsByBox(uint32_t flags) {
  if ((flags & kFlagRightButton) != 0) return 0;
  if (CurrentPageOf().IsSending()) {
    BeepHigh();
    return 0;
  }
  return TrackSelectionBox(
      (flags & kFlagCtrl) != 0, [&] { ClearItemSelection(); },
      [&](const TRectI& rect, bool crossing) { SelectPathsInBox(ScreenRectToWorld(rect), crossing); },
      [&](int moved) { TogglePathAtCursor(moved); });
}

void TDoc1::TogglePathAtCursor(int moved) {
  TOutNode* path = HitTestPath();
  if (path != nullptr) {
    path->flags ^= kOutSelected;
    DrawPagePath(*path);
  }
  // A drag too thin to count as a box has still drawn its rectangle, so Present is needed after
  // movement even when no path was hit.
  if (path != nullptr || moved != 0) Present();
}

// Only adds to the selection. A drag to the left or upwards arrives as crossing and takes paths
// that touch the box; otherwise all points must lie inside.
bool TDoc1::SelectPathsInBox(const TBoxF& box, bool crossing) {
  bool any = false;
  for (TOutNode* n = CurrentPageOf().paths; n != nullptr; n = n->next) {
    // Without the empty test, all_of would accept a path with no points in any box.
    if ((n->flags & (kOutSkip | kOutHidden)) != 0 || n->points.empty()) continue;
    const bool hit = crossing ? PathTouches(*n, box)
                              : std::all_of(n->points.begin(), n->points.end(),
                                            [&](const TPointF& p) { return InBox(p, box); });
    if (!hit || (n->flags & kOutSelected) != 0) continue;
    n->flags |= kOutSelected;
    DrawPagePath(*n);
    any = true;
  }
  return any;
}

// With keep false the touched paths replace the selection; with keep true they join it. Comparing
// with the old flags avoids redrawing a path that was deselected and selected again.
void TDoc1::SelectPathsTouchingRect(TOutNode* list, const TBoxF& rect, bool keep) {
  for (TOutNode* n = list; n != nullptr; n = n->next) {
    if ((n->flags & kUnselectable) != 0) continue;
    const uint32_t before = n->flags;
    if (!keep) n->flags &= ~kOutSelected;
    if (PathTouches(*n, rect)) n->flags |= kOutSelected;
    if (n->flags != before) DrawPagePath(*n);
  }
  Present();
}

void TDoc1::SwitchPage() {
  if (cur.backScreen) FinishPendingTrace();
  // Any value other than 1 counts as page 0, so the new index is always 0 or 1.
  const int from = cur.currentPage == 1 ? 1 : 0;
  if (cur.backScreen) {
    SavePageView(from);
    // Each page keeps its own tool words, as each screen does.
    ParkToolTemporaries(1 + from);
  }
  cur.currentPage = 1 - from;
  Shell().PaintPageNumeral(cur.currentPage);
  // With the front screen showing, only the index and its numeral change; SwitchScreen restores
  // the page's view later.
  if (!cur.backScreen) return;
  UnparkToolTemporaries(1 + cur.currentPage);
  Shell().SetTitle(pages[static_cast<size_t>(cur.currentPage)].name);
  RestorePageView(cur.currentPage);
  RedrawBackScreen();
  Present();
}

namespace {

void TogglePageFlag(TDoc1& doc, uint32_t flag) {
  if (!doc.cur.backScreen) return;
  PLTC& page = doc.pages[doc.cur.currentPage == 1 ? 1 : 0];
  page.cut.flags ^= flag;
  doc.RedrawBackScreen();
  doc.Present();
}

}  // namespace

void TDoc1::TogglePageRuler() { TogglePageFlag(*this, kCutRuler); }
void TDoc1::TogglePageBorder() { TogglePageFlag(*this, kCutBorder); }

// The back-screen item tools: move, rotate, copy, delete and output attribute of layout
// items and paths, and the edit of the material border that the select tool offers first.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "output/outatrdlg_values.h"
#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "geometry/chain.h"
#include "geometry/polygon.h"
#include "geometry/transform.h"
#include "model/kindxform.h"
#include "output/tdocedt5.h"
#include "platform/feedback.h"
#include "platform/messages.h"

namespace {

constexpr uint32_t kShiftFlag = 0x4u;
constexpr uint32_t kCtrlFlag = 0x8u;
constexpr uint32_t kAltFlag = 0x20u;
constexpr int kDragPickPixels = 4;
constexpr int kBorderPickPixels = 5;
// A material outline with fewer points has no edge to spare.
constexpr std::size_t kMinOutlineForRemoval = 6;

// Each flip i = 1..flips: odd about the vertical line (flag 0), even about the horizontal.
int FlipFlag(int i) { return i % 2 == 1 ? 0 : 1; }

// The sheet the item was dropped on, less the layout's margin: of the sheets side by side
// from x = 0 (as the layout opens them), the one under its box's centre. False when the
// page has no sheet, or the item lies off every sheet (put aside, as the user may).
bool SheetUnder(const PLTC& page, int32_t itemId, TBoxF& bounds) {
  const TPointF sheet = page.cut.SheetSize();
  if (!(sheet.x > 2 * kLayoutBoxMargin && sheet.y > 2 * kLayoutBoxMargin)) return false;
  const TBoxF box = page.ItemOutlineBox(itemId);
  const float column = std::floor((box.x0 + box.x1) / 2 / sheet.x);
  if (!std::isfinite(column)) return false;
  const float x0 = std::max(column, 0.0f) * sheet.x;
  if (!(box.x1 > x0 && box.x0 < x0 + sheet.x && box.y1 > 0 && box.y0 < sheet.y)) return false;
  bounds = {x0 + kLayoutBoxMargin, kLayoutBoxMargin, x0 + sheet.x - kLayoutBoxMargin, sheet.y - kLayoutBoxMargin};
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Shared steps

namespace {

// The world offset of a drag: pixels over the scale, y already up.
TPointF DragOffset(const TDragBox& box, float scale) {
  if (!(scale > 0.0f)) return {0.0f, 0.0f};
  return {static_cast<float>(box.first) / scale, static_cast<float>(box.second) / scale};
}

}  // namespace

TPolyline* TDocEdt5::PickItemsForDrag(std::vector<int32_t>& ids, uint32_t flags, TRectI& box) {
  ids.clear();
  box = {};
  PLTC& page = CurrentPageOf();
  int32_t count = 0;
  TOutNode* node = nullptr;
  const int32_t id = page.ItemAtRect(count, node, PickBox(kDragPickPixels));
  if (id < 0 || node == nullptr) {
    TRectI r{};
    DragRubberBand(r);
    SelectPathsTouchingRect(page.paths, ScreenRectToWorld(r), (flags & kCtrlFlag) != 0);
    return nullptr;
  }
  if ((flags & kCtrlFlag) != 0) {
    node->flags ^= kOutSelected;
    DrawPagePath(*node);
    Present();
    return nullptr;
  }
  ids.push_back(id);
  if (page.IsItemSelected(id)) {
    std::vector<int32_t> selected;
    page.SelectedItemIds(selected);
    for (int32_t other : selected)
      if (other != id) ids.push_back(other);
  }
  return ItemsOutlineFigure(ids, box);
}

namespace {

// Clears the selection and presents, or refuses when nothing was selected.
void ClearOrRefuse(TDocEdt5& doc) {
  const bool any = doc.ClearItemSelection();
  doc.Present();
  if (!any) BeepHigh();
}

// The click of the path tools: refuses while the page is being sent, else takes a box
// selection, else gives the hit path; a click on nothing clears the selection (or
// refuses). None when the click was used up.
TOutNode* PathToEdit(TDocEdt5& doc, PLTC& page, uint32_t flags) {
  if (page.IsSending()) {
    BeepHigh();
    return nullptr;
  }
  if (doc.SelectItemsByBox(flags) == 1) return nullptr;
  TOutNode* path = doc.HitTestPath();
  if (path == nullptr) ClearOrRefuse(doc);
  return path;
}

}  // namespace

void TDocEdt5::CommitPage() {
  RedrawBackScreen();
  Present();
  CurrentPageOf().PushSnapshot();
}

// ---------------------------------------------------------------------------------------
// Move (state 20)

void TDocEdt5::PageMoveOnLButtonDown(uint32_t flags) {
  PLTC& page = CurrentPageOf();
  if ((flags & kAltFlag) != 0) {
    StartMoveHead();
    return;
  }
  TOutNode* path = PathToEdit(*this, page, flags);
  if (path == nullptr) return;
  const float scale = view.scale;
  if ((flags & kShiftFlag) != 0) {
    const bool selected = (path->flags & kOutSelected) != 0;
    TRectI r{};
    TPolyline* figure = selected ? SelectedPathsFigure(r) : PathFigure(*path, r);
    if (figure == nullptr) return;
    TDragBox box = TDragBox::FromRect(r);
    TPointF worldOffset{};
    DragMove(box, figure, worldOffset);
    FreeChain(figure);
    if (box.IsZero()) {
      Present();
      return;
    }
    const TPointF pivot = PixelToWorld(cur.lastMouse);
    const TPointF offset = DragOffset(box, scale);
    if (selected) {
      MoveSelectedOutNodes(page.paths, offset);
      for (int i = 0; i < box.third; ++i)
        for (TOutNode* n = page.paths; n != nullptr; n = n->next)
          if ((n->flags & kOutSelected) != 0) RotatePoints90(pivot, n->points);
      for (int i = 1; i <= box.fourth; ++i) MirrorSelectedOutNodes(page.paths, pivot, FlipFlag(i));
    } else {
      MovePoints(path->points, offset.x, offset.y);
      for (int i = 0; i < box.third; ++i) RotatePoints90(pivot, path->points);
      for (int i = 1; i <= box.fourth; ++i) MirrorPoints(pivot, path->points, FlipFlag(i));
    }
    CommitPage();
    return;
  }
  std::vector<int32_t> ids;
  TRectI r{};
  TPolyline* figure = PickItemsForDrag(ids, flags, r);
  if (figure == nullptr) return;
  TDragBox box = TDragBox::FromRect(r);
  TPointF worldOffset{};
  DragMove(box, figure, worldOffset);
  FreeChain(figure);
  if (box.IsZero()) {
    Present();
    return;
  }
  const TPointF pivot = PixelToWorld(cur.lastMouse);
  const TPointF offset = DragOffset(box, scale);
  for (int32_t id : ids) {
    page.MoveItem(id, offset.x, offset.y);
    page.TurnItem90(id, pivot, box.third);
    page.MirrorItem(id, pivot, box.fourth);
  }
  if (ids.size() == 1 && box.third == 0 && box.fourth == 0 && IsCtrlDown()) {
    // Pushed no further than its sheet's edge. No free place there: the item stays where it
    // was dropped, with the refusal tone.
    TPointF direction = offset;
    TBoxF sheet;
    const bool onSheet = SheetUnder(page, ids.front(), sheet);
    if (TOutNode::PushApart(page.paths, ids.front(), direction, onSheet ? &sheet : nullptr) < 0) BeepHigh();
  }
  CommitPage();
}

// ---------------------------------------------------------------------------------------
// Copy (state 22)

void TDocEdt5::PageCopyOnLButtonDown(uint32_t flags) {
  PLTC& page = CurrentPageOf();
  if (page.IsSending()) {
    BeepHigh();
    return;
  }
  std::vector<int32_t> ids;
  TRectI r{};
  TPolyline* figure = PickItemsForDrag(ids, flags, r);
  if (figure == nullptr) return;
  TDragBox box = TDragBox::FromRect(r);
  TPointF worldOffset{};
  DragMove(box, figure, worldOffset);
  FreeChain(figure);
  // Flips alone copy nothing: this tool does not mirror.
  if (box.first == 0 && box.second == 0 && box.third == 0) {
    Present();
    return;
  }
  const TPointF pivot = PixelToWorld(cur.lastMouse);
  const TPointF offset = DragOffset(box, view.scale);
  ClearItemSelection();
  for (int32_t id : ids) {
    int32_t newId = id;
    TOutNode* copy = page.CopyItem(newId);
    for (TOutNode* n = copy; n != nullptr; n = n->next) {
      MovePoints(n->points, offset.x, offset.y);
      for (int i = 0; i < box.third; ++i) RotatePoints90(pivot, n->points);
      n->flags |= kOutSelected;
      DrawPagePath(*n);
    }
    AppendOutList(page.paths, copy);
  }
  page.PushSnapshot();
  Present();
}

// ---------------------------------------------------------------------------------------
// Rotate (state 21)

void TDocEdt5::PageRotateOnLButtonDown(uint32_t flags) {
  PLTC& page = CurrentPageOf();
  if (page.IsSending()) {
    BeepHigh();
    return;
  }
  std::vector<int32_t> ids;
  TRectI r{};
  TPolyline* figure = PickItemsForDrag(ids, flags, r);
  if (figure == nullptr) return;
  TPointF centre{(static_cast<float>(r.left) + static_cast<float>(r.right)) / 2.0f,
                 (static_cast<float>(r.top) + static_cast<float>(r.bottom)) / 2.0f};
  const float base = std::atan2(static_cast<float>(cur.lastMouse.y) - centre.y,
                                static_cast<float>(cur.lastMouse.x) - centre.x);
  const float none[2] = {0.0f, 0.0f};
  const float angle = DragRotate(centre, figure, base, none, none);
  FreeChain(figure);
  if (angle == 0.0f || !std::isfinite(angle)) {
    Present();
    return;
  }
  ScreenToWorld(centre);
  SetCurrentRotation(angle);
  for (int32_t id : ids) page.RotateItem(id, centre);
  CommitPage();
}

// ---------------------------------------------------------------------------------------
// Delete (state 23)

void TDocEdt5::PageDeleteOnLButtonDown(uint32_t flags) {
  PLTC& page = CurrentPageOf();
  TOutNode* path = PathToEdit(*this, page, flags);
  if (path == nullptr) return;
  if ((flags & kShiftFlag) == 0) {
    const int32_t id = path->itemId;
    if (page.IsItemSelected(id)) {
      std::vector<int32_t> ids;
      page.SelectedItemIds(ids);
      for (int32_t selected : ids) page.DeleteItem(selected);
    } else {
      page.DeleteItem(id);
    }
  } else if ((path->flags & kOutSelected) == 0) {
    TOutNode::Remove(page.paths, path);
  } else {
    page.DeleteSelectedPaths();
  }
  // The pick slot held the path that may be gone.
  if (picks != nullptr) picks[0].picked = TElemRef();
  CommitPage();
}

// ---------------------------------------------------------------------------------------
// Output attribute (state 30)

void TDocEdt5::PageAttributeOnLButtonDown(uint32_t flags) {
  PLTC& page = CurrentPageOf();
  TOutNode* path = PathToEdit(*this, page, flags);
  if (path == nullptr) return;
  const bool selected = (path->flags & kOutSelected) != 0;
  if (!selected) DrawHighlightStrokes(path->points);
  TPntAtrValues dlg(static_cast<int32_t>(path->Kind()), static_cast<int32_t>(path->ToolType()),
              static_cast<int32_t>((path->flags & kOutToolNumberMask) >> kOutToolNumberShift));
  if (RunPntAtr(dlg, canvas) != kIdOk) {
    Present();
    return;
  }
  const auto type = static_cast<uint32_t>(std::clamp(dlg.toolType, 0, 4));
  bool changed = false;
  if (selected) {
    // The selection goes either way, so the page is drawn again.
    changed = page.SetSelectedToolType(type);
    RedrawBackScreen();
  } else if (path->SetToolType(type, page.cut) != 0) {
    changed = true;
    RedrawBackScreen();
  }
  Present();
  // A step of its own, so that an Undo takes back this change and nothing before it.
  if (changed) page.PushSnapshot();
}

// ---------------------------------------------------------------------------------------
// Assign to an item (state 201)

void TDocEdt5::PageAssignOnLButtonDown(uint32_t flags) {
  PLTC& page = CurrentPageOf();
  TOutNode* target = PathToEdit(*this, page, flags);
  if (target == nullptr) return;
  if (target->Kind() != kOutKindOutline) {
    BeepHigh();
    return;
  }
  const uint32_t carried = target->flags & (kOutSkip | kOutHidden);
  const uint32_t innerType = (page.cut.flags & kCutLines) != 0 ? kToolTypeFullCut : kToolTypePen;
  bool changed = false;
  for (TOutNode* n = page.paths; n != nullptr; n = n->next) {
    if ((n->flags & kOutSelected) == 0 || n == target) continue;
    const uint32_t before = n->flags;
    // The item's own outline pieces stay its outline; an outline brought in becomes an
    // inner line of it.
    if (n->itemId != target->itemId && n->Kind() == kOutKindOutline) {
      n->flags = (n->flags & ~kOutKindMask) | kOutKindInner;
      n->SetToolType(innerType, page.cut);
    }
    n->flags = (n->flags & ~(kOutSkip | kOutHidden | kOutSelected)) | carried;
    if (n->itemId != target->itemId || n->flags != (before & ~kOutSelected)) changed = true;
    n->itemId = target->itemId;
  }
  if (!changed) {
    BeepHigh();
    return;
  }
  CommitPage();
}

// ---------------------------------------------------------------------------------------
// Material border

namespace {

bool Horizontal(TPointF a, TPointF b) { return a.y == b.y; }
bool Vertical(TPointF a, TPointF b) { return a.x == b.x; }

// The click projected onto the segment a-b (clamped to it).
TPointF ProjectOnSegment(TPointF p, TPointF a, TPointF b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float len2 = dx * dx + dy * dy;
  if (!(len2 > 0.0f)) return a;
  const float t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0f, 1.0f);
  return {a.x + t * dx, a.y + t * dy};
}

// Removes the edge from index i - 1 to i of the closed outline; the corner after the edge
// takes the coordinate of the corner before it along the edge's direction, so that the
// outline stays made of horizontal and vertical edges.
void RemoveBorderEdge(std::vector<TPointF>& outline, int i) {
  std::vector<TPointF> ring(outline.begin(), outline.end() - 1);
  const int m = static_cast<int>(ring.size());
  const int ia = (i - 1 + m) % m;
  const int ib = i % m;
  const int before = (ia - 1 + m) % m;
  const int after = (ib + 1) % m;
  const TPointF a = ring[static_cast<std::size_t>(ia)];
  const TPointF b = ring[static_cast<std::size_t>(ib)];
  if (Vertical(a, b)) ring[static_cast<std::size_t>(after)].y = ring[static_cast<std::size_t>(before)].y;
  else if (Horizontal(a, b)) ring[static_cast<std::size_t>(after)].x = ring[static_cast<std::size_t>(before)].x;
  ring.erase(ring.begin() + std::max(ia, ib));
  ring.erase(ring.begin() + std::min(ia, ib));
  ring.push_back(ring.front());
  outline = std::move(ring);
}

std::string PositionText(TPointF p) {
  const float divisor = Dat().DisplayDivisor();
  char text[64];
  std::snprintf(text, sizeof text, "%.1f,%.1f", static_cast<double>(p.x / divisor),
                static_cast<double>(p.y / divisor));
  return text;
}

}  // namespace

int TDocEdt5::EditMaterialBorder(uint32_t flags) {
  PLTC& page = CurrentPageOf();
  TCutSettings& cut = page.cut;
  if ((cut.flags & kCutRuler) != 0 && (flags & kShiftFlag) != 0) {
    cut.rulerOrigin = cur.world;
    RedrawBackScreen();
    Present();
    return 1;
  }
  std::vector<TPointF>& outline = cut.outline;
  if ((cut.flags & kCutBorder) == 0 || outline.size() < 2) return 0;
  int node = 0;
  const int i = PolylineHitsRect(PickBox(kBorderPickPixels), outline, node);
  if (i <= 0 || static_cast<std::size_t>(i) >= outline.size()) return 0;
  const auto ui = static_cast<std::size_t>(i);
  const bool closed = outline.front() == outline.back();

  if ((flags & kAltFlag) != 0) {
    const TPointF p = ProjectOnSegment(cur.world, outline[ui - 1], outline[ui]);
    outline.insert(outline.begin() + i, 2, p);
  } else if ((flags & kCtrlFlag) != 0) {
    if (outline.size() < kMinOutlineForRemoval || !closed) return 1;
    RemoveBorderEdge(outline, i);
  } else {
    // Drag the edge until the button goes up; the closing point follows its first point.
    const bool vertical = Vertical(outline[ui - 1], outline[ui]);
    const bool horizontal = !vertical && Horizontal(outline[ui - 1], outline[ui]);
    const TPointI press = cur.lastMouse;
    const TPointF start = outline[ui];
    const float scale = view.scale;
    bool moved = false;
    for (bool running = true; running;) {
      TMsg m;
      TakeLoopMessage(m);
      switch (m.id) {
        case MsgMouseMove: {
          cur.lastMouse = LoopPoint(m);
          cur.world = PixelToWorld(cur.lastMouse);
          if (scale > 0.0f && (vertical || horizontal)) {
            const std::size_t ends[2] = {ui - 1, ui};
            for (std::size_t e : ends) {
              TPointF& p = outline[e];
              if (vertical)
                p.x = std::clamp(start.x + static_cast<float>(cur.lastMouse.x - press.x) / scale, 0.0f,
                                 std::max(cut.customWidth, 0.0f));
              else
                p.y = std::clamp(start.y + static_cast<float>(press.y - cur.lastMouse.y) / scale, 0.0f,
                                 std::max(cut.customHeight, 0.0f));
              if (closed && e == 0) outline.back() = p;
              if (closed && e == outline.size() - 1) outline.front() = p;
            }
            moved = true;
          }
          RedrawBackScreen();
          Present();
          DrawHighlightStrokes(std::span<const TPointF>(outline).subspan(ui - 1, 2));
          Shell().SetPaneText(4, PositionText(cur.world));
          break;
        }
        case MsgLButtonUp:
        case MsgDeactivated:
          running = false;
          break;
        default:
          break;
      }
    }
    if (moved) RedrawBackScreen();
    Present();
    return 1;
  }
  RedrawBackScreen();
  Present();
  return 1;
}

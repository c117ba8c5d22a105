// The back-screen tools that add paths or combine items: rectangles and circles as new
// layout items, slots along a path, the stacking of selected items into one, and the
// measuring report of an outline or of the whole page.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "geometry/arcs.h"
#include "geometry/chain.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/polygon.h"
#include "geometry/shapes.h"
#include "geometry/transform.h"
#include "model/contour.h"
#include "output/tdocedt5.h"
#include "platform/dialogs.h"
#include "platform/feedback.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "document/units.h"

namespace {

// Runs the back screen's mouse tools for drawing rectangles, circles and slots, fusing several
// items into one, and measuring. The three drawing tools each start on a left press and take
// messages in a loop of their own, redrawing a preview on each move, until a click or a typed size
// ends it; messages they don't handle go to ShapeLoopGoesOn, which decides whether the loop lives
// on. A finished path joins the current page's path list and only then is a snapshot pushed, so a
// cancelled loop leaves no undo step. Stacking rebuilds outlines from crossing pieces, while
// measuring only reads the page.
constexpr uint32_t kCtrlFlag = 0x8u;
constexpr int kStackPickPixels = 5;
constexpr int kMeasurePickPixels = 8;
// A slot shorter than this along its path (1.2 mm) is no slot.
constexpr float kMinSlotLength = 120.0f;
constexpr TColour kSlotPreviewColour = 0xA000A0;
constexpr int kDiameterDialogMode = 2;

// The flag word of a new path: kind, tool type and tool number.
uint32_t PathFlags(uint32_t kind, uint32_t toolType, int32_t number) {
  // Each value is masked after its shift, so one too large for its field loses its high bits
  // instead of spilling into the neighbouring fields.
  return kind | ((toolType << kOutToolTypeShift) & kOutToolTypeMask) |
         ((static_cast<uint32_t>(number) << kOutToolNumberShift) & kOutToolNumberMask);
}

// The same with the tool number of that tool type.
uint32_t NewPathFlags(const TCutSettings& cut, uint32_t kind, uint32_t toolType) {
  // Tool types count from 1 but PenForToolType counts from 0: type 3 asks for index 2. A type
  // outside 1 to 4 gets tool number 0 without a lookup.
  return PathFlags(kind, toolType, toolType >= 1 && toolType <= 4 ? cut.PenForToolType(static_cast<int>(toolType) - 1) : 0);
}

// The page's next item id, which then moves on.
int32_t TakeItemId(PLTC& page) {
  const int32_t id = page.nextItemId;
  // The counter stops at INT32_MAX because going further would overflow a signed integer; from
  // then on the same id is handed out again.
  if (page.nextItemId < INT32_MAX) ++page.nextItemId;
  return id;
}

// Puts the prompt pane's text back when a loop ends.
std::string Printf(const char* format, auto... values) {
  // snprintf cuts longer text at 511 bytes and still ends it with a null, so a long report is
  // shortened and never overruns the buffer.
  char text[512];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

// Turns NaN and infinity into 0 so that a report shows a plain number, and widens to the double
// that %f takes.
double D(float v) { return std::isfinite(v) ? static_cast<double>(v) : 0.0; }

}  // namespace

// ---------------------------------------------------------------------------------------
// The loop frame of the shape and slot tools

bool TDocEdt5::ShapeLoopGoesOn(const TMsg& m) {
  // False ends the caller's loop. Since the callers set their new path only on a click or a typed
  // size, ending through here adds nothing to the page.
  switch (m.id) {
    case MsgDeactivated:
      return false;
    case MsgKeyDown:
      return m.wparam != KeyEscape;
    case MsgRButtonDown: {
      TPointI shift;
      // A right press is handed to LoopPan, whose result decides: nonzero keeps the tool running,
      // zero ends it.
      return LoopPan(m, shift) != 0;
    }
    case MsgMButtonDown: {
      const TPointI at = LoopPoint(m);
      ZoomDrag(at.x, at.y);
      return true;
    }
    default:
      return true;
  }
}

// ---------------------------------------------------------------------------------------
// Rectangle (state 9)

TOutNode* TDocEdt5::AddRectanglePath(float length, float width, TPointF start, TPointF cursor) {
  // Written as !(x > 0) so that NaN is refused along with zero and negative sizes. The test comes
  // before TakeItemId, so a refused rectangle uses up no item id.
  if (!(length > 0.0f) || !(width > 0.0f) || !std::isfinite(length) || !std::isfinite(width)) return nullptr;
  PLTC& page = CurrentPageOf();
  std::vector<TPointF> points;
  // The cursor is passed along with the size because length and width are unsigned; only its
  // position relative to start tells which way the rectangle extends.
  RectAtCorner(points, cursor, start, length, width);
  const uint32_t flags = NewPathFlags(page.cut, kOutKindOutline, static_cast<uint32_t>(Dat().NewPathToolType()));
  return NewOutNode(page.paths, points, flags, TakeItemId(page));
}

void TDocEdt5::PageRectangleOnLButtonDown(uint32_t) {
  PLTC& page = CurrentPageOf();
  if (page.IsSending()) {
    BeepHigh();
    return;
  }
  // Copied because the loop overwrites cur.world on every move, while the fixed corner must stay
  // where the button first went down.
  const TPointF start = cur.world;
  TPaneKeeper prompt(lastPrompt);
  Shell().SetPaneText(3, " 请选择矩形的长与宽！");
  float length = 0.0f, width = 0.0f;
  TOutNode* added = nullptr;
  for (bool running = true; running;) {
    TMsg m;
    TakeLoopMessage(m);
    switch (m.id) {
      case MsgMouseMove: {
        cur.lastMouse = LoopPoint(m);
        cur.world = PixelToWorld(cur.lastMouse);
        // The size is the absolute distance on each axis: from start (100, 100) to cursor (400,
        // -100) it is 300 by 200.
        length = std::fabs(cur.world.x - start.x);
        width = std::fabs(cur.world.y - start.y);
        std::vector<TPointF> rubber;
        RectAtCorner(rubber, cur.world, start, length, width);
        BeginRubberBand();
        DrawPolylineWork(rubber);
        ShowCursorSize(ToDisplayLength(length), ToDisplayLength(width));
        EndRubberBand();
        break;
      }
      case MsgKeyDown:
        if (m.wparam == KeySpace) {
          // The dialog opens with the dragged size as its starting values. A zero result leaves
          // the loop running with that size unchanged; otherwise the typed size is laid out
          // towards the last cursor position.
          std::array<float, 2> typed{length, width};
          if (InputLengthWidth(typed, 0) != 0) {
            added = AddRectanglePath(typed[0], typed[1], start, cur.world);
            running = false;
          }
          break;
        }
        running = ShapeLoopGoesOn(m);
        break;
      case MsgLButtonDown:
        cur.lastMouse = LoopPoint(m);
        cur.world = PixelToWorld(cur.lastMouse);
        // Length and width are those of the last mouse move. A click before any move still has 0
        // by 0, which AddRectanglePath refuses, so the tool ends without a path.
        added = AddRectanglePath(length, width, start, cur.world);
        running = false;
        break;
      default:
        running = ShapeLoopGoesOn(m);
        break;
    }
  }
  if (added != nullptr) {
    DrawPagePath(*added);
    page.PushSnapshot();
  }
  Present();
}

// ---------------------------------------------------------------------------------------
// Circle (state 7)

TOutNode* TDocEdt5::NewCirclePath(TPointF centre, float diameter) {
  // Refuses NaN, infinity, zero and negative diameters before any points are built or an item id
  // is taken.
  if (!std::isfinite(diameter) || !(diameter > 0.0f)) return nullptr;
  std::vector<TPointF> points;
  if (EllipsePolygon(points, diameter, diameter) == 0) return nullptr;
  // EllipsePolygon is given only the two diameters, so the points are shifted to the centre
  // afterwards.
  MovePoints(points, centre.x, centre.y);
  PLTC& page = CurrentPageOf();
  // The node is made on a local list head, so it is not yet on the page. The caller owns the
  // result and must append it to page.paths itself, as PageCircleOnLButtonDown does after drawing
  // it.
  TOutNode* unlinked = nullptr;
  return NewOutNode(unlinked, points,
                    NewPathFlags(page.cut, kOutKindOutline, static_cast<uint32_t>(Dat().NewPathToolType())),
                    TakeItemId(page));
}

void TDocEdt5::PageCircleOnLButtonDown(uint32_t) {
  PLTC& page = CurrentPageOf();
  if (page.IsSending()) {
    BeepHigh();
    return;
  }
  const TPointF centre = cur.world;
  TPaneKeeper prompt(lastPrompt);
  Shell().SetPaneText(3, " 请选择圆的直径！");
  float diameter = 0.0f;
  TOutNode* added = nullptr;
  for (bool running = true; running;) {
    TMsg m;
    TakeLoopMessage(m);
    switch (m.id) {
      case MsgMouseMove: {
        cur.lastMouse = LoopPoint(m);
        cur.world = PixelToWorld(cur.lastMouse);
        // The cursor lies on the rim, so the diameter is twice its distance from the centre:
        // centre (0, 0) and cursor (300, 400) are 500 apart and give 1000.
        diameter = 2.0f * Distance(centre, cur.world);
        BeginRubberBand();
        FillPointMarkSmall(centre);
        std::vector<TPointF> circle;
        if (EllipsePolygon(circle, diameter, diameter) > 0) {
          MovePoints(circle, centre.x, centre.y);
          buffers.work.SelectPen(TPen{PenSolid, 1, Dat().currentColour});
          DrawPolylineWork(circle);
        }
        ShowCursorLength(diameter / 100.0f);
        EndRubberBand();
        break;
      }
      case MsgKeyDown:
        if (m.wparam == KeySpace) {
          float typed = diameter;
          if (InputDistance(typed, kDiameterDialogMode) != 0) {
            // Only a typed diameter is remembered here; one set by dragging leaves circleDiameter
            // as it was.
            Dat().circleDiameter = typed;
            added = NewCirclePath(centre, typed);
            running = false;
          }
          break;
        }
        running = ShapeLoopGoesOn(m);
        break;
      case MsgLButtonDown:
        added = NewCirclePath(centre, diameter);
        running = false;
        break;
      default:
        running = ShapeLoopGoesOn(m);
        break;
    }
  }
  if (added != nullptr) {
    DrawPagePath(*added);
    AppendOutNode(page.paths, added);
    page.PushSnapshot();
  }
  Present();
}

// ---------------------------------------------------------------------------------------
// Slot line (state 142)

void TDocEdt5::PageSlotLineOnLButtonDown(uint32_t) {
  PLTC& page = CurrentPageOf();
  if (page.IsSending()) {
    BeepHigh();
    return;
  }
  TOutNode* path = HitTestPath();
  if (path == nullptr || (path->Kind() != kOutKindOutline && path->Kind() != kOutKindInner) ||
      path->points.size() < 2)
    return;
  // The loop works from its own copy of the points and item id, so it doesn't reach through the
  // hit path again while messages are being handled.
  const std::vector<TPointF> base = path->points;
  const int32_t itemId = path->itemId;
  const TDat& dat = Dat();
  TPointF p0 = cur.world;
  const float s0 = ArcLengthAtNearest(p0, base);
  const bool sharp = dat.HasOption(kOptSharpSlots);

  // The slot from s0 to the point nearest the cursor, on the cursor's side.
  struct TAim {
    // One trial slot: s1 is its end as a length along the base path, and an empty outline means
    // there is nothing to draw or add.
    float s1 = 0;
    std::vector<TPointF> outline;
  };
  // Shared by the preview and the final click, so the slot added is built just as it was shown.
  auto aim = [&](TPointF cursor) {
    TAim a;
    int side = 0;
    TPointF foot, on;
    PerpendicularFoot(base, side, cursor, foot, on);
    TPointF q = cursor;
    a.s1 = ArcLengthAtNearest(q, base);
    // The sign of the width selects the side of the path: side 1 negates slotDepth, any other
    // result uses it as it stands.
    const float width = side == 1 ? -dat.slotDepth : dat.slotDepth;
    // q goes in as the cursor and is measured against it afterwards, so this relies on
    // ArcLengthAtNearest moving q onto the path. With a depth of 300, a cursor 450 from the path
    // counts as far and one 200 away does not.
    const bool far = Distance(cursor, q) > std::fabs(dat.slotDepth);
    // Fewer than two points make no line to widen, as when the cursor is level with the start; the
    // outline is then emptied, which both callers test for.
    if (SubPolyline(s0, a.s1, a.outline, base) >= 2)
      SlotOutline(a.outline, 0, width, dat.markAngle, far ? 1 : 0, sharp ? 1 : 0);
    else
      a.outline.clear();
    return a;
  };

  TOutNode* added = nullptr;
  for (bool running = true; running;) {
    TMsg m;
    TakeLoopMessage(m);
    switch (m.id) {
      case MsgMouseMove: {
        cur.lastMouse = LoopPoint(m);
        const TAim a = aim(PixelToWorld(cur.lastMouse));
        BeginRubberBand();
        if (!a.outline.empty()) {
          buffers.work.SelectPen(TPen{PenSolid, 1, kSlotPreviewColour});
          DrawPolylineWork(a.outline);
        }
        EndRubberBand();
        break;
      }
      case MsgLButtonDown: {
        cur.lastMouse = LoopPoint(m);
        const TAim a = aim(PixelToWorld(cur.lastMouse));
        // Cleared before the length test, so a click that is too short also ends the tool. Lengths
        // are compared without sign, since the slot may run either way: from 500 to 610 is 110 and
        // is refused, to 620 is 120 and passes.
        running = false;
        if (std::fabs(s0 - a.s1) < kMinSlotLength || a.outline.empty()) break;
        // The tool type of new paths, with the full-cut knife whatever that type.
        const uint32_t flags = PathFlags(kOutKindSlot, static_cast<uint32_t>(dat.NewPathToolType()),
                                         page.cut.PenForToolType(kToolTypeFullCut - 1));
        // The slot takes the item id of the path it was drawn on, so it belongs to that item and
        // no new id is used.
        added = NewOutNode(page.paths, a.outline, flags, itemId);
        break;
      }
      default:
        running = ShapeLoopGoesOn(m);
        break;
    }
  }
  if (added != nullptr) {
    DrawPagePath(*added);
    page.PushSnapshot();
  }
  Present();
}

// ---------------------------------------------------------------------------------------
// Stacking (state 164)

namespace {

bool BoxContains(const TBoxF& outer, const TBoxF& inner) {
  return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && outer.x1 >= inner.x1 && outer.y1 >= inner.y1;
}

// The item id sits above the low 8 bits of the source word: 0x0503 gives item 5.
int32_t SourceItem(const ContourNode& n) { return static_cast<int32_t>(n.source.word >> 8); }

// Frees the pieces whose mid-length point lies inside an outline of another item.
void DropCoveredPieces(ContourNode*& list, const PLTC& page) {
  // Walks by the address of the link, so the first piece is removed like any other. After a
  // removal link stays put, because it now holds the following piece, which must be tested too.
  for (ContourNode** link = &list; *link != nullptr;) {
    ContourNode* n = *link;
    int index = 0;
    const TPointF mid = MidLengthPoint(n->points, index);
    if (page.PointInOtherOutline(mid, SourceItem(*n))) *link = FreeContourNode(n);
    else link = &n->next;
  }
}

}  // namespace

void TDocEdt5::PageStackOnLButtonDown(uint32_t flags) {
  PLTC& page = CurrentPageOf();
  if (page.IsSending()) {
    BeepHigh();
    return;
  }
  int32_t count = 0;
  TOutNode* hit = nullptr;
  const int32_t clicked = page.ItemAtRect(count, hit, PickBox(kStackPickPixels));
  if (clicked < 0 || hit == nullptr) {
    TRectI r{};
    DragRubberBand(r);
    SelectPathsTouchingRect(page.paths, ScreenRectToWorld(r), (flags & kCtrlFlag) != 0);
    return;
  }
  // The clicked item goes first and its id survives the stacking. If it isn't part of the
  // selection the list holds it alone, and the tool beeps and stops below.
  std::vector<int32_t> ids{clicked};
  if (page.IsItemSelected(clicked)) {
    std::vector<int32_t> selected;
    page.SelectedItemIds(selected);
    for (int32_t id : selected)
      if (id != clicked) ids.push_back(id);
  }
  if (ids.size() < 2) {
    BeepHigh();
    return;
  }

  TBusyCursor busy;
  ContourNode* pieces = page.ClosedOutlinesOfItems(ids);
  // The split has to come before the covered pieces are dropped: once cut at the crossings, a
  // piece no longer passes from inside an outline to outside it, so testing its midpoint settles
  // the whole piece. That test reads the outlines on the page, which is why the old ones are
  // removed only later.
  SplitChainsAtCrossings(pieces);
  DropCoveredPieces(pieces, page);
  TPolyline* loops = LinkChainsIntoLoops(pieces);
  FreeContourList(pieces);
  if (loops == nullptr) {
    // Nothing to build the new outline from: the items stay as they are.
    BeepHigh();
    return;
  }

  // The outer loop: the one whose box holds the boxes of every loop met so far.
  const TPolyline* outer = loops;
  TBoxF met{};
  BoundingBox(met, loops->points);
  for (const TPolyline* l = loops->next; l != nullptr; l = l->next) {
    TBoxF box{};
    BoundingBox(box, l->points);
    // Compared with the union of the boxes so far, before this box is added to it. With spans
    // 10-20, 0-50 and 60-70, the second holds the first and becomes outer; the third doesn't hold
    // 0-50, so the second stays.
    if (BoxContains(box, met)) outer = l;
    met = {std::min(met.x0, box.x0), std::min(met.y0, box.y0), std::max(met.x1, box.x1), std::max(met.y1, box.y1)};
  }

  // These flags serve only if none of the stacked items has an outline path; otherwise the last
  // outline met in the list supplies them, less its selected bit.
  uint32_t outlineFlags = NewPathFlags(page.cut, kOutKindOutline, kToolTypeFullCut);
  std::vector<TOutNode*> outlines;
  for (TOutNode* n = page.paths; n != nullptr; n = n->next) {
    if (std::find(ids.begin(), ids.end(), n->itemId) == ids.end()) continue;
    // Every path of the stacked items moves to the clicked id, so inner paths and slots stay on
    // the page as parts of the merged item; only the outlines are replaced.
    n->itemId = clicked;
    if (n->Kind() != kOutKindOutline) continue;
    outlineFlags = n->flags & ~kOutSelected;
    outlines.push_back(n);
  }
  // Removed after the walk, not during it, since the walk still needs each node's next pointer.
  for (TOutNode* n : outlines) RemoveOutNode(page.paths, n);
  for (const TPolyline* l = loops; l != nullptr; l = l->next) {
    // The other loops keep the tool bits of the outer one and change only their kind, to inner.
    const uint32_t f = l == outer ? outlineFlags : (outlineFlags & ~kOutKindMask) | kOutKindInner;
    NewOutNode(page.paths, l->points, f, clicked);
  }
  FreeChain(loops);
  // The pick may still refer to an outline that was just removed, so it is cleared before the
  // redraw.
  if (picks != nullptr) picks[0].picked = TElemRef();
  RedrawBackScreen();
  Present();
  // One step of the ring, so that an Undo takes back the stacking and nothing before it.
  page.PushSnapshot();
}

// ---------------------------------------------------------------------------------------
// Measure (state 31)

void TDocEdt5::PageMeasureOnLButtonDown(uint32_t) {
  // A nonzero result means the drag did the measuring itself; otherwise the press is treated as a
  // click on an outline or on the empty page.
  if (DragMeasure() != 0) {
    Present();
    return;
  }
  PLTC& page = CurrentPageOf();
  int32_t count = 0;
  TOutNode* hit = nullptr;
  const std::string lengthUnit = LengthUnitName();
  const std::string areaUnit = AreaUnitName();
  page.ItemAtRect(count, hit, PickBox(kMeasurePickPixels));
  if (hit != nullptr && hit->Kind() == kOutKindOutline && !hit->points.empty()) {
    HatchPolygon(hit->points);
    TBoxF box{};
    BoundingBox(box, hit->points);
    // The field stores one less than the number of pieces: 0 means one piece, 1 means two.
    const int pieces = static_cast<int>((hit->flags & kOutPairMask) >> kOutPairShift) + 1;
    const std::string text =
        Printf("净耗料：%f %s\n周长%7.2f %s\n长%7.2f %s 宽%7.2f %s\n片数：%d", D(ToAreaUnit(PolygonAreaScan(hit->points))),
               areaUnit.c_str(), D(ToLengthUnit(PolylineLength(hit->points))), lengthUnit.c_str(),
               D(ToLengthUnit(box.x1 - box.x0)), lengthUnit.c_str(), D(ToLengthUnit(box.y1 - box.y0)),
               lengthUnit.c_str(), pieces);
    ShowMessageBox(text, "测量结果", BoxOk, BoxIconNone);
    Present();
    return;
  }
  // The whole page: every item by its first outline, times its pieces per pair.
  std::vector<int32_t> ids;
  page.AllItemIds(ids);
  float area = 0.0f, perimeter = 0.0f;
  for (int32_t id : ids) {
    const TOutNode* outline = nullptr;
    for (const TOutNode* n = page.paths; n != nullptr && outline == nullptr; n = n->next)
      if (n->itemId == id && n->Kind() == kOutKindOutline) outline = n;
    // An item without an outline adds nothing to the area or the perimeter.
    if (outline == nullptr) continue;
    const int perPair = static_cast<int>((outline->flags & kOutPairMask) >> kOutPairShift) + 1;
    area += PolygonAreaScan(outline->points) * static_cast<float>(perPair);
    perimeter += PolylineLength(outline->points);
  }
  const int pieces = static_cast<int>(ids.size());
  const TPointF sheet = page.cut.SheetSize();
  const float sheetArea = sheet.x * sheet.y;
  // A fraction, not a percentage: an area of 300000 on a 1000 by 1000 sheet gives 0.3. A sheet
  // with no area gives 0 instead of dividing by zero.
  const float use = sheetArea > 0.0f ? area / sheetArea : 0.0f;
  const std::string text =
      Printf("总净耗料：%f %s\n总片数%d\n规格%.2f x %.2f(%s)  总用量%f\n总周长%7.2f %s", D(ToAreaUnit(area)),
             areaUnit.c_str(), pieces, D(ToLengthUnit(sheet.x)), D(ToLengthUnit(sheet.y)), areaUnit.c_str(), D(use),
             D(ToLengthUnit(perimeter)), lengthUnit.c_str());
  ShowMessageBox(text, "测量结果", BoxOk, BoxIconNone);
  Present();
}

// 排刀, the knife layout of one item with its modal preview, and 算料, material use: the
// item repeated over the sheet of the other page's device and drawn onto that page.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "geometry/chain.h"
#include "geometry/font.h"
#include "geometry/measures.h"
#include "geometry/polygon.h"
#include "geometry/transform.h"
#include "model/kindxform.h"
#include "output/knifelayout.h"
#include "output/tdocrng.h"
#include "platform/dialogs.h"
#include "platform/feedback.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/windows.h"
#include "document/units.h"

namespace {

constexpr uint32_t kCtrlFlag = 0x8u;
constexpr float kArrowStep = 40.0f;                   // 0.4 mm per arrow key
constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;
constexpr int kPickPixels = 4;

// The flag bits hold the count less one: a field of 0 is one piece per pair, 1 is two.
int PiecesPerPair(uint32_t flags) { return static_cast<int>((flags & kOutPairMask) >> kOutPairShift) + 1; }

// Gives the first record of the item, or null when it has none; the page keeps the record, and
// callers write through the pointer.
TKnifeLayout* FindKnifeLayout(PLTC& page, int32_t itemId) {
  for (TKnifeLayout* k = page.knifeLayouts; k != nullptr; k = k->next)
    if (k->itemId == itemId) return k;
  return nullptr;
}

std::string Format(const char* format, auto... values) {
  char buf[512];
  const int n = std::snprintf(buf, sizeof buf, format, values...);
  // snprintf returns the length the whole text would need, so a longer text is cut to the 511
  // characters that fit; a failed format gives an empty string.
  return n > 0 ? std::string(buf, static_cast<std::size_t>(std::min(n, static_cast<int>(sizeof buf) - 1))) : std::string();
}

// A zero divisor or a quotient that is not finite gives 0, so the figures on show never read as
// infinity when no copy fits the sheet.
double Ratio(double a, double b) { return b != 0 && std::isfinite(a / b) ? a / b : 0.0; }
// Pieces per sheet: the covered area is whole copies' areas, so the count is whole; the float
// sums only add noise to it.
double WholeCount(double covered, double pieceArea) { return std::round(Ratio(covered, pieceArea)); }

bool InBox(TPointF p, const TBoxF& b) { return p.x >= b.x0 && p.x <= b.x1 && p.y >= b.y0 && p.y <= b.y1; }

// The offset, a whole number of sheet widths from 0, that puts the figure (the paths from
// figure on) where its box meets the box of no path of the page: on the first sheet from
// the left that holds nothing of it, at worst past everything.
float FreeSheetOffset(const PLTC& page, const TOutNode* figure, float sheetWidth) {
  // The figure must not be in page.paths yet, or it would meet its own box on its own sheet.
  TBoxF box{};
  bool any = false;
  for (const TOutNode* n = figure; n != nullptr; n = n->next) {
    if (n->points.empty()) continue;
    if (!any) BoundingBox(box, n->points);
    else ExtendBox(box, n->points);
    any = true;
  }
  if (!any || !(sheetWidth > 0) || !std::isfinite(sheetWidth)) return 0;
  std::vector<TBoxF> taken;
  float right = box.x0;
  for (const TOutNode* n = page.paths; n != nullptr; n = n->next) {
    if (n->points.empty()) continue;
    TBoxF b;
    BoundingBox(b, n->points);
    taken.push_back(b);
    right = std::max(right, b.x1);
  }
  // With the figure's left edge at 0, a sheet width of 100000 and paths reaching to 250000, this
  // is ceil(2.5) + 1 = 4. Offset 300000 is already clear of everything, so the loop ends by k = 3.
  // As right starts at box.x0, at least k = 0 is tried.
  const float past = std::ceil((right - box.x0) / sheetWidth) + 1;
  if (!std::isfinite(past)) return 0;
  // Bounds the search when the sheet is tiny beside what the page holds; the offset past
  // everything is then used instead.
  constexpr float kMostSheets = 10000;
  for (float k = 0; k < std::min(past, kMostSheets); ++k) {
    const float dx = k * sheetWidth;
    const bool meets = std::any_of(taken.begin(), taken.end(), [&](const TBoxF& b) {
      // Strict comparisons: boxes that only touch along an edge do not meet, so a figure may stand
      // directly against its neighbour.
      return b.x0 < box.x1 + dx && b.x1 > box.x0 + dx && b.y0 < box.y1 && b.y1 > box.y0;
    });
    if (!meets) return dx;
  }
  return past * sheetWidth;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Knife layout

void TDocRng::KnifeLayoutOnLButtonDown(uint32_t flags) {
  PLTC& page = CurrentPageOf();
  PLTC& other = pages[cur.currentPage == 1 ? 0u : 1u];
  int32_t count = 0;
  TOutNode* node = nullptr;
  const int32_t itemId = page.ItemAtRect(count, node, PickBox(kPickPixels));
  if (itemId < 0 || node == nullptr || node->Kind() != kOutKindOutline) return;
  if (page.IsSending()) {
    BeepHigh();
    return;
  }
  TKnifeLayout* existing = FindKnifeLayout(page, itemId);
  TKnifeLayout buffer;
  // The preview edits this buffer, not the page's record, so a cancel needs nothing undone. Item
  // id -1 marks a new record for the preview; a copied record drops its link, as the buffer is not
  // part of the list.
  if ((flags & kCtrlFlag) != 0 || existing == nullptr) {
    buffer.flags = node->flags & kOutPairMask;
    buffer.itemId = -1;
    buffer.edgeSpacing = Dat().safetyDistance / 2;
  } else {
    buffer = *existing;
    buffer.next = nullptr;
  }
  const TPointF sheet = other.cut.SheetSize();
  // The size is read again for an existing record too, so a layout follows a change of the other
  // page's sheet.
  buffer.sheetWidth = sheet.x;
  buffer.sheetHeight = sheet.y;
  TBoxF box;
  BoundingBox(box, node->points);
  const TPointF centre{(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
  // The angle is the turn added in this preview, counted from the item as it now lies on the page,
  // so 0 means that the item's points stay untouched.
  float angle = 0;
  const TOutNode outline = *node;   // the preview works on its own copy of the points
  if (KnifeLayoutPreview(outline, centre, angle, buffer) == 0) {
    Present();
    return;
  }
  const bool turned = angle != 0;
  if (turned) {
    // RotateItem is given only the item and the centre; the angle has to be set beforehand.
    SetCurrentRotation(angle);
    page.RotateItem(itemId, centre);
    RedrawBackScreen();
  }
  Present();
  buffer.itemId = itemId;
  if (existing != nullptr) {
    // Also after Ctrl: one record per item, or the old one would hide the new.
    TKnifeLayout* link = existing->next;
    *existing = buffer;
    // The assignment above also copied the buffer's null link; without putting the old one back,
    // the records after this one would be lost.
    existing->next = link;
  } else {
    NewKnifeLayout(page.knifeLayouts, buffer);
  }
  // The record belongs to the page file; a turned item is one step of the undo ring.
  if (turned) page.PushSnapshot();
  page.modified = 1;
}

// Runs its own message loop until a key or a deactivation sets the result. The shapes in c are
// rebuilt only by a turn; other changes go into the record and derive the copies anew. The record
// and angle are changed in place even when the result is 0, so the caller passes copies it can
// throw away.
int TDocRng::KnifeLayoutPreview(const TOutNode& outline, TPointF centre, float& angle, TKnifeLayout& record) {
  TKnifeCopies c;
  if (!MakeKnifeShapes(c, outline.points, angle)) {
    BeepHigh();
    return 0;
  }
  DeriveKnifeCopies(c, record, 0, record.itemId == -1);
  TShellHooks& shell = Shell();
  const int pieces = PiecesPerPair(record.flags);
  int active = 0;            // 0 the base copy, 1 the twin (B), 2 the second row (D), 3 the next pair (F)
  bool previewMode = false;
  bool dragging = false;
  float lastCovered = -1;    // the covered area of the last preview-mode count
  // These tables are read by active. With active at 2, the arrows move reference 3, the second row
  // is highlighted, and the copies are derived from stage 2 on.
  static constexpr int kRefIndex[] = {0, 1, 3, 5};
  static constexpr int kCopyIndex[] = {kCopyBase, kCopyTwin, kCopyRow2, kCopyPair};
  static constexpr int kDeriveFrom[] = {0, 1, 2, 3};

  // Layout mode shows the copies over the item; preview mode the sheet at the page origin.
  auto shiftOf = [&] { return TPointF{centre.x - c.o.x, centre.y - c.o.y}; };
  // Moves a copy of the points, so that the shapes in c stay in their local frame, in which the
  // reference points are held too.
  auto drawShifted = [&](const std::vector<TPointF>& pts, TPointF shift) {
    std::vector<TPointF> moved = pts;
    for (TPointF& p : moved) p = {p.x + shift.x, p.y + shift.y};
    DrawPolylineWork(moved);
  };
  auto show = [&] {
    BeginRubberBand();
    if (!previewMode) {
      const TPointF shift = shiftOf();
      for (int i = 0; i < kCopyCount; ++i) {
        const bool isActive = i == kCopyIndex[active];
        buffers.work.SelectPen(Dat().PenAt(isActive ? kPenHighlight : kPenEditPolyline));
        drawShifted(c.copies[static_cast<std::size_t>(i)], shift);
      }
      EndRubberBand();
      float cellArea = 0;
      const float share = KnifeCellCoverage(c, record, cellArea);
      shell.SetPaneText(3, Format("按空格键预览...%f%% %f 按回车键确定/ESC键取消!", static_cast<double>(share * 100),
                                  static_cast<double>(ToAreaUnit(cellArea))));
      return;
    }
    TPolyline* chain = nullptr;
    // RepeatOnSheet fills chain with the copies to draw and returns the area they cover; the chain
    // is freed once drawn, as each redraw makes a new one.
    const float covered = RepeatOnSheet(outline.points, angle, record, chain);
    lastCovered = covered;
    buffers.work.SelectPen(Dat().PenAt(kPenHighlight));
    const std::vector<TPointF> sheet{{0, 0}, {record.sheetWidth, 0}, {record.sheetWidth, record.sheetHeight},
                                     {0, record.sheetHeight}, {0, 0}};
    DrawPolylineWork(sheet);
    buffers.work.SelectPen(Dat().PenAt(kPenEditPolyline));
    for (const TPolyline* p = chain; p != nullptr; p = p->next) DrawPolylineWork(p->points);
    FreeChain(chain);
    EndRubberBand();
    // Widened before multiplying, since the product of two sheet sizes in 0.01 mm can pass what a
    // float holds exactly.
    const double sheetArea = static_cast<double>(record.sheetWidth) * record.sheetHeight;
    // The use per pair is in sheets: with 40 copies on the sheet and 2 pieces per pair it is 2 /
    // 40 = 0.05.
    shell.SetPaneText(3, Format("片数:%f  利用率:%f%%  片数/双:%d  用量/双:%f  %dx%d", WholeCount(covered, c.pieceArea),
                                Ratio(covered, sheetArea) * 100, pieces, Ratio(pieces * static_cast<double>(c.pieceArea), covered),
                                record.rows, record.perRow));
  };
  // The active reference point put at p (local frame), with the leftward limits.
  auto moveReference = [&](TPointF p) {
    TPointF& ref = record.reference[static_cast<std::size_t>(kRefIndex[active])];
    ref = p;
    // The second row may not go left of reference 2, nor the next pair left of reference 0; for
    // the twin the limit is minus infinity, which stops nothing.
    const float limit = active == 2 ? record.reference[2].x : active == 3 ? record.reference[0].x : -INFINITY;
    if (ref.x < limit) {
      ref.x = limit;
      BeepLow();
    }
    DeriveKnifeCopies(c, record, kDeriveFrom[active], false);
  };
  auto turnTo = [&](float newAngle) {
    TKnifeCopies turned;
    // Built aside first: when the shapes cannot be made at the new angle, angle and c keep their
    // last good state. After success every copy has turned, so all are derived from stage 0.
    if (!MakeKnifeShapes(turned, outline.points, newAngle)) {
      BeepHigh();
      return;
    }
    angle = newAngle;
    c = std::move(turned);
    DeriveKnifeCopies(c, record, 0, false);
  };

  show();
  int result = -1;
  while (result < 0) {
    TMsg m;
    TakeLoopMessage(m);
    switch (m.id) {
      case MsgKeyDown: {
        const bool ctrl = (m.keyState & KeyStateCtrl) != 0;
        const bool shift = (m.keyState & KeyStateShift) != 0;
        switch (m.wparam) {
          case KeyTab:
            // A switch during a drag would let the mouse carry on with another copy's reference
            // point.
            if (dragging) break;
            // Adding 3 modulo 4 is a step back that never goes negative: from 0 it leads to 3.
            active = (active + (shift ? 3 : 1)) % 4;
            show();
            break;
          case KeyLeft:
          case KeyRight:
          case KeyUp:
          case KeyDown: {
            if (ctrl && (m.wparam == KeyLeft || m.wparam == KeyRight)) {
              turnTo(angle + (m.wparam == KeyLeft ? kDegree : -kDegree));
              show();
              break;
            }
            // The base copy stays centred on the item, so it can be turned but not shifted.
            if (active == 0) {
              BeepHigh();
              break;
            }
            TPointF p = record.reference[static_cast<std::size_t>(kRefIndex[active])];
            if (m.wparam == KeyLeft) p.x -= kArrowStep;
            else if (m.wparam == KeyRight) p.x += kArrowStep;
            else if (m.wparam == KeyUp) p.y += kArrowStep;
            else p.y -= kArrowStep;
            moveReference(p);
            show();
            break;
          }
          case '1':
          case '2':
          case '3':
            // Both bits are cleared first, so the keys exclude each other: 1 leaves neither, 2
            // sets the twin, 3 sets both.
            record.flags &= ~(kKnifeTwin | kKnifeAlternate);
            if (m.wparam == '2') record.flags |= kKnifeTwin;
            if (m.wparam == '3') record.flags |= kKnifeTwin | kKnifeAlternate;
            DeriveKnifeCopies(c, record, 0, false);
            show();
            break;
          case KeySpace:
            previewMode = !previewMode;
            show();
            break;
          case KeyReturn:
            result = 1;
            break;
          case KeyEscape:
            result = 0;
            break;
          default:
            break;
        }
        break;
      }
      case MsgDeactivated:
        result = 0;
        break;
      case MsgLButtonDown: {
        cur.lastMouse = LoopPoint(m);
        const TPointF shift = shiftOf();
        const TPointF ref = record.reference[static_cast<std::size_t>(kRefIndex[active])];
        // The reference point is moved from the local frame to the page before the test. Preview
        // mode draws the sheet at the page origin instead, where this shift does not apply.
        if (!previewMode && InBox({ref.x + shift.x, ref.y + shift.y}, PickBox(kPickPixels))) dragging = true;
        break;
      }
      case MsgLButtonUp:
        dragging = false;
        break;
      case MsgMouseMove: {
        cur.lastMouse = LoopPoint(m);
        if (!dragging) break;
        const TPointF world = PixelToWorld(cur.lastMouse);
        if (active == 0) {
          // The direction from the centre to the mouse becomes the angle itself, not an addition
          // to the angle at the start of the drag.
          turnTo(SegmentAngle(centre, world));
        } else {
          // The reverse of the shift used for drawing: with a shift of (4000, 2000), the mouse at
          // (4600, 2500) puts the reference at (600, 500).
          const TPointF shift = shiftOf();
          moveReference({world.x - shift.x, world.y - shift.y});
        }
        show();
        break;
      }
      case MsgRButtonDown: {
        TPointI moved;
        LoopPan(m, moved);
        // The view has changed, so the page behind the copies is drawn anew before show puts them
        // on top.
        RedrawBackScreen();
        show();
        break;
      }
      case MsgMButtonDown: {
        const TPointI at = LoopPoint(m);
        ZoomDrag(at.x, at.y);
        RedrawBackScreen();
        show();
        break;
      }
      default:
        break;
    }
  }
  // Done before the result is looked at, so the pane loses the layout's figures after a cancel
  // too.
  shell.SetPaneText(3, LoadString(defaultPrompt));
  if (result == 0) return 0;
  // The share of the used material that one piece takes: 40 copies give 0.025. It is 0 if preview
  // mode was never shown, as lastCovered is then still -1.
  record.usePerPiece = lastCovered > 0 ? static_cast<float>(Ratio(c.pieceArea, lastCovered)) : 0.0f;
  return 1;
}

// ---------------------------------------------------------------------------------------
// Material use

void TDocRng::MaterialUseOnLButtonDown(uint32_t) {
  PLTC& page = CurrentPageOf();
  PLTC& other = pages[cur.currentPage == 1 ? 0u : 1u];
  int32_t count = 0;
  TOutNode* node = nullptr;
  const int32_t itemId = page.ItemAtRect(count, node, PickBox(kPickPixels));
  if (itemId < 0) {
    // Every outline's item must have its knife layout; the sum of their use per pair.
    double total = 0;
    const TKnifeLayout* last = nullptr;
    for (const TOutNode* n = page.paths; n != nullptr; n = n->next) {
      if (n->Kind() != kOutKindOutline) continue;
      const TKnifeLayout* k = FindKnifeLayout(page, n->itemId);
      // A single outline without a record ends the command without a message, since the sum would
      // be too low.
      if (k == nullptr) return;
      // An item of 2 pieces at 0.025 and one of 1 piece at 0.05 add up to 0.1 sheets per pair.
      total += PiecesPerPair(k->flags) * static_cast<double>(k->usePerPiece);
      last = k;
    }
    if (last == nullptr) return;
    // Dividing 0.01 mm by 100000 gives metres: 120000 is shown as 1.20. The size shown is that of
    // the last outline's record.
    ShowMessageBox(Format("规格：%.2f x %.2f(平米)\n每双总用量：%f", last->sheetWidth / 100000.0, last->sheetHeight / 100000.0, total),
                   "算料结果", BoxOk, BoxIconNone);
    return;
  }
  std::vector<TPointF> outline;
  TKnifeLayout* record = FindKnifeLayout(page, itemId);
  if (page.CopyItemOutline(itemId, outline) == 0 || record == nullptr) return;
  if (other.IsSending()) {
    BeepHigh();
    return;
  }
  TBusyCursor busy;
  // Comes before the search for a free sheet, so that paths removed here no longer take up room.
  other.RemoveMaterialMarks();
  const float pieceArea = KnifePieceArea(outline);
  TChainOwner chain;
  // Angle 0, because an accepted layout has already turned the item's own points.
  const float covered = RepeatOnSheet(outline, 0, *record, chain.head);
  const float W = record->sheetWidth;
  const float H = record->sheetHeight;
  const int pieces = PiecesPerPair(record->flags);

  TOutListHead head;  // frees what was built if memory runs out
  // Starting at the head's own node spares a special case for the first path; the figure proper
  // begins at head.node.next.
  TOutNode* tail = &head.node;
  other.AppendPath(tail, kToolTypePen, kOutKindOutline);
  tail->points = {{0, 0}, {W, 0}, {W, H}, {0, H}, {0, 0}};
  other.AppendChainPaths(kToolTypePen, kOutKindInner, chain.head, 0, 0, tail);
  TBoxF box;
  BoundingBox(box, outline);
  TFont& font = StrokeFont();
  // The font is used by reference, so the sizes set below would otherwise stay with it for the
  // next text.
  const FontSettingsKeeper keep(font);
  // A sixtieth of the sheet width, so the text grows with the sheet: a width of 120000 gives 2000,
  // which is 20 mm.
  font.width = W / 60;
  font.height = W / 60;
  font.vertical = 0;
  const std::string text = Utf8ToGbk(Format("规格:%.2fx%.2f(平米);片数:%f  利用率:%f%%  片数/双:%d   用量/双:%f", W / 100000.0,
                                            H / 100000.0, WholeCount(covered, pieceArea),
                                            Ratio(covered, static_cast<double>(W) * H) * 100, pieces,
                                            Ratio(pieces * static_cast<double>(pieceArea), covered)));
  TPointF extent;
  const TChainOwner glyphs(font.TextToChain(text, extent));
  // The label is placed above the sheet's top edge, higher by the height of one piece.
  other.AppendChainPaths(kToolTypePen, kOutKindLabel, glyphs.head, 0, H + (box.y1 - box.y0), tail);
  // Beside what the other page holds, not over its pieces.
  const float dx = FreeSheetOffset(other, head.node.next, W);
  for (TOutNode* n = head.node.next; n != nullptr; n = n->next) {
    n->flags |= kOutMaterialNote;
    // One offset for every path keeps the frame, the copies and the label together.
    if (dx != 0) MovePoints(n->points, dx, 0);
  }
  // Take hands the paths over to the page; up to here they belonged to head.
  AppendOutList(other.paths, head.Take());
  // Stops at the largest id instead of overflowing, which is undefined for a signed integer.
  if (other.nextItemId < INT32_MAX) ++other.nextItemId;
  record->usePerPiece = covered > 0 ? pieceArea / covered : 0.0f;
  // The record belongs to this page although the figure went to the other one, so this page has
  // changed as well.
  page.modified = 1;
  // The figures are one step of the other page's undo ring.
  other.PushSnapshot();
  Present();
}

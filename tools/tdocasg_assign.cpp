// The assign tool (state 153): the content of the piece at the bottom strip's position is
// edited in place: stretches and elements added or removed, inner segments trimmed against
// each other, the symmetry axis and the fold contents, the cutting seam width of outline
// segments, and the attribute dialogs of what the piece holds. The whole run is one undo
// step, pushed when the step ends and only when something changed.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "tools/attrdlgs_values.h"
#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "geometry/chain.h"
#include "geometry/list.h"
#include "geometry/measures.h"
#include "geometry/refine.h"
#include "model/elements.h"
#include "model/part.h"
#include "model/frontstate.h"
#include "model/pattern.h"
#include "model/patternq.h"
#include "model/piece.h"
#include "model/pieceseg.h"
#include "platform/dialogs.h"
#include "platform/feedback.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "resources/popupmenus.h"
#include "tools/tdocasg.h"

namespace {

// Compared with temps.owner before the tool words are trusted; while another tool owns them they
// are reset or ignored.
constexpr int kAssignTool = 153;
constexpr uint32_t kLeft = 0x1u;
constexpr uint32_t kShift = 0x4u;
constexpr uint32_t kCtrl = 0x8u;
constexpr float kClickLength = 200.0f;   // 2 mm: shorter drags take the whole element
// In the same units as kClickLength, so 20 is 0.2 mm; an outline segment that fails this test is
// refused as symmetry axis.
constexpr float kStraightTolerance = 20.0f;
constexpr uint32_t kPieceCcw = 0x10000u;
// The low four bits of a segment's flags hold its output mode and the next four its line style, so
// either can be replaced without touching the other.
constexpr uint32_t kSegModeMask = 0xFu;
constexpr uint32_t kSegStyleMask = 0xF0u;

// Sub-commands of the 指定 popup.
enum : int {
  // The chosen id is stored in the command word and, except for trim flush, doubles as the id of
  // the prompt shown for it.
  kCmdFullCut = 34048, kCmdHalfCut = 34049, kCmdPen = 34050, kCmdWhole = 34051, kCmdRemove = 34052,
  kCmdDone = 34053, kCmdAttributes = 34054, kCmdTrim = 34055, kCmdSymmetry = 34057, kCmdSeamWidth = 34058,
  kCmdSizeLabel = 34059, kCmdText = 34060, kCmdSlot = 34095, kCmdChamfer = 34096, kCmdMark = 34099,
};
constexpr int kPromptTrimFirst = 33777;    // "剪齐第一步：请选择一条线！"
constexpr int kPromptTrimSecond = 33778;   // "剪齐第二步：请选择被剪齐线！"

// Pick filters.
constexpr uint32_t kAddPick = 0x12789u;    // stitch marks, motifs, point rows, allowances, symmetric lines, slots, symmetry elements, lines
// The sets differ by single bits: without 0x1000 chamfers drop out (fold), without 0x8000 element
// links do (attributes). A hit test leaves its own result in pick.filter, so the filter is
// assigned again before each test.
constexpr uint32_t kRemovePick = 0xDC10u;  // texts, slots, marks, chamfers, segments, element links
constexpr uint32_t kFoldPick = 0xCC10u;    // texts, slots, marks, segments, element links
constexpr uint32_t kAttributePick = 0x5C10u;  // texts, slots, marks, chamfers, segments (and inside)
constexpr uint32_t kSegmentPick = 0x4000u;

// The tool's words: 0 changed, 1 the cutting contour, 2 the piece, 3 the sub-command.
enum : int { kWChanged = 0, kWContour = 1, kWPiece = 2, kWCommand = 3 };

// The index of the top-level submenu of menu 132 with that title; -1 when there is none.

bool IsSourceOf(const TPieceSeg* list, const void* record) {
  // Compares the record pointer alone, so a line counts as used whatever stretch of it the segment
  // covers.
  for (const TPieceSeg* s = list; s; s = s->next)
    if (s->source.record == record) return true;
  return false;
}

// Looks through outline segments, inner segments and element links, so one record cannot be added
// as a whole when it is already there in another role.
bool InPiece(const TPiece& piece, const void* record) {
  if (IsSourceOf(piece.outlineSegs, record) || IsSourceOf(piece.innerSegs, record)) return true;
  for (const TPieceElem* e = piece.elems; e; e = e->next)
    if (e->element.record == record) return true;
  return false;
}

// Out-of-range styles are clamped before the shift so they cannot spill into neighbouring flag
// bits: 2 gives 0x20, 7 also gives 0x20, and -1 gives 0.
uint32_t StyleBits(int style) { return static_cast<uint32_t>(std::clamp(style, 0, 2)) << 4; }

void ToggleFold(uint32_t& flags) { flags ^= kElemFolds; }

}  // namespace

// The words mean something else under another tool, so the owner is checked before the pointer is
// read. Callers must handle null: a click then ends the step, a key is left unhandled.
TPiece* TDocAsg::AssignedPiece() {
  if (temps.owner != kAssignTool) return nullptr;
  auto* piece = reinterpret_cast<TPiece*>(temps.Word(kWPiece));
  // The piece may have gone from the strip while the tool ran.
  return piece != nullptr && IndexInList(pattern.pieces, piece) >= 0 ? piece : nullptr;
}

// Every successful edit ends here. The contour word owns its chain, so the old one is freed before
// the word is overwritten. The scene is not redrawn here: callers whose edit takes something off
// the picture or reshapes it call RedrawScene first, while additions just draw the new item.
void TDocAsg::RefreshAssignedPiece(TPiece& piece) {
  auto* contour = reinterpret_cast<TPolyline*>(temps.Word(kWContour));
  FreeChain(contour);
  temps.Word(kWContour) = reinterpret_cast<std::uintptr_t>(BuildContour(piece));
  temps.Word(kWChanged) = 1;
  Shell().PaintPieceCell(piece);
  Present();
}

// Called both on opening, to apply the choice left from an earlier run, and after each press of
// Space.
void TDocAsg::ShowAssignedParts() {
  SetLayerHidden(pattern, Dat().currentLayer, partsHidden != 0);
}

void TDocAsg::ZoomToAssignedPiece(const TPiece& piece) {
  // Extent in one direction is enough, so a flat box still zooms; a box with no extent in either
  // direction leaves the view as it is.
  if (piece.box.x1 > piece.box.x0 || piece.box.y1 > piece.box.y0) ZoomToWorldRect(piece.box);
}

// ---------------------------------------------------------------------------------------
// Mouse and keys

void TDocAsg::AssignOnLButtonDown(uint32_t flags) {
  // The opening click does nothing else; the remembered sub-command runs from the next click on.
  if (step == 0) {
    OpenAssignedPiece();
    return;
  }
  // Looked up again on every click, because the pointer kept in the words may have left the
  // pattern's list since the last one.
  TPiece* piece = AssignedPiece();
  if (piece == nullptr) {
    CancelStep();
    return;
  }
  if (step == 2) {
    TrimSecondClick(*piece);
    return;
  }
  // The three cut commands pass their output mode straight on as the code; 5 lets AddToPiece
  // choose the mode from the front settings.
  const int command = static_cast<int>(temps.Word(kWCommand));
  switch (command) {
    case kCmdFullCut: AddToPiece(flags, *piece, 3); break;
    case kCmdHalfCut: AddToPiece(flags, *piece, 2); break;
    case kCmdPen: AddToPiece(flags, *piece, 1); break;
    case kCmdWhole: AddToPiece(flags, *piece, 5); break;
    case kCmdRemove: RemoveFromPiece(*piece); break;
    case kCmdTrim: TrimFirstClick(*piece); break;
    case kCmdSymmetry: BackSymmetryControl(*piece); break;
    case kCmdSeamWidth: SeamAllowanceControl(*piece); break;
    case kCmdAttributes: EditPieceElementAttributes(*piece); break;
    case kCmdSizeLabel:
    case kCmdText:
    case kCmdSlot:
    case kCmdMark:
    case kCmdChamfer: PieceFeature(command, flags, *piece); break;
    default: BeepHigh(); break;
  }
}

int TDocAsg::OpenAssignedPiece() {
  // Pieces are edited at the base size only; at another size the tool stays at step 0.
  if (!AtBaseSize(pattern)) {
    BeepHigh();
    return 0;
  }
  TShellHooks& shell = Shell();
  // The strip is brought into mode 1 before its current position is read to find the piece.
  if (shell.BottomStripMode() != 1) shell.ToggleBottomStripMode();
  TPiece* piece = FindPiece(pattern, shell.CurrentPiecePosition());
  if (piece == nullptr) {
    BeepHigh();
    return 0;
  }
  // Must come before the words are filled below, so that nothing of the previous tool remains in
  // them.
  if (temps.owner != kAssignTool) ResetToolTemporaries();
  // Saved before ZoomToAssignedPiece changes the view.
  view.savedScale = view.scale;
  view.savedOrigin = view.screenOrigin;
  // A remembered value of zero or less means no sub-command was kept, and the attribute dialogs
  // become the default.
  const int32_t remembered = Dat().assignPrompt;
  temps.Word(kWCommand) = static_cast<std::uintptr_t>(remembered > 0 ? remembered : kCmdAttributes);
  temps.Word(kWPiece) = reinterpret_cast<std::uintptr_t>(piece);
  temps.Word(kWContour) = reinterpret_cast<std::uintptr_t>(BuildContour(*piece));
  // The other pieces are hidden and this one is shown even if it was hidden before, so the edited
  // piece stands alone in the scene.
  for (TPiece* p = pattern.pieces; p; p = p->next) {
    if (p == piece) p->flags &= ~kFlagHidden;
    else p->flags |= kFlagHidden;
  }
  ShowAssignedParts();
  ZoomToAssignedPiece(*piece);
  step = 1;
  ShowPrompt(static_cast<int32_t>(temps.Word(kWCommand)));
  RedrawScene();
  Present();
  return 1;
}

void TDocAsg::AssignOnRButtonDown(uint32_t flags) {
  // Going back drops the remembered trimming line but keeps the trim command, so the next left
  // click picks a new first line.
  if (step == 2) {
    if (temps.Word(kWCommand) == kCmdTrim) {
      step = 1;
      if (picks) picks[0].picked = TElemRef();
      ShowPrompt(kPromptTrimFirst);
      Present();
    }
    return;
  }
  if (step != 1) return;
  // With the left button also down the step ends without opening the menu.
  if ((flags & kLeft) != 0) {
    CancelStep();
    return;
  }
  const TPointI at = ClientToScreen(canvas, TPointI{cur.lastMouse.x + 10, cur.lastMouse.y});
  const int chosen = TrackPopup(kPopupMenuId, PopupSubmenuIndex("指定"), at, canvas);
  if (chosen == 0) {
    // The click that closed the menu must do nothing.
    RemovePendingFor(canvas);
    return;
  }
  if (chosen == kCmdDone) {
    CancelStep();
    return;
  }
  // The step stays 1, so the chosen command applies to every following click until another is
  // picked.
  temps.Word(kWCommand) = static_cast<std::uintptr_t>(chosen);
  ShowPrompt(chosen == kCmdTrim ? kPromptTrimFirst : chosen);
}

int TDocAsg::AssignOnKeyDown(uint32_t key) {
  // Space and Enter also work between the two clicks of trim flush; the remembered trimming line
  // is not touched.
  if (step != 1 && step != 2) return 0;
  TPiece* piece = AssignedPiece();
  if (piece == nullptr) return 0;
  if (key == KeySpace) {
    partsHidden = partsHidden != 0 ? 0 : 1;
    ShowAssignedParts();
  } else if (key == KeyReturn && !IsCtrlDown()) {
    ZoomToAssignedPiece(*piece);
  } else {
    // Returning 0 leaves the key to the caller; this includes Enter with Ctrl held.
    return 0;
  }
  RedrawScene();
  Present();
  return 1;
}

// ---------------------------------------------------------------------------------------
// Adding and removing

void TDocAsg::AddToPiece(uint32_t flags, TPiece& piece, int code) {
  // Shift turns any of the adding commands into a removal, whatever the code.
  if ((flags & kShift) != 0) {
    RemoveFromPiece(piece);
    return;
  }
  const uint32_t fold = (flags & kCtrl) != 0 ? 0u : kElemFolds;
  const uint32_t cut = front.setup.cutFlags;
  pick.filter = kAddPick;
  const int kind = HitTest();
  if (kind == 0 || pick.object == nullptr) {
    BeepHigh();
    return;
  }
  const bool lineLike = kind == kKindSeamAllow || kind == kKindSymLine || kind == kPickOutlineLine ||
                        kind == kPickInnerLine;
  // Codes 1 to 3 are themselves output modes. Code 5 gives a full cut when the front setup cuts
  // lines, else pen.
  const uint32_t lineMode = code < 5 ? static_cast<uint32_t>(code) : (cut & kCutLines) != 0 ? kOutFullCut : kOutPen;
  const TElemRef source(pick.object, pick.kindByte);
  if (lineLike) {
    const std::span<const TPointF> points = ElementPolyline(source);
    TDraggedStretch stretch;
    // A drag that yields nothing ends quietly, without the refusal tone.
    if (DragLineRange(points, stretch) == 0) return;
    const float length = PolylineLength(points);
    // Compared strictly, so a drag of exactly 200 still takes the whole line. The length test also
    // keeps the divisions below from dividing by zero.
    if (std::fabs(stretch.end - stretch.start) > kClickLength && length > 0) {
      float start = std::min(stretch.start, stretch.end);
      float end = std::max(stretch.start, stretch.end);
      const float from = std::clamp(start / length, 0.0f, 1.0f);
      const float to = std::clamp(end / length, 0.0f, 1.0f);
      // A stretch overlapping an inner segment of the same source widens that segment instead of
      // adding a second one: 0.2 to 0.5 joined by a drag over 0.4 to 0.9 becomes 0.2 to 0.9. The
      // segment keeps its own mode, style and fold flag; the code and Ctrl of this click do not
      // change them.
      TPieceSeg* wider = nullptr;
      for (TPieceSeg* s = piece.innerSegs; s && !wider; s = s->next)
        if (s->source.record == source.record && RangesOverlap(s->from, s->to, from, to) != 0) wider = s;
      if (wider != nullptr) {
        wider->from = std::min(wider->from, from);
        wider->to = std::max(wider->to, to);
        // The stored points still follow the old range, so they are cut again before drawing.
        Recut(*wider);
        DrawPieceSegments(wider);
      } else {
        TPieceSeg* seg = NewPieceSeg(piece.innerSegs);
        SetSourceRange(*seg, source, true, from, to);
        seg->flags = fold | lineMode | StyleBits(Dat().defaultLineStyle);
        seg->cut = std::move(stretch.points);
        // The drag's own points are used when they form a line; with fewer than two the stretch is
        // cut from the source by its fractions.
        if (seg->cut.size() < 2) CutFrom(points, *seg);
        // cut holds the stretch as taken from the source, while working is the copy that is
        // picked, trimmed and drawn from.
        seg->working = seg->cut;
        DrawPieceSegments(seg);
      }
      RefreshAssignedPiece(piece);
      return;
    }
  }
  // The whole element.
  if (InPiece(piece, pick.object)) {
    BeepHigh();
    return;
  }
  if (lineLike) {
    TPieceSeg* seg = NewPieceSeg(piece.innerSegs);
    AttachSource(source, StyleBits(Dat().defaultLineStyle), *seg, true);
    // Assigned rather than or-ed in, so the flags end up exactly as chosen here after AttachSource
    // has run.
    seg->flags = fold | lineMode | StyleBits(Dat().defaultLineStyle);
    Recut(*seg);
    DrawPieceSegments(seg);
    RefreshAssignedPiece(piece);
    return;
  }
  // Slots keep this full cut under code 5, as no cut-out flag is consulted for them.
  uint32_t mode = kOutFullCut;
  uint32_t elemFold = fold;
  switch (kind) {
    case kKindStitchMark:
    case kKindPointRow: mode = (cut & kCutStitchMarks) != 0 ? kOutFullCut : kOutPen; break;
    case kKindMotif: mode = (cut & kCutMotifs) != 0 ? kOutFullCut : kOutPen; break;
    case kKindSlot: break;
    // Symmetry elements get no fold flag, whether or not Ctrl is held.
    case kKindSymElem: elemFold = 0; break;
    default: BeepHigh(); return;  // the seam line of a line and the rest add nothing
  }
  // An explicit code overrides the mode chosen above, for slots too: the pen command gives a slot
  // mode 1.
  if (code < 5) mode = static_cast<uint32_t>(code);
  TPieceElem* elem = NewPieceElem(piece.elems);
  elem->element = TElemRef(pick.object, static_cast<uint32_t>(kind));
  elem->flags = mode | elemFold;
  DrawPieceElements(elem);
  RefreshAssignedPiece(piece);
}

void TDocAsg::RemoveFromPiece(TPiece& piece) {
  pick.filter = kRemovePick;
  const int kind = HitTestPiece(piece);
  bool removed = false;
  switch (kind) {
    case kKindText: removed = RemoveText(piece.texts, static_cast<TText*>(pick.object)) != 0; break;
    case kKindSlot: removed = RemoveSlot(piece.slots, static_cast<TSlot*>(pick.object)) != 0; break;
    case kKindMark: removed = RemoveMark(piece.marks, static_cast<TMark*>(pick.object)) != 0; break;
    case kKindChamfer: removed = RemoveChamfer(piece.chamfers, static_cast<TChamfer*>(pick.object)) != 0; break;
    case kPickInnerLine: {
      auto* seg = static_cast<TPieceSeg*>(pick.object);
      // Done while the segment still exists, because what depends on it is found through its
      // pointer.
      RemoveSegDependants(piece, seg);
      removed = RemovePieceSeg(piece.innerSegs, seg) != 0;
      break;
    }
    case kPickPieceElem: {
      auto* elem = static_cast<TPieceElem*>(pick.object);
      // Freed only once it is really out of the list. Clearing next first keeps FreeList from
      // running on into the links that followed it.
      if (UnlinkFromList(piece.elems, elem) != 0) {
        elem->next = nullptr;
        FreeList(elem);
        removed = true;
      }
      break;
    }
    // Outline segments pass the filter but end up here, so the piece's outline cannot be removed
    // with this tool.
    default: break;
  }
  if (!removed) {
    BeepHigh();
    return;
  }
  BeepLow();
  RedrawScene();
  RefreshAssignedPiece(piece);
}

// ---------------------------------------------------------------------------------------
// Trim flush, symmetry, seam widths

void TDocAsg::TrimFirstClick(TPiece& piece) {
  pick.filter = kSegmentPick;
  const int kind = HitTestPiece(piece);
  // The trimming line may be an outline or an inner segment; only the line to be trimmed has to be
  // an inner one.
  if ((kind != kPickInnerLine && kind != kPickOutlineLine) || picks == nullptr) {
    BeepHigh();
    return;
  }
  // Kept in the first pick slot until the second click reads it or the right button clears it.
  picks[0].picked = TElemRef(pick.object, kKindPieceSeg);
  step = 2;
  ShowPrompt(kPromptTrimSecond);
  Present();
}

// The step is left at 2 throughout, so one trimming line can serve several second clicks until the
// right button goes back.
void TDocAsg::TrimSecondClick(TPiece& piece) {
  TPieceSeg* trimmer = picks != nullptr ? picks[0].picked.PieceSeg() : nullptr;
  pick.filter = kSegmentPick;
  const int kind = HitTestPiece(piece);
  auto* seg = static_cast<TPieceSeg*>(pick.object);
  if (trimmer == nullptr || kind != kPickInnerLine || seg == nullptr || seg == trimmer) {
    BeepHigh();
    return;
  }
  // After the hit test pick.filter holds the index of the point that was hit, and the half it lies
  // in decides the end. With 10 working points, indices 0 to 4 mean the start and 5 to 9 the end.
  const bool atStart = static_cast<std::size_t>(pick.filter) < seg->working.size() / 2;
  TPieceSeg*& neighbour = atStart ? seg->prev : seg->succ;
  // Works as a toggle: a free end is tied to the trimming line, while an end that already has a
  // neighbour is released, even if that neighbour is a different segment.
  neighbour = neighbour != nullptr ? nullptr : trimmer;
  // The segment's points are rebuilt from its new neighbours first, since the box depends on them.
  Rebuild(*seg, piece);
  UpdateBox(piece);
  RedrawScene();
  RefreshAssignedPiece(piece);
}

void TDocAsg::BackSymmetryControl(TPiece& piece) {
  // Segments are tested first, so an outline segment under the cursor changes the axis before any
  // fold content is considered.
  pick.filter = kSegmentPick;
  const int kind = HitTestPiece(piece);
  if (kind == kPickOutlineLine) {
    auto& seg = *static_cast<TPieceSeg*>(pick.object);
    if (IsNearlyStraight(seg.working, kStraightTolerance) == 0) {
      BeepHigh();
      return;
    }
    ToggleSymmetryAxis(piece, seg);
    UpdateOutline(piece);
    RedrawScene();
    RefreshAssignedPiece(piece);
    return;
  }
  bool hasAxis = false;
  // One outline segment carrying the axis flag is enough; without one there is nothing to fold
  // over and fold flags are left alone.
  for (const TPieceSeg* s = piece.outlineSegs; s && !hasAxis; s = s->next) hasAxis = (s->flags & kSegSymAxis) != 0;
  if (kind == kPickInnerLine) {
    // The segment test finds inner segments first: with an axis their fold flag toggles
    // here, else they would never reach the fold test below.
    if (!hasAxis) return;
    ToggleFold(static_cast<TPieceSeg*>(pick.object)->flags);
    RefreshAssignedPiece(piece);
    return;
  }
  if (!hasAxis) {
    BeepHigh();
    return;
  }
  // The first test looked at segments alone, so the wider filter needs a second hit test to reach
  // texts, slots, marks and element links.
  pick.filter = kFoldPick;
  switch (HitTestPiece(piece)) {
    case kKindText: ToggleFold(static_cast<TText*>(pick.object)->flags); break;
    case kKindSlot: ToggleFold(static_cast<TSlot*>(pick.object)->flags); break;
    case kKindMark: ToggleFold(static_cast<TMark*>(pick.object)->flags); break;
    case kPickInnerLine: ToggleFold(static_cast<TPieceSeg*>(pick.object)->flags); break;
    case kPickPieceElem: ToggleFold(static_cast<TPieceElem*>(pick.object)->flags); break;
    default: BeepHigh(); return;
  }
  RefreshAssignedPiece(piece);
}

void TDocAsg::SeamAllowanceControl(TPiece& piece) {
  pick.filter = kSegmentPick;
  if (HitTestPiece(piece) != kPickOutlineLine) {
    BeepHigh();
    return;
  }
  auto& seg = *static_cast<TPieceSeg*>(pick.object);
  // The sign of the width tells the side of the line and the size the distance. The dialog gets
  // the absolute value and the side is put back afterwards.
  const float old = seg.seamWidth;
  float width = std::fabs(old);
  int32_t style = static_cast<int32_t>((seg.flags & kSegStyleMask) >> 4);
  if (InputSeamWidth(width, style, static_cast<float>(cur.lastMouse.x), static_cast<float>(cur.lastMouse.y)) == 0)
    return;
  // A width that is not a finite number is dropped before it can reach the offset and the box.
  if (!std::isfinite(width)) return;
  // An existing allowance stays on its side: -100 changed to 150 is stored as -150, and a positive
  // width stays positive as entered.
  if (old < 0) {
    width = -width;
  } else if (old == 0) {
    // A first width goes outward.
    if ((piece.flags & kPieceCcw) == 0) width = -width;
    if ((seg.flags & kSegReversed) != 0) width = -width;
  }
  // Only the style bits are replaced; the mode, fold and axis flags survive.
  seg.flags = (seg.flags & ~kSegStyleMask) | StyleBits(style);
  seg.seamWidth = width;
  // The offset line is built from the new width before the box is updated and the scene redrawn.
  BuildOffset(seg);
  UpdateBox(piece);
  RedrawScene();
  RefreshAssignedPiece(piece);
}

// ---------------------------------------------------------------------------------------
// Attribute dialogs and the piece features

void TDocAsg::EditPieceElementAttributes(TPiece& piece) {
  pick.filter = kAttributePick;
  const int kind = HitTestPiece(piece);
  const TPointI at = ClientToScreen(canvas, cur.lastMouse);
  bool changed = false;
  switch (kind) {
    case kKindText: {
      auto& text = *static_cast<TText*>(pick.object);
      // A selected text is passed over silently, with no dialog and no tone.
      if ((text.flags & kFlagSelected) != 0) return;
      DrawBasePointMarker({text.x, text.y});
      changed = TextAttributesDialog(text, piece.texts) != 0;
      break;
    }
    case kKindSlot: {
      auto& slot = *static_cast<TSlot*>(pick.object);
      DrawHighlightStrokes(slot.points);
      changed = SlotAttributesDialog(slot, at) != 0;
      break;
    }
    case kKindMark: {
      auto& mark = *static_cast<TMark*>(pick.object);
      DrawHighlightStrokes(mark.points);
      changed = MarkAttributesDialog(mark, at) != 0;
      break;
    }
    case kKindChamfer: {
      auto& chamfer = *static_cast<TChamfer*>(pick.object);
      DrawHighlightStrokes(chamfer.points);
      changed = ChamferAttributesDialog(chamfer, nullptr, 0, at) != 0;
      break;
    }
    case kPickOutlineLine:
    case kPickInnerLine:
      // Segments return at once because their routine does its own comparing, refreshing and
      // presenting.
      EditPieceSegmentAttributes(piece, *static_cast<TPieceSeg*>(pick.object), kind == kPickOutlineLine);
      return;
    default:
      BeepHigh();
      return;
  }
  if (changed) {
    RedrawScene();
    RefreshAssignedPiece(piece);
    return;
  }
  Present();
}

void TDocAsg::EditPieceSegmentAttributes(TPiece& piece, TPieceSeg& seg, bool outline) {
  // Relies on the point index the caller's hit test left in pick.filter, so no other hit test may
  // come between. The dialog then deals with the extension of the nearer end alone.
  const bool atStart = static_cast<std::size_t>(pick.filter) < seg.working.size() / 2;
  DrawHighlightStrokes(seg.working);
  TFlAtrValues dlg;
  dlg.length = PolylineLength(seg.working);
  dlg.flags = seg.flags;
  // Flag and distance are read for the chosen end and written back to the same end below.
  dlg.extend = (seg.flags & (atStart ? kSegStartExt : kSegEndExt)) != 0 ? 1 : 0;
  dlg.extension = atStart ? seg.startExt : seg.endExt;
  if (RunFlAtr(dlg, canvas) != kIdOk) {
    Present();
    return;
  }
  // Taken before anything is written back, so the last test can tell whether OK really changed
  // something.
  const uint32_t before = seg.flags;
  const float extensionBefore = atStart ? seg.startExt : seg.endExt;
  // The exclusive or leaves the bits that differ, and the mask narrows them to the mode; it has to
  // be worked out before seg.flags is overwritten.
  const bool modeChanged = ((dlg.flags ^ seg.flags) & kSegModeMask) != 0;
  seg.flags = dlg.flags;
  if (modeChanged) {
    DrawTypedPolylineScene(seg.working, static_cast<int>(seg.flags & kSegModeMask));
    // The outline's tool is brought up to date only for a changed mode on an outline segment;
    // inner segments have no part in it.
    if (outline) UpdateOutlineTool(piece);
  }
  (atStart ? seg.startExt : seg.endExt) = dlg.extension;
  // Set from the dialog's extend field after the flags were copied, so that field has the last
  // word over the same bit in dlg.flags.
  const uint32_t extFlag = atStart ? kSegStartExt : kSegEndExt;
  if (dlg.extend != 0) seg.flags |= extFlag;
  else seg.flags &= ~extFlag;
  // Confirming the dialog without a change does not mark the piece changed, so it causes no undo
  // step by itself.
  if (seg.flags != before || extensionBefore != dlg.extension) RefreshAssignedPiece(piece);
  else Present();
}

void TDocAsg::PieceFeature(int command, uint32_t flags, TPiece& piece) {
  // The slot, mark and chamfer clicks report success through pick.kind. A kind left over from an
  // earlier hit test would otherwise read as a change.
  pick.kind = 0;
  bool changed = false;
  switch (command) {
    case kCmdSizeLabel: changed = AssignSizeLabelClick(flags, piece) == 1; break;
    case kCmdText: changed = AssignTextClick(flags, piece) == 1; break;
    case kCmdSlot: changed = AssignSlotClick(flags, piece) == 1; break;
    case kCmdMark: changed = AssignMarkClick(flags, piece) == 1; break;
    case kCmdChamfer: changed = AssignChamferClick(flags, piece) == 1; break;
    default: break;
  }
  if (changed) RefreshAssignedPiece(piece);
  else Present();
}

// The piece clicks of the input layer; until they are there each refuses and changes nothing.
int TDocAsg::AssignSizeLabelClick(uint32_t, TPiece& piece) { return PieceSizeLabelClick(cur.world, piece); }
// The text and size label clicks hand their result straight back, and PieceFeature takes 1 alone
// as a change.
int TDocAsg::AssignTextClick(uint32_t, TPiece& piece) { return PieceTextClick(piece, cur.world); }
int TDocAsg::AssignSlotClick(uint32_t, TPiece& piece) {
  PieceSlotClick(piece);
  // The result is read from pick.kind, which PieceFeature cleared beforehand; the mark and chamfer
  // clicks work the same way with their own kinds.
  return pick.kind == kKindSlot ? 1 : 0;
}
int TDocAsg::AssignMarkClick(uint32_t, TPiece& piece) {
  PieceMarkClick(piece);
  return pick.kind == kKindMark ? 1 : 0;
}
int TDocAsg::AssignChamferClick(uint32_t, TPiece& piece) {
  PieceChamferClick(piece);
  return pick.kind == kKindChamfer ? 1 : 0;
}

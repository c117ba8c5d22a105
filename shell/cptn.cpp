// The bottom strip's window, buffer, modes, motif cells and right end. The piece positions
// are in cptn_pieces.cpp.
#include "shell/cptn.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "dialogs/textdlgs.h"
#include "document/globals.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "geometry/arcs.h"
#include "geometry/chain.h"
#include "geometry/filebytes.h"
#include "geometry/transform.h"
#include "model/kindcopy.h"
#include "model/pattern.h"
#include "platform/dialogs.h"
#include "platform/feedback.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "shell/mainframe.h"
#include "shell/qolmapp.h"

namespace {

// The strip constructed last. Each strip keeps the one before it in previous_, and its destructor
// puts that one back if it is still the current one.
CPtn* g_ptn = nullptr;

// Flags a cell's records never keep: hidden, selected and the two bits beside them.
constexpr uint32_t kTransientFlags = 0xF0000000u;

// The right end's fields.
constexpr int kSizeCaptionX = 86;   // W - 86
constexpr int kSizeValueX = 66;     // W - 66
constexpr int kNumberX = 22;        // W - 22
constexpr int kCornerSize = 20;     // page digit and mode corner

// Null without a document. The mask keeps the index at 0 or 1, whatever currentPage holds.
PLTC* CurrentPage() {
  TDocApp* doc = Doc();
  if (doc == nullptr) return nullptr;
  return &doc->pages[static_cast<std::size_t>(doc->cur.currentPage & 1)];
}

template <class T>
void ClearFlags(T* head) {
  // Clears the top four bits and keeps the other 28: 0x90000005 becomes 0x00000005.
  for (; head != nullptr; head = head->next) head->flags &= ~kTransientFlags;
}

bool FiniteSizes(const TMotifCell& c) {
  const float v[] = {c.shownWidth, c.shownHeight, c.contentWidth, c.contentHeight, c.originX, c.originY};
  for (float f : v)
    if (!std::isfinite(f)) return false;
  return true;
}

// A record for a stitch-mark cell holds one stitch mark and nothing else.
bool IsOneStitchMark(const TMotifCell& c) {
  return c.stitchMarks != nullptr && c.stitchMarks->next == nullptr && c.lines == nullptr &&
         c.lines2 == nullptr && c.motifs == nullptr && c.texts == nullptr;
}

// The factor that takes a content extent to a shown one; a flat extent takes the other
// axis's factor, and a cell flat both ways is not scaled.
float AxisFactor(float shown, float content, float otherShown, float otherContent) {
  // Content 1000 shown at 500 gives 0.5. If the other axis has content 0, it takes the same 0.5,
  // which also avoids a division by zero.
  if (content > 0.0f) return shown / content;
  if (otherContent > 0.0f) return otherShown / otherContent;
  return 1.0f;
}

}  // namespace

CPtn* Ptn() { return g_ptn; }

CPtn::CPtn() : cells_(std::make_unique<std::array<TMotifCell, kMotifCellCount>>()) {
  previous_ = std::exchange(g_ptn, this);
}

CPtn::~CPtn() {
  // The window's destruction saves and frees the cells; it needs this object whole.
  if (Handle() != 0) Destroy();
  if (g_ptn == this) g_ptn = previous_;
}

int CPtn::CreateStrip(TWinHandle frame, const TRectI& rect, int id) {
  return Create("TPTN", "", WinChild | WinVisible | WinNoFocus, rect, frame, id);
}

// ---- messages ----

std::int64_t CPtn::OnMessage(const TMsg& msg) {
  switch (msg.id) {
    case MsgCreate:
      OnCreate();
      return 0;
    case MsgDestroy:
      OnDestroy();
      return 0;
    case MsgPaint:
      OnPaint();
      return 0;
    case MsgSize:
      OnSize();
      return 0;
    case MsgLButtonDown:
      OnLButtonDown(static_cast<std::uint32_t>(msg.wparam), msg.pos);
      return 0;
    case MsgLButtonDblClk:
      OnLButtonDblClk(static_cast<std::uint32_t>(msg.wparam), msg.pos);
      return 0;
    // The second press of a quick right double click arrives under its own message. Treating it as
    // a plain press lets fast right clicks step a size field every time.
    case MsgRButtonDown:
    case MsgRButtonDblClk:
      OnRButtonDown(static_cast<std::uint32_t>(msg.wparam), msg.pos);
      return 0;
    // Asks for the state of one menu item, whose id is in wparam. The answer is the return value:
    // handled, plus the enabled bit where it applies. For an empty current cell only the text
    // command is enabled.
    case MsgInitMenu: {
      const int id = static_cast<int>(msg.wparam);
      if (id == kCmdDeleteMotif || id == kCmdEnterMotifText || id == kCmdRestoreMotifSize) {
        // Text goes only into an empty cell; delete and restore need content.
        const bool empty = Cell(currentCell_).IsEmpty();
        const bool enabled = id == kCmdEnterMotifText ? empty : !empty;
        std::int64_t state = MenuUpdateHandled;
        if (enabled) state |= MenuUpdateEnabled;
        return state;
      }
      return PieceMenuItemState(id);
    }
    default: {
      std::int64_t result = 0;
      if (PassInputToFrame(Handle(), msg, result)) return result;
      return DefaultHandling(msg);
    }
  }
}

int CPtn::OnCmdMsg(int id, TCmdUI* ui) {
  switch (id) {
    case kCmdSaveMotif:
      // A state query and a run both test FrontScreenOnly, so a command that arrives without a
      // query before it is still refused. The id counts as handled either way.
      if (ui != nullptr) ui->Enable(FrontScreenOnly());
      else if (FrontScreenOnly()) OnSaveMotif();
      return 1;
    case kCmdMakeMotif:
      if (ui == nullptr) OnMakeMotif();
      return 1;
    default:
      return 0;
  }
}

void CPtn::OnCreate() {
  clientDc_ = TDC::ForWindow(Handle());
  // Fills the cells and paints them into the buffer only; the paint message copies the buffer to
  // the window.
  LoadMotifs();
}

void CPtn::OnDestroy() {
  clientDc_ = TDC();
  // Has to run while the cells are still whole: it writes them to the file first and frees them
  // after that.
  SaveMotifs();
}

void CPtn::OnPaint() { BlitBuffer(); }

void CPtn::OnLButtonDown(std::uint32_t keyFlags, TPointI p) {
  if (OnClick(keyFlags, p.x, p.y) == 0) DragPiece();
}

void CPtn::OnLButtonDblClk(std::uint32_t keyFlags, TPointI p) { OnDoubleClick(keyFlags, p.x, p.y); }

void CPtn::OnRButtonDown(std::uint32_t keyFlags, TPointI p) { OnContextMenu(keyFlags, p); }

void CPtn::OnSaveMotif() {
  if (TDocApp* doc = Doc()) doc->SaveMotif();
}

void CPtn::OnMakeMotif() {
  if (TDocApp* doc = Doc()) doc->MakeMotifFromSelectedLines();
}

// ---- cells and their file ----

void CPtn::LoadMotifs() {
  // Cells the file does not give whole keep their defaults.
  for (int n = 0; n < kMotifCellCount; ++n) Cell(n) = MakeDefaultCell(n);
  // The state is kept for SaveMotifs, which must know at the end whether it may write over the
  // file.
  fileState_ = ReadMotifFile(MotifFilePath(ProgramFolder()), *cells_);
  MeasureCells();
  PaintAll();
}

void CPtn::OnSize() {
  // A size message can come before LoadMotifs has built the buffer, or without a real change of
  // size; both are skipped. Otherwise only the layout and the bitmap are rebuilt, and the cells
  // stay as they are.
  if (!bufferDc_.IsValid() || ClientRect(Handle()) == client_) return;
  MeasureCells();
  PaintAll();
  BlitBuffer();
}

void CPtn::MeasureCells() {
  client_ = ClientRect(Handle());
  const int h = client_.bottom;
  motifCellWidth_ = h / 2;
  // Two halves rather than h, so that a piece cell is exactly two motif cells wide even when h is
  // odd: h = 81 gives 40 and 80.
  pieceCellWidth_ = 2 * (h / 2);
  // Lets go of the old bitmap before buffer_ is replaced; the new context is made on the new
  // bitmap below.
  bufferDc_ = TDC();
  // A window squeezed to nothing still gets a bitmap of at least 1 by 1 pixel.
  buffer_ = TBitmap(std::max(1, client_.right), std::max(1, h), Dat().motifBackground);
  bufferDc_ = TDC(buffer_);
  bufferDc_.SetTransparent(false);
  bufferDc_.SetTextColour(kStripText);
  bufferDc_.SetBackColour(Dat().motifBackground);
}

bool CPtn::KeepUnreadableMotifFileAside(std::string& keptPath) {
  if (fileState_ != kPtnUnreadable) return false;
  if (!KeepFileAside(MotifFilePath(ProgramFolder()), keptPath)) return false;
  // With the old file kept aside, the state no longer blocks SaveMotifs, which will write a new
  // file at the usual path. If keeping it aside failed, the state stays unreadable and the file
  // stays protected.
  fileState_ = kPtnMissing;
  return true;
}

void CPtn::SaveMotifs() {
  // A file that was there but could not be read is left as it is.
  if (fileState_ != kPtnUnreadable) WriteMotifFile(MotifFilePath(ProgramFolder()), *cells_);
  // Runs whether or not the file was written. The context is dropped before its bitmap, as in
  // MeasureCells.
  for (TMotifCell& cell : *cells_) cell.Free();
  bufferDc_ = TDC();
  buffer_ = TBitmap();
}

// ---- painting ----

void CPtn::BlitBuffer() {
  if (!clientDc_.IsValid() || !bufferDc_.IsValid()) return;
  clientDc_.BitBlt(0, 0, client_.right, client_.bottom, bufferDc_, 0, 0);
}

// Redraws the whole strip in the buffer for the current mode: 0 shows the motif cells, 1 the
// pieces. Nothing reaches the window until BlitBuffer runs, so callers that want the change seen
// call that next.
void CPtn::PaintAll() {
  if (!bufferDc_.IsValid()) return;
  TDC& dc = bufferDc_;
  const int h = client_.bottom;
  const TPen old = dc.SelectPen(TPen{PenSolid, 1, Dat().motifGrid});
  dc.FillRect(client_, TBrush{BrushSolid, Dat().motifBackground});
  PaintFrame();
  if (mode_ == 0) {
    for (int k = 1; k <= kMotifRowLength; ++k) {
      dc.MoveTo(k * motifCellWidth_, 0);
      dc.LineTo(k * motifCellWidth_, h);
    }
    dc.MoveTo(0, h / 2);
    dc.LineTo(kMotifRowLength * motifCellWidth_, h / 2);
    for (int n = 0; n < kMotifCellCount; ++n) PaintMotifCell(n);
    PaintCellLabels();
  } else {
    for (int k = 1; k <= 10; ++k) {
      dc.MoveTo(k * pieceCellWidth_, 0);
      dc.LineTo(k * pieceCellWidth_, h);
    }
    TDocApp* doc = Doc();
    const TPiece* pieces = doc != nullptr ? doc->pattern.pieces : nullptr;
    bool framed = false;
    int count = 0;
    for (const TPiece* p = pieces; p != nullptr; p = p->next) {
      ++count;
      if (PaintPieceCell(*p) && p->number == currentPosition_) framed = true;
    }
    // The current position may hold no piece, or one whose cell was not painted. The loop then
    // leaves framed false and the position gets its frame here.
    if (!framed) XorPositionFrame(currentPosition_);
    PaintPieceLabels();
    PaintPieceCount(count);
  }
  dc.SelectPen(old);
  PaintSizeCaptions();
  TDocApp* doc = Doc();
  PaintPageNumeral(doc != nullptr ? doc->cur.currentPage : 0);
  if (const PLTC* page = CurrentPage()) PaintPageDigit(page->cut.anchor);
}

// The rectangle leaves out the grid lines, so filling a cell does not rub them out. With half and
// motifCellWidth_ both 40, cell 0 is {1, 1, 40, 40} and covers pixels 1 to 39; the lines at 40
// stay.
TRectI CPtn::MotifCellRect(int n) const {
  const int row = n / kMotifRowLength;
  const int column = n % kMotifRowLength;
  const int half = client_.bottom / 2;
  return TRectI{column * motifCellWidth_ + 1, row * half + 1, (column + 1) * motifCellWidth_,
                row * half + half};
}

void CPtn::PaintMotifCell(int n) {
  if (mode_ != 0 || !bufferDc_.IsValid() || n < 0 || n >= kMotifCellCount) return;
  TDC& dc = bufferDc_;
  const TMotifCell& cell = Cell(n);
  const TRectI r = MotifCellRect(n);
  dc.FillRect(r, TBrush{BrushSolid, Dat().motifBackground});
  const bool hasLines = cell.lines != nullptr || cell.lines2 != nullptr;
  const TPen plain{PenSolid, 1, kCellPlainPen};
  const TPen old = dc.SelectPen(hasLines ? TPen{PenSolid, 1, kCellContentPen} : plain);
  const TPointF shown{cell.shownWidth, cell.shownHeight};
  if (n == kCircleCell) {
    TDocBase::DrawEllipseGlyph(dc, shown, r);
  } else if (n == kSizeLabelCell) {
    TDocBase::DrawHashGlyph(r, dc, shown);
  } else if (cell.contentWidth != 0.0f && cell.contentHeight != 0.0f) {
    // One factor for both axes keeps the proportions, and the smaller one makes the content fit.
    // In a cell 39 pixels wide and high, content of 1900 by 3800 gives 38/1900 = 0.02 and 38/3800
    // = 0.01, so 0.01 is used.
    const float s = std::min(static_cast<float>(r.right - r.left - 1) / cell.contentWidth,
                             static_cast<float>(r.bottom - r.top - 1) / cell.contentHeight);
    const TPointF scale{s, s};
    const TPointF ref{cell.originX, cell.originY};
    const int x0 = r.left;
    const int y0 = r.bottom - 1;
    if (hasLines) {
      if (cell.lines != nullptr) TDocBase::DrawScaledLines(ref, cell.lines, scale, dc, x0, y0);
      TDocBase::DrawScaledLines(ref, cell.lines2, scale, dc, x0, y0);
      dc.SelectPen(plain);
      TDocBase::DrawScaledStitchMarks(ref, cell.stitchMarks, scale, dc, x0, y0);
      TDocBase::DrawScaledMotifs(ref, cell.motifs, scale, dc, x0, y0);
      TDocBase::DrawScaledTexts(ref, cell.texts, scale, dc, x0, y0);
    } else if (cell.stitchMarks != nullptr) {
      TDocBase::DrawDoubleCircleGlyph(r, dc);
    } else if (cell.motifs != nullptr) {
      TDocBase::DrawScaledChain(ref, cell.motifs->chain, scale, dc, x0, y0);
    }
  }
  dc.SelectPen(old);
  // The fill above wiped the highlight, so it is put on once more. This must come last, because
  // the XOR works on the finished picture.
  if (n == currentCell_) XorCellHighlight(n);
}

// Inverts the cell with an XOR pen, so a second call on the same picture takes the highlight off
// again. Calls therefore have to stay paired: SelectCell makes one for the old cell and one for
// the new.
void CPtn::XorCellHighlight(int n) {
  if (mode_ != 0 || !bufferDc_.IsValid() || n < 0 || n >= kMotifCellCount) return;
  TDC& dc = bufferDc_;
  const TRectI r = MotifCellRect(n);
  const TPen old = dc.SelectPen(TPen{PenSolid, 1, kCellHighlight});
  const TRop oldRop = dc.SetRop(RopXor);
  for (int y = r.top; y < r.bottom; ++y) {
    dc.MoveTo(r.left, y);
    dc.LineTo(r.right, y);
  }
  dc.SetRop(oldRop);
  dc.SelectPen(old);
}

void CPtn::PaintSizeCaptions() {
  if (!bufferDc_.IsValid()) return;
  const int w = client_.right;
  const int half = client_.bottom / 2;
  const TFontDesc old = bufferDc_.SelectFont(font_);
  bufferDc_.TextOut(w - kSizeCaptionX, half - 15, "宽");
  bufferDc_.TextOut(w - kSizeCaptionX, half + 6, "高");
  bufferDc_.SelectFont(old);
}

void CPtn::PaintSizeValues(float width, float height, int index) {
  if (!bufferDc_.IsValid()) return;
  const int w = client_.right;
  const int h = client_.bottom;
  const int half = h / 2;
  // Sizes are held in hundredths of the unit shown: 1250 prints as 12.5. A value that is not
  // finite prints as 0.0.
  const auto mm = [](float v) { return std::isfinite(v) ? static_cast<double>(v) / 100.0 : 0.0; };
  char text[64];
  // The fields are cleared first: a narrower text would leave some of the last one.
  const TBrush background{BrushSolid, Dat().motifBackground};
  bufferDc_.FillRect(TRectI{w - kSizeValueX, half - 15, w - kNumberX, half + 1}, background);
  bufferDc_.FillRect(TRectI{w - kSizeValueX, half + 6, w - kNumberX, half + 22}, background);
  bufferDc_.FillRect(TRectI{w - kNumberX, h - 20, w - 1, h - 1}, background);
  const TFontDesc old = bufferDc_.SelectFont(font_);
  std::snprintf(text, sizeof text, "%5.1f", mm(width));
  bufferDc_.TextOut(w - kSizeValueX, half - 15, text);
  std::snprintf(text, sizeof text, "%5.1f", mm(height));
  bufferDc_.TextOut(w - kSizeValueX, half + 6, text);
  // Cells count from 0 inside the program and from 1 on the strip, so index 4 shows as 5.
  std::snprintf(text, sizeof text, "%2d", index + 1);
  bufferDc_.TextOut(w - kNumberX, h - 20, text);
  bufferDc_.SelectFont(old);
  // The number's cell reaches the strip's frame: draw the frame again over it.
  PaintFrame();
}

void CPtn::PaintFrame() {
  const int w = client_.right;
  const int h = client_.bottom;
  const TPen old = bufferDc_.SelectPen(TPen{PenSolid, 1, Dat().motifGrid});
  const TPointI frame[] = {{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}, {0, 0}};
  bufferDc_.Polyline(frame);
  bufferDc_.SelectPen(old);
}

void CPtn::PaintCellLabels() {
  const TMotifCell& cell = Cell(currentCell_);
  PaintSizeValues(cell.shownWidth, cell.shownHeight, currentCell_);
}

void CPtn::PaintPageNumeral(int page) {
  if (!bufferDc_.IsValid()) return;
  const TFontDesc old = bufferDc_.SelectFont(font_);
  bufferDc_.TextOut(client_.right - 18, 25, page == 0 ? "Ⅰ" : "Ⅱ");
  bufferDc_.SelectFont(old);
}

void CPtn::PaintPageDigit(int digit) {
  if (!bufferDc_.IsValid()) return;
  char text[16];
  std::snprintf(text, sizeof text, "%1d", digit);
  // Nothing is cleared first: MeasureCells made the text background opaque, so the new digit
  // paints over the old one.
  bufferDc_.TextOut(client_.right - 14, 3, text);
}

// ---- operations ----

void CPtn::ToggleMode() {
  mode_ ^= 1;
  PaintAll();
  BlitBuffer();
}

// Switches to the wanted mode first, where any non-zero value means the pieces. Returns 0 only
// when no motif cell from kFirstFreeCell on is empty; the search for a piece position has no upper
// limit.
int CPtn::SelectFreeCell(int mode) {
  if ((mode != 0 ? 1 : 0) != mode_) ToggleMode();
  if (mode_ == 0) {
    for (int n = kFirstFreeCell; n < kMotifCellCount; ++n) {
      if (!Cell(n).IsEmpty()) continue;
      // The result is ignored on purpose of the return value below: a free cell that is already
      // current makes SelectCell return false, yet it still counts as found.
      SelectCell(n);
      BlitBuffer();
      return 1;
    }
    return 0;
  }
  // Finds the lowest position without a piece: with pieces at 0, 1 and 3 it stops at 2.
  int position = 0;
  if (TDocApp* doc = Doc())
    while (FindPiece(doc->pattern, position) != nullptr) ++position;
  if (SetPiecePosition(position)) BlitBuffer();
  return 1;
}

// Puts the record into the current cell, or into a substitute when the circle or size-label cell
// is current. The record is moved only after every check has passed, so a refusal (a beep and 0)
// leaves both it and the cells unchanged.
int CPtn::StoreMotif(TMotifCell&& record) {
  int target = currentCell_;
  if (target == kCircleCell || target == kSizeLabelCell) {
    target = kOverflowCell;
    // A saved motif in cell 39 is not overwritten: the first empty cell takes the record.
    if (!Cell(target).IsEmpty()) {
      target = -1;
      for (int n = kFirstFreeCell; n < kMotifCellCount && target < 0; ++n)
        if (Cell(n).IsEmpty()) target = n;
    }
  }
  // The order matters: target is -1 when no empty cell was found, and must be ruled out before it
  // is used as a cell number.
  const bool fits = target >= 0 && FiniteSizes(record) && (!IsStitchMarkCell(target) || IsOneStitchMark(record));
  if (!fits) {
    BeepHigh();
    return 0;
  }
  ClearFlags(record.lines);
  ClearFlags(record.lines2);
  ClearFlags(record.stitchMarks);
  ClearFlags(record.motifs);
  ClearFlags(record.texts);
  record.reserved = 0;
  Cell(target) = std::move(record);
  PaintMotifCell(target);
  // The size fields describe the current cell, so a record that went to a substitute cell does not
  // touch them.
  if (target == currentCell_) PaintCellLabels();
  BlitBuffer();
  return 1;
}

float CPtn::StitchMarkDiameter(float value) const {
  if (!IsStitchMarkCell(currentCell_)) return value;
  const TMotifCell& cell = Cell(currentCell_);
  // The mean of the two sizes, as a mark has one diameter: 300 by 500 gives 400. Outside the
  // stitch-mark cells the caller's value comes back unchanged.
  return (cell.shownWidth + cell.shownHeight) / 2.0f;
}

// Builds the cell's outline at its shown size. The chain is handed over as a raw pointer that
// nothing here keeps, so it belongs to the caller. Null, with the anchor at zero, means a bad
// index, a size that is not positive, or no content.
TPolyline* CPtn::BuildCellPolylines(int n, TPointF& anchor) const {
  anchor = TPointF{0.0f, 0.0f};
  if (n < 0 || n >= kMotifCellCount) return nullptr;
  const TMotifCell& cell = Cell(n);
  // Written as a negated comparison so that a NaN size is refused too.
  if (!(cell.shownWidth > 0.0f) || !(cell.shownHeight > 0.0f)) return nullptr;
  if (n == kCircleCell) {
    TPolyline* circle = NewPolyline();
    EllipsePolygon(circle->points, cell.shownWidth, cell.shownHeight);
    return circle;
  }
  TPolyline* chain = nullptr;
  if (cell.KindCode() == 4) {
    // Kind 4 takes the motif's own chain, without moving it by the cell's origin, and reports the
    // motif's position through anchor. The other kinds are moved back by the origin instead and
    // keep a zero anchor.
    chain = CopyChain(cell.motifs->chain);
    anchor = TPointF{cell.motifs->x, cell.motifs->y};
  } else {
    TChainTail tail;
    AppendToChain(cell.lines, 0, tail);
    AppendToChain(cell.lines2, 0, tail);
    AppendToChain(cell.stitchMarks, 0, tail);
    AppendToChain(cell.motifs, 0, tail);
    AppendToChain(cell.texts, 0, tail);
    chain = tail.head;
    MoveChainBack(chain, TPointF{cell.originX, cell.originY});
  }
  if (chain == nullptr) {
    anchor = TPointF{0.0f, 0.0f};
    return nullptr;
  }
  const TPointF f{AxisFactor(cell.shownWidth, cell.contentWidth, cell.shownHeight, cell.contentHeight),
                  AxisFactor(cell.shownHeight, cell.contentHeight, cell.shownWidth, cell.contentWidth)};
  ScaleChain(TPointF{0.0f, 0.0f}, f, chain);
  // The anchor is scaled with the chain so that the two still match: at factor 0.5 an anchor x of
  // 200 becomes 100.
  anchor.x *= f.x;
  anchor.y *= f.y;
  return chain;
}

void CPtn::StepShownSize(bool height, float step) {
  TMotifCell& cell = Cell(currentCell_);
  float& v = height ? cell.shownHeight : cell.shownWidth;
  // The size stops at the limits instead of wrapping: 50 with a step of -100 becomes 0.
  v = std::clamp(v + step, 0.0f, kMaxShownSize);
  // These two cells draw their glyph from the shown size. The others are drawn from their content
  // size, so their picture does not change here.
  if (currentCell_ == kCircleCell || currentCell_ == kSizeLabelCell) PaintMotifCell(currentCell_);
  PaintCellLabels();
  BlitBuffer();
}

// Does more than test: it steps sizes, changes the placement digit, switches the mode or selects a
// cell, depending on the point. Only a hit on a cell returns its number; -1 tells the caller that
// there is nothing to drag or open a menu for.
int CPtn::HitTest(std::uint32_t keyFlags, int x, int y) {
  const bool left = (keyFlags & MouseKeyLeft) != 0;
  const int w = client_.right;
  const int h = client_.bottom;
  const int half = h / 2;
  // The size fields of the current cell.
  if (mode_ == 0) {
    float step = 0.0f;
    // The columns lie over the digits before and after the decimal point. With w = 1000, x from
    // 935 to 960 steps by 100 (1.0 as shown) and x from 965 to 975 by 10 (0.1). Any button but the
    // left steps down.
    if (x > w - 66 && x < w - 39) step = 100.0f;
    else if (x > w - 36 && x < w - 24) step = 10.0f;
    if (step != 0.0f) {
      if (!left) step = -step;
      if (y > half - 15 && y < half + 1) StepShownSize(false, step);
      else if (y > half + 10 && y < half + 26) StepShownSize(true, step);
      return -1;
    }
  }
  // The page's placement digit: 0 to 4, round.
  if (x > w - kCornerSize && y < kCornerSize) {
    if (PLTC* page = CurrentPage()) {
      int digit = page->cut.anchor + (left ? 1 : -1);
      // The digit goes round at both ends: a left press on 4 gives 5 and so 0, a right press on 0
      // gives -1 and so 4.
      if (digit > 4) digit = 0;
      if (digit < 0) digit = 4;
      page->cut.anchor = digit;
      PaintPageDigit(digit);
      BlitBuffer();
    }
    return -1;
  }
  if (left && x > w - kCornerSize && y > h - kCornerSize) {
    ToggleMode();
    return -1;
  }
  if (x >= 0 && y >= 0 && y < h && x < 10 * pieceCellWidth_) {
    if (mode_ == 0) {
      if (motifCellWidth_ <= 0 || h <= 0) return -1;
      // Column plus row times row length. With cells 40 wide and h = 81, the point (85, 41) gives
      // column 2 and row 82/81 = 1, so cell 2 + kMotifRowLength.
      const int n = std::min(x / motifCellWidth_ + std::min(2 * y / h, 1) * kMotifRowLength, kMotifCellCount - 1);
      if (SelectCell(n)) BlitBuffer();
      // Returned even when the cell was already current, so a right press on it still opens the
      // menu.
      return n;
    }
    // The strip shows ten positions at a time, the ten that hold the current one. With position 23
    // current, a press on the fifth cell gives 4 + 20 = 24.
    const int position = x / pieceCellWidth_ + (currentPosition_ / 10) * 10;
    if (SetPiecePosition(position)) BlitBuffer();
    return position;
  }
  return -1;
}

// Returns false when nothing changed. It paints into the buffer only, so a caller blits when the
// result is true.
bool CPtn::SelectCell(int n) {
  if (n == currentCell_ || n < 0 || n >= kMotifCellCount) return false;
  XorCellHighlight(currentCell_);
  currentCell_ = n;
  XorCellHighlight(n);
  PaintCellLabels();
  return true;
}

void CPtn::OnArrowKey(std::uint32_t key) {
  const bool cells = mode_ == 0;
  const int row = cells ? kMotifRowLength : 10;
  const int count = cells ? kMotifCellCount : 100;
  const int index = cells ? currentCell_ : currentPosition_;
  int next = index;
  switch (key) {
    // Left and right go round within the row, while up and down stop at the edge. With rows of
    // ten, left from 20 goes to 29, right from 29 goes to 20, and up from 5 stays at 5.
    case KeyLeft: next = index % row == 0 ? index + row - 1 : index - 1; break;
    case KeyRight: next = index % row == row - 1 ? index - (row - 1) : index + 1; break;
    case KeyUp: if (index - row >= 0) next = index - row; break;
    case KeyDown: if (index + row < count) next = index + row; break;
    default: return;
  }
  const bool changed = cells ? SelectCell(next) : SetPiecePosition(next);
  if (changed) BlitBuffer();
}

void CPtn::OnMouseWheel(int delta) {
  const bool cells = mode_ == 0;
  const int index = cells ? currentCell_ : currentPosition_;
  int next = index;
  if (delta > 0) {
    if (index > 0) next = index - 1;
  } else if (cells) {
    if (index < kMotifCellCount - 1) next = index + 1;
  } else {
    int highest = 0;
    if (TDocApp* doc = Doc())
      for (const TPiece* p = doc->pattern.pieces; p != nullptr; p = p->next) highest = std::max(highest, p->number);
    // The wheel runs to the end of the ten that holds the highest piece: with 23 as the highest it
    // stops at 29. When the highest is 29 itself, the next line lets it step on to 30, the first
    // position of a new ten.
    if (index < (highest / 10) * 10 + 9) next = index + 1;
    else if (index == highest) next = highest + 1;
  }
  if (next == index) return;
  const bool changed = cells ? SelectCell(next) : SetPiecePosition(next);
  if (changed) BlitBuffer();
}

void CPtn::OnContextMenu(std::uint32_t keyFlags, TPointI p) {
  // HitTest has already made the pressed cell current, and the menu commands rely on that. Presses
  // on the size fields or the digit return -1 and open no menu.
  if (HitTest(keyFlags, p.x, p.y) < 0) return;
  if (mode_ == 0) MotifContextMenu(p);
  else PieceContextMenu(p);
}

void CPtn::MotifContextMenu(TPointI p) {
  const TPointI screen = ClientToScreen(Handle(), TPointI{p.x + 10, p.y});
  switch (TrackPopup(kStripMenuId, kMotifCellSubmenu, screen, Handle())) {
    // Ctrl is read after the menu closes, so it counts if held while the item is chosen, not at
    // the right press.
    case kCmdRestoreMotifSize: RestoreMotifSize((CurrentKeyState() & KeyStateCtrl) != 0); break;
    case kCmdEnterMotifText: EnterMotifText(); break;
    case kCmdDeleteMotif: DeleteMotif(); break;
    default: RemovePendingFor(Handle()); break;
  }
}

void CPtn::RestoreMotifSize(bool allCells) {
  for (int n = 0; n < kMotifCellCount; ++n) {
    if (!allCells && n != currentCell_) continue;
    TMotifCell& cell = Cell(n);
    // With shown and content sizes equal, BuildCellPolylines scales by 1. Content beyond
    // kMaxShownSize is capped and so still comes out smaller.
    cell.shownWidth = std::clamp(cell.contentWidth, 0.0f, kMaxShownSize);
    cell.shownHeight = std::clamp(cell.contentHeight, 0.0f, kMaxShownSize);
  }
  PaintCellLabels();
  BlitBuffer();
}

void CPtn::EnterMotifText() {
  const int n = currentCell_;
  // The circle, the size-label cell and the stitch-mark cells keep their roles.
  if (IsProtectedCell(n) || n == kSizeLabelCell) return;
  CTxtInp dialog;
  // The dialog starts from the shown size of the size-label cell, so stepping that cell's fields
  // sets the default size for new text.
  dialog.width = Cell(kSizeLabelCell).shownWidth;
  dialog.height = Cell(kSizeLabelCell).shownHeight;
  dialog.vertical = 0;
  if (dialog.DoModal(Handle()) != kIdOk) return;
  TMotifCell cell = MakeTextCell(dialog.result, dialog.width, dialog.height, dialog.vertical);
  // Checked before the move, so that an empty or non-finite result leaves the cell as it was.
  if (cell.IsEmpty() || !FiniteSizes(cell)) return;
  Cell(n) = std::move(cell);
  PaintMotifCell(n);
  PaintCellLabels();
  BlitBuffer();
}

void CPtn::DeleteMotif() {
  const int n = currentCell_;
  // Same cells as in EnterMotifText: their roles are fixed by number, so they are never emptied
  // here.
  if (IsProtectedCell(n) || n == kSizeLabelCell) return;
  Cell(n).Clear();
  // The cell is the current one, so this also puts its highlight back over the cleared background.
  PaintMotifCell(n);
  PaintCellLabels();
  BlitBuffer();
}

// The bottom strip in piece mode: thumbnails of the pattern's pieces, ten positions to a page,
// the current position and its frame, output marks, dragging a piece to another position,
// colours, renumbering and the piece menu.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "model/painter.h"
#include "model/grade.h"
#include "model/pattern.h"
#include "model/piece.h"
#include "platform/dialogs.h"
#include "platform/feedback.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "shell/cptn.h"

namespace {

// Treats a piece's number as its place in the strip, so painting, clicking, dragging, copying and
// deleting all come down to changing numbers and redrawing the cells concerned. A mouse click goes
// through the hit test, which sets currentPosition_, and the handlers then look the piece up again
// by that number. Drawing goes to bufferDc_ and shows only after BlitBuffer; the drag ghost alone
// is drawn straight on the window. The frame and output mark are XORed, so they have to be drawn
// exactly as often as the state they show changes. Edits to the pieces end with an undo snapshot
// taken after the change.
constexpr int kPositionsPerPage = 10;
constexpr TColour kThumbnailPen = 0x323232;
constexpr TColour kOutputMarkColour = 0x44A002;
constexpr TColour kPositionFrameColour = 0x7F2000;
constexpr uint32_t kPieceOutputSelected = 0x100000u;
constexpr uint32_t kAltKeyFlag = 0x20u;   // added to the key flags while Alt is held
constexpr int kNotAllowedCursor = kNotAllowedCursorId;
constexpr int kPieceMenuSubmenu = 1;      // 分片区右键
constexpr uint32_t kDefaultPieceColour = 0x808040;
constexpr char kDeletePieceQuestion[] = "执意删除该分片？";

// The commands of the piece menu.
enum : int {
  kCmdPieceProperties = 34043,   // 特性
  kCmdDefaultColour = 34037,     // 默认颜色
  kCmdMakePart = 34111,          // 生成部位
  kCmdCopyPiece = 34106,         // 复制
  kCmdRefreshPiece = 34077,      // 内部刷新
  kCmdDeletePiece = 32926,       // 删除此分片
  kCmdCommonMode = 34046,        // 共模说明
  kCmdOutputSizes = 34056,       // 选号输出
  kCmdOutputAllSizes = 34041,    // 全号输出
};

// The result points into the open document and is null without one. A non-null PieceAt therefore
// also proves that the document and its pattern exist, which later code relies on.
TPattern* LivePattern() {
  TDocApp* doc = Doc();
  return doc != nullptr ? &doc->pattern : nullptr;
}

TPiece* PieceAt(int position) {
  TPattern* pattern = LivePattern();
  return pattern != nullptr ? FindPiece(*pattern, position) : nullptr;
}

int PieceCount(const TPiece* list) {
  int n = 0;
  for (const TPiece* p = list; p != nullptr; p = p->next) ++n;
  return n;
}

void PushUndoSnapshot() {
  if (TDocApp* doc = Doc()) doc->PushUndo();
}

// The thumbnail painter on a device context: polygons are filled with a solid brush of their
// fill colour, which is put back afterwards.
class TDcPainter : public TPainter {
 public:
  // Keeps only a reference, so the device context must outlive the painter.
  explicit TDcPainter(TDC& dc) : dc_(dc) {}
  TPen Pen() const override { return dc_.Pen(); }
  void SetPen(const TPen& pen) override { dc_.SelectPen(pen); }
  void Line(TPointI a, TPointI b) override {
    dc_.MoveTo(a.x, a.y);
    dc_.LineTo(b.x, b.y);
  }
  void Polyline(std::span<const TPointI> points) override {
    // A line needs two points; shorter spans draw nothing.
    if (points.size() >= 2) dc_.Polyline(points);
  }
  void Polygon(std::span<const TPointI> points, uint32_t fillColour) override {
    // Only the brush is swapped here; the outline uses whichever pen the caller selected.
    const TBrush saved = dc_.SelectBrush(TBrush{BrushSolid, fillColour});
    dc_.Polygon(points);
    dc_.SelectBrush(saved);
  }

 private:
  TDC& dc_;
};

}  // namespace

// With a piece cell width of 60, position 13 is column 3 and spans x 181 to 239. The column left
// out at x 180 keeps neighbouring fills apart.
TRectI CPtn::PieceCellRect(int position) const {
  const int column = position % kPositionsPerPage;
  return TRectI{column * pieceCellWidth_ + 1, 1, (column + 1) * pieceCellWidth_, client_.bottom - 1};
}

bool CPtn::OnCurrentPage(int position) const {
  // Integer division gives the page: 12 and 17 are both on page 1, 20 is on page 2. Negative
  // positions are refused first because -3 / 10 is 0 and would pass for page 0.
  return position >= 0 && position / kPositionsPerPage == currentPosition_ / kPositionsPerPage;
}

bool CPtn::PaintPieceCell(const TPiece& piece) {
  if (mode_ != 1 || !OnCurrentPage(piece.number)) return false;
  const TRectI cell = PieceCellRect(piece.number);
  // The fill also wipes the old frame and output mark, which lie wholly inside this rectangle.
  // That is why both are XORed once more below; without the fill, the XOR would remove them
  // instead.
  bufferDc_.FillRect(cell, TBrush{BrushSolid, Dat().motifBackground});
  const TPen saved = bufferDc_.SelectPen(TPen{PenSolid, 1, kThumbnailPen});
  TDcPainter painter(bufferDc_);
  DrawThumbnail(piece, cell, painter);
  bufferDc_.SelectPen(saved);
  if ((piece.flags & kPieceOutputSelected) != 0) XorOutputMark(piece.number);
  if (piece.number == currentPosition_) XorPositionFrame(piece.number);
  return true;
}

// Paints an empty cell without looking whether a piece still has this number. The size values are
// looked up through currentPosition_, so a piece being deleted has to leave the list before this
// call.
void CPtn::ClearPieceCell(int position) {
  if (mode_ != 1 || !OnCurrentPage(position)) return;
  bufferDc_.FillRect(PieceCellRect(position), TBrush{BrushSolid, Dat().motifBackground});
  if (position == currentPosition_) {
    XorPositionFrame(position);
    PaintPieceLabels();
  }
}

void CPtn::XorOutputMark(int position) {
  if (mode_ != 1 || !OnCurrentPage(position)) return;
  // For width 60 and position 3, right is 240 and the mark covers x 231 to 238 and y 2 to 9, since
  // LineTo leaves out its end point. OnClick's corner test (x above 230, y below 10) encloses it,
  // so the two must change together.
  const int right = (position % kPositionsPerPage + 1) * pieceCellWidth_;
  const TPen savedPen = bufferDc_.SelectPen(TPen{PenSolid, 1, kOutputMarkColour});
  const TRop savedRop = bufferDc_.SetRop(RopXor);
  for (int y = 2; y <= 9; ++y) {
    bufferDc_.MoveTo(right - 9, y);
    bufferDc_.LineTo(right - 1, y);
  }
  bufferDc_.SetRop(savedRop);
  bufferDc_.SelectPen(savedPen);
}

// Does not test the page: 13 is drawn in column 3 whichever page is shown, so callers pass only
// positions of the current page. A call without its counterpart leaves a stale frame or removes a
// wanted one.
void CPtn::XorPositionFrame(int position) {
  if (mode_ != 1 || position < 0) return;
  const int x0 = (position % kPositionsPerPage) * pieceCellWidth_;
  const int w = pieceCellWidth_;
  const int h = client_.bottom;
  // The pen is 3 wide and centred on these points, so it reaches one pixel to each side and stays
  // within the area PieceCellRect fills.
  const TPointI frame[] = {{x0 + 2, 2}, {x0 + w - 2, 2}, {x0 + w - 2, h - 3}, {x0 + 2, h - 3}, {x0 + 2, 2}};
  const TPen savedPen = bufferDc_.SelectPen(TPen{PenSolid, 3, kPositionFrameColour});
  const TRop savedRop = bufferDc_.SetRop(RopXor);
  bufferDc_.Polyline(frame);
  bufferDc_.SetRop(savedRop);
  bufferDc_.SelectPen(savedPen);
}

void CPtn::PaintPieceLabels() {
  if (mode_ != 1) return;
  const TPiece* piece = PieceAt(currentPosition_);
  float width = 0;
  float height = 0;
  if (piece != nullptr) {
    width = piece->box.x1 - piece->box.x0;
    height = piece->box.y1 - piece->box.y0;
  }
  // The position is passed counted from 0 and shown one higher, so position 7 reads 8. A box width
  // of 4250 reads 42.5.
  PaintSizeValues(width, height, currentPosition_);
}

void CPtn::PaintPieceCount(int count) {
  if (mode_ != 1) return;
  char text[16];
  std::snprintf(text, sizeof text, "%-2d", count);
  bufferDc_.TextOut(client_.right - 96, 3, text);
}

bool CPtn::SetPiecePosition(int position) {
  if (position < 0 || position == currentPosition_) return false;
  if (mode_ != 1) {
    // The buffer shows the motif cells: nothing of the pieces to move.
    currentPosition_ = position;
    return true;
  }
  if (!OnCurrentPage(position)) {
    // The position has to change before PaintAll, because the page to paint is derived from it.
    currentPosition_ = position;
    PaintAll();
    return true;
  }
  // The first XOR removes the frame at the old position and the second draws it at the new one.
  // The size values follow last because they read currentPosition_.
  XorPositionFrame(currentPosition_);
  currentPosition_ = position;
  XorPositionFrame(currentPosition_);
  PaintPieceLabels();
  return true;
}

void CPtn::RepaintChangedPieces(TPiece* list) {
  bool painted = false;
  for (TPiece* p = list; p != nullptr; p = p->next) {
    if ((p->flags & kPieceContentChanged) == 0) continue;
    // The flag is cleared even when the cell is not shown. Nothing is lost, since turning to that
    // page repaints its pieces from their current content.
    p->flags &= ~kPieceContentChanged;
    // The paint call stands first so that short-circuiting cannot skip it once one cell has been
    // painted.
    painted = PaintPieceCell(*p) || painted;
  }
  if (painted) BlitBuffer();
}

int CPtn::OnClick(std::uint32_t keyFlags, int x, int y) {
  // Mouse messages carry Shift and Ctrl in their key flags but not Alt, so its state is asked for
  // separately.
  if (IsAltDown()) keyFlags |= kAltKeyFlag;
  // The hit test runs first because it also makes the clicked position current; the lines below
  // depend on that.
  if (HitTest(keyFlags, x, y) == -1 || mode_ != 1) return 1;
  TPattern* pattern = LivePattern();
  TPiece* piece = PieceAt(currentPosition_);
  if (piece == nullptr) return 2;

  const bool shift = (keyFlags & MouseKeyShift) != 0;
  const bool inCorner =
      x > (currentPosition_ % kPositionsPerPage + 1) * pieceCellWidth_ - 10 && y < 10;
  if (!inCorner) {
    if (!shift) return 0;
    TDocApp* doc = Doc();
    doc->Present();
    doc->DrawHighlightStrokes(piece->outline);
    return 3;
  }

  bool changed = false;
  // Flips the flag and the XOR mark together, and only when the state really differs, so the two
  // cannot drift apart. For pieces on other pages the mark call does nothing; PaintPieceCell draws
  // their mark from the flag later.
  auto setSelected = [&](TPiece& p, bool selected) {
    if (((p.flags & kPieceOutputSelected) != 0) == selected) return;
    p.flags ^= kPieceOutputSelected;
    XorOutputMark(p.number);
    changed = true;
  };
  // Alt is tested before Shift, so it wins when both are held.
  if ((keyFlags & kAltKeyFlag) != 0) {
    // Only this piece stays selected.
    setSelected(*piece, true);
    for (TPiece* p = pattern->pieces; p != nullptr; p = p->next)
      if (p != piece) setSelected(*p, false);
  } else if (shift) {
    // Every piece but this one.
    setSelected(*piece, false);
    for (TPiece* p = pattern->pieces; p != nullptr; p = p->next)
      if (p != piece) setSelected(*p, true);
  } else {
    setSelected(*piece, (piece->flags & kPieceOutputSelected) == 0);
  }
  BlitBuffer();

  TDocApp* doc = Doc();
  const TDat& dat = Dat();
  ShowSize(*pattern, dat.Shows(kShowAllSizes), dat.Shows(kShowSizeMode));
  if (doc->cur.backScreen == 0) {
    doc->RedrawScene();
    doc->Present();
  }
  // Alt on a piece that is already the only one selected flips nothing, so no empty undo step is
  // added.
  if (changed) PushUndoSnapshot();
  return 3;
}

void CPtn::DragPiece() {
  TPiece* piece = PieceAt(currentPosition_);
  if (piece == nullptr || mode_ != 1 || pieceCellWidth_ <= 0) return;
  const TWinHandle win = Handle();
  const int h = client_.bottom;
  const int w = pieceCellWidth_;

  // The ghost: the current cell shrunk to a square of a third of the strip's height.
  const int side = std::max((h - 2) / 3, 1);
  TBitmap ghost(side, side, Dat().motifBackground);
  {
    // The inner scope ends this device context before the bitmap is drawn on the window; Windows
    // lets a bitmap be selected into only one at a time.
    TDC ghostDc(ghost);
    ghostDc.StretchBlt(0, 0, side, side, bufferDc_, (currentPosition_ % kPositionsPerPage) * w, 0, w + 1, h);
  }
  const TRectI area{0, 0, kPositionsPerPage * w, h};
  // Edges count as inside for the cursor; a drop needs a point strictly inside.
  auto inArea = [&](TPointI p) {
    return p.x >= area.left && p.x <= area.right && p.y >= area.top && p.y <= area.bottom;
  };
  auto strictlyInside = [&](TPointI p) {
    return p.x > area.left && p.x < area.right && p.y > area.top && p.y < area.bottom;
  };

  // Brings the window back from the buffer where the ghost was.
  bool ghostShown = false;
  TPointI last;
  auto eraseGhost = [&] {
    if (ghostShown) {
      // The ghost's lower right corner sits at the cursor, hence the subtraction of side. Since it
      // never enters the buffer, copying the same square back restores the window.
      clientDc_.BitBlt(last.x - side, last.y - side, side, side, bufferDc_, last.x - side, last.y - side);
    }
    ghostShown = false;
  };

  const int savedCursor = CursorShape();
  SetCapture(win);
  bool drop = false;
  TPointI at;
  bool quit = false;
  std::int64_t quitCode = 0;
  for (bool running = true; running;) {
    // The strip holds the mouse for the whole drag; another window taking it cancels. Points
    // come from the cursor's screen position, so a message that names another window still
    // lands at its true place in the strip.
    if (CaptureWindow() != win) break;
    TMsg msg;
    // Messages are removed from the queue as they are read, so whatever the switch does not handle
    // is gone.
    if (PeekMsg(msg, true) == 0) continue;
    switch (msg.id) {
      case MsgMouseMove: {
        const TPointI p = ScreenToClient(win, msg.screen);
        // The old ghost goes first, while last still holds its place; otherwise a trail would
        // remain.
        eraseGhost();
        clientDc_.DrawBitmap(p.x - side, p.y - side, ghost);
        ghostShown = true;
        last = p;
        SetCursorShape(inArea(p) ? savedCursor : kNotAllowedCursor);
        break;
      }
      case MsgLButtonUp:
        at = ScreenToClient(win, msg.screen);
        drop = strictlyInside(at);
        running = false;
        break;
      case MsgDeactivated:
        running = false;
        break;
      case MsgQuit:
        quit = true;
        quitCode = static_cast<std::int64_t>(msg.wparam);
        running = false;
        break;
      case MsgPaint:
        // Painting still has to be handled, or the window would stay invalid and keep asking for
        // it.
        DispatchMsg(msg);
        break;
      default:
        break;  // everything else waits for the end of the drag: it is discarded
    }
  }
  // Released only if still held, so that a window which took the mouse meanwhile keeps it.
  if (CaptureWindow() == win) ReleaseCapture();
  SetCursorShape(savedCursor);
  eraseGhost();

  if (drop) {
    TPattern& pattern = *LivePattern();
    // The strict test keeps the column within 0 to 9. With width 60, a drop at x 185 while
    // position 12 is current gives 3 + 10 = 13.
    const int target = at.x / w + (currentPosition_ / kPositionsPerPage) * kPositionsPerPage;
    const int from = piece->number;
    bool changed = from != target;
    // An empty target shifts nothing: the dragged piece just leaves its old cell. The piece still
    // has its old number here, so the clearing draws the frame there, and SetPiecePosition below
    // takes it off again.
    if (FindPiece(pattern, target) == nullptr) {
      ClearPieceCell(from);
    } else if (from < target) {
      // Moving right closes the gap: with 2, 3, 4 and 5 occupied, dragging 2 to 4 turns 3 into 2
      // and 4 into 3, and 5 stays. The other branch mirrors this, so dragging 4 to 2 turns 2 into
      // 3 and 3 into 4.
      for (TPiece* p = pattern.pieces; p != nullptr; p = p->next)
        if (p != piece && p->number > from && p->number <= target) {
          --p->number;
          PaintPieceCell(*p);
        }
    } else {
      for (TPiece* p = pattern.pieces; p != nullptr; p = p->next)
        if (p != piece && p->number >= target && p->number < from) {
          ++p->number;
          PaintPieceCell(*p);
        }
    }
    piece->number = target;
    PaintPieceCell(*piece);
    // The piece was painted at its new number while currentPosition_ was still the old one, so it
    // has no frame yet; this call moves the frame. A drop on its own cell returns false here and
    // pushes no undo.
    SetPiecePosition(target);
    BlitBuffer();
    if (changed) PushUndoSnapshot();
  }
  // A quit that came during the drag is the normal loop's.
  if (quit) PostQuit(static_cast<int>(quitCode));
}

void CPtn::OnDoubleClick(std::uint32_t keyFlags, int x, int y) {
  // The double click first acts as a single click, so one on the output-mark corner changes the
  // selection and returns 3, and neither branch below runs.
  const int result = OnClick(keyFlags, x, y);
  TPattern* pattern = LivePattern();
  if (result == 0) {
    TPiece* piece = PieceAt(currentPosition_);
    TColourRequest request;
    request.colour = piece->colour;
    request.custom = Dat().lineColours;
    request.fullOpen = true;
    if (RunColourDialog(request) != 1) return;
    if (request.colour == piece->colour) return;
    piece->colour = request.colour;
    PaintPieceCell(*piece);
    BlitBuffer();
    PushUndoSnapshot();
  } else if (result == 2 && pattern != nullptr) {
    // The numbers are kept in list order and compared after renumbering, so a run that changed
    // nothing adds no undo step.
    std::vector<int> before;
    for (const TPiece* p = pattern->pieces; p != nullptr; p = p->next) before.push_back(p->number);
    RenumberPieces(*pattern);
    PaintAll();
    BlitBuffer();
    std::size_t i = 0;
    bool changed = false;
    for (const TPiece* p = pattern->pieces; p != nullptr; p = p->next, ++i)
      changed = changed || p->number != before[i];
    if (changed) PushUndoSnapshot();
  }
}

std::int64_t CPtn::PieceMenuItemState(int commandId) const {
  switch (commandId) {
    case kCmdOutputSizes:
    case kCmdOutputAllSizes: {
      const TPattern* pattern = LivePattern();
      const bool graded = pattern != nullptr && (pattern->series.flags & kSeriesHasGraded) != 0;
      // Handled without enabled is what greys the item; a plain 0 means the command is not one of
      // this menu's.
      return MenuUpdateHandled | (graded ? MenuUpdateEnabled : std::int64_t{0});
    }
    case kCmdPieceProperties:
    case kCmdDefaultColour:
    case kCmdMakePart:
    case kCmdCopyPiece:
    case kCmdRefreshPiece:
    case kCmdDeletePiece:
    case kCmdCommonMode:
      return MenuUpdateHandled | MenuUpdateEnabled;
    default:
      return 0;
  }
}

void CPtn::PieceContextMenu(TPointI p) {
  TDocApp* doc = Doc();
  TPiece* piece = PieceAt(currentPosition_);
  if (doc == nullptr || piece == nullptr) return;
  // The size outputs need the graded copies (a pattern reopened without them has none): the
  // status bar says why they are greyed.
  if ((PieceMenuItemState(kCmdOutputSizes) & MenuUpdateEnabled) == 0)
    Shell().SetPaneText(3, " 选号输出、全号输出要先做鞋样扩缩");
  // The strip answers the item states (PieceMenuItemState) while the menu shows.
  const int command =
      TrackPopup(kStripMenuId, kPieceMenuSubmenu, ClientToScreen(Handle(), TPointI{p.x + 10, p.y}), Handle());
  const int position = currentPosition_;
  switch (command) {
    case kCmdPieceProperties: doc->EditPieceProperties(position); break;
    case kCmdDefaultColour: SetDefaultPieceColour(); break;
    case kCmdMakePart: MakePartFromPiece(); break;
    case kCmdCopyPiece: CopyPiece(); break;
    case kCmdRefreshPiece: RefreshPiece(); break;
    case kCmdDeletePiece: DeletePiece(); break;
    case kCmdCommonMode: doc->EditPieceCommonMode(position); break;
    case kCmdOutputSizes: doc->OutputPieceSizes(position); break;
    case kCmdOutputAllSizes: doc->OutputPieceAllSizes(piece); break;
    case 0:
      // The click that closed the menu is not for the strip.
      RemovePendingFor(Handle());
      break;
    default:
      break;
  }
}

void CPtn::SetDefaultPieceColour() {
  TPiece* piece = PieceAt(currentPosition_);
  if (piece == nullptr || piece->colour == kDefaultPieceColour) return;
  piece->colour = kDefaultPieceColour;
  PaintPieceCell(*piece);
  BlitBuffer();
  PushUndoSnapshot();
}

void CPtn::MakePartFromPiece() {
  TDocApp* doc = Doc();
  if (doc != nullptr && doc->PartFromPiece(currentPosition_) != nullptr) BeepMid();
}

void CPtn::CopyPiece() {
  TPattern* pattern = LivePattern();
  TPiece* piece = PieceAt(currentPosition_);
  if (pattern == nullptr || piece == nullptr) return;
  TPiece* copy = Clone(*piece, pattern->series.count);
  // The pieces above move up by one; a cell they leave is cleared before they are painted
  // at their new places (the last one of the page moves to the next page).
  std::vector<TPiece*> moved;
  for (TPiece* p = pattern->pieces; p != nullptr; p = p->next)
    if (p->number > currentPosition_) {
      ClearPieceCell(p->number);
      ++p->number;
      moved.push_back(p);
    }
  bool painted = false;
  for (TPiece* p : moved) painted = PaintPieceCell(*p) || painted;
  // With positions 0 to 9 filled and 3 current, old 4 to 9 become 5 to 10, the copy takes 4, and
  // 10 falls on the next page, where PaintPieceCell returns false. The original stays current, so
  // the frame does not move.
  copy->number = currentPosition_ + 1;
  AppendPiece(pattern->pieces, copy);
  painted = PaintPieceCell(*copy) || painted;
  PaintPieceCount(PieceCount(pattern->pieces));
  if (painted) BlitBuffer();
  PushUndoSnapshot();
}

void CPtn::RefreshPiece() {
  TDocApp* doc = Doc();
  TPiece* piece = PieceAt(currentPosition_);
  if (doc == nullptr || piece == nullptr) return;
  doc->RefreshPieceContent(piece);
  PaintPieceCell(*piece);
  BlitBuffer();
}

void CPtn::DeletePiece() {
  TPattern* pattern = LivePattern();
  TPiece* piece = PieceAt(currentPosition_);
  if (pattern == nullptr || piece == nullptr) return;
  if (!IsCtrlDown() && MessageBoxKind(kBoxAsk, kDeletePieceQuestion) != 1) return;
  // The number is saved first because the piece is not to be touched once it has left the list.
  const int position = piece->number;
  RemovePiece(pattern->pieces, piece);
  ClearPieceCell(position);
  if (const TPiece* same = PieceAt(position)) PaintPieceCell(*same);  // a piece of the same number
  PaintPieceCount(PieceCount(pattern->pieces));
  BlitBuffer();
  PushUndoSnapshot();
}

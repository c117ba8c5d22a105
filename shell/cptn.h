// The bottom strip: the full-width band above the status bar. In motif-cell mode it shows
// the 40 motif cells (two rows of 20) that the motif and stitch-mark tools place; in piece
// mode the pattern's cut pieces, ten strip positions to a page. Its right end shows the
// size of the current cell or piece, its number, the current back-screen page and that
// page's placement digit. Everything is painted into a buffer of the strip's size at
// creation; painting the window only copies that buffer.
//
// The motif cells live in <program folder>Qolm.ptn (model/file/ptnfile.h): read when the window
// is created (the default cells when there is no file) and written when it is destroyed.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "geometry/types.h"
#include "platform/draw.h"
#include "platform/windows.h"
#include "shell/cmdtarget.h"
#include "model/file/ptnfile.h"

struct TPiece;

inline constexpr int kMotifRowLength = 20;
inline constexpr float kMaxShownSize = 9990.0f;  // 99.9 mm

// Commands and menu items of the strip.
enum : int {
  kCmdSaveMotif = 32848,      // 图案保存 (F5), front screen only
  kCmdMakeMotif = 32797,      // Ctrl+F5
  kCmdDeleteMotif = 34204,    // 删除此图案
  kCmdEnterMotifText = 34205, // 输入标示字
  kCmdRestoreMotifSize = 34206,  // 恢复原尺寸
};
inline constexpr int kStripMenuId = 132;
inline constexpr int kMotifCellSubmenu = 0;  // 图案区右键

// Colours of the strip.
inline constexpr TColour kCellContentPen = 0x008000;   // cells with lines
inline constexpr TColour kCellPlainPen = 0xB8B8B8;
inline constexpr TColour kCellHighlight = 0x7F2000;    // XOR
inline constexpr TColour kStripText = 0xFFFFFF;

class CPtn : public TWindow, public CCmdTarget {
 public:
  CPtn();
  ~CPtn() override;

  // Creates the strip as a visible child ("TPTN"); its creation loads the cells and the
  // buffer. 1 on success.
  int CreateStrip(TWinHandle frame, const TRectI& rect, int id);

  // ---- message handlers ----
  std::int64_t OnMessage(const TMsg& msg) override;
  // Commands 32848 (front screen only) and 32797.
  int OnCmdMsg(int id, TCmdUI* ui) override;
  void OnCreate();
  void OnDestroy();
  void OnPaint();
  void OnLButtonDown(std::uint32_t keyFlags, TPointI p);
  void OnLButtonDblClk(std::uint32_t keyFlags, TPointI p);
  // Right button down and right double click.
  void OnRButtonDown(std::uint32_t keyFlags, TPointI p);
  void OnSaveMotif();
  void OnMakeMotif();

  // ---- cells and their file ----
  // Reads Qolm.ptn of the program folder into the cells (a cell the file does not give
  // whole keeps its default), then takes the client rectangle, builds the buffer and paints
  // it.
  void LoadMotifs();
  // The window took another size (the frame's final one may come after the strip was made):
  // the cells, the buffer and the painting follow it.
  void OnSize();
  // The cell widths and the buffer from the client rectangle.
  void MeasureCells();
  // Writes Qolm.ptn (unless it existed and could not be read), frees every cell and the
  // buffer.
  void SaveMotifs();

  // ---- painting (into the buffer; only BlitBuffer and OnPaint reach the window) ----
  void BlitBuffer();
  // The whole buffer for the mode; does not blit.
  void PaintAll();
  void PaintMotifCell(int n);
  void XorCellHighlight(int n);
  // "宽" and "高" at the right end.
  void PaintSizeCaptions();
  // width/100 and height/100 as "%5.1f", index+1 as "%2d".
  void PaintSizeValues(float width, float height, int index);
  // PaintSizeValues of the current cell.
  void PaintCellLabels();
  // "Ⅰ" for page 0, "Ⅱ" otherwise.
  void PaintPageNumeral(int page);
  // The placement digit, "%1d" in the buffer's current font.
  void PaintPageDigit(int digit);

  // ---- operations used by other windows and the tools ----
  // Flips the mode, repaints everything and blits.
  void ToggleMode();
  // Switches to the mode when it differs. Motif-cell mode: the first empty cell of 7 to 39
  // becomes current and 1, or 0 when none is empty. Piece mode: the lowest position that
  // no piece uses becomes current; 1.
  int SelectFreeCell(int mode);
  // Stores a cell record into the current cell; when the current cell is 0 or 6 into cell
  // 39, or, when 39 holds something, into the first empty cell of 7 to 39. The target's
  // lists are freed and it takes over the record's; the cell is repainted and blitted; 1.
  // Refused (0 and the refusal tone; nothing changes, the record keeps its lists) when the
  // target is a stitch-mark cell and the record is not one stitch mark alone, or when no
  // cell is free for a redirected record.
  int StoreMotif(TMotifCell&& record);
  // (shown width + shown height) / 2 of the current cell when it is one of 20 to 26, else
  // the value passed in.
  float StitchMarkDiameter(float value) const;
  // The shape of cell n for the motif, stitch-mark and point-row tools: a new chain (the
  // caller frees it with FreeChain) and its anchor; null when the cell has no shown size
  // or nothing to show at a content size of 0.
  TPolyline* BuildCellPolylines(int n, TPointF& anchor) const;
  // Hit test of a click (the left button when the key flags hold MouseKeyLeft): the size
  // fields, the page digit, the mode corner, the cells. The cell or position index, or -1.
  int HitTest(std::uint32_t keyFlags, int x, int y);
  // False when n is already current; else moves the highlight, paints the size values.
  bool SelectCell(int n);
  void OnArrowKey(std::uint32_t key);
  void OnMouseWheel(int delta);
  // The right-button menu (motif cells here, piece positions in piece mode).
  void OnContextMenu(std::uint32_t keyFlags, TPointI p);
  // The motif-cell menu's commands, on the current cell. The text entry and the delete do
  // nothing for the cells with a role (0, 6, 20 to 26).
  void RestoreMotifSize(bool allCells);
  void EnterMotifText();
  void DeleteMotif();

  // ---- state ----
  int Mode() const { return mode_; }
  // The mode before the window exists (the document's status initialisation).
  void SetMode(int mode) { mode_ = mode != 0 ? 1 : 0; }
  int CurrentCell() const { return currentCell_; }
  int CurrentPosition() const { return currentPosition_; }
  // Back to piece position 0 without repainting (a pattern was opened).
  void ResetPosition() { currentPosition_ = 0; }
  // Cell n, 0 to 39.
  TMotifCell& Cell(int n) { return (*cells_)[static_cast<std::size_t>(n)]; }
  const TMotifCell& Cell(int n) const { return (*cells_)[static_cast<std::size_t>(n)]; }
  const TBitmap& Buffer() const { return buffer_; }
  int MotifCellWidth() const { return motifCellWidth_; }
  int PieceCellWidth() const { return pieceCellWidth_; }
  const TRectI& StripRect() const { return client_; }
  // How Qolm.ptn was read at creation (TPtnRead of model/file/ptnfile.h).
  int MotifFileState() const { return fileState_; }
  // A Qolm.ptn that could not be read whole is moved aside (KeepFileAside), so that the cells
  // are written at exit. False when there was nothing to move or the move failed (the file
  // then stays unwritten); keptPath gets the new name.
  bool KeepUnreadableMotifFileAside(std::string& keptPath);

  // ---- piece positions ----
  // cptn.cpp calls, in piece mode: PaintAll -> PaintPieceCell, XorPositionFrame,
  // PaintPieceLabels, PaintPieceCount; HitTest, OnArrowKey, OnMouseWheel -> SetPiecePosition;
  // OnLButtonDown -> OnClick (0 starts DragPiece); OnLButtonDblClk -> OnDoubleClick;
  // OnContextMenu (after the hit test) -> PieceContextMenu(TPointI client point).
  //
  // Every piece's number is its strip position; a page shows positions 10p to 10p + 9, the
  // page holding the current position. The painting operations draw into the buffer only,
  // and only in piece mode (in motif-cell mode the buffer shows the cells and they do
  // nothing); the changes of pieces push one undo snapshot each.

  // Cell of a position: x from (n mod 10) * piece cell width + 1 to (n mod 10 + 1) * piece
  // cell width, y from 1 to H - 1 (right and bottom exclusive).
  TRectI PieceCellRect(int position) const;
  // The position lies on the page of the current position.
  bool OnCurrentPage(int position) const;
  // False when the piece's number is not on the current page. Otherwise fills its cell with
  // the background, draws the thumbnail with a 0x323232 pen, then the output mark when it is
  // selected for output and the position frame when it is the current position; true.
  bool PaintPieceCell(const TPiece& piece);
  // Fills the cell of a position on the current page; at the current position the frame and
  // the size values are drawn again.
  void ClearPieceCell(int position);
  // XOR of the 8 by 8 output mark in the cell's top right corner (twice removes it).
  void XorOutputMark(int position);
  // XOR of the 3-pixel frame of the current position (twice removes it).
  void XorPositionFrame(int position);
  // Size values of the piece at the current position (0 and 0 without one), number + 1.
  void PaintPieceLabels();
  // "%-2d" of the count at (W - 96, 3).
  void PaintPieceCount(int count);
  // False when the position is already current (or negative). Another page repaints the
  // whole strip; on the same page the frame moves and the size values are repainted. Does
  // not blit.
  bool SetPiecePosition(int position);
  // Every piece flagged as changed loses the flag and, in piece mode, its cell is repainted;
  // blits when a cell was painted.
  void RepaintChangedPieces(TPiece* list);
  // A left click (key flags of the mouse message): 1 when the hit test found nothing or the
  // strip shows motif cells, 2 on an empty position, 0 for a plain click on a piece, 3 for a
  // click that did its work (Shift: the piece flashed on the canvas; the output-mark corner:
  // selection for output changed).
  int OnClick(std::uint32_t keyFlags, int x, int y);
  // Drags the piece at the current position (mouse captured) until the left button goes up:
  // a drop strictly inside the ten cells moves it to that position of the page and shifts the
  // pieces between; a release anywhere else, deactivation, quit or a lost capture cancel.
  void DragPiece();
  // Left double click: on a piece the colour dialog (OK takes the colour), on an empty
  // position the pieces are renumbered 0, 1, 2, ... in the order of their numbers.
  void OnDoubleClick(std::uint32_t keyFlags, int x, int y);
  // The piece menu (menu 132, submenu 1) for the current position, 10 pixels right of the
  // client point; nothing opens without a piece there. Runs the chosen command.
  void PieceContextMenu(TPointI p);
  // The item state of a piece-menu command (TMenuUpdate bits), 0 for another id: the two
  // size outputs are greyed while the pattern holds no graded copies.
  std::int64_t PieceMenuItemState(int commandId) const;
  // The piece menu's commands, on the piece at the current position.
  void SetDefaultPieceColour();
  void MakePartFromPiece();
  // A copy at the next position; the pieces above move up by one.
  void CopyPiece();
  void RefreshPiece();
  // Asks first unless Ctrl is held; the other pieces keep their numbers.
  void DeletePiece();

 private:
  // The rectangle of motif cell n inside the grid.
  TRectI MotifCellRect(int n) const;
  // The one-pixel frame round the strip, in the grid colour.
  void PaintFrame();
  // Steps the shown width or height of the current cell by the hit test's rule.
  void StepShownSize(bool height, float step);
  // The motif-cell menu after the hit test chose the cell.
  void MotifContextMenu(TPointI p);

  // In the order of the strip's data: client DC, buffer DC, client rectangle, buffer
  // bitmap, font, cell widths, current cell and position, mode, cells.
  TDC clientDc_;
  TDC bufferDc_;
  TRectI client_;
  TBitmap buffer_;
  TFontDesc font_{"宋体", 16, 400, false};
  int motifCellWidth_ = 0;
  int pieceCellWidth_ = 0;
  int currentCell_ = 0;
  int currentPosition_ = 0;
  int mode_ = 0;
  std::unique_ptr<std::array<TMotifCell, kMotifCellCount>> cells_;
  int fileState_ = 0;
  CPtn* previous_ = nullptr;
};

// The bottom strip while one exists (the newest), else null. The strip publishes itself
// when it is constructed and withdraws when it goes.
CPtn* Ptn();

// What the document asks of the shell: the status bar, the window title, the tool panel, the
// parameter panel and the bottom strip. The document reaches the shell only through this
// interface; every operation does nothing by default, so the document works without a shell
// (tests install a recording one). The shell installs its own when the main frame is built.
#pragma once

#include <string>

#include "geometry/types.h"

struct TLine;
struct TMotifCell;
struct TPiece;

class TShellHooks {
 public:
  virtual ~TShellHooks() = default;

  // Status bar: pane 3 the prompt, pane 4 the cursor position, pane 5 the tool name.
  virtual void SetPaneText(int pane, const std::string& text) { (void)pane, (void)text; }
  // The main window's title.
  virtual void SetTitle(const std::string& text) { (void)text; }
  // The text of a command in the main window's current menu; empty when that menu lacks it.
  // By default the program's own menu texts of the tool commands are used.
  virtual std::string MenuText(int commandId);
  // Tool panel: show pressed exactly the buttons bound to a tool state.
  virtual void PressToolButtons(int toolState) { (void)toolState; }
  // Tool panel: rebind the buttons for the screen shown (backScreen 0 front, 1 back).
  virtual void SetScreenMode(int backScreen, int graded) { (void)backScreen, (void)graded; }
  // Tool panel: rebind its first button to a command.
  virtual void RebindFirstButton(int commandId) { (void)commandId; }
  // Tool panel: repaint the logo (it shows the size display mode).
  virtual void RedrawLogo() {}
  // Bottom strip: repaint the cells of pieces that changed since the last repaint.
  virtual void RepaintChangedPieces() {}
  // Bottom strip: repaint every cell and copy the strip's buffer to its window.
  virtual void PaintBottomStrip() {}
  // Bottom strip: an arrow key (KeyLeft, KeyUp, KeyRight, KeyDown) of the front screen.
  virtual void BottomStripArrowKey(unsigned key) { (void)key; }
  // Bottom strip: its mode before its window exists (0 motif cells, 1 piece strip).
  virtual void SetBottomStripMode(int mode) { (void)mode; }
  // Parameter panel: step the current layer by step (wrapping 0..3) and repaint it.
  virtual void StepLayer(int step) { (void)step; }
  // Parameter panel: repaint the whole panel, or one of its icons.
  virtual void DrawParameterPanel() {}
  virtual void DrawAllSizesIcon() {}
  virtual void DrawAuxIcon() {}
  virtual void DrawScanIcon() {}
  virtual void DrawCurrentSize() {}
  virtual void DrawInputKind() {}

  // Bottom strip: paint the numeral of the back-screen page (0 "Ⅰ", 1 "Ⅱ") and copy the
  // strip's buffer to its window.
  virtual void PaintPageNumeral(int page) { (void)page; }

  // Bottom strip: its current piece position back to 0, as after a pattern was opened
  // (nothing is repainted).
  virtual void ResetBottomStripPosition() {}

  // Bottom strip: the character size of motif cell 6, given to the size label of a new part.
  virtual TPointF SizeLabelCharSize() { return TPointF{400.0f, 400.0f}; }
  // Bottom strip: the diameter of a new stitch mark: the current motif cell's size when it
  // is one of the stitch-mark cells 20 to 26, else defaultDiameter (CPtn::StitchMarkDiameter).
  virtual float StitchMarkDiameter(float defaultDiameter) { return defaultDiameter; }
  // Bottom strip: the current motif cell as one chain (the caller owns it) and its reference
  // offset; null for an empty cell (CPtn::BuildCellPolylines of the current cell).
  virtual TPolyline* CurrentCellPolylines(TPointF& reference) {
    (void)reference;
    return nullptr;
  }

  // Bottom strip: the first line of the current motif cell's second line list (a saved
  // curve), or null.
  virtual const TLine* CurrentCellLine() { return nullptr; }

  // Bottom strip: the current motif cell and its number; null and -1 without a strip.
  virtual const TMotifCell* CurrentMotifCell() { return nullptr; }
  virtual int CurrentMotifCellIndex() { return -1; }
  // Bottom strip: switches to the motif cells and makes the first empty cell from 7 on
  // current; 0 when none is empty (CPtn::SelectFreeCell).
  virtual int SelectFreeMotifCell() { return 0; }
  // Bottom strip: the record's lists replace the current cell's content, which is
  // repainted (CPtn::StoreMotif); 0 when refused (the record keeps its lists).
  virtual int StoreMotifCell(TMotifCell& record) {
    (void)record;
    return 0;
  }

  // Bottom strip: its present mode (0 motif cells, 1 piece strip) and the switch to the other
  // mode (repaints the strip).
  virtual int BottomStripMode() { return 0; }
  virtual void ToggleBottomStripMode() {}
  // Bottom strip: the current piece position (the number a piece being cut out takes).
  virtual int CurrentPiecePosition() { return 0; }
  // Bottom strip: switches to the piece strip and makes the lowest position that no piece
  // uses current (CPtn::SelectFreeCell in piece mode).
  virtual void SelectFreePieceCell() {}
  // Bottom strip: repaints the piece's cell and copies the strip's buffer to its window.
  virtual void PaintPieceCell(const TPiece& piece) { (void)piece; }
  // Bottom strip: shows the number of pieces.
  virtual void PaintPieceCount(int count) { (void)count; }
};

// The installed shell; a do-nothing one when none is installed.
TShellHooks& Shell();
// Installs a shell (null puts back the do-nothing one); returns the previous one, or null when
// the do-nothing one was installed. The caller keeps ownership.
TShellHooks* InstallShell(TShellHooks* shell);

// Installs a shell for the lifetime of the scope and puts the previous one back.
class ShellScope {
 public:
  explicit ShellScope(TShellHooks& shell) : previous_(InstallShell(&shell)) {}
  ~ShellScope() { InstallShell(previous_); }
  ShellScope(const ShellScope&) = delete;
  ShellScope& operator=(const ShellScope&) = delete;

 private:
  TShellHooks* previous_;
};

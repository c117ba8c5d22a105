// The main frame: the program's only top-level window. It owns the status bar, the canvas,
// the parameter window, the tool panel and the bottom strip, and the one document; it reads
// the settings file when it is built and writes it when it goes. It lays the children out
// once from its client rectangle, offers every command to the children before itself and
// the application, turns keys, the wheel, deactivation and the end of a menu loop into
// calls on the document, and is the document's shell (status-bar panes, title, menu texts).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/shellhooks.h"
#include "platform/windows.h"
#include "shell/cmdtarget.h"
#include "platform/draw.h"
#include "shell/cmrk.h"
#include "shell/common/korvexapp.h"
#include "shell/common/korvexwnd.h"
#include "shell/cprm.h"
#include "shell/cptn.h"
#include "shell/cstb.h"
#include "shell/readdigit.h"

class TDocApp;

// The child rectangles of a client rectangle (0, 0, W, H): the strip is S = (W - 94) / 10
// high and the canvas ends at B = H - S - 19 (the status bar keeps the lowest 19 pixels).
struct TFrameLayout {
  int stripHeight = 0;
  int canvasBottom = 0;
  TRectI canvas;      // (1, 0, W - 94, B)
  TRectI strip;       // (0, B, W, H - 19)
  TRectI toolPanel;   // (W - 94, 160, W, B)
  TRectI parameters;  // (W - 94, 0, W, 160)
};
TFrameLayout ComputeFrameLayout(const TRectI& client);

inline constexpr int kPanelColumnWidth = 94;
inline constexpr int kParameterHeight = 160;
inline constexpr int kStatusBarReserve = 19;
inline constexpr int kChildWindowId = 65535;
inline constexpr int kStatusBarId = 59393;
inline constexpr int kIdleMessageId = 57345;

// Keys and the wheel that reach a child window (which took the focus when clicked) are the
// frame's: they go to the parent, and 1 is returned with its answer in result.
int PassInputToFrame(TWinHandle child, const TMsg& msg, std::int64_t& result);

// Which target of the routing chain maps a command.
enum class TCmdOwner { None, Canvas, Parameters, ToolPanel, BottomStrip, StatusBar, Frame, Application };

class CMainFrame : public CKorvexWnd, public TShellHooks, public CCmdTarget {
 public:
  // Builds the children's objects and the document, publishes both, reads Qolm.dat of the
  // program folder (defaults when it is missing or unreadable) with the pens, and installs
  // itself as the document's shell.
  CMainFrame();
  // Writes Qolm.dat (unless it existed but could not be read), deletes the document, then
  // the children.
  ~CMainFrame() override;

  // Creation: the status bar, the four child windows at their layout, the document's view
  // buffers, the backup timer when backups are on. -1 when a window cannot be made.
  int OnCreate() override;
  // Lays the children out for the present client rectangle (creating them the first time).
  void LayOut();

  // Routing: canvas, parameter window, tool panel, bottom strip, status bar, then the frame's
  // own map and the application's. 1 when some target maps the id.
  int OnCmdMsg(int id, TCmdUI* ui) override;
  // The first target of the chain that maps the id (nothing runs).
  TCmdOwner CommandOwner(int id);
  // The frame's own map (Edit menu, snap toggles, the assign popup's items).
  int OnFrameCommand(int id, TCmdUI* ui);

  // Message handlers.
  void OnKeyDown(std::uint32_t key);
  void OnMouseWheel(std::int16_t delta, TPointI screen);
  void OnActivate(bool active);
  void OnExitMenuLoop();
  // The status text for a message-string id: for the idle text (57345) the document's prompt.
  std::string OnSetMessageString(int id);
  // A menu item or a tool button is highlighted: pane 3 shows the command's status text (none
  // for a submenu); none: nothing is highlighted any more, the idle text comes back.
  void OnMenuSelect(int id, bool none);
  // 1 when the window was closed (the document allowed it).
  int OnClose();
  void OnEditUndo();
  void OnEditRedo();
  // Toggles one snap-mode bit; turning it off clears the snapped flag.
  void ToggleSnap(std::uint32_t bit);
  // 34137: clears the eleven snap modes and the snapped flag.
  void ClearSnaps();

  // The shell of the document.
  void SetPaneText(int pane, const std::string& text) override;
  void SetTitle(const std::string& text) override;
  // The item text in the menu bar shown (131, or 153 on the back screen).
  std::string MenuText(int commandId) override;
  int MenuId() const { return menuId_; }
  // A pane's text as last set (also before the status bar exists).
  std::string PaneText(int pane) const;

  // The panels of the document's shell: each forwards to its panel (nothing before the
  // panel's window exists, except the strip's mode, which is kept for its creation).
  void PressToolButtons(int toolState) override;
  // The tool panel's bindings and the menu bar of the screen.
  void SetScreenMode(int backScreen, int graded) override;
  void RebindFirstButton(int commandId) override;
  void RedrawLogo() override;
  void RepaintChangedPieces() override;
  void PaintBottomStrip() override;
  void BottomStripArrowKey(unsigned key) override;
  void SetBottomStripMode(int mode) override;
  void PaintPageNumeral(int page) override;
  TPointF SizeLabelCharSize() override;
  int BottomStripMode() override;
  void ToggleBottomStripMode() override;
  void ResetBottomStripPosition() override;
  int CurrentPiecePosition() override;
  void SelectFreePieceCell() override;
  void PaintPieceCell(const TPiece& piece) override;
  void PaintPieceCount(int count) override;
  float StitchMarkDiameter(float defaultDiameter) override;
  TPolyline* CurrentCellPolylines(TPointF& reference) override;
  const TLine* CurrentCellLine() override;
  const TMotifCell* CurrentMotifCell() override;
  int CurrentMotifCellIndex() override;
  int SelectFreeMotifCell() override;
  int StoreMotifCell(TMotifCell& record) override;
  void StepLayer(int step) override;
  void DrawParameterPanel() override;
  void DrawAllSizesIcon() override;
  void DrawAuxIcon() override;
  void DrawScanIcon() override;
  void DrawCurrentSize() override;
  void DrawInputKind() override;

  std::int64_t OnMessage(const TMsg& msg) override;

  TDocApp* Document() const { return doc_.get(); }
  CStb& StatusBar() { return statusBar_; }
  CReadDigit& Canvas() { return canvas_; }
  CPrm& ParameterWindow() { return parameters_; }
  CMrk& ToolPanel() { return toolPanel_; }
  CPtn& BottomStrip() { return strip_; }
  const TFrameLayout& Layout() const { return layout_; }
  // How the settings file was read (TSettingsRead).
  int SettingsReadResult() const { return settingsRead_; }
  // Once the start went ahead: a Qolm.dat or Qolm.ptn that could not be read whole is moved
  // aside under a new name, so that the defaults in use are written at exit, and one warning
  // tells the user. A file that cannot be moved stays as it is and is not written.
  void KeepDamagedDataFilesAside();

 private:
  // The children in routing order: canvas, parameters, tool panel, strip, status bar.
  static constexpr std::size_t kRoutedChildren = 5;
  int RouteToChild(std::size_t child, int id, TCmdUI* ui);
  bool ShowsBackScreen() const;
  // Menu 153 on the back screen, 131 on the front; the recent files follow into it.
  void ShowScreenMenu(bool backScreen);
  // The parameter panel forgets its window and context, and the context goes.
  void ReleaseParameterDc();

  // Members in the order they are built: status bar, canvas, parameters, tools, strip.
  CStb statusBar_;
  CReadDigit canvas_;
  CPrm parameters_;
  CMrk toolPanel_;
  CPtn strip_;
  std::unique_ptr<TDocApp> doc_;
  TDocApp* previousDoc_ = nullptr;
  TShellHooks* previousShell_ = nullptr;
  std::string folder_;
  int settingsRead_ = 0;
  int menuId_ = kMainMenu;
  TFrameLayout layout_;
  TRectI laidOutFor_;
  // Pane texts, kept also before the bar exists and written to it when it is created.
  std::array<std::string, 7> panes_;
  // The parameter panel's context on its window, from creation until the window closes.
  TDC parameterDc_;
};

// The main frame while it exists, else null.
CMainFrame* MainFrame();

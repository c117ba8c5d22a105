/*
 * Ties the program's one document to its window: the constructor builds and publishes the document
 * and reads the settings, OnCreate makes the child windows and the view, and OnClose or the
 * destructor takes them down again. Commands and menu queries share one path, OnCmdMsg, where a
 * null TCmdUI means "carry it out" and a non-null one means "only report the state". The document
 * calls back through the TShellHooks overrides, which pass the work to the strip, the tool panel
 * or the parameter panel. Many of these check the window handle first, because the document may
 * call them before OnCreate has made the windows.
 */
#include "shell/mainframe.h"

#include <cmath>

#include "document/globals.h"
#include "document/settingsfile.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "io/savenotice.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "resources/menus.h"
#include "shell/common/korvexapp.h"
#include "shell/qolmapp.h"

namespace {

// Set at the start of the constructor and cleared by the destructor, so it can already be non-null
// while the frame has no window yet.
CMainFrame* g_frame = nullptr;

// The snap commands and their bits of the settings' snap word.
struct TSnapCommand {
  int id;
  // Mask within Dat().snapModes; one command owns one bit, so several snap modes can be on
  // together.
  uint32_t bit;
};
// The ids are neither consecutive nor in bit order (34066 is 0x1, 34061 is 0x2), so a bit cannot
// be computed from an id and is looked up here.
constexpr TSnapCommand kSnapCommands[] = {
    {34066, 0x1},  {34061, 0x2},  {34062, 0x4},   {34063, 0x8},   {34064, 0x10},  {34065, 0x20},
    {34067, 0x40}, {34068, 0x80}, {34113, 0x100}, {34145, 0x200}, {34146, 0x400},
};
constexpr int kClearSnapsCommand = 34137;

// The assign tool's popup items: mapped so that they stay enabled; the tool tracks the popup
// and acts on the chosen id itself.
constexpr int kAssignPopupItems[] = {34048, 34049, 34050, 34051, 34052, 34053, 34054, 34055,
                                     34057, 34058, 34059, 34060, 34095, 34096, 34099};

// The size test comes first so that an empty or inverted rectangle contains no point.
bool Contains(const TRectI& r, TPointI p) { return r.Width() > 0 && r.Height() > 0 && r.Contains(p); }

}  // namespace

CMainFrame* MainFrame() { return g_frame; }

// Worked example for a 1280 x 800 client: the strip is (1280 - 94) / 10 = 118 high (integer
// division), the canvas ends at 800 - 118 - 19 = 663, and the rectangles are canvas (1, 0, 1186,
// 663), strip (0, 663, 1280, 781), tool panel (1186, 160, 1280, 663) and parameters (1186, 0,
// 1280, 160). Canvas and strip share the edge 663, so they neither overlap nor leave a gap.
TFrameLayout ComputeFrameLayout(const TRectI& client) {
  const int w = client.Width();
  const int h = client.Height();
  TFrameLayout l;
  l.stripHeight = (w - kPanelColumnWidth) / 10;
  l.canvasBottom = h - l.stripHeight - kStatusBarReserve;
  l.canvas = TRectI{1, 0, w - kPanelColumnWidth, l.canvasBottom};
  l.strip = TRectI{0, l.canvasBottom, w, h - kStatusBarReserve};
  l.toolPanel = TRectI{w - kPanelColumnWidth, kParameterHeight, w, l.canvasBottom};
  l.parameters = TRectI{w - kPanelColumnWidth, 0, w, kParameterHeight};
  return l;
}

// ---- input of the child windows ----

int PassInputToFrame(TWinHandle child, const TMsg& msg, std::int64_t& result) {
  switch (msg.id) {
    case MsgKeyDown:
    case MsgKeyUp:
    case MsgSysKeyDown:
    case MsgSysKeyUp:
    case MsgChar:
    case MsgMouseWheel:
      // The message is sent, not posted, because the caller needs the frame's answer at once.
      // Without a parent, 0 is returned and result stays untouched.
      if (TWinHandle parent = WindowParent(child)) {
        result = SendMsg(parent, msg.id, msg.wparam, msg.lparam);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

// ---- construction and destruction ----

CMainFrame::CMainFrame() : folder_(ProgramFolder()) {
  g_frame = this;
  doc_ = std::make_unique<TDocApp>();
  // The platform's tablet events need no library: the tablet words start at zero.
  doc_->LoadWintab();
  doc_->tabletWords = {};
  // What was installed before is remembered for both document and shell, so that the destructor
  // can put it back.
  previousDoc_ = InstallDoc(doc_.get());
  previousShell_ = InstallShell(this);
  // Reads Qolm.dat (or sets every default), keeps the series words and builds the pens.
  settingsRead_ = ReadSettingsFile(folder_, DocumentSettingsTargets(*doc_));
}

CMainFrame::~CMainFrame() {
  // After a normal OnClose the window is already gone and this block is skipped; the steps and
  // their order are the same as there.
  if (Handle() != 0) {
    // Gone without a close: the window's part of the shutdown first.
    if (doc_->backupTimer != 0) {
      KillTimer(canvas_.Handle(), 0);
      doc_->backupTimer = 0;
    }
    ReleaseParameterDc();
    doc_->DestroyView();
    Destroy();
  }
  // Drops the pens and writes the file, unless it existed and could not be read.
  WriteSettingsFile(folder_, DocumentSettingsTargets(*doc_));
  // The settings were written first because their targets refer to the document. The earlier shell
  // and document are put back before doc_ is deleted, so the installed document never points at a
  // deleted one.
  InstallShell(previousShell_);
  InstallDoc(previousDoc_);
  doc_.reset();
  // Cleared only when it still names this frame: a frame built later has put itself here and must
  // stay published.
  if (g_frame == this) g_frame = nullptr;
}

// Both files report into one text, separated by a blank line, so the user sees at most one box,
// and none when both files were read properly.
void CMainFrame::KeepDamagedDataFilesAside() {
  std::string text;
  auto report = [&](const char* what, const std::string& file, bool kept, const std::string& keptPath) {
    if (!text.empty()) text += "\n\n";
    text += std::string(what) + " " + file + " 已损坏，不能完整读出。";
    if (kept) {
      const std::size_t slash = keptPath.rfind('/');
      // Shows only the file name: "a/b.old" gives "b.old", and a path without a slash is shown
      // whole.
      text += "\n原文件已改名为 " + keptPath.substr(slash == std::string::npos ? 0 : slash + 1) +
              "；现在使用默认值，退出时保存。";
    } else {
      text += "\n原文件不能改名，保持原样；现在使用默认值，退出时不保存。";
    }
  };
  std::string keptPath;
  if (settingsRead_ == kSettingsUnreadable) {
    keptPath.clear();
    const bool kept = KeepSettingsFileAside(folder_, Dat(), keptPath);
    report("设置文件", kSettingsFileName, kept, keptPath);
  }
  if (strip_.MotifFileState() == kPtnUnreadable) {
    keptPath.clear();
    const bool kept = strip_.KeepUnreadableMotifFileAside(keptPath);
    report("图案文件", kMotifFileName, kept, keptPath);
  }
  if (!text.empty()) MessageBoxKind(kBoxWarn, text);
}

// ---- creation and layout ----

int CMainFrame::OnCreate() {
  // The platform's frames have no system menu to trim; the frame keeps its size because
  // CKorvexWnd drops the restore commands.
  if (!statusBar_.Create(Handle(), kStatusBarId)) return -1;
  // Texts set before the bar existed were only stored in panes_; they are handed over now. Empty
  // ones are skipped.
  for (int i = 0; i < static_cast<int>(panes_.size()); ++i)
    if (!panes_[static_cast<std::size_t>(i)].empty()) statusBar_.SetPaneText(i, panes_[static_cast<std::size_t>(i)]);
  LayOut();
  // LayOut reports no failure itself, so the handles are tested here, before the view is built on
  // the canvas window.
  if (canvas_.Handle() == 0 || strip_.Handle() == 0 || toolPanel_.Handle() == 0 || parameters_.Handle() == 0)
    return -1;
  doc_->CreateView(canvas_.Handle());
  // The pattern the program begins with (its size series set by the view's first status) is
  // the first snapshot: the first edit can be undone.
  doc_->RestartUndoRing();
  // The parameter panel paints through a context on its window.
  parameterDc_ = TDC::ForWindow(parameters_.Handle());
  // The document holds a bare pointer to the member parameterDc_, so the context may only be
  // dropped through ReleaseParameterDc, which clears that pointer first.
  doc_->par.window = parameters_.Handle();
  doc_->par.dc = &parameterDc_;
  // Both conditions are needed: the option may be on while the interval is zero.
  if (Dat().HasOption(kOptAutoSave) && Dat().backupInterval > 0) doc_->RestartBackupTimer();
  return 0;
}

void CMainFrame::LayOut() {
  const TRectI client = ClientRect(Handle());
  // Remembered so that a size message with an unchanged client rectangle causes no new layout.
  laidOutFor_ = client;
  layout_ = ComputeFrameLayout(client);
  const TWinHandle frame = Handle();
  if (statusBar_.Handle() != 0)
    MoveWin(statusBar_.Handle(), TRectI{0, client.bottom - kStatusBarReserve, client.right, client.bottom});
  // The canvas handle stands for all four children: while it is 0 they are created at their
  // rectangles, later they are only moved.
  if (canvas_.Handle() == 0) {
    canvas_.CreateCanvas(frame, layout_.canvas, kChildWindowId);
    strip_.CreateStrip(frame, layout_.strip, kChildWindowId);
    toolPanel_.CreatePanel(frame, layout_.toolPanel, kChildWindowId);
    parameters_.CreatePanel(frame, layout_.parameters, kChildWindowId);
    return;
  }
  MoveWin(canvas_.Handle(), layout_.canvas);
  MoveWin(strip_.Handle(), layout_.strip);
  MoveWin(toolPanel_.Handle(), layout_.toolPanel);
  MoveWin(parameters_.Handle(), layout_.parameters);
}

// ---- command routing ----

int CMainFrame::RouteToChild(std::size_t child, int id, TCmdUI* ui) {
  // These indices must keep the order of kChildren in CommandOwner, which turns the same index
  // into an owner.
  switch (child) {
    case 0: return canvas_.OnCmdMsg(id, ui);
    case 1: return parameters_.OnCmdMsg(id, ui);
    case 2: return toolPanel_.OnCmdMsg(id, ui);
    case 3: return strip_.OnCmdMsg(id, ui);
    case 4:
      // The status bar's commands are the settings commands, always enabled.
      if (!CStb::HandlesCommand(id)) return 0;
      if (ui == nullptr) statusBar_.OnCommand(id);
      return 1;
    default:
      return 0;
  }
}

// The first target that maps the id ends the search, so an id mapped twice belongs to the earlier
// one. The document call ahead of the loop is made only for a command being carried out, not for a
// menu asking for states.
int CMainFrame::OnCmdMsg(int id, TCmdUI* ui) {
  if (ui == nullptr) doc_->RegradeKeyRunEnded();
  for (std::size_t child = 0; child < kRoutedChildren; ++child)
    if (RouteToChild(child, id, ui)) return 1;
  if (OnFrameCommand(id, ui)) return 1;
  if (CQolmApp* app = QolmApp()) return app->OnCmdMsg(id, ui);
  return 0;
}

TCmdOwner CMainFrame::CommandOwner(int id) {
  static constexpr TCmdOwner kChildren[] = {TCmdOwner::Canvas, TCmdOwner::Parameters, TCmdOwner::ToolPanel,
                                            TCmdOwner::BottomStrip, TCmdOwner::StatusBar};
  // Passing a ui makes every target answer without running the command.
  TCmdUI ui;
  for (std::size_t child = 0; child < kRoutedChildren; ++child)
    if (RouteToChild(child, id, &ui)) return kChildren[child];
  if (OnFrameCommand(id, &ui)) return TCmdOwner::Frame;
  if (CQolmApp* app = QolmApp(); app != nullptr && app->OnCmdMsg(id, &ui)) return TCmdOwner::Application;
  return TCmdOwner::None;
}

bool CMainFrame::ShowsBackScreen() const { return doc_->cur.backScreen != 0; }

// Returns 1 for every id in the frame's map, also when the command is disabled or has nothing to
// do; 0 lets the application have it.
int CMainFrame::OnFrameCommand(int id, TCmdUI* ui) {
  TDocApp& doc = *doc_;
  const bool front = !ShowsBackScreen();
  for (const TSnapCommand& s : kSnapCommands) {
    if (s.id != id) continue;
    if (ui != nullptr) ui->SetCheck((Dat().snapModes & s.bit) != 0);
    else ToggleSnap(s.bit);
    return 1;
  }
  for (int item : kAssignPopupItems)
    if (item == id) return 1;
  switch (id) {
    case 57643:  // 退一步
      if (ui != nullptr) {
        // The mask keeps the index at 0 or 1, the two back-screen pages.
        const PLTC& page = doc.pages[static_cast<std::size_t>(doc.cur.currentPage & 1)];
        // The front screen can step back until current reaches the oldest snapshot; the back
        // screen asks its page. A pointCount above 0 enables the item even when there is no
        // snapshot to return to.
        const bool canStep = front ? doc.undo.current != nullptr && doc.undo.current != doc.undo.oldest
                                   : page.current != nullptr && page.CanUndo();
        ui->Enable(canStep || doc.pointCount > 0);
      } else {
        OnEditUndo();
      }
      return 1;
    case 57644:  // 进一步
      if (ui != nullptr) {
        const PLTC& page = doc.pages[static_cast<std::size_t>(doc.cur.currentPage & 1)];
        const TUndoNode* c = doc.undo.current;
        // The head is not a snapshot to step to: with snapshots A, B, C and the head after C, redo
        // is possible at B (next is C) but not at C (next is the head).
        const bool canStep = front ? c != nullptr && c != doc.undo.head && c->next != doc.undo.head
                                   : page.current != nullptr && page.CanRedo();
        ui->Enable(canStep || doc.pointCount > 0);
      } else {
        OnEditRedo();
      }
      return 1;
    case 34115:  // 清除背景
      if (ui != nullptr) ui->Enable(front && doc.pictures != nullptr);
      else doc.ClearPictures();
      return 1;
    case 34149:  // 清除参考
      if (ui != nullptr) ui->Enable(front && doc.refGroups != nullptr);
      else doc.ClearReferenceGroups();
      return 1;
    // The select-all commands leave the ui as it came in, so their state does not depend on the
    // screen or the selection.
    case 34140:
      if (ui == nullptr) doc.SelectAllOnLayer();
      return 1;
    case 34142:
      if (ui == nullptr) doc.SelectAllLines();
      return 1;
    case 34143:
      if (ui == nullptr) doc.SelectAllStitchMarks();
      return 1;
    case 34144:
      if (ui == nullptr) doc.SelectAllMotifs();
      return 1;
    case 34180:
      if (ui == nullptr) doc.SelectAllTexts();
      return 1;
    case kClearSnapsCommand:
      if (ui == nullptr) ClearSnaps();
      return 1;
    default:
      return 0;
  }
}

void CMainFrame::OnEditUndo() {
  if (ShowsBackScreen()) doc_->UndoBackScreen();
  else doc_->UndoFrontScreen();
}

void CMainFrame::OnEditRedo() {
  if (ShowsBackScreen()) doc_->RedoBackScreen();
  else doc_->RedoFrontScreen();
}

void CMainFrame::ToggleSnap(std::uint32_t bit) {
  TDat& dat = Dat();
  // With snapModes 0x5, toggling 0x4 gives 0x1 and clears snapped, although another mode is still
  // on; toggling 0x4 again gives 0x5 and leaves snapped alone.
  dat.snapModes ^= bit;
  if ((dat.snapModes & bit) == 0) dat.snapped = 0;
}

void CMainFrame::ClearSnaps() { doc_->ClearSnapModes(); }

// ---- messages ----

void CMainFrame::OnKeyDown(std::uint32_t key) {
  // The shown screen gets the key first; the common handler sees only keys for which it returned
  // 0.
  const int handled = ShowsBackScreen() ? doc_->OnBackScreenKeyDown(key) : doc_->OnFrontScreenKeyDown(key);
  if (handled == 0) doc_->OnCommonKeyDown(key);
}

void CMainFrame::OnMouseWheel(std::int16_t delta, TPointI screen) {
  // The pointer's place decides, not the focus: over the strip the wheel goes to the strip, over
  // the canvas to the document, elsewhere it is ignored.
  if (strip_.Handle() != 0 && Contains(WindowScreenRect(strip_.Handle()), screen)) {
    strip_.OnMouseWheel(delta);
    return;
  }
  if (canvas_.Handle() != 0 && Contains(WindowScreenRect(canvas_.Handle()), screen)) doc_->OnMouseWheel(delta);
}

void CMainFrame::OnActivate(bool active) {
  if (active) return;
  // Posted rather than sent, so the children react only after this activation message has been
  // dealt with.
  for (TWinHandle child : {canvas_.Handle(), strip_.Handle()})
    if (child != 0) PostMsg(child, MsgDeactivated, 0, 0);
}

void CMainFrame::OnExitMenuLoop() {
  // The click that closed the menu reaches no tool, and the keys go to the canvas again
  // (a menu closed with Esc leaves them with the menu bar).
  RemovePendingFor(canvas_.Handle());
  if (canvas_.Handle() != 0) SetFocusWin(canvas_.Handle());
  SetPaneText(kPanePrompt, OnSetMessageString(kIdleMessageId));
}

void CMainFrame::OnMenuSelect(int id, bool none) {
  if (none) {
    SetPaneText(kPanePrompt, OnSetMessageString(kIdleMessageId));
    return;
  }
  // The command's status text: its string up to a tool tip's line.
  std::string text = id != 0 ? OnSetMessageString(id) : std::string();
  if (const std::size_t nl = text.find('\n'); nl != std::string::npos) text.erase(nl);
  SetPaneText(kPanePrompt, text);
}

std::string CMainFrame::OnSetMessageString(int id) {
  if (id != kIdleMessageId) return LoadString(id);
  // A prompt still in force wins over the idle text, so leaving a menu brings back the tool's
  // prompt.
  if (doc_->lastPrompt != 0) return LoadString(doc_->lastPrompt);
  return doc_->idleText;
}

int CMainFrame::OnClose() {
  // A refusal leaves timer, view and window untouched. Otherwise the timer is stopped first, while
  // the canvas handle is still valid, and the window goes last. The settings file is written
  // later, by the destructor.
  if (doc_->QueryClose() == 0) return 0;
  if (doc_->backupTimer != 0) {
    KillTimer(canvas_.Handle(), 0);
    doc_->backupTimer = 0;
  }
  ReleaseParameterDc();
  doc_->DestroyView();
  Destroy();
  return 1;
}

std::int64_t CMainFrame::OnMessage(const TMsg& msg) {
  switch (msg.id) {
    case MsgCommand: {
      const int id = static_cast<int>(msg.wparam & 0xFFFF);
      return OnCmdMsg(id, nullptr);
    }
    case MsgInitMenu: {
      TCmdUI ui;
      // A command that no target maps is greyed.
      if (!OnCmdMsg(static_cast<int>(msg.wparam), &ui)) return MenuUpdateHandled;
      // Builds the answer from the state the target left in ui; the handled flag alone means
      // greyed and unchecked.
      std::int64_t r = MenuUpdateHandled;
      if (ui.enabled) r |= MenuUpdateEnabled;
      if (ui.checkable) r |= MenuUpdateCheckable;
      if (ui.checked) r |= MenuUpdateChecked;
      return r;
    }
    case MsgKeyDown:
      OnKeyDown(static_cast<std::uint32_t>(msg.wparam));
      return 0;
    case MsgMouseWheel:
      // The cast keeps the low 16 bits with their sign: 0xFF88 becomes -120.
      OnMouseWheel(static_cast<std::int16_t>(msg.lparam), msg.screen);
      return 0;
    case MsgActivate:
      OnActivate(msg.wparam != 0);
      return 0;
    case MsgExitMenuLoop:
      OnExitMenuLoop();
      return 0;
    case MsgMenuSelect:
      OnMenuSelect(static_cast<int>(msg.wparam & 0xFFFF), msg.lparam != 0);
      return 0;
    case MsgClose:
      OnClose();
      return 0;
    case MsgSize:
      // The window manager may give the maximised frame its final size after it was shown.
      if (canvas_.Handle() != 0 && ClientRect(Handle()) != laidOutFor_) {
        LayOut();
        // During creation the document may have no canvas yet; then only the windows are moved.
        if (doc_->canvas != 0) doc_->ResizeView();
      }
      return 0;
    case MsgDestroy:
      // Only the frame the application holds as its own ends the message loop.
      if (QolmApp() != nullptr && QolmApp()->MainFrame() == this) PostQuit(0);
      return 0;
    default:
      return CKorvexWnd::OnMessage(msg);
  }
}

// ---- the document's shell ----

void CMainFrame::SetPaneText(int pane, const std::string& text) {
  if (pane < 0 || pane >= static_cast<int>(panes_.size())) return;
  // Stored even without a bar, because OnCreate fills the new bar from here. A pane index outside
  // the array is ignored.
  panes_[static_cast<std::size_t>(pane)] = text;
  if (statusBar_.Handle() != 0) statusBar_.SetPaneText(pane, text);
}

std::string CMainFrame::PaneText(int pane) const {
  if (pane < 0 || pane >= static_cast<int>(panes_.size())) return {};
  if (statusBar_.Handle() != 0) return statusBar_.PaneText(pane);
  return panes_[static_cast<std::size_t>(pane)];
}

void CMainFrame::SetTitle(const std::string& text) {
  // Names and paths of the document: a path shows where the file really is.
  if (Handle() != 0) SetWinText(Handle(), ShownPath(text));
}

std::string CMainFrame::MenuText(int commandId) { return MenuItemText(menuId_, commandId); }

// ---- the panels ----

void CMainFrame::ReleaseParameterDc() {
  // The pointer is cleared before the context is replaced, so the panel is never left holding a
  // context that has gone.
  doc_->par.dc = nullptr;
  doc_->par.window = 0;
  parameterDc_ = TDC();
}

void CMainFrame::PressToolButtons(int toolState) {
  if (toolPanel_.Handle() != 0) toolPanel_.PressToolButtons(toolState);
}

void CMainFrame::SetScreenMode(int backScreen, int graded) {
  if (toolPanel_.Handle() != 0) toolPanel_.SetScreenMode(backScreen, graded);
  ShowScreenMenu(backScreen != 0);
}

void CMainFrame::ShowScreenMenu(bool backScreen) {
  const int id = backScreen ? kBackMenuId : kMainMenu;
  // menuId_ changes only after the menu was really set, so a failed switch is tried again at the
  // next call, and MenuText keeps reading the menu that is shown.
  if (id == menuId_ || Handle() == 0 || SetWindowMenu(Handle(), id) == 0) return;
  menuId_ = id;
  if (CQolmApp* app = QolmApp()) app->UpdateRecentMenu();
}

void CMainFrame::RebindFirstButton(int commandId) {
  if (toolPanel_.Handle() != 0) toolPanel_.RebindFirstButton(commandId);
}

void CMainFrame::RedrawLogo() { toolPanel_.RedrawLogo(); }

void CMainFrame::RepaintChangedPieces() {
  if (strip_.Handle() != 0) strip_.RepaintChangedPieces(doc_->pattern.pieces);
}

void CMainFrame::PaintBottomStrip() {
  if (strip_.Handle() == 0) return;
  strip_.PaintAll();
  strip_.BlitBuffer();
}

void CMainFrame::BottomStripArrowKey(unsigned key) {
  if (strip_.Handle() != 0) strip_.OnArrowKey(key);
}

void CMainFrame::SetBottomStripMode(int mode) {
  // Before the strip exists its mode is only kept; afterwards a change repaints it.
  const int want = mode != 0 ? 1 : 0;
  // The mode is reduced to 0 or 1 first (5 becomes 1), and an equal mode does nothing; without
  // that test ToggleMode would flip the strip away from the wanted mode.
  if (strip_.Handle() == 0) strip_.SetMode(want);
  else if (strip_.Mode() != want) strip_.ToggleMode();
}

void CMainFrame::PaintPageNumeral(int page) {
  if (strip_.Handle() == 0) return;
  strip_.PaintPageNumeral(page);
  strip_.BlitBuffer();
}

TPointF CMainFrame::SizeLabelCharSize() {
  const TMotifCell& cell = strip_.Cell(kSizeLabelCell);
  // The finite test is needed besides the sign test, because infinity is also greater than zero.
  // An unusable cell falls back to the base class's size.
  const bool usable = std::isfinite(cell.shownWidth) && std::isfinite(cell.shownHeight) && cell.shownWidth > 0.0f &&
                      cell.shownHeight > 0.0f;
  if (usable) return TPointF{cell.shownWidth, cell.shownHeight};
  return TShellHooks::SizeLabelCharSize();
}

int CMainFrame::BottomStripMode() { return strip_.Mode(); }

void CMainFrame::ToggleBottomStripMode() {
  if (strip_.Handle() == 0) strip_.SetMode(1 - strip_.Mode());
  else strip_.ToggleMode();
}

void CMainFrame::ResetBottomStripPosition() { strip_.ResetPosition(); }
int CMainFrame::CurrentPiecePosition() { return strip_.CurrentPosition(); }
void CMainFrame::SelectFreePieceCell() { strip_.SelectFreeCell(1); }
void CMainFrame::PaintPieceCell(const TPiece& piece) {
  if (strip_.Handle() == 0) return;
  // The buffer is copied to the window only when the strip reports that it painted something.
  if (strip_.PaintPieceCell(piece)) strip_.BlitBuffer();
}
void CMainFrame::PaintPieceCount(int count) {
  if (strip_.Handle() != 0) strip_.PaintPieceCount(count);
}
float CMainFrame::StitchMarkDiameter(float defaultDiameter) { return strip_.StitchMarkDiameter(defaultDiameter); }
TPolyline* CMainFrame::CurrentCellPolylines(TPointF& reference) {
  return strip_.BuildCellPolylines(strip_.CurrentCell(), reference);
}
const TLine* CMainFrame::CurrentCellLine() { return strip_.Cell(strip_.CurrentCell()).lines2; }
// Points into the strip's own record, not at a copy, so it follows later changes to that cell.
const TMotifCell* CMainFrame::CurrentMotifCell() { return &strip_.Cell(strip_.CurrentCell()); }
int CMainFrame::CurrentMotifCellIndex() { return strip_.CurrentCell(); }
int CMainFrame::SelectFreeMotifCell() { return strip_.SelectFreeCell(0); }
// The record is handed on as movable, so the caller must not count on its contents afterwards.
int CMainFrame::StoreMotifCell(TMotifCell& record) { return strip_.StoreMotif(std::move(record)); }

// This and the drawing calls below go straight to the document's parameter panel, which has its
// window and context only from OnCreate until ReleaseParameterDc.
void CMainFrame::StepLayer(int step) { doc_->par.StepLayer(step); }
void CMainFrame::DrawParameterPanel() { doc_->par.Draw(); }
void CMainFrame::DrawAllSizesIcon() { doc_->par.DrawAllSizesIcon(); }
void CMainFrame::DrawAuxIcon() { doc_->par.DrawAuxIcon(); }
void CMainFrame::DrawScanIcon() { doc_->par.DrawScanIcon(); }
void CMainFrame::DrawCurrentSize() { doc_->par.DrawCurrentSize(); }
void CMainFrame::DrawInputKind() { doc_->par.DrawInputKind(); }

// The program's start, its main frame and canvas, command routing and shutdown, on the
// offscreen platform with a temporary program folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "model/pattern.h"
#include "model/pltc.h"
#include "platform/draw.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "platform/windows.h"
#include "resources/menus.h"
#include "resources/qolm_resources.h"
#include "shell/common/korvexapp.h"
#include "shell/cmrk.h"
#include "shell/common/korvexwnd.h"
#include "shell/dlgprefile.h"
#include "shell/mainframe.h"
#include "shell/qolmapp.h"
#include "tests/support/app_fixture.h"
#include "tests/support/platform/fakes.h"
#include "tests/support/platform/test_dialog_host.h"

namespace {

// Each start gets its own program folder, profile and runtime folder (TAppTest).
class AppTest : public TAppTest {
 protected:
  // Takes every waiting message; dispatches all but the About command, which is recorded.
  std::vector<TMsg> Pump() {
    std::vector<TMsg> seen;
    PumpPlatformEvents();
    TMsg m;
    while (PeekMsg(m, false)) {
      seen.push_back(m);
      if (m.id == MsgCommand && (m.wparam & 0xFFFF) == static_cast<unsigned>(kAboutCommand)) continue;
      if (m.id == MsgQuit) continue;
      DispatchMsg(m);
    }
    return seen;
  }
  static TRectI RectInFrame(TWinHandle frame, TWinHandle child) {
    TRectI s = WindowScreenRect(child);
    TPointI tl = ScreenToClient(frame, TPointI{s.left, s.top});
    return TRectI{tl.x, tl.y, tl.x + s.Width(), tl.y + s.Height()};
  }
  static bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
  }
};

TEST(FrameLayout, FollowsTheClientWidth) {
  // A 1024-pixel client: the strip is (1024 - 94) / 10 = 93 high; the canvas ends 93 + 19
  // above the bottom and starts at x = 1.
  const TFrameLayout l = ComputeFrameLayout(TRectI{0, 0, 1024, 700});
  EXPECT_EQ(l.stripHeight, 93);
  EXPECT_EQ(l.canvas, (TRectI{1, 0, 930, 588}));
  EXPECT_EQ(l.strip, (TRectI{0, 588, 1024, 681}));
  EXPECT_EQ(l.toolPanel, (TRectI{930, 160, 1024, 588}));
  EXPECT_EQ(l.parameters, (TRectI{930, 0, 1024, 160}));
}

TEST(StartRules, ScreenOfAtLeast800By600) {
  EXPECT_EQ(ScreenLargeEnough(TSizeI{800, 600}), 1);
  EXPECT_EQ(ScreenLargeEnough(TSizeI{799, 600}), 0);
  EXPECT_EQ(ScreenLargeEnough(TSizeI{800, 599}), 0);
  EXPECT_EQ(ScreenLargeEnough(TSizeI{1920, 1080}), 1);
}

TEST(StartRules, RecentFileCountIsClamped) {
  TTempProgramFolder folder;
  struct Row {
    int stored;
    int size;
  } rows[] = {{4, 4}, {0, 0}, {16, 16}, {17, 16}, {1000, 16}, {-5, 0}};
  for (const Row& r : rows) EXPECT_EQ(CRecentFileList(r.stored).Size(), r.size) << r.stored;

  CRecentFileList list(2);
  list.Add("a.xie");
  list.Add("b.xie");
  list.Add("a.xie");
  list.Add("c.xie");
  ASSERT_EQ(list.Entries(), (std::vector<std::string>{"c.xie", "a.xie"}));
  list.WriteList();
  CRecentFileList again(4);
  again.ReadList();
  EXPECT_EQ(again.Entries(), list.Entries());
  EXPECT_EQ(again.EntryOfCommand(kRecentFileCommandFirst + 1), &again.Entries()[1]);
  EXPECT_EQ(again.EntryOfCommand(kRecentFileCommandFirst + 2), nullptr);
  EXPECT_EQ(again.MenuText(0), "&1 c.xie");
}

TEST(StartRules, EveryStartCursorAndTheIconHaveAnImage) {
  const TResourceSet* old = SetResources(&QolmResources());
  for (int id : kStartCursors) {
    if (id == 0) continue;  // the system arrow
    const TImageResource* res = FindCursor(id);
    ASSERT_NE(res, nullptr) << id;
    TBitmap image;
    EXPECT_EQ(image.LoadFile(res->path), 1) << id;
    EXPECT_EQ(image.Width(), 32) << id;
  }
  ASSERT_NE(FindIcon(kMainIcon), nullptr);
  TBitmap icon;
  EXPECT_EQ(icon.LoadFile(FindIcon(kMainIcon)->path), 1);
  SetResources(old);
}

TEST(StartRules, RegistersTheNineWindowClassesOnceOrAgain) {
  ASSERT_EQ(CKorvexApp::RegisterClasses(), 1);
  EXPECT_EQ(CKorvexApp::RegisterClasses(), 1);  // a second start in one process
  struct Row {
    const char* name;
    bool doubleClicks;
  } rows[] = {{"TRDG", false}, {"TPRM", false},   {"TMRK", false}, {"TMRK1", false},  {"TPTN", true},
              {"TDIALOG", false}, {"TBTN", false}, {"TCOLOR", true}, {"THSPANE", true}};
  for (const Row& r : rows) {
    const TWindowClass* c = FindWindowClass(r.name);
    ASSERT_NE(c, nullptr) << r.name;
    EXPECT_EQ((c->traits & ClassDoubleClicks) != 0, r.doubleClicks) << r.name;
  }
  EXPECT_EQ(FindWindowClass("TRDG")->cursorId, -1);  // the canvas sets its own cursor
}

TEST(SystemCommands, RestoreAndKeyMenuAreDroppedWhateverTheLowBits) {
  CKorvexWnd wnd;
  EXPECT_EQ(wnd.OnSysCommand(kSysRestore), 1);
  EXPECT_EQ(wnd.OnSysCommand(kSysRestore | 2), 1);  // a title-bar double click
  EXPECT_EQ(wnd.OnSysCommand(kSysKeyMenu), 1);
  EXPECT_EQ(wnd.OnSysCommand(kSysKeyMenu | 0x20), 1);
  EXPECT_EQ(wnd.OnSysCommand(kSysMinimise), 0);
  EXPECT_EQ(wnd.OnSysCommand(61536), 0);  // close
  EXPECT_EQ(wnd.OnSysKeyDown(KeyAlt), 1);
  EXPECT_EQ(wnd.OnSysKeyDown(KeyA), 0);
}

TEST_F(AppTest, StartsTheMaximisedFrameWithItsChildrenLaidOut) {
  ASSERT_EQ(Start(), 1);
  const TWinHandle frame = Frame().Handle();
  ASSERT_NE(frame, 0u);
  EXPECT_EQ(FindTopLevel(kMainWindowClass), frame);
  EXPECT_EQ(WinText(frame), "vudorar");
  EXPECT_EQ(IsWinVisible(frame), 1);
  EXPECT_EQ(IsWinMaximised(frame), 1);

  const TFrameLayout want = ComputeFrameLayout(ClientRect(frame));
  EXPECT_EQ(Frame().Layout().canvas, want.canvas);
  EXPECT_EQ(RectInFrame(frame, Frame().Canvas().Handle()), want.canvas);
  EXPECT_EQ(RectInFrame(frame, Frame().BottomStrip().Handle()), want.strip);
  EXPECT_EQ(RectInFrame(frame, Frame().ToolPanel().Handle()), want.toolPanel);
  EXPECT_EQ(RectInFrame(frame, Frame().ParameterWindow().Handle()), want.parameters);
  EXPECT_EQ(WindowClassName(Frame().Canvas().Handle()), "TRDG");
  EXPECT_EQ(WindowClassName(Frame().BottomStrip().Handle()), "TPTN");
  EXPECT_EQ(WindowClassName(Frame().ToolPanel().Handle()), "TMRK");
  EXPECT_EQ(WindowClassName(Frame().ParameterWindow().Handle()), "TPRM");
  for (TWinHandle child : {Frame().Canvas().Handle(), Frame().BottomStrip().Handle(),
                           Frame().ToolPanel().Handle(), Frame().ParameterWindow().Handle()})
    EXPECT_EQ(WindowId(child), kChildWindowId);
  // The status bar holds the lowest 19 pixels and its key hints.
  const TWinHandle bar = Frame().StatusBar().Handle();
  ASSERT_NE(bar, 0u);
  EXPECT_EQ(RectInFrame(frame, bar).top, ClientRect(frame).bottom - 19);
  EXPECT_EQ(PaneText(bar, 0), " Alt+X 退出");

  // The document draws into the canvas and is the shell's.
  EXPECT_EQ(Document().canvas, Frame().Canvas().Handle());
  EXPECT_EQ(Doc(), &Document());
  EXPECT_EQ(&Shell(), static_cast<TShellHooks*>(&Frame()));
  EXPECT_EQ(MainFrame(), &Frame());
  EXPECT_EQ(Frame().MenuText(32864), "曲线");

  // The menu is in place: its items can be chosen.
  EXPECT_EQ(IsMenuCommandEnabled(frame, 32864), 1);

  // The view follows the canvas.
  EXPECT_EQ(Document().client, ClientRect(Frame().Canvas().Handle()));

  // The first paint copies the scene into the canvas.
  Pump();
  ASSERT_EQ(GrabWindowPng(frame, "/tmp/qolm-start.png"), 1);
  EXPECT_EQ(TriggerMenuItem(frame, 32893), 1);
}

TEST_F(AppTest, PostsTheAboutCommandAtStart) {
  ASSERT_EQ(Start(), 1);
  bool about = false;
  for (const TMsg& m : Pump())
    if (m.win == Frame().Handle() && m.id == MsgCommand && (m.wparam & 0xFFFF) == 57664u) about = true;
  EXPECT_TRUE(about);
  EXPECT_EQ(Frame().CommandOwner(kAboutCommand), TCmdOwner::Application);
}

TEST_F(AppTest, RoutesCommandsCanvasFirstThenPanelsStatusBarFrameApplication) {
  ASSERT_EQ(Start(), 1);
  Pump();
  CMainFrame& f = Frame();
  struct Row {
    int id;
    TCmdOwner owner;
  } rows[] = {
      {32893, TCmdOwner::Canvas},       // 换屏
      {32864, TCmdOwner::Canvas},       // 曲线
      {32852, TCmdOwner::StatusBar},    // 切割设置
      {32903, TCmdOwner::StatusBar},    // 本码参数
      {57643, TCmdOwner::Frame},        // 退一步
      {34066, TCmdOwner::Frame},        // 网格吸附
      {34053, TCmdOwner::Frame},        // the assign popup's "完成"
      {57601, TCmdOwner::Application},  // 打开
      {57665, TCmdOwner::Application},  // 退出
      {32786, TCmdOwner::Application},  // Alt+9
      {40000, TCmdOwner::None},
  };
  for (const Row& r : rows) EXPECT_EQ(f.CommandOwner(r.id), r.owner) << r.id;

  // A menu item: the frame's grid snap toggles its bit.
  const uint32_t before = Dat().snapModes;
  ASSERT_EQ(TriggerMenuItem(f.Handle(), 34066), 1);
  Pump();
  EXPECT_EQ(Dat().snapModes, before ^ 0x1u);

  // A plain key over the canvas goes through the frame to the front screen's keys: "0"
  // clears the snap modes.
  Dat().snapModes = 0x805u;
  InjectKey(f.Canvas().Handle(), Key0, 0, true);
  InjectKey(f.Canvas().Handle(), Key0, 0, false);
  Pump();
  EXPECT_EQ(Dat().snapModes, 0x800u);

  // An accelerator pressed over the canvas: F10 reaches the canvas's screen switch.
  ASSERT_EQ(Document().cur.backScreen, 0);
  InjectKey(f.Canvas().Handle(), KeyF10, 0, true);
  InjectKey(f.Canvas().Handle(), KeyF10, 0, false);
  Pump();
  EXPECT_EQ(Document().cur.backScreen, 1);
  // Front-only commands are greyed on the back screen, back-only ones enabled.
  EXPECT_EQ(IsMenuCommandEnabled(f.Handle(), 32867), 0);  // 定针
  EXPECT_EQ(IsMenuCommandEnabled(f.Handle(), 32896), 1);  // 排位
  EXPECT_EQ(IsMenuCommandEnabled(f.Handle(), 32833), 0);  // 扫描输入
}

bool Overlap(const TRectI& a, const TRectI& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
bool Inside(const TRectI& inner, const TRectI& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

TEST_F(AppTest, ToolButtonsFitThePanelAtCommonScreenSizes) {
  struct Screen {
    int w, h;
  } screens[] = {{1920, 1080}, {1280, 1024}, {1024, 768}, {800, 600}};
  ASSERT_EQ(Start(), 1);
  Pump();
  for (const Screen& s : screens) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    MoveWin(Frame().Handle(), TRectI{0, 0, s.w, s.h});
    Pump();
    Pump();
    CMrk& panel = Frame().ToolPanel();
    const TRectI panelRect = WindowScreenRect(panel.Handle());
    const TPointI origin = ClientToScreen(panel.Handle(), TPointI{0, 0});
    const TRectI logo{origin.x + kLogoRect.left, origin.y + kLogoRect.top, origin.x + kLogoRect.right,
                      origin.y + kLogoRect.bottom};
    const TRectI others[] = {WindowScreenRect(Frame().Canvas().Handle()),
                             WindowScreenRect(Frame().BottomStrip().Handle()),
                             WindowScreenRect(Frame().ParameterWindow().Handle()), logo};
    const int h = ClientRect(panel.Handle()).Height();
    // The lowest row sits at the panel's bottom, as the table places it.
    EXPECT_EQ(WindowScreenRect(panel.Button(4).Handle()).bottom, panelRect.bottom - 4);
    for (int i = 10; i < kToolButtonCount; ++i) EXPECT_EQ(panel.HasButton(i), h > kToolPanelShortHeight) << i;
    for (int i = 0; i < kToolButtonCount; ++i) {
      if (!panel.HasButton(i)) continue;
      const TRectI b = WindowScreenRect(panel.Button(i).Handle());
      EXPECT_TRUE(Inside(b, panelRect)) << i;
      for (const TRectI& o : others) EXPECT_FALSE(Overlap(b, o)) << i;
      for (int j = i + 1; j < kToolButtonCount; ++j)
        if (panel.HasButton(j)) {
          EXPECT_FALSE(Overlap(b, WindowScreenRect(panel.Button(j).Handle()))) << i << " " << j;
        }
    }
  }
}

TEST_F(AppTest, TheSelectAreaCommandSwitchesTheStripFromMenuAndKey) {
  ASSERT_EQ(Start(), 1);
  Pump();
  CMainFrame& f = Frame();
  ASSERT_EQ(f.BottomStrip().Mode(), 0);
  ASSERT_EQ(TriggerMenuItem(f.Handle(), 32917), 1);
  Pump();
  EXPECT_EQ(f.BottomStrip().Mode(), 1);
  InjectKey(f.Canvas().Handle(), KeyTab, KeyStateShift, true);
  InjectKey(f.Canvas().Handle(), KeyTab, KeyStateShift, false);
  Pump();
  EXPECT_EQ(f.BottomStrip().Mode(), 0);
}

TEST_F(AppTest, KeysReachTheCanvasAgainAfterAMenuClosedWithEsc) {
  ASSERT_EQ(Start(), 1);
  Pump();
  CMainFrame& f = Frame();
  SetFocusWin(f.Canvas().Handle());
  Pump();
  ASSERT_EQ(OpenMenuBarMenu(f.Handle(), 2), 1);  // 编辑
  ASSERT_EQ(PressKeyInFocus(KeyEscape), 1);
  Pump();
  // The next accelerator reaches the frame: F10 switches the screen.
  ASSERT_EQ(Document().cur.backScreen, 0);
  ASSERT_EQ(PressKeyInFocus(KeyF10), 1);
  Pump();
  EXPECT_EQ(Document().cur.backScreen, 1);
}

TEST_F(AppTest, SnapCommandsAndTheirChecks) {
  ASSERT_EQ(Start(), 1);
  Pump();
  CMainFrame& f = Frame();
  Dat().snapModes = 0x800u | 0x4u;
  Dat().snapped = 1;
  f.ToggleSnap(0x4u);  // turning a mode off clears the snapped flag
  EXPECT_EQ(Dat().snapModes, 0x800u);
  EXPECT_EQ(Dat().snapped, 0);
  Dat().snapped = 1;
  f.ToggleSnap(0x10u);  // turning one on leaves it
  EXPECT_EQ(Dat().snapped, 1);
  TCmdUI ui;
  ASSERT_EQ(f.OnCmdMsg(34064, &ui), 1);
  EXPECT_TRUE(ui.checked);
  Dat().snapModes = 0xFFFFu;
  f.ClearSnaps();
  EXPECT_EQ(Dat().snapModes, 0xF800u);  // higher bits stay
  EXPECT_EQ(Dat().snapped, 0);
}

TEST_F(AppTest, DeactivationAndTheMenuLoopEnd) {
  ASSERT_EQ(Start(), 1);
  Pump();
  CMainFrame& f = Frame();
  SendMsg(f.Handle(), MsgActivate, 0, 0);
  std::vector<TWinHandle> told;
  TMsg m;
  while (PeekMsg(m, false))
    if (m.id == MsgDeactivated) told.push_back(m.win);
  EXPECT_EQ(told, (std::vector<TWinHandle>{f.Canvas().Handle(), f.BottomStrip().Handle()}));

  // The click that closed a menu reaches no tool; the prompt pane shows the idle prompt.
  PostMsg(f.Canvas().Handle(), MsgLButtonDown, MouseKeyLeft, 0);
  PostMsg(f.ToolPanel().Handle(), MsgPaint, 0, 0);
  SendMsg(f.Handle(), MsgExitMenuLoop, 0, 0);
  int forCanvas = 0, forPanel = 0;
  while (PeekMsg(m, false)) {
    // The canvas gets the focus back; no click remains for it.
    if (m.win == f.Canvas().Handle() && m.id == MsgLButtonDown) ++forCanvas;
    if (m.win == f.ToolPanel().Handle()) ++forPanel;
  }
  EXPECT_EQ(forCanvas, 0);
  EXPECT_EQ(forPanel, 1);
  EXPECT_EQ(f.PaneText(kPanePrompt), f.OnSetMessageString(kIdleMessageId));
}

TEST_F(AppTest, TitleBarRestoreKeepsTheFrameMaximised) {
  ASSERT_EQ(Start(), 1);
  Pump();
  const TWinHandle frame = Frame().Handle();
  ASSERT_EQ(IsWinMaximised(frame), 1);
  InjectRestore(frame);
  Pump();
  EXPECT_EQ(IsWinMaximised(frame), 1);
}

// Saves killed between writing and renaming left their temporaries in the program folder and
// in a recent file's folder: those of processes that are gone are removed at start, not at
// the next save; those of a running process and other files stay.
TEST_F(AppTest, TemporariesOfKilledSavesAreRemovedAtStart) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const std::string recentFolder = folder_.File("recent/");
  ::mkdir(recentFolder.c_str(), 0755);
  const std::string dead = ".qolm-" + std::to_string(child) + "-0123456789ab.tmp";
  const std::string alive = ".qolm-" + std::to_string(::getppid()) + "-0123456789ab.tmp";
  for (const std::string& f : {folder_.File(dead), recentFolder + dead, recentFolder + alive, recentFolder + "a.tmp"})
    std::ofstream(f) << "left";
  WriteProfileString(kRecentFileSection, "File1", recentFolder + "shoe.xie");
  ASSERT_EQ(Start(), 1);
  Pump();
  EXPECT_FALSE(Exists(folder_.File(dead)));
  EXPECT_FALSE(Exists(recentFolder + dead));
  EXPECT_TRUE(Exists(recentFolder + alive));
  EXPECT_TRUE(Exists(recentFolder + "a.tmp"));
}

TEST_F(AppTest, ExitWritesTheSettingsAndTheRecentFiles) {
  WriteProfileInt(kProfileSection, kRecentCountKey, 3);
  WriteProfileString(kRecentFileSection, "File1", "old.xie");
  ASSERT_EQ(Start(), 1);
  Pump();
  EXPECT_EQ(app_->RecentFiles()->Size(), 3);
  EXPECT_EQ(Frame().CommandOwner(kRecentFileCommandFirst), TCmdOwner::Application);
  app_->RecentFiles()->Add("new.xie");
  EXPECT_FALSE(Exists(folder_.File("Qolm.dat")));
  SendMsg(Frame().Handle(), MsgCommand, 57665, 0);  // 退出
  EXPECT_EQ(Frame().Handle(), 0u);  // the window is gone; the object waits for the loop's end
  bool quit = false;
  TMsg m;
  while (PeekMsg(m, false))
    if (m.id == MsgQuit) quit = true;
  EXPECT_TRUE(quit);
  app_->ExitInstance();
  EXPECT_EQ(app_->MainFrame(), nullptr);
  EXPECT_EQ(Doc(), nullptr);
  EXPECT_TRUE(Exists(folder_.File("Qolm.dat")));
  EXPECT_EQ(ProfileString(kRecentFileSection, "File1", ""), "new.xie");
  EXPECT_EQ(ProfileString(kRecentFileSection, "File2", ""), "old.xie");
}

TEST_F(AppTest, DamagedDataFilesAreKeptAsideTheUserToldAndDefaultsSaved) {
  std::ofstream(folder_.File("Qolm.dat")) << "cut short";
  std::ofstream(folder_.File("Qolm.ptn")) << "cut short";
  dialogs_.AnswerMessageBox(kIdOk);
  ASSERT_EQ(Start(), 1);
  ASSERT_EQ(dialogs_.boxes.size(), 1u);
  const std::string& text = dialogs_.boxes[0].text;
  EXPECT_NE(text.find("设置文件 Qolm.dat 已损坏"), std::string::npos) << text;
  EXPECT_NE(text.find("Qolm.dat.damaged；"), std::string::npos) << text;
  EXPECT_NE(text.find("图案文件 Qolm.ptn 已损坏"), std::string::npos) << text;
  EXPECT_NE(text.find("Qolm.ptn.damaged；"), std::string::npos) << text;
  for (const char* name : {"Qolm.dat.damaged", "Qolm.ptn.damaged"}) {
    std::ifstream in(folder_.File(name));
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "cut short") << name;
  }
  Pump();
  SendMsg(Frame().Handle(), MsgCommand, 57665, 0);  // 退出
  Drain();
  app_->ExitInstance();
  struct stat st {};
  ASSERT_EQ(::stat(folder_.File("Qolm.dat").c_str(), &st), 0);
  EXPECT_GT(st.st_size, 100);
  ASSERT_EQ(::stat(folder_.File("Qolm.ptn").c_str(), &st), 0);
  EXPECT_GT(st.st_size, 100);
}

TEST_F(AppTest, ADamagedFileThatCannotBeMovedStaysAsItIs) {
  std::ofstream(folder_.File("Qolm.dat")) << "cut short";
  // Every name it could take is in use (a folder the user may not write would do, but not
  // for root).
  std::ofstream(folder_.File("Qolm.dat.damaged")) << "older";
  for (int n = 2; n <= 1000; ++n) std::ofstream(folder_.File("Qolm.dat.damaged" + std::to_string(n)));
  dialogs_.AnswerMessageBox(kIdOk);
  ASSERT_EQ(Start(), 1);
  ASSERT_EQ(dialogs_.boxes.size(), 1u);
  EXPECT_NE(dialogs_.boxes[0].text.find("不能改名"), std::string::npos);
  Pump();
  SendMsg(Frame().Handle(), MsgCommand, 57665, 0);  // 退出
  Drain();
  app_->ExitInstance();
  std::ifstream in(folder_.File("Qolm.dat"));
  std::string left;
  std::getline(in, left);
  EXPECT_EQ(left, "cut short");
  std::ifstream older(folder_.File("Qolm.dat.damaged"));
  std::getline(older, left);
  EXPECT_EQ(left, "older");
}

TEST_F(AppTest, ARefusedCloseKeepsTheWindowAndItsWork) {
  ASSERT_EQ(Start(), 1);
  Pump();
  Document().pattern.modified = 1;
  dialogs_.AnswerMessageBox(kIdNo);
  SendMsg(Frame().Handle(), MsgClose, 0, 0);
  ASSERT_NE(Frame().Handle(), 0u);
  EXPECT_EQ(dialogs_.boxes.size(), 1u);
  EXPECT_EQ(Document().canvas, Frame().Canvas().Handle());
  EXPECT_EQ(Document().pattern.modified, 1);
  EXPECT_FALSE(Exists(folder_.File("Qolm.dat")));
}

TEST_F(AppTest, ASecondCopyIsRefusedSilentlyAndWritesTheSettings) {
  TSingleCopyLock running(kMainWindowClass);
  ASSERT_TRUE(running.Acquired());
  EXPECT_EQ(Start(), 0);
  EXPECT_EQ(app_->MainFrame(), nullptr);
  EXPECT_EQ(FindTopLevel(kMainWindowClass), 0u);
  EXPECT_TRUE(dialogs_.boxes.empty());
  EXPECT_TRUE(dialogs_.dialogs.empty());
  EXPECT_EQ(Doc(), nullptr);
  // As at a normal exit, the settings file holds what this start read.
  EXPECT_TRUE(Exists(folder_.File("Qolm.dat")));
}

TEST_F(AppTest, ARefusedStartLeavesAnUnreadableSettingsFileAlone) {
  ASSERT_EQ(::mkdir(folder_.File("Qolm.dat").c_str(), 0700), 0);
  TSingleCopyLock running(kMainWindowClass);
  EXPECT_EQ(Start(), 0);
  struct stat st {};
  ASSERT_EQ(::stat(folder_.File("Qolm.dat").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  ::rmdir(folder_.File("Qolm.dat").c_str());
}

TEST_F(AppTest, PaneTextsWaitForTheStatusBar) {
  app_ = std::make_unique<CQolmApp>();
  SetResources(&QolmResources());
  CMainFrame frame;
  frame.SetPaneText(kPanePrompt, "请选择");
  EXPECT_EQ(frame.PaneText(kPanePrompt), "请选择");
  ASSERT_EQ(app_->Start(frame), 1);
  EXPECT_EQ(PaneText(frame.StatusBar().Handle(), kPanePrompt), "请选择");
  frame.SetPaneText(kPaneTool, "曲线");
  EXPECT_EQ(PaneText(frame.StatusBar().Handle(), kPaneTool), "曲线");
  Drain();
}

TEST_F(AppTest, TheCanvasTimerShowsTheBusyCursorAndPutsTheOldOneBack) {
  ASSERT_EQ(Start(), 1);
  Pump();
  const int before = SetCursorShape(0);
  Frame().Canvas().OnTimer(0);
  EXPECT_EQ(CursorShape(), 0);
  Frame().Canvas().OnTimer(3);
  EXPECT_EQ(CursorShape(), 0);
  SetCursorShape(before);
}

TEST_F(AppTest, TheFirstEditAfterStartCanBeUndone) {
  TToneRecorder tones;
  ASSERT_EQ(Start(), 1);
  Pump();
  TDocApp& doc = Document();
  const int32_t base = doc.pattern.series.base;
  const uint32_t flags = doc.pattern.series.flags;
  doc.SetPointBuffer(std::vector<TPointF>{{0, 0}, {1000, 0}, {1000, 1000}});
  TPart* part = nullptr;
  doc.AddLineOrNewPart({0, 0}, part);
  ASSERT_NE(part, nullptr);
  doc.PushUndo();
  doc.UndoFrontScreen();
  EXPECT_EQ(doc.pattern.first.next, nullptr);
  EXPECT_EQ(doc.pattern.modified, 0);
  EXPECT_EQ(doc.pattern.series.base, base);
  EXPECT_EQ(doc.pattern.series.flags, flags);
  doc.RedoFrontScreen();
  EXPECT_NE(doc.pattern.first.next, nullptr);
  EXPECT_EQ(tones.tones.size(), 2u);  // taken back, redone: neither refused
}

TEST_F(AppTest, OnlyFilesThatOpenEnterTheRecentList) {
  TToneRecorder tones;
  ASSERT_EQ(Start(), 1);
  Pump();
  const std::string damaged = folder_.File("damaged.xie");
  std::ofstream(damaged) << "not a pattern";
  dialogs_.AnswerFileDialog(damaged);
  dialogs_.AnswerMessageBox(kIdOk);  // not a pattern file of this system: refused
  app_->OnFileOpen(kCmdFileOpen);
  ASSERT_EQ(dialogs_.boxes.size(), 1u);
  ASSERT_EQ(tones.tones.size(), 1u);
  EXPECT_EQ(tones.tones[0].first, 500);
  dialogs_.AnswerFileDialog(folder_.File("absent.xie"));
  app_->OnFileOpen(kCmdFileOpen);
  app_->OnRevert();
  EXPECT_TRUE(app_->RecentFiles()->Entries().empty());
}

TEST_F(AppTest, TheRecentFilesShowInTheFileMenuAndAnEntryThatNoLongerOpensGoes) {
  WriteProfileString(kRecentFileSection, "File1", "/nowhere/gone.xie");
  WriteProfileString(kRecentFileSection, "File2", "/nowhere/old.xie");
  ASSERT_EQ(Start(), 1);
  Pump();
  const TWinHandle frame = Frame().Handle();
  EXPECT_EQ(IsMenuCommandEnabled(frame, kRecentFileCommandFirst), 1);
  EXPECT_EQ(IsMenuCommandEnabled(frame, kRecentFileCommandFirst + 1), 1);
  ASSERT_EQ(TriggerMenuItem(frame, kRecentFileCommandFirst), 1);
  Pump();
  EXPECT_EQ(app_->RecentFiles()->Entries(), (std::vector<std::string>{"/nowhere/old.xie"}));
  EXPECT_EQ(TriggerMenuItem(frame, kRecentFileCommandFirst + 1), 0);  // no longer in the menu
  app_->RecentFiles()->Remove(0);
  app_->OpenDocumentFile("/nowhere/else.xie");  // refused: nothing to remove, the list stays empty
  EXPECT_TRUE(app_->RecentFiles()->Entries().empty());
  // An empty list leaves the menu's own entry, greyed.
  EXPECT_EQ(IsMenuCommandEnabled(frame, kRecentFileCommandFirst), 0);
}

TEST_F(AppTest, TheDxfImportOnEachScreenIsTakenOutByOneUndo) {
  TToneRecorder tones;
  ASSERT_EQ(Start(), 1);
  Pump();
  const TWinHandle frame = Frame().Handle();
  TDocApp& doc = Document();
  const std::string drawing = std::string(QOLM_SOURCE_DIR) + "/tests/io/data/dxf/r12_lf.dxf";

  dialogs_.AnswerFileDialog(drawing);
  dialogs_.AnswerMessageBox(kIdOk);  // what the drawing holds that is not read
  ASSERT_EQ(TriggerMenuItem(frame, 32771), 1);  // 转入DXF
  Pump();
  ASSERT_NE(doc.refGroups, nullptr);
  EXPECT_EQ(IsMenuCommandEnabled(frame, 57643), 1);
  ASSERT_EQ(TriggerMenuItem(frame, 57643), 1);  // 退一步
  Pump();
  EXPECT_EQ(doc.refGroups, nullptr);

  InjectKey(Frame().Canvas().Handle(), KeyF10, 0, true);
  InjectKey(Frame().Canvas().Handle(), KeyF10, 0, false);
  Pump();
  ASSERT_EQ(doc.cur.backScreen, 1);
  PLTC& page = doc.pages[static_cast<std::size_t>(doc.cur.currentPage & 1)];
  ASSERT_EQ(page.paths, nullptr);
  dialogs_.AnswerFileDialog(drawing);
  dialogs_.AnswerMessageBox(kIdOk);
  ASSERT_EQ(TriggerMenuItem(frame, 32771), 1);
  Pump();
  ASSERT_NE(page.paths, nullptr);
  EXPECT_EQ(doc.refGroups, nullptr);
  ASSERT_EQ(TriggerMenuItem(frame, 57643), 1);
  Pump();
  EXPECT_EQ(page.paths, nullptr);
  // Each undo step sounds the 80 Hz tone.
  int undone = 0;
  for (const auto& [f, ms] : tones.tones) undone += f == 80;
  EXPECT_EQ(undone, 2);
}

TEST_F(AppTest, TheBackScreenShowsItsPageAndPageFilesOpenAndSaveFromTheFileMenu) {
  ASSERT_EQ(Start(), 1);
  Pump();
  const TWinHandle frame = Frame().Handle();
  TDocApp& doc = Document();
  ASSERT_EQ(TriggerMenuItem(frame, 32893), 1);  // 换屏
  Pump();
  ASSERT_EQ(doc.cur.backScreen, 1);
  PLTC& page = doc.CurrentPageOf();
  const std::vector<TPointF> points = {{10000, 10000}, {50000, 30000}};
  NewOutNode(page.paths, points, kOutKindInner | (kToolTypePen << kOutToolTypeShift), page.nextItemId++);
  page.PushSnapshot();
  doc.RedrawBackScreen();
  doc.Present();
  // The path shows on the canvas: some pixel around its middle is not the background.
  const TPointI mid = doc.WorldToScreen({30000, 20000});
  bool drawn = false;
  for (int dx = -2; dx <= 2; ++dx)
    for (int dy = -2; dy <= 2; ++dy)
      drawn = drawn || doc.buffers.window.GetPixel(mid.x + dx, mid.y + dy) != Dat().backgroundColour;
  EXPECT_TRUE(drawn);

  const std::string path = folder_.File("page.OUT");
  dialogs_.AnswerFileDialog(path);
  ASSERT_EQ(TriggerMenuItem(frame, kCmdFileSaveAs), 1);
  Pump();
  ASSERT_TRUE(Exists(path));
  EXPECT_EQ(page.name, path);
  EXPECT_EQ(page.modified, 0);

  ASSERT_EQ(doc.ClearPage(doc.cur.currentPage), 1);
  EXPECT_EQ(page.paths, nullptr);
  dialogs_.AnswerFileDialog(path);
  ASSERT_EQ(TriggerMenuItem(frame, kCmdFileOpen), 1);
  Pump();
  ASSERT_NE(page.paths, nullptr);
  EXPECT_EQ(page.paths->points, points);
  EXPECT_EQ(app_->RecentFiles()->Entries(), (std::vector<std::string>{path}));
}

// ---- every command reachable ----

// Every command id that some target of the routing chain serves is on a menu (the menu bar
// of either screen or a popup menu a window tracks), a key of the accelerator table or a
// tool-panel button of either screen.
TEST_F(AppTest, EveryServedCommandIsOnAMenuAKeyOrAButton) {
  ASSERT_EQ(Start(), 1);
  Pump();
  CMainFrame& f = Frame();
  std::set<int> reachable;
  for (const TMenuResource& m : QolmResources().menus)
    for (const TMenuRow& r : m.rows)
      if (r.id != 0) reachable.insert(r.id);
  for (const TAccelResource& a : QolmResources().accelerators)
    for (const TAccelEntry& e : a.entries) reachable.insert(e.command);
  auto buttons = [&] {
    for (int i = 0; i < kToolButtonCount; ++i)
      if (f.ToolPanel().HasButton(i)) reachable.insert(f.ToolPanel().Button(i).CommandId());
  };
  buttons();
  Document().SwitchScreen();
  buttons();
  Document().SwitchScreen();
  // The recent-file list fills the entries after the menu's own one.
  for (int id = kRecentFileFirst; id < kRecentFileFirst + 16; ++id) reachable.insert(id);

  std::vector<int> served, stranded;
  for (int id = 1; id <= 0xFFFF; ++id) {
    if (f.CommandOwner(id) == TCmdOwner::None) continue;
    served.push_back(id);
    if (reachable.count(id) == 0) stranded.push_back(id);
  }
  EXPECT_GT(served.size(), 200u);
  // 32770 starts tool state 0, which Esc at step 0 gives; the resources give it no item.
  EXPECT_EQ(stranded, (std::vector<int>{32770}));
}

// The secondary menu's commands sit in the menu bar with their texts and their rules; the
// back screen shows menu 153, whose rectangle is "长方形".
TEST_F(AppTest, TheSecondaryMenuIsInTheMenuBarWithItsUpdateRules) {
  ASSERT_EQ(Start(), 1);
  Pump();
  CMainFrame& f = Frame();
  const TWinHandle frame = f.Handle();
  const struct {
    int id;
    const char* text;
    bool front, back;
  } rows[] = {
      {32773, "USM3", true, false},          {34208, "线段整合格式", false, true},
      {34209, "线段独立格式", false, true},  {32774, "线切割", true, true},
      {34210, "圆弧格式", true, false},      {34211, "直线格式", false, true},
      {34188, "看程序", true, true},         {34150, "轨迹线", true, false},
      {34088, "图层", true, false},          {34126, "线色", true, false},
      {34152, "查正", true, true},           {32924, "主从关系", true, false},
      {34042, "基点关联", true, false},      {34097, "基点路径", true, false},
      {34112, "算料报表", true, true},       {34167, "加裥", true, false},
      {34157, "生成侧片", true, false},      {34173, "固定省", true, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    EXPECT_EQ(MenuItemText(kMainMenuId, r.id), r.text);
    EXPECT_EQ(IsMenuCommandEnabled(frame, r.id), r.front ? 1 : 0);
  }
  // A tool of the secondary menu names itself in the status bar.
  ASSERT_EQ(TriggerMenuItem(frame, 34173), 1);
  Pump();
  EXPECT_EQ(Document().tool, 195);
  EXPECT_EQ(f.PaneText(5), "固定省");

  ASSERT_EQ(TriggerMenuItem(frame, 32893), 1);  // 换屏
  Pump();
  ASSERT_EQ(Document().cur.backScreen, 1);
  EXPECT_EQ(f.MenuId(), kBackMenuId);
  for (const auto& r : rows) EXPECT_EQ(IsMenuCommandEnabled(frame, r.id), r.back ? 1 : 0) << r.id;
  EXPECT_EQ(f.MenuText(34072), "长方形");
  // 连角 and 指定 start their back-screen tools, named in the status bar with their texts.
  for (const auto& [id, state, name, text] : {std::tuple{32830, 200, "连角", "将附近线条的端点连到所点之处"},
                                              std::tuple{32831, 201, "指定", "将选中的线条指定给所点的外形"}}) {
    EXPECT_EQ(IsMenuCommandEnabled(frame, id), 1) << id;
    ASSERT_EQ(TriggerMenuItem(frame, id), 1);
    Pump();
    EXPECT_EQ(Document().tool, state);
    EXPECT_EQ(f.PaneText(5), name);
    EXPECT_EQ(f.PaneText(3), text);
  }
  ASSERT_EQ(TriggerMenuItem(frame, 34072), 1);
  Pump();
  EXPECT_EQ(f.PaneText(5), "长方形");
  // The recent files follow into the back screen's menu.
  EXPECT_EQ(MenuItemText(kBackMenuId, kRecentFileFirst), "最近文件");

  ASSERT_EQ(TriggerMenuItem(frame, 32893), 1);
  Pump();
  EXPECT_EQ(f.MenuId(), kMainMenuId);
  EXPECT_EQ(f.MenuText(34072), "矩形");
}

// ---- folders ----

// A fresh home folder gets the default folders at their first use, and what the user reads
// names the folders as they lie on this system.
TEST_F(AppTest, DefaultFoldersAreMadeAtFirstUseAndMessagesNameTheRealPath) {
  namespace fs = std::filesystem;
  TToneRecorder tones;
  const std::string pwak = folder_.Home() + "pwak/";
  ASSERT_EQ(Start(), 1);
  Pump();
  EXPECT_EQ(Dat().folders[kFolderData], "d:\\pwak\\");  // the stored form stays
  EXPECT_FALSE(fs::exists(pwak));
  const struct {
    int command;
    const char* folder;
  } rows[] = {{kCmdFileOpen, ""},         {kCmdImportDxf, "dxf/"},     {kCmdImportHpgl, "plt/"},
              {kCmdInsertPicture, "pic/"}, {kCmdScanInput, "bmp/"},     {kCmdImportUsm3, ""}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.command);
    dialogs_.CancelFileDialog();
    ASSERT_EQ(Frame().OnCmdMsg(r.command, nullptr), 1);
    ASSERT_FALSE(dialogs_.files.empty());
    EXPECT_EQ(dialogs_.files.back().folder, pwak + r.folder);
    EXPECT_TRUE(fs::is_directory(pwak + r.folder));
  }

  // F2 on a page never saved writes the data folder's Qolm.out and says where.
  TDocApp& doc = Document();
  doc.SwitchScreen();
  PLTC& page = doc.CurrentPageOf();
  NewOutNode(page.paths, std::vector<TPointF>{{0, 0}, {1000, 0}}, kOutKindInner, page.nextItemId++);
  page.PushSnapshot();
  fs::remove_all(pwak);
  ASSERT_EQ(Frame().OnCmdMsg(32913, nullptr), 1);
  EXPECT_TRUE(fs::exists(pwak + "Qolm.out"));
  EXPECT_EQ(Frame().PaneText(kPanePrompt), "已保存到 " + pwak + "Qolm.out");

  // A failed export names the real path.
  fs::remove_all(pwak + "DXF");
  std::ofstream(pwak + "DXF") << "a file where the folder should be";
  dialogs_.AnswerMessageBox(kIdOk);
  ASSERT_EQ(Frame().OnCmdMsg(34208, nullptr), 1);
  ASSERT_FALSE(dialogs_.boxes.empty());
  EXPECT_NE(dialogs_.boxes.back().text.find(pwak + "DXF/"), std::string::npos) << dialogs_.boxes.back().text;
  EXPECT_EQ(dialogs_.boxes.back().text.find("d:\\"), std::string::npos);
  ASSERT_FALSE(tones.tones.empty());
  EXPECT_EQ(tones.tones.back().first, 500);
}

// The DXF export writes into the folder the DXF import opens (its "DXF" is the "dxf" there,
// as on a case-blind system), and says where.
TEST_F(AppTest, DxfExportAndImportShareTheirFolder) {
  namespace fs = std::filesystem;
  TToneRecorder tones;
  const std::string pwak = folder_.Home() + "pwak/";
  ASSERT_EQ(Start(), 1);
  Pump();
  dialogs_.CancelFileDialog();
  ASSERT_EQ(Frame().OnCmdMsg(kCmdImportDxf, nullptr), 1);
  ASSERT_TRUE(fs::is_directory(pwak + "dxf"));
  TDocApp& doc = Document();
  doc.SwitchScreen();
  PLTC& page = doc.CurrentPageOf();
  NewOutNode(page.paths, std::vector<TPointF>{{0, 0}, {1000, 0}}, kOutKindInner, page.nextItemId++);
  ASSERT_EQ(Frame().OnCmdMsg(34208, nullptr), 1);
  EXPECT_FALSE(fs::exists(pwak + "DXF"));
  std::vector<std::string> written;
  for (const auto& e : fs::directory_iterator(pwak + "dxf")) written.push_back(e.path().filename().string());
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(Frame().PaneText(kPanePrompt), "已保存到 " + pwak + "dxf/" + written[0]);
  ASSERT_FALSE(tones.tones.empty());
  EXPECT_EQ(tones.tones.back().first, 150);
}

}  // namespace

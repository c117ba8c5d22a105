// The tool panel: its buttons, captions, rebinding by screen, latching by tool state, the
// commands it routes to the document and the logo, on the offscreen platform.
#include "shell/cmrk.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "platform/draw.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/windows.h"
#include "resources/qolm_resources.h"
#include "shell/common/korvexapp.h"
#include "tests/support/platform/scripted_messages.h"

namespace {

// Stands in for the main frame: the panel's parent, which runs the commands its buttons post
// (as the frame does, without asking the update rule first) and forwards the document's
// panel calls.
class TPanelFrame : public TWindow, public TShellHooks {
 public:
  // Records each command before passing it on, so a test can tell a command that was sent but
  // refused from one that was not sent. The id is in the low 16 bits of wparam, and the null
  // second argument asks the panel to run the command instead of reporting its state.
  std::int64_t OnMessage(const TMsg& msg) override {
    if (msg.id == MsgCommand) {
      const int id = static_cast<int>(msg.wparam & 0xFFFF);
      commands.push_back(id);
      if (panel != nullptr) panel->OnCmdMsg(id, nullptr);
      return 0;
    }
    return DefaultHandling(msg);
  }
  // These four calls close the loop: a command changes the document's tool, and the document's
  // call comes back to the panel to latch the matching button. They use panel without a null test,
  // so SetUp sets it before the view is created.
  void PressToolButtons(int toolState) override { panel->PressToolButtons(toolState); }
  void SetScreenMode(int backScreen, int graded) override { panel->SetScreenMode(backScreen, graded); }
  void RebindFirstButton(int commandId) override { panel->RebindFirstButton(commandId); }
  void RedrawLogo() override { panel->RedrawLogo(); }

  CMrk* panel = nullptr;
  std::vector<int> commands;
};

// Fixture with a frame, a canvas for the document's view and a panel that each test creates at the
// height it needs. Input takes the real path: a scripted click reaches the button, which posts a
// command to the frame, which hands it to the panel.
class ToolPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    StartPlatform();
    // Keeps the resource set that was active before, so TearDown can put it back.
    oldResources_ = SetResources(&QolmResources());
    ASSERT_TRUE(CKorvexApp::RegisterClasses());
    for (const char* name : {"mrk-test-frame", "mrk-test-canvas"}) {
      // The two plain window classes may already be registered by an earlier test, so only a
      // missing one is added.
      if (FindWindowClass(name) != nullptr) continue;
      TWindowClass c;
      c.name = name;
      RegisterWindowClass(c);
    }
    ASSERT_TRUE(frame.Create("mrk-test-frame", "", WinVisible, TRectI{0, 0, 900, 700}, 0, 0));
    ASSERT_TRUE(canvas.Create("mrk-test-canvas", "", WinChild | WinVisible, TRectI{0, 0, 700, 500}, frame.Handle(), 1));
    frame.panel = &panel;
    Dat().CreatePens();
    doc.CreateView(canvas.Handle());
    Drain();
  }
  // The view and the panel go first, then the messages still queued are handled, and only after
  // that are the old resources restored.
  void TearDown() override {
    doc.DestroyView();
    panel.Destroy();
    Drain();
    SetResources(oldResources_);
  }

  // Creates the panel with a client height of h.
  void CreatePanel(int h) {
    ASSERT_TRUE(panel.CreatePanel(frame.Handle(), TRectI{800, 0, 894, h}, 65535));
    Drain();
  }

  // Handles posted messages until none is pending, including those that the handlers post
  // meanwhile.
  static void Drain() {
    TMsg m;
    while (PendingCount() > 0 && PeekMsg(m, false)) DispatchMsg(m);
  }
  // Hands the scripted input to its windows, then what the handlers posted.
  static void Pump(TScriptedMessages& script) {
    TMsg m;
    // A peek may return nothing while script entries remain, so the loop counts the entries left
    // and not the messages received.
    while (script.Remaining() > 0)
      if (PeekMsg(m, true)) DispatchMsg(m);
    Drain();
  }
  void ClickButton(TScriptedMessages& script, int i) {
    // 10,10 lies well inside a button, which is 42 by 38 pixels.
    script.Click(panel.Button(i).Handle(), 'L', 10, 10);
    Pump(script);
  }

  // The buttons latched, in button order.
  std::vector<int> Latched() {
    std::vector<int> out;
    for (int i = 0; i < kToolButtonCount; ++i)
      if (panel.HasButton(i) && panel.Button(i).latched) {
        EXPECT_EQ(panel.Button(i).pressed, 1) << i;
        out.push_back(i);
      }
    return out;
  }
  std::string Caption(int i) { return WinText(panel.Button(i).Handle()); }
  TColour PanelPixel(int x, int y) { return TDC::ForWindow(panel.Handle()).GetPixel(x, y); }

  TPanelFrame frame;
  TWindow canvas;
  TDocApp doc;
  // The two scopes are built from doc and frame, so they must be declared after them. Members are
  // destroyed in reverse order, which ends the scopes while both objects still exist.
  DocScope docScope{doc};
  ShellScope shellScope{frame};
  CMrk panel;

 private:
  const TResourceSet* oldResources_ = nullptr;
};

TEST_F(ToolPanel, ButtonsFollowThePanelHeight) {
  // 412 and 413 sit on either side of the limit. The upper buttons start 328 pixels above the
  // bottom, at y 85 in a panel of 413, just below the logo's 85 rows; at 412 they would touch it.
  struct Row {
    int h;
    bool tall;
  } rows[] = {{327, false}, {412, false}, {413, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.h);
    CreatePanel(r.h);
    for (int i = 10; i < kToolButtonCount; ++i) EXPECT_EQ(panel.HasButton(i), r.tall) << i;
    // Positions are kept as a distance from the bottom edge, because the buttons hang from there:
    // button 0 is at y 125 in a panel of 327 and at y 211 in one of 413.
    struct Place {
      int button, x, fromBottom, id, latch, tool;
    } places[] = {{0, 3, 202, 32894, 0, 0},      {4, 3, 42, 32893, 0, 0},    {5, 48, 202, 32859, 1, 23},
                  {9, 48, 42, 32876, 1, 108},    {10, 3, 328, 32891, 1, 31}, {15, 48, 248, 32887, 1, 117}};
    for (const Place& p : places) {
      if (!panel.HasButton(p.button)) continue;
      CBtnLayout& b = panel.Button(p.button);
      const TRectI s = WindowScreenRect(b.Handle());
      const TPointI tl = ScreenToClient(panel.Handle(), TPointI{s.left, s.top});
      EXPECT_EQ(tl, (TPointI{p.x, r.h - p.fromBottom})) << p.button;
      EXPECT_EQ(s.Width(), 42);
      EXPECT_EQ(s.Height(), 38);
      EXPECT_EQ(b.CommandId(), p.id) << p.button;
      EXPECT_EQ(b.latchMode, p.latch) << p.button;
      EXPECT_EQ(b.toolState, p.tool) << p.button;
      EXPECT_EQ(b.look, 0);
    }
    // The next row creates the panel again, so this one must be gone, and all its buttons with it.
    panel.Destroy();
    for (int i = 0; i < kToolButtonCount; ++i) EXPECT_FALSE(panel.HasButton(i));
  }
}

TEST_F(ToolPanel, CaptionsComeFromTheMainMenu) {
  struct Row {
    int command, tool;
    const char* caption;
  } rows[] = {
      {34098, 141, "隐藏"},   // two characters: whole
      {32874, 106, "扩边"},   // 等量扩边: the third and fourth characters
      {32876, 108, "排点"},   // fixed
      {32887, 117, "定距"},   // 定距主从: the first two
      {32910, 0, "切割"},     // 切割\tAlt+P: the key text is not part of it
      {32921, 0, "清除"},
      {32853, 153, "打印"},
  };
  // The function can be asked without a panel; the button captions checked below must agree with
  // it.
  for (const Row& r : rows) EXPECT_EQ(GetButtonCaption(r.command, r.tool), r.caption) << r.command;

  CreatePanel(480);
  EXPECT_EQ(Caption(8), "扩边");
  EXPECT_EQ(Caption(9), "排点");
  EXPECT_EQ(Caption(1), "隐藏");
}

TEST_F(ToolPanel, ScreensRebindTheButtons) {
  CreatePanel(480);
  panel.PressToolButtons(153);
  // On the front screen button 12 latches for tool 153. The back screen keeps that tool number but
  // makes it a push button, so the switch has to release it.
  ASSERT_EQ(Latched(), std::vector<int>{12});

  panel.SetScreenMode(1, 1);
  struct Binding {
    int button, id, latch, tool;
    const char* caption;
  };
  // Buttons 13 and 14 also keep their tool numbers and change only command, caption and latch
  // mode. Button 15 is the only one in this table that still latches, for tool 174.
  const Binding back[] = {{0, 32894, 0, 0, "清屏"},   {12, 32853, 0, 153, "打印"}, {13, 32896, 0, 112, "排位"},
                          {14, 32895, 0, 118, "顺序"}, {15, 32776, 1, 174, "排刀"}};
  for (const Binding& b : back) {
    EXPECT_EQ(panel.Button(b.button).CommandId(), b.id) << b.button;
    EXPECT_EQ(panel.Button(b.button).latchMode, b.latch) << b.button;
    EXPECT_EQ(panel.Button(b.button).toolState, b.tool) << b.button;
    EXPECT_EQ(Caption(b.button), b.caption) << b.button;
  }
  EXPECT_TRUE(Latched().empty()) << "button 12 became a push button and was released";
  EXPECT_FALSE(IsWinEnabled(panel.Button(8).Handle()));
  EXPECT_FALSE(IsWinEnabled(panel.Button(9).Handle()));
  panel.PressToolButtons(174);
  EXPECT_EQ(Latched(), std::vector<int>{15});
  panel.PressToolButtons(153);
  EXPECT_TRUE(Latched().empty()) << "push buttons never latch";

  panel.SetScreenMode(0, 1);
  const Binding front[] = {{0, 32921, 0, 0, "清除"},   {12, 32909, 1, 153, "指定"}, {13, 32880, 1, 112, "提取"},
                           {14, 32885, 1, 118, "共用"}, {15, 32887, 1, 117, "定距"}};
  for (const Binding& b : front) {
    EXPECT_EQ(panel.Button(b.button).CommandId(), b.id) << b.button;
    EXPECT_EQ(panel.Button(b.button).latchMode, b.latch) << b.button;
    EXPECT_EQ(panel.Button(b.button).toolState, b.tool) << b.button;
    EXPECT_EQ(Caption(b.button), b.caption) << b.button;
  }
  EXPECT_TRUE(IsWinEnabled(panel.Button(8).Handle()));
  // The second argument matters to button 0 on the front screen: 1 binds 32921 and 0 goes back to
  // 32894. On the back screen above it was 32894 despite the 1.
  panel.SetScreenMode(0, 0);
  EXPECT_EQ(panel.Button(0).CommandId(), 32894);
  panel.RebindFirstButton(32921);
  EXPECT_EQ(Caption(0), "清除");

  // The same id changes nothing, not the latch mode nor the tool state.
  panel.PressToolButtons(117);
  // The arguments are latch mode, tool state and command id. The 0 and the 99 differ from the
  // button's present 1 and 117, so a rebind that was carried out would show.
  panel.Button(15).Rebind(0, 99, 32887);
  EXPECT_EQ(panel.Button(15).latchMode, 1);
  EXPECT_EQ(panel.Button(15).toolState, 117);
  EXPECT_EQ(Latched(), std::vector<int>{15});
}

// A screen switch must pass over buttons 12 to 15, which do not exist at this height, and still
// rebind button 0 and disable button 8.
TEST_F(ToolPanel, ShortPanelRebindsOnlyWhatItHas) {
  CreatePanel(327);
  panel.SetScreenMode(0, 1);
  EXPECT_EQ(panel.Button(0).CommandId(), 32921);
  panel.SetScreenMode(1, 1);
  EXPECT_EQ(panel.Button(0).CommandId(), 32894);
  EXPECT_FALSE(IsWinEnabled(panel.Button(8).Handle()));
  for (int i = 10; i < kToolButtonCount; ++i) EXPECT_FALSE(panel.HasButton(i));
}

TEST_F(ToolPanel, AResizeLaysTheButtonsOutForTheNewHeight) {
  CreatePanel(600);
  panel.PressToolButtons(117);
  auto top = [&](int i) {
    const TRectI s = WindowScreenRect(panel.Button(i).Handle());
    return ScreenToClient(panel.Handle(), TPointI{s.left, s.top}).y;
  };
  // Moving the window is not enough: the platform events and then the posted messages have to be
  // handled before the new layout can be measured.
  auto resize = [&](int h) {
    MoveWin(panel.Handle(), TRectI{800, 0, 894, h});
    PumpPlatformEvents();
    Drain();
  };
  resize(480);
  EXPECT_EQ(top(4), 480 - 42);
  EXPECT_EQ(top(10), 480 - 328);
  EXPECT_EQ(Latched(), std::vector<int>{15});

  // Too short for the upper rows below the logo: they go.
  resize(330);
  // At this height button 10 would start at y 2, in the middle of the logo, so the upper buttons
  // are removed while the lower ones keep their distance from the bottom.
  EXPECT_EQ(top(0), 330 - 202);
  for (int i = 10; i < kToolButtonCount; ++i) EXPECT_FALSE(panel.HasButton(i)) << i;

  // Back on a tall panel they return bound for the screen shown, latched for the tool.
  panel.SetScreenMode(1, 0);
  // Set directly while button 15 does not exist, so its latch after the next resize can come only
  // from the document's tool and not from an earlier press.
  doc.tool = 174;
  resize(500);
  ASSERT_TRUE(panel.HasButton(15));
  EXPECT_EQ(top(15), 500 - 248);
  EXPECT_EQ(panel.Button(15).CommandId(), 32776);
  EXPECT_EQ(panel.Button(12).CommandId(), 32853);
  EXPECT_EQ(Caption(15), "排刀");
  EXPECT_EQ(Latched(), std::vector<int>{15});
}

TEST_F(ToolPanel, PressToolButtonsLatchesExactlyTheToolsButton) {
  CreatePanel(480);
  struct Row {
    // The rows run on one panel, so each also shows that the button of the row before was
    // released. No button here belongs to tools 35 and 0, so they leave nothing latched.
    int tool;
    std::vector<int> latched;
  } rows[] = {{20, {6}}, {117, {15}}, {141, {1}}, {35, {}}, {0, {}}};
  for (const Row& r : rows) {
    panel.PressToolButtons(r.tool);
    EXPECT_EQ(Latched(), r.latched) << r.tool;
  }
}

TEST_F(ToolPanel, ClicksStartToolsThroughTheFrame) {
  CreatePanel(480);
  TScriptedMessages script;
  ClickButton(script, 6);  // 移动
  EXPECT_EQ(frame.commands, std::vector<int>{32860});
  // The tool is set by the panel's command handler once the frame has passed the posted command
  // on, not by the button itself.
  EXPECT_EQ(doc.tool, 20);
  EXPECT_EQ(Latched(), std::vector<int>{6});

  ClickButton(script, 5);  // 删除 releases 移动
  EXPECT_EQ(doc.tool, 23);
  EXPECT_EQ(Latched(), std::vector<int>{5});

  ClickButton(script, 5);  // latched: sends nothing
  // Still the two commands of the first two clicks.
  EXPECT_EQ(frame.commands.size(), 2u);
  EXPECT_EQ(doc.tool, 23);

  // The same tool from the menu presses its button and releases the other.
  PostMsg(frame.Handle(), MsgCommand, 32887, 0);
  Drain();
  EXPECT_EQ(doc.tool, 117);
  EXPECT_EQ(Latched(), std::vector<int>{15});
}

TEST_F(ToolPanel, UpdateRulesFollowTheScreen) {
  CreatePanel(480);
  struct Row {
    int id;
    // Whether the command is enabled on the front and on the back screen; 32777 is enabled on
    // neither.
    bool front, back;
  } rows[] = {{34098, true, false}, {32860, true, true},  {32770, true, true}, {34188, true, true},
              {32874, true, false}, {32777, false, false}, {34129, true, false}};
  for (int back = 0; back < 2; ++back) {
    doc.cur.backScreen = back;
    for (const Row& r : rows) {
      TCmdUI ui;
      // With a TCmdUI the call only fills in the enabled state. It returns 1 for a command the
      // panel handles and 0 for others, such as 32894 below, although button 0 sends that one.
      ASSERT_EQ(panel.OnCmdMsg(r.id, &ui), 1) << r.id;
      EXPECT_EQ(ui.enabled, back ? r.back : r.front) << r.id << " back " << back;
    }
  }
  TCmdUI ui;
  EXPECT_EQ(panel.OnCmdMsg(32894, &ui), 0) << "not the panel's";

  // A front-only command from a button does nothing on the back screen, and the button the
  // click latched does not stay latched.
  doc.cur.backScreen = 1;
  TScriptedMessages script;
  ClickButton(script, 1);  // 隐藏
  // The command was sent, and the test frame does not ask the update rule first, so it is the
  // panel's own handling that refuses it and leaves the tool at 0.
  EXPECT_EQ(frame.commands, std::vector<int>{34098});
  EXPECT_EQ(doc.tool, 0);
  EXPECT_TRUE(Latched().empty());
  ClickButton(script, 10);  // 测量 works on both screens
  EXPECT_EQ(doc.tool, 31);
  EXPECT_EQ(Latched(), std::vector<int>{10});
}

TEST_F(ToolPanel, LogoShowsTheSizeDisplayMode) {
  const TImageResource* res = FindBitmap(kLogoBitmap);
  ASSERT_NE(res, nullptr);
  TBitmap logo;
  ASSERT_EQ(logo.LoadResource(kLogoBitmap), 1);
  EXPECT_EQ(logo.Width(), 85);
  EXPECT_EQ(logo.Height(), 85);

  CreatePanel(480);
  Dat().displayFlags &= ~kShowSizeMode;
  // The flag was changed directly, so the panel has to be told to paint the logo again.
  panel.RedrawLogo();
  // The frame runs along the logo's edges: probe one point of each side.
  const TPointI edges[] = {{47, 0}, {89, 42}, {47, 84}, {5, 42}};
  for (TPointI p : edges) {
    // The logo starts at x 5 in the panel, so panel column 47 is logo column 42, its middle.
    EXPECT_EQ(PanelPixel(p.x, p.y), logo.Pixel(p.x - 5, p.y)) << p.x << "," << p.y;
    // Makes sure the logo itself does not have the frame's colour at these points; otherwise the
    // check after the click would prove nothing.
    EXPECT_NE(PanelPixel(p.x, p.y), kLogoFrameColour);
  }

  TScriptedMessages script;
  // The logo covers columns 5 to 89, so 90 is the first one outside it and the click must not
  // switch the mode.
  script.Click(panel.Handle(), 'L', 90, 40);  // beside the logo
  Pump(script);
  EXPECT_FALSE(Dat().Shows(kShowSizeMode));
  script.Click(panel.Handle(), 'L', 40, 40);
  Pump(script);
  EXPECT_TRUE(Dat().Shows(kShowSizeMode));
  for (TPointI p : edges) EXPECT_EQ(PanelPixel(p.x, p.y), kLogoFrameColour) << p.x << "," << p.y;
  EXPECT_EQ(PanelPixel(47, 42), logo.Pixel(42, 42)) << "inside the frame the logo stays";
}

}  // namespace

// The main frame's three panels: the parameter panel's window and context, the shell
// operations the document reaches them by, and a click travelling from a panel to the
// document. Each start gets its own program folder, profile and runtime folder.
#include <gtest/gtest.h>

#include <cstdlib>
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
#include "platform/testing.h"
#include "platform/windows.h"
#include "shell/mainframe.h"
#include "shell/qolmapp.h"
#include "document/tpar.h"
#include "tests/support/app_fixture.h"
#include "tests/support/platform/fakes.h"
#include "tests/support/platform/test_dialog_host.h"

namespace {

class FramePanels : public TAppTest {
 protected:
  void SetUp() override {
    TAppTest::SetUp();
    ASSERT_EQ(Start(), 1);
    Pump();
  }

  // A click of the parameter window at a client point, through the queue.
  void ClickPanel(TPointI p, bool left = true) {
    TMsg m;
    m.win = Frame().ParameterWindow().Handle();
    m.id = left ? MsgLButtonDown : MsgRButtonDown;
    m.wparam = left ? MouseKeyLeft : MouseKeyRight;
    m.pos = p;
    m.screen = ClientToScreen(m.win, p);
    PostRecord(m);
    Pump();
  }
  TColour PanelPixel(int x, int y) { return TDC::ForWindow(Frame().ParameterWindow().Handle()).GetPixel(x, y); }
  static TPointI Centre(const TRectI& r) { return TPointI{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

  TToneRecorder tones_;
};

TEST_F(FramePanels, TheParameterPanelPaintsIntoItsWindowUntilTheFrameCloses) {
  TPar& par = Document().par;
  EXPECT_EQ(par.window, Frame().ParameterWindow().Handle());
  ASSERT_NE(par.dc, nullptr);
  Dat().colourIndex = 3;
  Shell().DrawParameterPanel();
  EXPECT_EQ(PanelPixel(30, 106), Dat().LineColour(3));
  EXPECT_EQ(PanelPixel(40, 69), 0xC8C8C8u);

  if (const char* dir = std::getenv("QOLM_SCREENSHOT_DIR")) {
    Pump();
    EXPECT_EQ(GrabWindowPng(Frame().Handle(), std::string(dir) + "/panels.png"), 1);
  }

  ASSERT_EQ(Frame().OnClose(), 1);
  EXPECT_EQ(Document().par.dc, nullptr);
  Shell().DrawParameterPanel();  // nothing to paint into: no effect
}

TEST_F(FramePanels, ClicksOnThePanelReachTheDocument) {
  Dat().currentLayer = 0;
  Dat().colourIndex = 0;
  ClickPanel(Centre(TPar::kSwatchRect));
  EXPECT_EQ(Dat().colourIndex, 1);
  EXPECT_EQ(PanelPixel(30, 106), Dat().LineColour(1));
  ClickPanel(Centre(TPar::kSwatchRect), false);
  EXPECT_EQ(Dat().colourIndex, 0);

  // An icon's command goes round through the frame's routing to the display toggle.
  const bool scan = Dat().Shows(kShowScanLines);
  ClickPanel(Centre(TPar::kScanIconRect));
  EXPECT_EQ(Dat().Shows(kShowScanLines), !scan);
}

TEST_F(FramePanels, TheLayerStepSwitchesTheStripAndAltASwitchesThePage) {
  CMainFrame& f = Frame();
  Dat().currentLayer = 2;
  ASSERT_EQ(f.BottomStrip().Mode(), 0);
  Shell().StepLayer(1);
  EXPECT_EQ(Dat().currentLayer, 3);
  EXPECT_EQ(f.BottomStrip().Mode(), 1);
  Shell().StepLayer(1);
  EXPECT_EQ(Dat().currentLayer, 0);
  EXPECT_EQ(f.BottomStrip().Mode(), 0);

  EXPECT_EQ(f.CommandOwner(kCmdSwitchPage), TCmdOwner::Parameters);
  const int page = Document().cur.currentPage;
  f.OnCmdMsg(kCmdSwitchPage, nullptr);
  EXPECT_EQ(Document().cur.currentPage, 1 - page);
}

TEST_F(FramePanels, AWheelTurnOverTheStripStepsItsCell) {
  CMainFrame& f = Frame();
  const int cell = f.BottomStrip().CurrentCell();
  const TRectI strip = WindowScreenRect(f.BottomStrip().Handle());
  f.OnMouseWheel(-120, TPointI{strip.left + 5, strip.top + 5});
  EXPECT_EQ(f.BottomStrip().CurrentCell(), cell + 1);
}

// The mouse on a menu item shows its command's status text, on a greyed item too.
TEST_F(FramePanels, TheMouseOnAMenuItemGreyedOrNotShowsItsStatusText) {
  CMainFrame& f = Frame();
  struct Row {
    int command;
    bool greyed;
  } rows[] = {
      {34168, false},  // 功能线 > 圆角线
      {57643, true},   // 退一步, nothing to undo
      {57644, true},   // 进一步
      {32777, true},   // 调整背景, no picture
      {34115, true},   // 清除背景
      {34149, true},   // 清除参考, no reference lines
      {32832, true},   // 局部定距
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.command);
    f.SetPaneText(kPanePrompt, "");
    ASSERT_EQ(MoveMouseOntoMenuItem(f.Handle(), r.command), 1);
    EXPECT_EQ(IsMenuCommandEnabled(f.Handle(), r.command) == 0, r.greyed);
    std::string text = LoadString(r.command);
    text = text.substr(0, text.find('\n'));
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(f.PaneText(kPanePrompt), text);
    CloseMenus(f.Handle());
    Pump();
  }
}

// 其他 > 高级 opens the dialog of the modifier held as the user chooses it, by a click on
// the item or Enter on it (without Alt, which an open menu takes for its own), whatever
// key state the message handled before it carried.
TEST_F(FramePanels, TheModifierHeldAtTheChoiceOfAMenuItemGoesWithItsCommand) {
  constexpr int kAdvanced = 32908;
  CMainFrame& f = Frame();
  struct Row {
    std::uint32_t held;
    int dialog;
    const char* caption;
  } rows[] = {
      {0, 523, "高级"},
      {KeyStateCtrl, 556, "圆弧化参数"},
      {KeyStateShift, 576, "各国等差标准"},
      {KeyStateAlt, 528, "矢量化参数"},
      {KeyStateCtrl | KeyStateAlt, 528, "矢量化参数"},
      {KeyStateCtrl | KeyStateShift, 556, "圆弧化参数"},
  };
  for (bool byKey : {false, true}) {
    for (const Row& r : rows) {
      if (byKey && (r.held & KeyStateAlt) != 0) continue;
      SCOPED_TRACE(std::string(r.caption) + (byKey ? " by Enter" : " by a click") + " with " + std::to_string(r.held));
      // The message handled last held other keys than the choice does.
      TMsg before;
      before.win = f.Canvas().Handle();
      before.id = MsgMouseMove;
      before.keyState = r.held == 0 ? KeyStateCtrl | KeyStateShift : 0;
      PostRecord(before);
      Pump();
      std::string caption;
      dialogs_.dialogs.clear();
      dialogs_.OnNextDialog([&](TDialog& d) {
        caption = d.Caption();
        d.UserClick(kIdCancel);
      });
      ASSERT_EQ(ChooseMenuItemAsUser(f.Handle(), kAdvanced, r.held, byKey), 1);
      Pump();
      EXPECT_EQ(dialogs_.dialogs, std::vector<int>{r.dialog});
      EXPECT_EQ(caption, r.caption);
      CloseMenus(f.Handle());
      Pump();
    }
  }
}

// While a menu item or a tool button is highlighted the prompt pane shows what its command
// does; when the mouse leaves the button the prompt of the tool comes back.
TEST_F(FramePanels, AHighlightedCommandShowsItsStatusText) {
  CMainFrame& f = Frame();
  f.SetPaneText(kPanePrompt, "请选择");
  const std::string idle = f.OnSetMessageString(kIdleMessageId);
  ASSERT_EQ(HoverMenuItem(f.Handle(), 34168), 1);  // 功能线 > 圆角线
  EXPECT_EQ(f.PaneText(kPanePrompt), "在两线条的交叉处拉圆角");
  ASSERT_EQ(HoverMenuItem(f.Handle(), 32907), 1);  // 选项
  EXPECT_EQ(f.PaneText(kPanePrompt), "设定程序的选项");
  SendMsg(f.Handle(), MsgExitMenuLoop, 0, 0);
  EXPECT_EQ(f.PaneText(kPanePrompt), idle);

  const TWinHandle button = f.ToolPanel().Button(5).Handle();  // 删除
  ASSERT_NE(button, 0u);
  InjectMouse(button, InjectMove, 'L', TPointI{10, 10});
  Pump();
  EXPECT_EQ(f.PaneText(kPanePrompt), "删除部位、线条、定针...");
  InjectMouse(button, InjectMove, 'L', TPointI{12, 10});
  Pump();
  EXPECT_EQ(f.PaneText(kPanePrompt), "删除部位、线条、定针...");
  InjectMouse(button, InjectLeave, 'L', TPointI{});
  Pump();
  EXPECT_EQ(f.PaneText(kPanePrompt), idle);

  // Every button of the panel, on either screen.
  for (int screen = 0; screen < 2; ++screen) {
    for (int i = 0; i < kToolButtonCount; ++i) {
      const TWinHandle b = f.ToolPanel().Button(i).Handle();
      ASSERT_NE(b, 0u);
      if (IsWinEnabled(b) == 0) continue;
      f.SetPaneText(kPanePrompt, "");
      InjectMouse(b, InjectMove, 'L', TPointI{10, 10});
      Pump();
      EXPECT_NE(f.PaneText(kPanePrompt), "") << screen << " " << i << " " << WindowId(b);
      EXPECT_EQ(f.PaneText(kPanePrompt), LoadString(WindowId(b))) << screen << " " << i;
      InjectMouse(b, InjectLeave, 'L', TPointI{});
      Pump();
    }
    Document().SwitchScreen();
  }
}

// The keys go to the document whatever control of the main window was clicked last: the
// clicks and keys are the user's, through Qt, which moves the keyboard focus on a click.
class FrameKeys : public FramePanels {
 protected:
  void Click(TWinHandle win, TPointI p) {
    ClickAsUser(win, 'L', p);
    Pump();
  }
  void Type(std::uint32_t key) {
    ASSERT_EQ(TypeKeyAsUser(Frame().Handle(), key), 1);
    Pump();
  }
  TWinHandle MeasureButton() {
    EXPECT_TRUE(Frame().ToolPanel().HasButton(10));
    return Frame().ToolPanel().Button(10).Handle();
  }
};

TEST_F(FrameKeys, EscEndsAToolStartedFromTheToolPanel) {
  Click(MeasureButton(), TPointI{10, 10});
  ASSERT_EQ(Document().tool, 31);
  EXPECT_EQ(Frame().PaneText(kPaneTool), "测量");
  Type(KeyEscape);
  EXPECT_EQ(Document().tool, 0);
  EXPECT_EQ(Frame().PaneText(kPaneTool), "");
  EXPECT_EQ(Document().prevTool, 31);
  // Tab brings it back, as from the canvas.
  Type(KeyTab);
  EXPECT_EQ(Document().tool, 31);
}

TEST_F(FrameKeys, EscEndsARunningStepAfterAClickOnAPanel) {
  CMainFrame& f = Frame();
  const TWinHandle canvas = f.Canvas().Handle();
  const TRectI area = ClientRect(canvas);
  const TPointI middle{area.Width() / 2, area.Height() / 2};
  // Controls of the main window that leave the tool as it is when clicked.
  const std::pair<const char*, TWinHandle> clicked[] = {
      {"恢复 button", f.ToolPanel().Button(2).Handle()},
      {"status bar", f.StatusBar().Handle()},
      {"parameter panel", f.ParameterWindow().Handle()},
  };
  for (const auto& [name, win] : clicked) {
    Document().SetTool(9);  // rectangle: the first corner starts a step
    Click(canvas, middle);
    ASSERT_EQ(Document().step, 1) << name;
    Click(win, TPointI{2, 2});
    ASSERT_EQ(Document().tool, 9) << name;
    ASSERT_EQ(Document().step, 1) << name;
    Type(KeyEscape);
    EXPECT_EQ(Document().step, 0) << name;
    EXPECT_EQ(Document().tool, 9) << name;
    Type(KeyEscape);
    EXPECT_EQ(Document().tool, 0) << name;
  }
}

}  // namespace

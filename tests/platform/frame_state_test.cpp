// What a fixed-layout main window needs of the platform: the screen a point lies on, the
// maximised state and the restore the window manager asks for, and a run of menu items
// replaced by a list (the recent files).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/testing.h"
#include "platform/windows.h"
#include "tests/platform/helpers.h"

namespace {

// A frame that keeps its maximised state when `keep` is set.
class TKeepingFrame : public TLogWindow {
 public:
  bool keep = true;
  std::int64_t OnMessage(const TMsg& m) override {
    log.push_back(m);
    if (m.id == MsgSysCommand) return keep ? 1 : 0;
    return DefaultHandling(m);
  }
};

void Pump() {
  for (int i = 0; i < 3; ++i) {
    PumpPlatformEvents();
    TMsg m;
    while (PeekMsg(m, false)) DispatchMsg(m);
  }
}

TEST(FrameState, ScreenOfAPointFallsBackToThePrimary) {
  const TSizeI primary = ScreenSize();
  const TRectI at = ScreenRectAt(TPointI{1, 1});
  EXPECT_EQ(at.Width(), primary.cx);
  EXPECT_EQ(at.Height(), primary.cy);
  EXPECT_EQ(ScreenRectAt(TPointI{-100000, -100000}), at);
}

TEST(FrameState, ARestoreAsksTheFrameWhichMayKeepItMaximised) {
  EnsureClass("frame-state");
  for (bool keep : {true, false}) {
    TKeepingFrame frame;
    frame.keep = keep;
    ASSERT_TRUE(frame.Create("frame-state", "", WinFrame | WinMaximised | WinVisible, ScreenRectAt({0, 0}), 0, 0));
    Pump();
    ASSERT_EQ(IsWinMaximised(frame.Handle()), 1);
    InjectRestore(frame.Handle());
    Pump();
    ASSERT_GE(frame.Count(MsgSysCommand), 1) << keep;
    for (const TMsg& m : frame.log) {
      if (m.id == MsgSysCommand) {
        EXPECT_EQ(m.wparam & 0xFFF0u, 61728u);
      }
    }
    EXPECT_EQ(IsWinMaximised(frame.Handle()), keep ? 1 : 0) << keep;
  }
}

const TMenuRow kRows[] = {
    {0, "文件", MenuPopup},
    {100, "打开", 0},
    {0, nullptr, MenuSeparator},
    {500, "最近文件", 0},
    {0, nullptr, MenuSeparator},
    {900, "退出", 0},
    {0, nullptr, MenuEnd},
};
const TMenuResource kMenus[] = {{7, kRows}};

TEST(FrameState, ARunOfMenuItemsBecomesAList) {
  TResourceSet set;
  set.menus = kMenus;
  const TResourceSet* old = SetResources(&set);
  EnsureClass("frame-menu");
  TLogWindow frame;
  ASSERT_TRUE(frame.Create("frame-menu", "", WinFrame, TRectI{0, 0, 300, 200}, 0, 0));
  ASSERT_EQ(SetWindowMenu(frame.Handle(), 7), 1);

  const std::vector<std::string> two = {"&1 a.xie", "&2 b.xie"};
  EXPECT_EQ(SetMenuCommandList(frame.Handle(), 500, 4, two, "最近文件"), 2);
  EXPECT_EQ(TriggerMenuItem(frame.Handle(), 501), 1);
  TMsg m;
  bool posted = false;
  while (PeekMsg(m, false))
    if (m.id == MsgCommand && m.wparam == 501u) posted = true;
  EXPECT_TRUE(posted);

  // A shorter list takes the whole run's place; texts beyond the room are left out.
  const std::vector<std::string> many = {"1", "2", "3", "4", "5", "6"};
  EXPECT_EQ(SetMenuCommandList(frame.Handle(), 500, 4, many, "最近文件"), 4);
  EXPECT_EQ(TriggerMenuItem(frame.Handle(), 503), 1);
  EXPECT_EQ(TriggerMenuItem(frame.Handle(), 504), 0);
  EXPECT_EQ(SetMenuCommandList(frame.Handle(), 500, 4, {}, "最近文件"), 1);
  EXPECT_EQ(TriggerMenuItem(frame.Handle(), 500), 1);
  EXPECT_EQ(TriggerMenuItem(frame.Handle(), 501), 0);
  EXPECT_EQ(TriggerMenuItem(frame.Handle(), 900), 1);  // the rest of the menu stays
  EXPECT_EQ(SetMenuCommandList(frame.Handle(), 700, 4, two, ""), 0);  // no item of that run
  DrainQueue();
  frame.Destroy();
  SetResources(old);
}

}  // namespace

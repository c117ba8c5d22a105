// The message queue and a modal loop driven by a script, in the manner of the program's
// tools: a right-button pan that copies a scene three times the window's size onto the
// window, ending on Esc, on deactivation and on a right click without a drag.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/draw.h"
#include "platform/feedback.h"
#include "platform/messages.h"
#include "platform/system.h"
#include "platform/windows.h"
#include "tests/platform/helpers.h"
#include "tests/support/platform/scripted_messages.h"

namespace {

enum TEnd { EndEsc = 1, EndDeactivated = 2, EndRightClick = 3 };

struct TPanLoop {
  TWinHandle canvas;
  TBitmap& scene;
  TPointI offset;

  int Run() {
    TRectI client = ClientRect(canvas);
    TDC window = TDC::ForWindow(canvas);
    TDC source(scene);
    bool down = false, panning = false;
    TPointI press, d;
    for (;;) {
      TMsg m;
      if (!PeekMsg(m, true)) continue;
      switch (m.id) {
        case MsgKeyDown:
          if (m.wparam == KeyEscape) return EndEsc;
          break;
        case MsgDeactivated:
          return EndDeactivated;
        case MsgRButtonDown:
          down = true;
          panning = false;
          press = m.screen;
          break;
        case MsgMouseMove:
          if (!down) break;
          d = TPointI{press.x - m.screen.x, press.y - m.screen.y};
          if (!panning && std::abs(d.x) <= 1 && std::abs(d.y) <= 1) break;
          panning = true;
          window.BitBlt(0, 0, client.right, client.bottom, source, offset.x + d.x, offset.y + d.y);
          break;
        case MsgRButtonUp:
          if (!down) break;
          down = false;
          if (!panning) return EndRightClick;
          offset = TPointI{offset.x + d.x, offset.y + d.y};
          break;
        default:
          break;  // dropped, as the program's loops do
      }
    }
  }
};

class LoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureClass("loop-canvas");
    ASSERT_TRUE(canvas.Create("loop-canvas", "", WinVisible, TRectI{100, 100, 100 + kW, 100 + kH}, 0, 1));
    DrainQueue();
    // The scene: white with one marked pixel that the window shows at (10, 10).
    scene.SetPixel(kW + 10, kH + 10, kMark);
    TDC::ForWindow(canvas.Handle()).BitBlt(0, 0, kW, kH, TDC(scene), kW, kH);
  }
  static constexpr int kW = 80, kH = 60;
  static constexpr TColour kMark = MakeColour(200, 0, 0);
  TLogWindow canvas;
  TBitmap scene{3 * kW, 3 * kH, 0xFFFFFF};
};

TEST_F(LoopTest, PansWithTheRightButtonAndEndsOnEsc) {
  TScriptedMessages script;
  TWinHandle c = canvas.Handle();
  script.Drag(c, 'R', {50, 50}, {40, 45}).Key(c, KeyEscape);
  TPanLoop loop{c, scene, {kW, kH}};
  EXPECT_EQ(loop.Run(), EndEsc);
  EXPECT_EQ(loop.offset, (TPointI{kW + 10, kH + 5}));
  TDC window = TDC::ForWindow(c);
  EXPECT_EQ(window.GetPixel(0, 5), kMark);
  EXPECT_NE(window.GetPixel(10, 10), kMark);
  EXPECT_EQ(script.Remaining(), 1u);  // the key's release is left for the caller
}

TEST_F(LoopTest, EndsOnDeactivationInTheMiddleOfADrag) {
  TScriptedMessages script;
  TWinHandle c = canvas.Handle();
  script.Press(c, 'R', 50, 50).Move(c, 45, 50).Deactivate({c});
  TPanLoop loop{c, scene, {kW, kH}};
  EXPECT_EQ(loop.Run(), EndDeactivated);
}

TEST_F(LoopTest, ARightClickWithoutADragEndsIt) {
  TScriptedMessages script;
  TWinHandle c = canvas.Handle();
  // A one-pixel wobble is not a drag.
  script.Press(c, 'R', 50, 50).Move(c, 51, 49).Release(c, 'R', 51, 49);
  TPanLoop loop{c, scene, {kW, kH}};
  EXPECT_EQ(loop.Run(), EndRightClick);
  EXPECT_EQ(loop.offset, (TPointI{kW, kH}));
}

// The frame answers the application's deactivation by posting the deactivation message
// to the canvas; the loop, which drops the activation itself, still ends.
class TFrame : public TWindow {
 public:
  TWinHandle canvas = 0;
  std::int64_t OnMessage(const TMsg& m) override {
    if (m.id == MsgActivate && m.wparam == 0) PostMsg(canvas, MsgDeactivated);
    return DefaultHandling(m);
  }
};

TEST_F(LoopTest, ApplicationDeactivationReachesARunningLoop) {
  EnsureClass("loop-frame");
  TFrame frame;
  ASSERT_TRUE(frame.Create("loop-frame", "frame", 0, TRectI{0, 0, 50, 50}, 0, 0));
  frame.canvas = canvas.Handle();
  DrainQueue();
  TScriptedMessages script;
  NotifyApplicationActive(false);
  TPanLoop loop{canvas.Handle(), scene, {kW, kH}};
  EXPECT_EQ(loop.Run(), EndDeactivated);
  NotifyApplicationActive(true);
  DrainQueue();
}

int g_emptyEnd = 0;
TPanLoop* g_emptyLoop = nullptr;
void RunOnEmptyScript() {
  TScriptedMessages script;
  g_emptyEnd = g_emptyLoop->Run();
}

TEST_F(LoopTest, AnExhaustedScriptFailsTheTestAndEndsTheLoop) {
  TPanLoop loop{canvas.Handle(), scene, {kW, kH}};
  g_emptyLoop = &loop;
  EXPECT_NONFATAL_FAILURE(RunOnEmptyScript(), "after the end of its script");
  EXPECT_EQ(g_emptyEnd, EndDeactivated);
  DrainQueue();
}

TEST(Queue, KeyStateIsThatOfTheCurrentMessage) {
  DrainQueue();
  TMsg withCtrl;
  withCtrl.id = MsgMouseMove;
  withCtrl.keyState = KeyStateCtrl | KeyStateShift;
  TMsg plain;
  plain.id = MsgMouseMove;
  PostRecord(withCtrl);
  PostRecord(plain);
  TMsg m;
  ASSERT_TRUE(PeekMsg(m, false));
  EXPECT_EQ(IsCtrlDown(), 1);
  EXPECT_EQ(IsShiftDown(), 1);
  EXPECT_EQ(IsAltDown(), 0);
  ASSERT_TRUE(PeekMsg(m, false));
  EXPECT_EQ(IsCtrlDown(), 0);
  EXPECT_EQ(IsShiftDown(), 0);
}

TEST(Queue, RemovePendingForOneWindowKeepsTheRestInOrder) {
  DrainQueue();
  PostMsg(7, MsgTimer, 1);
  PostMsg(8, MsgChar, 'a');
  PostMsg(7, MsgChar, 'b');
  PostQuit(3);
  PostMsg(8, MsgChar, 'c');
  EXPECT_EQ(RemovePendingFor(7), 2);
  TMsg m;
  ASSERT_TRUE(PeekMsg(m, false));
  EXPECT_EQ(m.wparam, 'a');
  ASSERT_TRUE(PeekMsg(m, false));
  EXPECT_EQ(m.id, MsgQuit);
  ASSERT_TRUE(PeekMsg(m, false));
  EXPECT_EQ(m.wparam, 'c');
  EXPECT_FALSE(PeekMsg(m, false));
}

TEST(Queue, APostFromAWorkerWakesAWaitingPeekWithoutSpinning) {
  EnsureClass("loop-canvas");
  TLogWindow target;
  ASSERT_TRUE(target.Create("loop-canvas", "", 0, TRectI{0, 0, 10, 10}, 0, 0));
  DrainQueue();
  PumpPlatformEvents();
  TWinHandle h = target.Handle();
  // The worker posts only once the peek has put the thread to sleep; a peek that spun
  // instead would never see the message and run out of tries.
  const std::uint64_t before = UiThreadSleeps();
  std::atomic<bool> done{false};
  std::thread worker([h, before, &done] {
    while (UiThreadSleeps() == before && !done.load()) std::this_thread::yield();
    if (!done.load()) PostMsg(h, MsgTabletPacket, 42, 0);
  });
  int emptyPeeks = 0;
  TMsg m;
  for (int i = 0; i < 200; ++i) {
    if (PeekMsg(m, true) && m.id == MsgTabletPacket) break;
    ++emptyPeeks;
  }
  done = true;
  worker.join();
  EXPECT_EQ(m.id, MsgTabletPacket);
  EXPECT_EQ(m.wparam, 42u);
  // Each peek that came back empty had slept until some other event woke it.
  EXPECT_LE(static_cast<std::uint64_t>(emptyPeeks), UiThreadSleeps() - before);
}

TEST(Queue, SendRunsTheHandlerAtOnceAndTheNormalLoopEndsOnQuit) {
  EnsureClass("loop-canvas");
  struct TEcho : TWindow {
    std::int64_t OnMessage(const TMsg& m) override {
      if (m.id == MsgCommand) {
        handled.push_back(static_cast<int>(m.wparam));
        if (m.wparam == 2) PostQuit(5);
        return 10 + static_cast<std::int64_t>(m.wparam);
      }
      return DefaultHandling(m);
    }
    std::vector<int> handled;
  } echo;
  ASSERT_TRUE(echo.Create("loop-canvas", "", 0, TRectI{0, 0, 10, 10}, 0, 0));
  DrainQueue();
  EXPECT_EQ(SendMsg(echo.Handle(), MsgCommand, 1), 11);
  EXPECT_EQ(SendMsg(12345, MsgCommand, 1), 0);
  PostMsg(echo.Handle(), MsgCommand, 2);
  EXPECT_EQ(RunMessageLoop(), 5);
  EXPECT_EQ(echo.handled, (std::vector<int>{1, 2}));
}

}  // namespace

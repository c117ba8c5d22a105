// Windows: creation by rectangle and id, coordinates, capture, focus, enable, title,
// timers, the Qt input translation (double clicks only for classes that ask for them) and
// the backing image that shows drawing done outside paint messages.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/draw.h"
#include "platform/testing.h"
#include "platform/windows.h"
#include "tests/platform/helpers.h"

namespace {

// Checks the window layer on a real parent and child pair that is made afresh for each test. Input
// is injected or messages are posted, then read back from the queue or counted in the log that
// each TLogWindow keeps. Expected positions follow from the two creation rectangles, with the
// child at (10, 20) in the parent's client area. The cursor test at the end needs no window and
// stands outside the fixture.
class WindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureClass("win-plain");
    EnsureClass("win-dbl", ClassDoubleClicks);
    // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on both
    // handles.
    ASSERT_TRUE(parent.Create("win-plain", "父窗口", WinVisible, TRectI{40, 30, 240, 180}, 0, 0));
    ASSERT_TRUE(child.Create("win-plain", "", WinChild | WinVisible, TRectI{10, 20, 110, 70}, parent.Handle(), 65535));
    // Empties the queue of what creation left there, so that the first message a test peeks is its
    // own.
    DrainQueue();
  }
  // Members are destroyed in reverse order, so the child object goes before its parent.
  TLogWindow parent;
  TLogWindow child;
};

TEST_F(WindowsTest, CreatesByRectangleAndIdWithItsClientMapping) {
  EXPECT_EQ(ClientRect(child.Handle()), (TRectI{0, 0, 100, 50}));
  EXPECT_EQ(ChildById(parent.Handle(), 65535), child.Handle());
  EXPECT_EQ(WindowParent(child.Handle()), parent.Handle());
  EXPECT_EQ(WindowId(child.Handle()), 65535);
  EXPECT_EQ(child.Count(MsgCreate), 1);
  EXPECT_EQ(ClientToScreen(child.Handle(), {0, 0}), ClientToScreen(parent.Handle(), {10, 20}));
  // Going to the screen and back checks the mapping without fixing where on the screen the parent
  // lies.
  TPointI s = ClientToScreen(child.Handle(), {7, 9});
  EXPECT_EQ(ScreenToClient(child.Handle(), s), (TPointI{7, 9}));
  EXPECT_EQ(WinText(parent.Handle()), "父窗口");
  SetWinText(parent.Handle(), "新标题");
  EXPECT_EQ(WinText(parent.Handle()), "新标题");
  EXPECT_EQ(FindTopLevel("win-plain"), parent.Handle());
}

TEST_F(WindowsTest, RefusesUnknownClassesAndSecondCreates) {
  TLogWindow w;
  EXPECT_FALSE(w.Create("no-such-class", "", 0, TRectI{0, 0, 10, 10}, 0, 0));
  // The class is known and the rectangle good; the call is refused because this object already has
  // its window.
  EXPECT_FALSE(child.Create("win-plain", "", 0, TRectI{0, 0, 10, 10}, 0, 0));
  TWindowClass again;
  again.name = "win-plain";
  EXPECT_FALSE(RegisterWindowClass(again));
}

TEST_F(WindowsTest, CaptureGoesToOneWindowAndItsLossIsReported) {
  SetCapture(child.Handle());
  EXPECT_EQ(CaptureWindow(), child.Handle());
  SetCapture(parent.Handle());
  // An ASSERT, because log.back() on the next line needs a log that is not empty.
  ASSERT_EQ(child.Count(MsgCaptureLost), 1);
  // The loss message names the window that takes the capture.
  EXPECT_EQ(child.log.back().lparam, static_cast<std::int64_t>(parent.Handle()));
  // Input while captured goes to the capturing window, in its client coordinates.
  InjectMouse(child.Handle(), InjectMove, 'L', {5, 5});
  TMsg m;
  ASSERT_TRUE(WaitFor(MsgMouseMove, m));
  EXPECT_EQ(m.win, parent.Handle());
  // The point (5, 5) in the child is (5 + 10, 5 + 20) = (15, 25) in the parent.
  EXPECT_EQ(m.pos, (TPointI{15, 25}));
  ReleaseCapture();
  EXPECT_EQ(CaptureWindow(), 0u);
  EXPECT_EQ(parent.Count(MsgCaptureLost), 1);
}

TEST_F(WindowsTest, FocusAndEnableAreReportedToTheWindows) {
  SetFocusWin(child.Handle());
  EXPECT_EQ(FocusWindow(), child.Handle());
  EXPECT_GE(child.Count(MsgSetFocus), 1);
  EnableWin(child.Handle(), false);
  EXPECT_EQ(IsWinEnabled(child.Handle()), 0);
  EnableWin(child.Handle(), true);
  EXPECT_EQ(IsWinEnabled(child.Handle()), 1);
  // One message for disabling and one for enabling; creating the window adds none.
  EXPECT_EQ(child.Count(MsgEnable), 2);
}

TEST_F(WindowsTest, OnlyClassesThatAskGetDoubleClicks) {
  TLogWindow dbl;
  ASSERT_TRUE(dbl.Create("win-dbl", "", WinChild | WinVisible, TRectI{0, 0, 30, 30}, parent.Handle(), 2));
  DrainQueue();
  struct Case {
    TWinHandle win;
    std::uint32_t expected;
  } cases[] = {{dbl.Handle(), MsgLButtonDblClk}, {child.Handle(), MsgLButtonDown}};
  // Both windows get the same injected double click, so only the class flag can account for the
  // different message ids.
  for (const Case& c : cases) {
    InjectMouse(c.win, InjectDoubleClick, 'L', {3, 4}, KeyStateCtrl);
    TMsg m;
    ASSERT_TRUE(PeekMsg(m, false));
    EXPECT_EQ(m.id, c.expected);
    EXPECT_EQ(m.win, c.win);
    EXPECT_EQ(m.pos, (TPointI{3, 4}));
    EXPECT_EQ(m.wparam, MouseKeyLeft | MouseKeyCtrl);
    EXPECT_EQ(m.keyState & KeyStateCtrl, KeyStateCtrl);
  }
}

TEST_F(WindowsTest, KeysAreTranslatedWithAltAsASystemKey) {
  InjectKey(child.Handle(), KeyF3, 0, true);
  InjectKey(child.Handle(), KeyA, KeyStateAlt, true);
  // The messages must come out in the order of injection, the plain key first.
  TMsg m;
  ASSERT_TRUE(PeekMsg(m, false));
  EXPECT_EQ(m.id, MsgKeyDown);
  EXPECT_EQ(m.wparam, KeyF3);
  ASSERT_TRUE(PeekMsg(m, false));
  EXPECT_EQ(m.id, MsgSysKeyDown);
  EXPECT_EQ(m.wparam, KeyA);
  EXPECT_EQ(m.keyState & KeyStateAlt, KeyStateAlt);
}

TEST_F(WindowsTest, TimersTickThroughTheQueueUntilKilled) {
  ASSERT_TRUE(SetTimer(child.Handle(), 7, 5));
  TMsg m;
  ASSERT_TRUE(WaitFor(MsgTimer, m));
  EXPECT_EQ(m.win, child.Handle());
  // The timer's id comes back in wparam.
  EXPECT_EQ(m.wparam, 7u);
  EXPECT_TRUE(KillTimer(child.Handle(), 7));
  EXPECT_FALSE(IsTimerRunning(child.Handle(), 7));
  // A second kill finds no timer and says so.
  EXPECT_FALSE(KillTimer(child.Handle(), 7));
  EXPECT_FALSE(SetTimer(99999, 1, 5));
}

TEST_F(WindowsTest, DrawingOnTheWindowShowsWithoutAPaintMessage) {
  TDC dc = TDC::ForWindow(child.Handle());
  dc.FillRect(TRectI{0, 0, 100, 50}, TBrush{BrushSolid, MakeColour(0, 0, 255)});
  dc.SetPixel(10, 10, MakeColour(255, 0, 0));
  std::string png = testing::TempDir() + "window-backing.png";
  ASSERT_TRUE(GrabWindowPng(parent.Handle(), png));
  TBitmap shot;
  ASSERT_TRUE(shot.LoadFile(png));
  // Removed once loaded, so a failing colour check below leaves no file behind.
  std::remove(png.c_str());
  EXPECT_EQ(shot.Pixel(20, 30), MakeColour(255, 0, 0));   // child at (10, 20) in the parent
  // This is (50, 30) in the child, inside the fill and away from the single red pixel at (10, 10).
  EXPECT_EQ(shot.Pixel(60, 50), MakeColour(0, 0, 255));
}

TEST_F(WindowsTest, DestroyTakesTheChildrenAndTheirPendingMessages) {
  // Kept in a variable because child.Handle() is 0 once the parent has taken the child with it.
  TWinHandle c = child.Handle();
  // Left in the queue on purpose: destroying the window must drop it, or the loop below would meet
  // it.
  PostMsg(c, MsgChar, 'x');
  parent.Destroy();
  EXPECT_FALSE(IsWindowAlive(c));
  EXPECT_EQ(child.Handle(), 0u);
  TMsg m;
  while (PeekMsg(m, false)) EXPECT_NE(m.win, c);
  // A context on a window that went draws nothing and reads nothing.
  TDC dc = TDC::ForWindow(c);
  dc.LineTo(5, 5);
  EXPECT_FALSE(dc.IsValid());
}

TEST_F(WindowsTest, AnEdgeTakesOnePixelOnEachSideAndTheCursorCanBeConfined) {
  TLogWindow edged;
  ASSERT_TRUE(edged.Create("win-plain", "", WinChild | WinVisible | WinEdge, TRectI{120, 10, 180, 50},
                           parent.Handle(), 3));
  // The outer size is 60 by 40; one pixel off each side leaves 58 by 38, and the client origin
  // moves from (120, 10) to (121, 11).
  EXPECT_EQ(ClientRect(edged.Handle()), (TRectI{0, 0, 58, 38}));
  EXPECT_EQ(ClientToScreen(edged.Handle(), {0, 0}), ClientToScreen(parent.Handle(), {121, 11}));
  TRectI screen = WindowScreenRect(edged.Handle());
  ClipCursorTo(screen);
  // The point lies to the left of and below the rectangle. It is pulled to the nearest point
  // inside, which is bottom - 1 because the bottom edge is exclusive.
  SetCursorPos({screen.left - 50, screen.bottom + 50});
  EXPECT_EQ(CursorPos(), (TPointI{screen.left, screen.bottom - 1}));
  // An empty rectangle lifts the limit, which would otherwise still hold for later tests.
  ClipCursorTo(TRectI{});
  SetCursorPos({5, 5});
  EXPECT_EQ(CursorPos(), (TPointI{5, 5}));
}

TEST(BusyCursor, ShowsWhileItLivesAndPutsThePreviousBack) {
  // A shape other than the busy one, so that putting back the previous shape can be told from a
  // plain reset.
  SetCursorShape(509);
  {
    TBusyCursor busy;
    EXPECT_EQ(CursorShape(), kBusyCursorId);
  }
  EXPECT_EQ(CursorShape(), 509);
  SetCursorShape(0);
}

}  // namespace

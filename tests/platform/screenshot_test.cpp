// A small window of the program's shape, taken offscreen: a frame with a menu bar, a
// canvas drawn through the device context and a status bar with its panes. The picture is
// left as platform-screenshot.png in the test's working folder.
#include <gtest/gtest.h>

#include "platform/draw.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "tests/platform/helpers.h"
#include "tests/platform/test_resources.h"

namespace {

TEST(Screenshot, FrameWithMenuBarCanvasAndStatusBar) {
  const TResourceSet* keep = SetResources(&TestResources());
  EnsureClass("shot-frame", 0, MakeColour(171, 171, 171));
  EnsureClass("shot-canvas", 0, 0xFFFFFF);
  TLogWindow frame;
  ASSERT_TRUE(frame.Create("shot-frame", "vudorar", 0, TRectI{0, 0, 480, 320}, 0, 0));
  ASSERT_TRUE(SetWindowMenu(frame.Handle(), 131));
  ShowWin(frame.Handle(), true);
  PumpPlatformEvents();
  const int panes[] = {60, 60, 200, -1};
  TWinHandle bar = CreateStatusBar(frame.Handle(), 59393, panes, 4);
  ASSERT_NE(bar, 0u);
  TRectI area = FrameWorkArea(frame.Handle());
  TLogWindow canvas;
  ASSERT_TRUE(canvas.Create("shot-canvas", "", WinChild | WinVisible | WinEdge,
                            TRectI{1, 0, area.right - 1, area.bottom}, frame.Handle(), 65535));
  SetPaneText(bar, 0, "前屏");
  SetPaneText(bar, 1, "帮");
  SetPaneText(bar, 2, "请输入第一点！");
  SetPaneText(bar, 3, "123.4,56.7");
  EXPECT_EQ(PaneText(bar, 2), "请输入第一点！");

  TDC dc = TDC::ForWindow(canvas.Handle());
  TRectI c = ClientRect(canvas.Handle());
  dc.SelectPen(TPen{PenSolid, 1, MakeColour(220, 220, 220)});
  for (int x = 0; x < c.right; x += 20) {
    dc.MoveTo(x, 0);
    dc.LineTo(x, c.bottom);
  }
  for (int y = 0; y < c.bottom; y += 20) {
    dc.MoveTo(0, y);
    dc.LineTo(c.right, y);
  }
  dc.SelectPen(TPen{PenSolid, 2, MakeColour(0, 0, 160)});
  dc.SelectBrush(TBrush{BrushHatchDown, MakeColour(0, 128, 0)});
  TPointI part[] = {{40, 200}, {60, 60}, {180, 40}, {260, 120}, {220, 220}};
  dc.Polygon(part);
  dc.SelectPen(TPen{PenDash, 1, MakeColour(160, 0, 160)});
  dc.SetTransparent(false);
  dc.SetBackColour(0xFFFFFF);
  dc.MoveTo(60, 60);
  dc.LineTo(400, 200);
  dc.SetTransparent(true);
  dc.SelectPen(TPen{PenSolid, 1, MakeColour(200, 0, 0)});
  dc.SelectBrush(TBrush{BrushHollow, 0});
  dc.Ellipse(TRectI{300, 40, 420, 140});
  dc.SelectFont(TFontDesc{"宋体", 16});
  dc.SetTextColour(0);
  dc.TextOut(290, 160, "鞋样 前屏");

  std::string path = "platform-screenshot.png";
  ASSERT_TRUE(GrabWindowPng(frame.Handle(), path));
  TBitmap shot;
  ASSERT_TRUE(shot.LoadFile(path));
  EXPECT_EQ(shot.Width(), 480);
  EXPECT_EQ(shot.Height(), 320);
  // The canvas lies below the menu bar: its white ground and the hatch inside the part.
  TPointI canvasAt = ClientToScreen(canvas.Handle(), {0, 0});
  TRectI fr = WindowScreenRect(frame.Handle());
  EXPECT_GT(canvasAt.y, fr.top + 10);
  int dy = canvasAt.y - fr.top, dx = canvasAt.x - fr.left;
  EXPECT_EQ(shot.Pixel(dx + 10, dy + 10), 0xFFFFFFu);
  EXPECT_EQ(shot.Pixel(dx + 300, dy + 40 + 50), MakeColour(200, 0, 0));  // the ellipse's left edge
  frame.Destroy();
  SetResources(keep);
}

}  // namespace

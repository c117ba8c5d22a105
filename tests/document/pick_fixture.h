// A document with a canvas window and its view, mapped at a round scale so that tests can
// place the cursor on world points: one pixel is 10 world units (0.1 mm), world (0, 0) sits
// at pixel (0, 600), so pixel (x, y) is world (10 x, 10 (600 - y)).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "document/globals.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "platform/messages.h"
#include "platform/windows.h"

class TPickCanvas : public TWindow {
 public:
  std::int64_t OnMessage(const TMsg& m) override {
    if (m.id == MsgTimer) ++timers;
    if (m.id == MsgPaint) ++paints;
    return DefaultHandling(m);
  }
  int timers = 0;
  int paints = 0;
};

class PickFixture : public ::testing::Test {
 protected:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;

  void SetUp() override {
    if (FindWindowClass("pick-canvas") == nullptr) {
      TWindowClass c;
      c.name = "pick-canvas";
      RegisterWindowClass(c);
    }
    ASSERT_TRUE(canvas.Create("pick-canvas", "", WinVisible, TRectI{0, 0, kWidth, kHeight}, 0, 0));
    Drain();
    doc.CreateView(canvas.Handle());
    doc.view.scale = 0.1f;
    doc.view.fitScale = 0.1f;
    doc.SetOrigin({0, kHeight});
    Dat().currentLayer = 0;
  }
  void TearDown() override {
    doc.DestroyView();
    Drain();
  }

  // Takes whatever the window system queued (creation, paint) so that scripts start clean.
  static void Drain() {
    TMsg m;
    while (PendingCount() > 0 && PeekMsg(m, false)) DispatchMsg(m);
  }

  static TPointI Pixel(TPointF world) {
    return {static_cast<int>(world.x / 10), kHeight - static_cast<int>(world.y / 10)};
  }
  // The mouse on a world point (rounded to its pixel).
  void MouseAt(TPointF world) { doc.cur.lastMouse = Pixel(world); }

  TPickCanvas canvas;
  TDocApp doc;
};

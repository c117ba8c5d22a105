// A document whose view was created on an 800 x 600 canvas window (the A3 front screen fitted
// to it), with the settings' pens built, and a few helpers to read what the window shows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "platform/draw.h"
#include "platform/messages.h"
#include "platform/windows.h"

class ViewFixture : public ::testing::Test {
 protected:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;

  void SetUp() override {
    if (FindWindowClass("view-canvas") == nullptr) {
      TWindowClass c;
      c.name = "view-canvas";
      RegisterWindowClass(c);
    }
    ASSERT_TRUE(canvas.Create("view-canvas", "", WinVisible, TRectI{0, 0, kWidth, kHeight}, 0, 0));
    Drain();
    Dat().CreatePens();
    doc.CreateView(canvas.Handle());
  }
  void TearDown() override {
    doc.DestroyView();
    Drain();
  }

  static void Drain() {
    TMsg m;
    while (PendingCount() > 0 && PeekMsg(m, false)) DispatchMsg(m);
  }

  TColour WindowPixel(int x, int y) const { return TDC::ForWindow(canvas.Handle()).GetPixel(x, y); }
  // Pixels of the window that have the colour.
  int CountWindowPixels(TColour c) const {
    TDC dc = TDC::ForWindow(canvas.Handle());
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) n += dc.GetPixel(x, y) == c;
    return n;
  }
  // Fills the scene buffer with one colour.
  void FillScene(TColour c) { doc.buffers.sceneDc.FillRect(doc.buffers.sceneRect, TBrush{BrushSolid, c}); }
  // Puts the mouse on a client pixel of the canvas.
  void CursorAt(TPointI client) { SetCursorPos(ClientToScreen(canvas.Handle(), client)); }

  TWindow canvas;
  TDocApp doc;
};

// Keeps the drawing calls made on a context while it lives.
class DrawLog : public TDrawObserver {
 public:
  explicit DrawLog(TDC& dc) : dc_(dc) { dc_.SetObserver(this); }
  ~DrawLog() override { dc_.SetObserver(nullptr); }
  void OnDraw(const TDrawRecord& rec) override { records.push_back(rec); }
  int Count(const std::string& op) const {
    int n = 0;
    for (const TDrawRecord& r : records) n += r.op == op;
    return n;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> t;
    for (const TDrawRecord& r : records)
      if (r.op == "TextOut") t.push_back(r.text);
    return t;
  }
  std::vector<TDrawRecord> records;

 private:
  TDC& dc_;
};

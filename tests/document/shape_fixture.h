// A document on an 800 x 600 offscreen canvas (one pixel is 10 units, world (0, 0) at the
// lower left corner) driven by scripted messages, with the recorded tones, the test dialog
// host and the undo ring's snapshot count; the fixture of the drawing-tool tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "document/tdocapp.h"
#include "geometry/measures.h"
#include "model/line.h"
#include "model/pattern.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "resources/qolm_resources.h"
#include "tests/document/shell_recorder.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/platform/fakes.h"
#include "tests/support/platform/scripted_messages.h"
#include "tests/support/platform/test_dialog_host.h"
#include "tests/support/validate.h"

class TShapeCanvas : public TWindow {};

class ShapeToolsFixture : public ::testing::Test {
 protected:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;
  static constexpr int kHigh = 500, kMid = 150, kLow = 80;

  ShapeToolsFixture() : previousResources_(SetResources(&QolmResources())) {}
  ~ShapeToolsFixture() override { SetResources(previousResources_); }

  void SetUp() override {
    if (FindWindowClass("shape-canvas") == nullptr) {
      TWindowClass c;
      c.name = "shape-canvas";
      RegisterWindowClass(c);
    }
    ASSERT_TRUE(canvas.Create("shape-canvas", "", WinVisible, TRectI{0, 0, kWidth, kHeight}, 0, 0));
    Drain();
    Dat().CreatePens();
    doc.CreateView(canvas.Handle());
    doc.view.scale = 0.1f;
    doc.view.fitScale = 0.1f;
    doc.SetOrigin({0, kHeight});
    Dat().currentLayer = 0;
    Dat().optionFlags |= kOptButtonsPan;  // the right button goes straight to the tool
    Dat().optionFlags &= ~(kOptCentreLines | kOptCentreCross);
    Dat().snapModes = 0;
    Dat().pickAperture = 4;
    Dat().displayUnit = 0;
    doc.PushUndo(false);
  }
  void TearDown() override {
    ClipCursorTo(TRectI{});
    doc.DestroyView();
    Drain();
  }
  static void Drain() {
    TMsg m;
    while (PendingCount() > 0 && PeekMsg(m, false)) DispatchMsg(m);
  }
  // Hands the script's canvas input to the document as the canvas and the frame do.
  void Run() {
    TMsg m;
    while (script.Remaining() > 0 || PendingCount() > 0) {
      if (!PeekMsg(m, true)) break;
      const auto flags = static_cast<uint32_t>(m.wparam);
      switch (m.id) {
        case MsgLButtonDown: doc.OnLButtonDown(flags, m.pos.x, m.pos.y); break;
        case MsgLButtonUp: doc.OnLButtonUp(); break;
        case MsgRButtonDown: doc.OnRButtonDown(flags, m.pos.x, m.pos.y); break;
        case MsgMouseMove: doc.OnMouseMove(flags, m.pos.x, m.pos.y); break;
        case MsgKeyDown: {
          const auto key = static_cast<uint32_t>(m.wparam);
          if (doc.OnFrontScreenKeyDown(key) == 0) doc.OnCommonKeyDown(key);
          break;
        }
        default: DispatchMsg(m); break;
      }
    }
  }
  TWinHandle W() const { return canvas.Handle(); }
  // The world point of a client pixel at this view.
  static TPointF P(int x, int y) { return TPointF{x * 10.0f, (kHeight - y) * 10.0f}; }
  // Snapshots pushed since the pattern's first one.
  int Snapshots() const {
    int n = 0;
    for (const TUndoNode* node = doc.undo.oldest; node && node != doc.undo.head; node = node->next) ++n;
    return n - 1;
  }
  int Tones(int frequency) const {
    int n = 0;
    for (const auto& [f, ms] : tones.tones) n += f == frequency;
    return n;
  }
  static int Count(const TLine* l) {
    int n = 0;
    for (; l != nullptr; l = l->next) ++n;
    return n;
  }
  static int Count(const TPart* p) {
    int n = 0;
    for (; p != nullptr; p = p->next) ++n;
    return n;
  }
  static const TLine* Last(const TLine* l) {
    while (l != nullptr && l->next != nullptr) l = l->next;
    return l;
  }
  static std::vector<TPointF> Controls(const TLine& line) {
    std::vector<TPointF> out;
    for (const TVertex& v : line.vertices) out.push_back({v.x, v.y});
    return out;
  }
  static void Near(TPointF a, TPointF b, float tolerance = 0.5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
  }
  // A straight inner line of the part through the points.
  static TLine* AddInner(TPart& part, std::initializer_list<TPointF> pts) {
    TLine* line = NewLine(part.innerLines, kLineNewColour);
    for (TPointF p : pts) line->vertices.push_back({p.x, p.y, 0});
    line->SetCurveType(4);
    line->basePoint = part.basePoints;
    Regenerate(*line);
    return line;
  }
  // A square part from world (1000, 1000) to (5000, 5000), pixels (100, 500) to (500, 100),
  // every line straight.
  TPart& SquarePart() {
    PatternBuilder b(doc.pattern);
    b.Part(0)
        .BasePoint({1000, 1000})
        .Line({{1000, 1000}, {5000, 1000}})
        .Line({{5000, 1000}, {5000, 5000}})
        .Line({{5000, 5000}, {1000, 5000}})
        .Line({{1000, 5000}, {1000, 1000}})
        .Closed();
    for (TLine* l = b.CurrentPart().outlineLines; l; l = l->next) {
      l->SetCurveType(4);
      Regenerate(*l);
    }
    return b.CurrentPart();
  }
  void Start(int tool) {
    doc.SetTool(tool);
    tones.tones.clear();
  }
  // The next value dialog answers OK with what set writes into it (its members, as OK
  // leaves them).
  template <class D, class F>
  void AnswerDialog(F set) {
    host.OnNextDialog([set](TDialog& d) {
      set(static_cast<D&>(d));
      d.EndDialog(kIdOk);
    });
  }
  void CancelDialog() {
    host.OnNextDialog([](TDialog& d) { d.EndDialog(kIdCancel); });
  }

  TShellRecorder shell;
  TToneRecorder tones;
  TTestDialogHost host;
  TShapeCanvas canvas;
  TDocApp doc;
  TScriptedMessages script;

 private:
  const TResourceSet* previousResources_;
};

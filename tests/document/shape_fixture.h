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
#include "tools/tdocapp.h"
#include "geometry/measures.h"
#include "model/line.h"
#include "model/pattern.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "resources/qolm_resources.h"
#include "tests/document/shell_recorder.h"
#include "tests/document/tool_fixture.h"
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
    ASSERT_TRUE(CreateCanvas(canvas, "shape-canvas", kWidth, kHeight));
    Dat().CreatePens();
    doc.CreateView(canvas.Handle());
    SetRoundView(doc, kHeight);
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
  static void Drain() { DrainMessages(); }
  // Hands the script's canvas input to the document as the canvas and the frame do.
  void Run() { RunCanvasScript(doc, script); }
  TWinHandle W() const { return canvas.Handle(); }
  // The world point of a client pixel at this view.
  static TPointF P(int x, int y) { return TPointF{x * 10.0f, (kHeight - y) * 10.0f}; }
  // The client pixel of a world point at this view.
  static TPointI Px(TPointF p) {
    return {static_cast<int>(std::lround(p.x / 10)), static_cast<int>(std::lround(kHeight - p.y / 10))};
  }
  // A left click at the world point with those keys held.
  void ClickAt(TPointF world, uint32_t keys = 0) {
    const TPointI p = Px(world);
    script.Click(W(), 'L', p.x, p.y, keys);
  }
  // Makes a message without keys the current one: the last scripted message may have held
  // modifier keys, and the next test starts without.
  static void ReleaseKeys() {
    PostRecord(TMsg{});
    TMsg m;
    while (PeekMsg(m, false) && m.id != MsgNone) DispatchMsg(m);
  }
  // Snapshots pushed since the pattern's first one.
  int Snapshots() const { return UndoNodes(doc) - 1; }
  int Tones(int frequency) const { return ToneCount(tones, frequency); }
  template <class T>
  static int Count(const T* list) { return CountList(list); }
  static const TLine* Last(const TLine* l) {
    while (l != nullptr && l->next != nullptr) l = l->next;
    return l;
  }
  static std::vector<TPointF> Controls(const TLine& line) { return ControlPoints(line); }
  static void Near(TPointF a, TPointF b, float tolerance = 0.5f) { ExpectNear(a, b, tolerance); }
  // A straight inner line of the part through the points.
  static TLine* AddInner(TPart& part, std::initializer_list<TPointF> pts) {
    return AddStraightInner(part, pts);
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
  // An empty drawing at the round view, the undo ring started again.
  void ClearDrawing() {
    Clear(doc.pattern);
    doc.RestartUndoRing();
    doc.trace = TTraceContinuation{};
    SetRoundView(doc, kHeight);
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

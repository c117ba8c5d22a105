// What the document fixtures share: the canvas window set-up, the round view (one pixel is
// 10 units, world (0, 0) at the lower left corner), the message pump that hands scripted
// canvas input to the document, and the counts and comparisons the tests check with.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "tools/tdocapp.h"
#include "geometry/measures.h"
#include "model/line.h"
#include "model/pattern.h"
#include "document/globals.h"
#include "document/tdat.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "resources/ctrldialogs.h"
#include "resources/qolm_resources.h"
#include "tests/document/shell_recorder.h"
#include "tests/support/compare.h"
#include "tests/support/platform/fakes.h"
#include "tests/support/platform/menu_choice.h"
#include "tests/support/platform/scripted_messages.h"
#include "tests/support/platform/test_dialog_host.h"

// Registers a plain window class of that name unless it is registered already.
inline void RegisterCanvasClass(const char* name) {
  if (FindWindowClass(name) == nullptr) {
    TWindowClass c;
    c.name = name;
    RegisterWindowClass(c);
  }
}

// What the size-output commands (全号输出 and the size tools) need: their dialogs' window
// classes, and the output selection and kind names at the program's defaults.
inline void PrepareSizeOutput() {
  RegisterCanvasClass(kSizeCellClass);
  RegisterCanvasClass(kSizeLabelClass);
  DefaultOutputSelection(Dat().outputSelection);
  DefaultOutputKindNames(Dat().outputKindNames);
}

// Dispatches what is queued, without waiting for more.
inline void DrainMessages() {
  TMsg m;
  while (PendingCount() > 0 && PeekMsg(m, false)) DispatchMsg(m);
}

// Shows the canvas window at width x height under a class of that name and settles it;
// false when the window cannot be made.
inline bool CreateCanvas(TWindow& canvas, const char* className, int width, int height) {
  RegisterCanvasClass(className);
  if (!canvas.Create(className, "", WinVisible, TRectI{0, 0, width, height}, 0, 0)) return false;
  DrainMessages();
  return true;
}

// One pixel is 10 units (0.1 mm); world (0, 0) at the lower left corner of a canvas that
// tall.
inline void SetRoundView(TDocApp& doc, int height) {
  doc.view.scale = 0.1f;
  doc.view.fitScale = 0.1f;
  doc.SetOrigin({0, height});
}

// What the live pattern holds that the current snapshot, as an undo or redo onto it shows
// it, does not (the modified mark and the selection aside): none while every change is
// recorded.
inline std::vector<std::string> UnrecordedChanges(const TDocApp& doc) {
  TPattern restored;
  doc.CopyCurrentSnapshotAsRestored(restored);
  TCompareOptions options;
  options.skipModified = true;
  options.skipSelected = true;
  return ComparePatterns(restored, doc.pattern, options);
}

// Hands the script's canvas input to the document as the canvas and the frame do.
inline void RunCanvasScript(TDocApp& doc, TScriptedMessages& script) {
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

// The undo ring's nodes from the oldest up to the head.
inline int UndoNodes(const TDocApp& doc) {
  int n = 0;
  for (const TUndoNode* node = doc.undo.oldest; node && node != doc.undo.head; node = node->next) ++n;
  return n;
}

inline int ToneCount(const TToneRecorder& tones, int frequency) {
  int n = 0;
  for (const auto& [f, ms] : tones.tones) n += f == frequency;
  return n;
}

// The length of a linked list.
template <class T>
int CountList(const T* list) {
  int n = 0;
  for (; list != nullptr; list = list->next) ++n;
  return n;
}

inline std::vector<TPointF> ControlPoints(const TLine& line) {
  std::vector<TPointF> out;
  for (const TVertex& v : line.vertices) out.push_back({v.x, v.y});
  return out;
}

inline void ExpectNear(TPointF a, TPointF b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
}

// A straight inner line of the part through the points.
inline TLine* AddStraightInner(TPart& part, std::initializer_list<TPointF> pts) {
  TLine* line = NewLine(part.innerLines, kLineNewColour);
  for (TPointF p : pts) line->vertices.push_back({p.x, p.y, 0});
  line->SetCurveType(4);
  line->basePoint = part.basePoints;
  Regenerate(*line);
  return line;
}

// A document on an 800 x 600 canvas at the round view with the program's resources, its
// shell calls, tones and dialogs recorded and scripted canvas input: layer 0, no snapping,
// a pick box of 4 pixels and one snapshot in the undo ring.
class TCanvasDocTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;

  explicit TCanvasDocTest(const char* canvasClass)
      : canvasClass_(canvasClass), previousResources_(SetResources(&QolmResources())) {}
  ~TCanvasDocTest() override { SetResources(previousResources_); }

  void SetUp() override {
    ASSERT_TRUE(CreateCanvas(canvas, canvasClass_, kWidth, kHeight));
    Dat().CreatePens();
    doc.CreateView(canvas.Handle());
    SetRoundView(doc, kHeight);
    Dat().currentLayer = 0;
    Dat().snapModes = 0;
    Dat().pickAperture = 4;
    doc.PushUndo(false);
  }
  void TearDown() override {
    ClipCursorTo(TRectI{});
    doc.DestroyView();
    DrainMessages();
  }
  void Run() { RunCanvasScript(doc, script); }
  TWinHandle W() const { return canvas.Handle(); }
  int Snapshots() const { return UndoNodes(doc); }
  int Tones(int frequency) const { return ToneCount(tones, frequency); }
  void Start(int tool) {
    doc.SetTool(tool);
    tones.tones.clear();
  }

  TShellRecorder shell;
  TToneRecorder tones;
  TTestDialogHost host;
  TWindow canvas;
  TDocApp doc;
  TScriptedMessages script;

 private:
  const char* canvasClass_;
  const TResourceSet* previousResources_;
};

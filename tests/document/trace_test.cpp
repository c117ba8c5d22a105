// Trace input in tool state 1 driven by scripted canvas messages through the document's
// entries (clicks become button codes, lines and parts come out of the trace buffer), and
// the three placement loops driven by scripted mouse and key messages.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/textdlgs.h"
#include "dialogs/valuedlgs.h"
#include "document/globals.h"
#include "document/shellhooks.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "geometry/chain.h"
#include "geometry/smooth.h"
#include "model/copy.h"
#include "model/elements.h"
#include "model/file/xie.h"
#include "model/grade.h"
#include "model/line.h"
#include "model/pattern.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "resources/qolm_resources.h"
#include "tests/document/shell_recorder.h"
#include "tests/document/tool_fixture.h"
#include "tests/support/compare.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/platform/fakes.h"
#include "tests/support/platform/scripted_messages.h"
#include "tests/support/platform/test_dialog_host.h"

namespace {

constexpr int kPoint = 10, kBack = 11, kFinish = 12, kClose = 13, kSpecial = 14;

class TTraceCanvas : public TWindow {};

// The shell with a motif cell and the kind repaints recorded.
class TTraceShell : public TShellRecorder {
 public:
  void DrawInputKind() override { ++kindRepaints; }
  TPolyline* CurrentCellPolylines(TPointF& reference) override {
    if (cell.empty()) return nullptr;
    reference = cellReference;
    return NewPolyline(cell);
  }
  int kindRepaints = 0;
  std::vector<TPointF> cell;
  TPointF cellReference{};
};

class TraceTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;

  TraceTest() : previousResources_(SetResources(&QolmResources())) {}
  ~TraceTest() override { SetResources(previousResources_); }

  void SetUp() override {
    ASSERT_TRUE(CreateCanvas(canvas, "trace-canvas", kWidth, kHeight));
    Dat().CreatePens();
    doc.CreateView(canvas.Handle());
    SetRoundView(doc, kHeight);
    Dat().currentLayer = 0;
    Dat().optionFlags |= kOptButtonsPan;  // the right button goes straight to the tool
    Dat().snapModes = 0;
    doc.front.setup.buttons = {kPoint, kBack, kFinish, kClose, kSpecial};
    doc.SetTool(1);
    Kind(0);
    tones.tones.clear();
  }
  void TearDown() override {
    doc.DestroyView();
    Drain();
  }

  static void Drain() { DrainMessages(); }
  // Hands the script's canvas input to the document as the canvas and the frame do.
  void Run() {
    TMsg m;
    while (script.Remaining() > 0 || PendingCount() > 0) {
      if (!PeekMsg(m, true)) break;
      const auto flags = static_cast<uint32_t>(m.wparam);
      switch (m.id) {
        case MsgLButtonDown: doc.OnLButtonDown(flags, m.pos.x, m.pos.y); break;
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
  void Click(char button, int x, int y, uint32_t keys = 0) {
    script.Click(canvas.Handle(), button, x, y, keys);
    Run();
  }
  void Key(uint32_t key) {
    script.Key(canvas.Handle(), key);
    Run();
  }
  // The world point of a client pixel at this view.
  static TPointF W(int x, int y) { return TPointF{x * 10.0f, (kHeight - y) * 10.0f}; }
  void Kind(int kind) { Dat().inputKind = kind; }
  void ClearPattern() {
    Clear(doc.pattern);
    doc.trace = TTraceContinuation{};
  }
  int Snapshots() const { return UndoNodes(doc); }
  int Tones(int frequency) const { return ToneCount(tones, frequency); }
  std::vector<TPointF> Buffer() const {
    std::vector<TPointF> out;
    for (int i = 0; i < doc.pointCount; ++i) out.push_back({doc.points[i].x, doc.points[i].y});
    return out;
  }
  static std::vector<TPointF> Controls(const TLine& line) { return ControlPoints(line); }
  template <class T>
  static int Count(const T* list) { return CountList(list); }
  // A closed square part from world (1000, 1000) to (5000, 5000), with one inner line.
  TPart& SquarePart() {
    PatternBuilder b(doc.pattern);
    b.Part(0)
        .Line({{1000, 1000}, {5000, 1000}})
        .Line({{5000, 1000}, {5000, 5000}})
        .Line({{5000, 5000}, {1000, 5000}})
        .Closed()
        .Inner({{2000, 3000}, {3000, 3000}, {4000, 3000}});
    return *doc.pattern.first.next;
  }

  TTraceShell shell;
  TToneRecorder tones;
  TTestDialogHost host;
  TTraceCanvas canvas;
  TDocApp doc;
  TScriptedMessages script;

 private:
  const TResourceSet* previousResources_;
};

// ---------------------------------------------------------------------------------------
// Lines and outlines

TEST_F(TraceTest, TracesAClosedTwoLineOutlineAsOneUndoStep) {
  Kind(1);
  const int before = Snapshots();
  Click('L', 100, 500);
  Click('L', 300, 500);
  Click('L', 300, 300, KeyStateShift);  // finish: the first outline line ends here
  ASSERT_NE(doc.pattern.first.next, nullptr);
  TPart& part = *doc.pattern.first.next;
  EXPECT_EQ(doc.trace.active, 1);
  EXPECT_EQ(Snapshots(), before) << "an open outline is not committed";
  EXPECT_EQ(Buffer(), (std::vector<TPointF>{W(300, 300)}));

  Click('L', 100, 300);
  Click('R', 100, 300);  // close: the outline returns to its first point
  EXPECT_EQ(doc.trace.active, 0);
  EXPECT_EQ(doc.pointCount, 0);
  EXPECT_EQ(Snapshots(), before + 1);
  ASSERT_EQ(Count(part.outlineLines), 2);
  EXPECT_EQ(Controls(*part.outlineLines), (std::vector<TPointF>{W(100, 500), W(300, 500), W(300, 300)}));
  const TLine& second = *part.outlineLines->next;
  EXPECT_EQ(Controls(second), (std::vector<TPointF>{W(300, 300), W(100, 300), W(100, 500)}));
  for (const TLine* l = part.outlineLines; l != nullptr; l = l->next) {
    EXPECT_EQ(l->OutputMode(), kOutFullCut);
    EXPECT_EQ(l->CurveType(), 4u);
    EXPECT_FALSE(l->points.empty());
  }
  // The part is complete: base point, size label, an outline polygon that holds its inside.
  EXPECT_NE(part.basePoints, nullptr);
  EXPECT_NE(part.sizeLabels, nullptr);
  EXPECT_EQ(doc.FindPartAt(W(200, 400), 0), &part);
  EXPECT_EQ(doc.pattern.first.next->next, nullptr);
}

TEST_F(TraceTest, InnerLinesGoToThePartUnderTheCursorWithTheKindsCurveType) {
  Dat().traceCurveType = 2;
  struct Row {
    int kind;
    uint32_t curve;
  };
  for (const Row row : {Row{0, 2}, Row{1, 4}}) {
    TPart& part = SquarePart();
    Kind(row.kind);
    const int before = Snapshots();
    Click('L', 150, 450);  // world (1500, 1500): inside the square
    Click('L', 250, 350);
    Click('R', 250, 350);
    ASSERT_EQ(Count(part.innerLines), 2) << row.kind;
    const TLine& line = *part.innerLines->next;
    EXPECT_EQ(Controls(line), (std::vector<TPointF>{W(150, 450), W(250, 350)}));
    EXPECT_EQ(line.CurveType(), row.curve);
    EXPECT_EQ(line.basePoint, part.basePoints);
    EXPECT_EQ(Snapshots(), before + 1);
    EXPECT_EQ(doc.trace.active, 0);
    ClearPattern();
  }
}

TEST_F(TraceTest, ThreeArcPointsFinishAnArcAndStartTheNext) {
  SquarePart();
  Kind(2);
  Click('L', 150, 450);
  Click('L', 200, 400);
  Click('L', 250, 450);
  const TPart& part = *doc.pattern.first.next;
  ASSERT_EQ(Count(part.innerLines), 2);
  EXPECT_EQ(part.innerLines->next->CurveType(), 3u);
  EXPECT_EQ(Buffer(), (std::vector<TPointF>{W(250, 450)}));
}

TEST_F(TraceTest, PointsTooCloseAreRefusedAndTheStatusCountsThePoints) {
  Click('L', 100, 100);
  Click('L', 104, 100);  // 40 units: within the 50 of the point tolerance
  EXPECT_EQ(doc.pointCount, 1);
  EXPECT_EQ(Tones(150), 1);
  EXPECT_EQ(Tones(500), 1);
  Click('L', 110, 100, KeyStateCtrl);  // special: a corner point
  EXPECT_EQ(doc.pointCount, 2);
  EXPECT_EQ(doc.points[1].flags, kVertexCorner);
  EXPECT_EQ(doc.points[0].flags, 0u);
  EXPECT_EQ(shell.Pane(5).back(), LoadString(33021) + "   2");
}

TEST_F(TraceTest, AnOpenOutlineRefusesAPointOnItsFirstPoint) {
  Click('L', 100, 500);
  Click('L', 300, 500, KeyStateShift);
  ASSERT_EQ(doc.trace.active, 1);
  Click('L', 300, 300);
  Click('L', 102, 500);
  EXPECT_EQ(doc.pointCount, 2);
  EXPECT_EQ(Tones(500), 1);
}

TEST_F(TraceTest, FinishWithoutPointsPlacesAStitchMarkInEveryKind) {
  TPart& part = SquarePart();
  for (int kind = 0; kind <= 8; ++kind) {
    Kind(kind);
    Click('L', 200 + kind * 10, 400, KeyStateShift);
  }
  int marks = 0;
  for (const TDZ* m = part.stitchMarks; m != nullptr; m = m->next) ++marks;
  EXPECT_EQ(marks, 9);
  EXPECT_EQ(doc.pointCount, 0);
  // Outside every part there is nothing to put it on.
  Click('L', 700, 50, KeyStateShift);
  EXPECT_EQ(Tones(500), 1);
}

TEST_F(TraceTest, MenuStripChoosesTheKindOnlyWhenIdleAtTheDigitizerView) {
  doc.front.setup.menuStrip = TBoxF{0, 0, 8000, 13500};
  struct Row {
    float y;
    int kind;
  };
  for (const Row row : {Row{0, 0}, Row{1499, 0}, Row{1500, 1}, Row{13499, 8}, Row{13500, 5}}) {
    Kind(5);
    doc.cur.world = {100, row.y};
    doc.TraceButton(kPoint);
    EXPECT_EQ(Dat().inputKind, row.kind) << row.y;
    EXPECT_EQ(doc.pointCount, 0) << row.y;
  }
  EXPECT_EQ(Tones(800), 4);
  // With a point pending, or away from the digitizer view, the strip is just the canvas.
  Kind(0);
  doc.cur.world = {9000, 1500};
  doc.TraceButton(kPoint);
  doc.cur.world = {100, 3000};
  doc.TraceButton(kPoint);
  EXPECT_EQ(Dat().inputKind, 0);
  EXPECT_EQ(doc.pointCount, 2);
  doc.pointCount = 0;
  doc.view.scale = 0.2f;
  doc.TraceButton(kPoint);
  EXPECT_EQ(Dat().inputKind, 0);
  EXPECT_EQ(doc.pointCount, 1);
}

TEST_F(TraceTest, TheBufferGrowsBeforeTheRubberPointNeedsRoom) {
  // Start from a buffer at its very end: count + 2 entries.
  doc.points.assign(3, TVertex{});
  doc.pointCount = 0;
  for (int i = 0; i < 2100; ++i) {
    doc.cur.world = {static_cast<float>(i % 50) * 100.0f, static_cast<float>(i / 50) * 100.0f};
    ASSERT_EQ(doc.AddTracePoint(0), 1) << i;
    ASSERT_GE(doc.points.size(), static_cast<std::size_t>(doc.pointCount) + 2) << i;
    doc.points.at(static_cast<std::size_t>(doc.pointCount)) = TVertex{};  // the rubber point
  }
  EXPECT_EQ(doc.pointCount, 2100);
  EXPECT_EQ(doc.points[1234].x, (1234 % 50) * 100.0f);
  EXPECT_EQ(doc.points[1234].y, (1234 / 50) * 100.0f);
}

// ---------------------------------------------------------------------------------------
// Keys and taking back

TEST_F(TraceTest, EscapeEndsOnePointAndKeepsTheFirstOfSeveral) {
  Click('L', 100, 100);
  Key(KeyEscape);
  EXPECT_EQ(doc.pointCount, 0);
  EXPECT_EQ(doc.pattern.first.next, nullptr) << "a single point makes no line";

  Click('L', 100, 100);
  Click('L', 200, 100);
  Click('L', 300, 100);
  tones.tones.clear();
  Key(KeyEscape);
  EXPECT_EQ(Buffer(), (std::vector<TPointF>{W(100, 100)}));
  EXPECT_EQ(Tones(80), 1);
}

TEST_F(TraceTest, TheStatusCountFollowsUndoAndEscape) {
  Click('L', 100, 100);
  Click('L', 200, 100);
  Click('L', 300, 100);
  ASSERT_EQ(shell.Pane(5).back(), LoadString(33021) + "   3");
  doc.UndoFrontScreen();
  EXPECT_EQ(doc.pointCount, 2);
  EXPECT_EQ(shell.Pane(5).back(), LoadString(33021) + "   2");
  Click('L', 300, 100);
  Key(KeyEscape);
  EXPECT_EQ(doc.pointCount, 1);
  EXPECT_EQ(shell.Pane(5).back(), LoadString(33021) + "   1");
}

TEST_F(TraceTest, SpaceAppendsThePointOfTheConditionDialog) {
  Click('L', 100, 100);
  Click('L', 200, 100);
  int opened = 0;
  // 5 mm from the last point along x, typed as length and angle.
  host.OnNextDialog([&](TDialog& d) {
    ++opened;
    auto& cond = static_cast<CCond&>(d);
    cond.mode = 0;
    cond.length = 500;
    cond.angle = 0;
    d.EndDialog(kIdOk);
  });
  tones.tones.clear();
  Key(KeySpace);
  EXPECT_EQ(Buffer(), (std::vector<TPointF>{W(100, 100), W(200, 100), {2500, 5000}}));
  EXPECT_TRUE(tones.tones.empty());
  host.OnNextDialog([&](TDialog& d) {
    ++opened;
    d.EndDialog(kIdCancel);
  });
  Key(KeySpace);
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(doc.pointCount, 3) << "a cancelled dialog adds nothing";
  // Without points Space is not the trace's key.
  doc.pointCount = 0;
  Key(KeySpace);
  EXPECT_EQ(opened, 2);
}

TEST_F(TraceTest, BackButtonDropsPointsThenTakesTheLastLineBack) {
  TPart& part = SquarePart();
  Click('L', 150, 450);
  Click('L', 250, 450);
  Click('R', 400, 300, KeyStateAlt);  // back: the last point goes
  EXPECT_EQ(Buffer(), (std::vector<TPointF>{W(150, 450)}));
  Click('R', 400, 300, KeyStateAlt);
  EXPECT_EQ(doc.pointCount, 0);

  // Nothing pending: the part's last inner line comes back into the buffer.
  const int snapshots = Snapshots();
  Kind(3);
  Click('R', 300, 300, KeyStateAlt);  // kind 3 takes back a stitch mark: there is none
  EXPECT_EQ(Count(part.innerLines), 1);
  Kind(1);
  Click('R', 300, 300, KeyStateAlt);
  EXPECT_EQ(part.innerLines, nullptr);
  EXPECT_EQ(Buffer(), (std::vector<TPointF>{{2000, 3000}, {3000, 3000}, {4000, 3000}}));
  EXPECT_EQ(Dat().inputKind, 0);
  EXPECT_EQ(Snapshots(), snapshots) << "taking back pushes no snapshot";
}

TEST_F(TraceTest, BackButtonReopensAnOutlineAndDeletesAPartLeftWithout) {
  Kind(1);
  Click('L', 100, 500);
  Click('L', 300, 500);
  Click('L', 200, 300);
  Click('R', 200, 300);  // a closed one-line outline
  ASSERT_NE(doc.pattern.first.next, nullptr);
  // Back with the cursor in the part: its only outline line returns, the part goes.
  Click('R', 200, 450, KeyStateAlt);
  EXPECT_EQ(doc.pattern.first.next, nullptr);
  EXPECT_EQ(doc.trace.active, 0);
  EXPECT_EQ(doc.trace.part, nullptr);
  EXPECT_EQ(Buffer(), (std::vector<TPointF>{W(100, 500), W(300, 500), W(200, 300)}));
}

TEST_F(TraceTest, RightClickTakesBackTheLineUnderTheCursorFromItsNearerEnd) {
  struct Row {
    int x;
    std::vector<TPointF> buffer;
  };
  const Row rows[] = {
      {380, {{2000, 3000}, {3000, 3000}, {4000, 3000}}},  // near the end: as it was
      {210, {{4000, 3000}, {3000, 3000}, {2000, 3000}}},  // near the start: reversed
  };
  for (const Row& row : rows) {
    TPart& part = SquarePart();
    Dat().inputKind = 2;
    doc.pattern.modified = 0;
    Click('R', row.x, 300);
    EXPECT_EQ(part.innerLines, nullptr) << row.x;
    EXPECT_EQ(Buffer(), row.buffer) << row.x;
    EXPECT_EQ(Dat().inputKind, 0);
    EXPECT_EQ(doc.pattern.modified, 1);
    // With points pending the right button closes the line again.
    Click('R', row.x, 300);
    EXPECT_EQ(doc.pointCount, 0);
    EXPECT_EQ(Count(part.innerLines), 1);
    ClearPattern();
  }
  // A click away from every line only refuses.
  SquarePart();
  tones.tones.clear();
  Click('R', 150, 450);
  EXPECT_EQ(Tones(500), 1);
  EXPECT_NE(doc.pattern.first.next->innerLines, nullptr);
}

// A line taken back is one undo step with its tracing again; taken back and its points all
// dropped (by the back button or Esc), it is an undo step of its own when the buffer empties.
TEST_F(TraceTest, ALineTakenBackIsAnUndoStepWhetherTracedAgainOrNot) {
  struct Row {
    const char* how;
    uint32_t takeKeys;  // 0: the right button; Alt: the back button
    int end;            // 0: traced again, 1: its points dropped by the back button, 2: by Esc
  };
  const Row rows[] = {{"right, traced again", 0, 0},    {"right, back", 0, 1},     {"right, Esc", 0, 2},
                      {"back, traced again", KeyStateAlt, 0}, {"back, back", KeyStateAlt, 1}, {"back, Esc", KeyStateAlt, 2}};
  for (const Row& row : rows) {
    ClearPattern();
    doc.RestartUndoRing();
    // A square outline, then an inner line across it, traced.
    Kind(1);
    Click('L', 100, 500);
    Click('L', 500, 500);
    Click('L', 500, 100);
    Click('L', 100, 100);
    Click('R', 100, 100);
    ASSERT_NE(doc.pattern.first.next, nullptr) << row.how;
    Kind(0);
    Click('L', 200, 300);
    Click('L', 400, 300);
    Click('R', 400, 300);
    ASSERT_EQ(Count(doc.pattern.first.next->innerLines), 1) << row.how;
    const int snapshots = Snapshots();

    Click('R', 300, 300, row.takeKeys);
    ASSERT_EQ(doc.pointCount, 2) << row.how;
    EXPECT_EQ(doc.pattern.first.next->innerLines, nullptr) << row.how;
    EXPECT_EQ(Snapshots(), snapshots) << row.how << ": taking back pushes no snapshot";
    if (row.end == 0) {
      Click('L', 300, 200);
      Click('R', 300, 200);
    } else if (row.end == 1) {
      Click('R', 300, 300, KeyStateAlt);
      Click('R', 300, 300, KeyStateAlt);
    } else {
      Key(KeyEscape);
      Key(KeyEscape);
    }
    ASSERT_EQ(doc.pointCount, 0) << row.how;
    const int inner = row.end == 0 ? 1 : 0;
    EXPECT_EQ(Count(doc.pattern.first.next->innerLines), inner) << row.how;
    EXPECT_EQ(Snapshots(), snapshots + 1) << row.how;
    for (const std::string& d : UnrecordedChanges(doc)) ADD_FAILURE() << row.how << ": " << d;
    // One undo brings the line back as it was drawn, redo what the trace left.
    doc.UndoFrontScreen();
    ASSERT_EQ(Count(doc.pattern.first.next->innerLines), 1) << row.how;
    EXPECT_EQ(Controls(*doc.pattern.first.next->innerLines), (std::vector<TPointF>{W(200, 300), W(400, 300)}));
    doc.RedoFrontScreen();
    EXPECT_EQ(Count(doc.pattern.first.next->innerLines), inner) << row.how;
  }
}

// An outline begun on layer 0 and left open while layer 4 (the first part's) is chosen: Esc
// closes it as it was begun, as one undo step, and nothing goes to the first part.
TEST_F(TraceTest, AnOutlineLeftOpenOverALayerChangeClosesAsBegun) {
  doc.RestartUndoRing();
  Kind(1);
  const int before = Snapshots();
  Click('L', 100, 500);
  Click('L', 300, 500);
  Click('L', 300, 300, KeyStateShift);  // the first outline line ends here
  ASSERT_EQ(doc.trace.active, 1);
  Key('4');
  ASSERT_EQ(shell.layerSteps, (std::vector<int>{3}));
  Dat().currentLayer = 3;  // as the frame's layer step does
  Key(KeyEscape);  // one point pending: the close code
  EXPECT_EQ(doc.pointCount, 0);
  EXPECT_EQ(doc.trace.active, 0);
  EXPECT_EQ(doc.pattern.first.innerLines, nullptr);
  ASSERT_NE(doc.pattern.first.next, nullptr);
  EXPECT_EQ(Count(doc.pattern.first.next->outlineLines), 2);
  EXPECT_EQ(Snapshots(), before + 1);
  doc.UndoFrontScreen();
  EXPECT_EQ(doc.pattern.first.next, nullptr);
}

TEST_F(TraceTest, AToolChangeFinishesThePendingOutline) {
  Kind(1);
  Click('L', 100, 500);
  Click('L', 300, 500);
  Click('L', 200, 300);
  doc.SetTool(0);
  EXPECT_EQ(doc.pointCount, 0);
  ASSERT_NE(doc.pattern.first.next, nullptr);
  EXPECT_EQ(doc.trace.active, 0);
  EXPECT_EQ(Controls(*doc.pattern.first.next->outlineLines).back(), W(100, 500));
}

TEST_F(TraceTest, LayerThreeLinesGoToTheFirstPart) {
  Dat().currentLayer = 3;
  const int before = Snapshots();
  Click('L', 100, 100);
  Click('L', 200, 100);
  Click('L', 300, 100, KeyStateShift);
  EXPECT_EQ(Count(doc.pattern.first.innerLines), 1);
  EXPECT_EQ(doc.pattern.first.next, nullptr);
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_EQ(doc.pointCount, 1);
}

// Every graded point of a pattern, part by part.
std::vector<TPointF> GradedPoints(const TPattern& pattern) {
  std::vector<TPointF> out;
  for (const TPart* p = &pattern.first; p != nullptr; p = p->next)
    for (const TLine* l = p->gradedLines; l != nullptr; l = l->next)
      out.insert(out.end(), l->points.begin(), l->points.end());
  return out;
}

std::vector<char> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A traced part keeps its base point below its size label through save and open, so that a
// re-save writes the same bytes and grading scales about the same point.
TEST_F(TraceTest, ATracedPartKeepsItsBasePointThroughSaveAndOpen) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("qolm-trace-roundtrip-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  PatternBuilder(doc.pattern).Sizes(200, 240, 10, 220);
  doc.pattern.series.baseLength = 250;
  doc.pattern.series.baseGirth = 250;
  Kind(1);
  Click('L', 100, 500);
  Click('L', 400, 500);
  Click('L', 400, 300);
  Click('L', 100, 300);
  Click('R', 100, 300);
  ASSERT_NE(doc.pattern.first.next, nullptr);
  const TPart& traced = *doc.pattern.first.next;
  ASSERT_NE(traced.basePoints, nullptr);
  ASSERT_NE(traced.sizeLabels, nullptr);
  EXPECT_FLOAT_EQ(traced.basePoints->x, traced.sizeLabels->x);
  EXPECT_FLOAT_EQ(traced.basePoints->y, traced.sizeLabels->y - 300);

  for (const bool graded : {false, true}) {
    SCOPED_TRACE(graded ? "graded" : "not graded");
    if (graded) {
      ASSERT_EQ(doc.GradePattern(), 1);  // graded and shown as the display has it
      doc.pattern.series.flags |= kSeriesSaveGraded;
      ASSERT_FALSE(GradedPoints(doc.pattern).empty());
    }
    TPattern original;
    CopyFrom(original, doc.pattern);
    const std::string first = (dir / (graded ? "g1.XIE" : "1.XIE")).string();
    const std::string second = (dir / (graded ? "g2.XIE" : "2.XIE")).string();
    ASSERT_EQ(doc.SaveXie(first, 0), 1);
    ASSERT_EQ(doc.OpenXie(first, 0), 1);
    TCompareOptions loose;
    loose.skipModified = true;
    loose.skipComputed = true;
    // The file keeps no factors or increments: a graded pattern is compared once both are
    // graded again.
    if (!graded) {
      EXPECT_TRUE(PatternsEqual(original, doc.pattern, loose));
    }
    ASSERT_EQ(doc.SaveXie(second, 0), 1);
    EXPECT_EQ(Bytes(first), Bytes(second));

    // Both grade about the same base point.
    Grade(original);
    Grade(doc.pattern);
    EXPECT_TRUE(PatternsEqual(original, doc.pattern, loose));
    const std::vector<TPointF> a = GradedPoints(original);
    const std::vector<TPointF> b = GradedPoints(doc.pattern);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_NEAR(a[i].x, b[i].x, 0.01f) << i;
      EXPECT_NEAR(a[i].y, b[i].y, 0.01f) << i;
    }
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// ---------------------------------------------------------------------------------------
// Element kinds

TEST_F(TraceTest, StitchMarksNotchesAndTheirBackButtons) {
  TPart& part = SquarePart();
  doc.front.setup.cutFlags = kCutStitchMarks;
  Kind(3);
  Click('L', 200, 400);
  ASSERT_NE(part.stitchMarks, nullptr);
  EXPECT_EQ(part.stitchMarks->flags & 0xFu, kOutFullCut);
  EXPECT_EQ(part.stitchMarks->diameter, Dat().needleDiameter);
  Click('R', 200, 400, KeyStateAlt);
  EXPECT_EQ(part.stitchMarks, nullptr);
  Click('R', 200, 400, KeyStateAlt);
  EXPECT_EQ(Tones(500), 1);

  Kind(6);
  Click('L', 300, 490);  // just inside the outline's lower edge
  ASSERT_NE(part.notches, nullptr);
  Click('R', 300, 490);  // the plain right button is the back code for these kinds
  EXPECT_EQ(part.notches, nullptr);
  Dat().currentLayer = 3;
  tones.tones.clear();
  Click('L', 300, 490);
  EXPECT_EQ(Tones(500), 1);
  EXPECT_EQ(doc.pattern.first.notches, nullptr);
}

// Each stitch mark and notch placed, and each taken back, is an undo step of its own: one
// undo takes back the last of them only.
TEST_F(TraceTest, EveryPlacedOrTakenBackMarkIsAnUndoStep) {
  SquarePart();
  doc.PushUndo(false);
  // Undo puts a copy of the pattern in place: the part is looked up anew each time.
  struct Row {
    int kind;
    std::function<int()> count;
  } rows[] = {{3, [&] { return CountList(doc.pattern.first.next->stitchMarks); }},
              {6, [&] { return CountList(doc.pattern.first.next->notches); }}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.kind);
    Kind(r.kind);
    const int before = Snapshots();
    Click('L', 200, 490);
    Click('L', 300, 490);
    ASSERT_EQ(r.count(), 2);
    EXPECT_EQ(Snapshots(), before + 2);
    doc.UndoFrontScreen();
    EXPECT_EQ(r.count(), 1);
    doc.RedoFrontScreen();
    EXPECT_EQ(r.count(), 2);
    Click('R', 300, 490, KeyStateAlt);
    ASSERT_EQ(r.count(), 1);
    EXPECT_EQ(Snapshots(), before + 3);
    doc.UndoFrontScreen();
    EXPECT_EQ(r.count(), 2);
    doc.RedoFrontScreen();
  }
}

TEST_F(TraceTest, MotifIsTurnedByThePlacementAndCommitted) {
  TPart& part = SquarePart();
  shell.cell = {{0, 0}, {100, 0}, {100, 100}};
  shell.cellReference = {100, 0};
  Kind(7);
  const int before = Snapshots();
  // The click at world (3000, 3000), then the cursor moves straight up and the left button
  // accepts: a quarter turn.
  script.Click(canvas.Handle(), 'L', 300, 300)
      .Move(canvas.Handle(), 300, 250)
      .Click(canvas.Handle(), 'L', 300, 250);
  Run();
  ASSERT_NE(part.motifs, nullptr);
  const TMotif& motif = *part.motifs;
  EXPECT_NEAR(motif.x, 3000.0f, 1e-3f);
  EXPECT_NEAR(motif.y, 3100.0f, 1e-3f);
  ASSERT_NE(motif.chain, nullptr);
  EXPECT_NEAR(motif.chain->points[1].x, 3000.0f, 1e-3f);
  EXPECT_NEAR(motif.chain->points[1].y, 3100.0f, 1e-3f);
  EXPECT_EQ(Snapshots(), before + 1);

  // Esc cancels the placement: nothing is added.
  script.Click(canvas.Handle(), 'L', 300, 300).Key(canvas.Handle(), KeyEscape);
  Run();
  EXPECT_EQ(part.motifs->next, nullptr);
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_GE(Tones(80), 1);
}

TEST_F(TraceTest, TextKeepsItsPlaceholderAndTakesTheDialogsSize) {
  TPart& part = SquarePart();
  TFont& font = StrokeFont();
  const TPointF fontSize{font.width, font.height};
  const int32_t fontVertical = font.vertical;
  Kind(8);
  host.OnNextDialog([](TDialog& d) {
    auto& input = static_cast<CTxtInp&>(d);
    d.SetItemText(2002, "A##B##");
    d.SetItemText(2000, "6.0");
    d.SetItemText(2001, "7.0");
    input.OnOK();
  });
  script.Click(canvas.Handle(), 'L', 300, 300).Key(canvas.Handle(), KeyReturn);
  Run();
  ASSERT_NE(part.texts, nullptr);
  EXPECT_EQ(part.texts->text, "A##B##");
  EXPECT_EQ(part.texts->x, 3000.0f);
  EXPECT_EQ(part.texts->charWidth, 600.0f);
  EXPECT_EQ(part.texts->charHeight, 700.0f);
  EXPECT_EQ(part.texts->flags & 0xFu, kOutPen);
  EXPECT_EQ(font.width, 600.0f);
  font.width = fontSize.x;
  font.height = fontSize.y;
  font.vertical = fontVertical;

  // An empty text creates nothing.
  TText* list = nullptr;
  EXPECT_EQ(doc.CreateTextAt({0, 0}, list, ""), nullptr);
  EXPECT_EQ(list, nullptr);
}

TEST_F(TraceTest, APlacedTextIsAnUndoStepOfItsOwn) {
  SquarePart();
  doc.PushUndo(false);
  // An edit made before, with its own step.
  PatternBuilder(doc.pattern).Part(0).Line({{6000, 1000}, {7000, 1000}}).Line({{7000, 1000}, {7000, 2000}}).Closed();
  doc.PushUndo();
  const int before = Snapshots();
  Kind(8);
  host.OnNextDialog([](TDialog& d) {
    d.SetItemText(2002, "AB");
    static_cast<CTxtInp&>(d).OnOK();
  });
  script.Click(canvas.Handle(), 'L', 300, 300).Key(canvas.Handle(), KeyReturn);
  Run();
  ASSERT_NE(doc.pattern.first.next->texts, nullptr);
  EXPECT_EQ(Snapshots(), before + 1);
  // One undo takes the text back and leaves the edit before it.
  doc.UndoFrontScreen();
  EXPECT_EQ(doc.pattern.first.next->texts, nullptr);
  ASSERT_NE(doc.pattern.first.next->next, nullptr);
  doc.RedoFrontScreen();
  EXPECT_NE(doc.pattern.first.next->texts, nullptr);
}

TEST_F(TraceTest, SizeLabelIsTurnedUntilTheButtonGoesUp) {
  TPart& part = SquarePart();
  Kind(4);
  const int before = Snapshots();
  // No movement: angle 0, committed all the same.
  script.Press(canvas.Handle(), 'L', 300, 300).Release(canvas.Handle(), 'L', 300, 300);
  Run();
  ASSERT_NE(part.sizeLabels, nullptr);
  EXPECT_EQ(part.sizeLabels->angle, 0.0f);
  EXPECT_EQ(part.sizeLabels->x, 3000.0f);
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_EQ(part.sizeLabels->next, nullptr);

  script.Press(canvas.Handle(), 'L', 300, 300)
      .Move(canvas.Handle(), 300, 200)
      .Release(canvas.Handle(), 'L', 300, 200);
  Run();
  EXPECT_NEAR(part.sizeLabels->angle, std::acos(0.0f), 1e-5f);
  EXPECT_EQ(Snapshots(), before + 2);
}

// ---------------------------------------------------------------------------------------
// Placement loops

TEST_F(TraceTest, DragPolylineCopyEndsOnItsButtonsAndKeys) {
  TPolyline* chain = NewPolyline({{0, 0}, {100, 0}});
  struct Row {
    const char* name;
    std::function<void()> end;
    int accepted;
  };
  const TWinHandle w = canvas.Handle();
  const Row rows[] = {
      {"left button", [&] { script.Press(w, 'L', 350, 300); }, 1},
      {"Enter", [&] { script.Key(w, KeyReturn); }, 1},
      {"Esc", [&] { script.Key(w, KeyEscape); }, 0},
      {"right button", [&] { script.Press(w, 'R', 350, 300); }, 0},
      {"deactivation", [&] { script.Deactivate({w}); }, 0},
  };
  for (const Row& row : rows) {
    doc.cur.world = {3000, 3000};
    script.Move(w, 350, 300);
    row.end();
    TPointF result{};
    EXPECT_EQ(doc.DragPolylineCopy(chain, {3000, 3000}, result), row.accepted) << row.name;
    EXPECT_EQ(result, W(350, 300)) << row.name;
    Drain();
  }
  // The chain given is not changed.
  EXPECT_EQ(chain->points[1], (TPointF{100, 0}));
  FreeChain(chain);
}

TEST_F(TraceTest, RubberBandLineReactsOnlyToButtons) {
  const TWinHandle w = canvas.Handle();
  doc.cur.world = W(100, 100);
  doc.cur.lastMouse = {100, 100};
  script.Move(w, 200, 100).Key(w, KeyReturn).Key(w, KeyEscape).Press(w, 'L', 200, 100);
  EXPECT_EQ(doc.RubberBandLine(), 1);
  EXPECT_EQ(doc.cur.lastMouse, (TPointI{200, 100}));
  EXPECT_EQ(doc.cur.world, W(200, 100));
  Drain();

  tones.tones.clear();
  script.Move(w, 150, 100).Press(w, 'R', 150, 100);
  EXPECT_EQ(doc.RubberBandLine(), 0);
  EXPECT_EQ(Tones(80), 1);
  Drain();
  script.Deactivate({w});
  EXPECT_EQ(doc.RubberBandLine(), 0);
}

TEST_F(TraceTest, DirectionKindTurnsThePartAxisByTheRubberLine) {
  PatternBuilder b(doc.pattern);
  b.Part(0)
      .BasePoint({1000, 1000})
      .Line({{1000, 1000}, {5000, 1000}})
      .Line({{5000, 1000}, {5000, 5000}})
      .Closed();
  TPart& part = b.CurrentPart();
  TBasePoint& main = *part.basePoints;
  Kind(5);
  const int before = Snapshots();
  // A click inside the part away from its base point, then a line straight up.
  script.Click(canvas.Handle(), 'L', 400, 200)
      .Move(canvas.Handle(), 400, 150)
      .Press(canvas.Handle(), 'L', 400, 150);
  Run();
  EXPECT_NEAR(main.angle, std::acos(0.0f), 1e-5f);
  EXPECT_EQ(Snapshots(), before + 1);
  // A cancelled line changes nothing.
  script.Click(canvas.Handle(), 'L', 400, 200)
      .Move(canvas.Handle(), 450, 200)
      .Press(canvas.Handle(), 'R', 450, 200);
  Run();
  EXPECT_NEAR(main.angle, std::acos(0.0f), 1e-5f);
  EXPECT_EQ(Snapshots(), before + 1);
  // With Ctrl a second base point goes where the click is.
  Click('L', 300, 300, KeyStateCtrl);
  ASSERT_NE(main.next, nullptr);
  EXPECT_EQ(main.next->x, 3000.0f);
  EXPECT_NE(main.next->mode & 0x10000u, 0u);
  EXPECT_EQ(Snapshots(), before + 2);
}

}  // namespace

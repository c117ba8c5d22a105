// The extraction tool driven by scripted canvas messages: stretches collected from a drawn
// part and finished as a piece, a new part, a trimmed copy or a line copy. Each finish is
// checked on the pattern (the validator, the segment rings), the undo ring and the tones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "geometry/list.h"
#include "model/elements.h"
#include "model/frontstate.h"
#include "model/line.h"
#include "model/pattern.h"
#include "model/part.h"
#include "model/piece.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "resources/qolm_resources.h"
#include "tests/document/shell_recorder.h"
#include "tests/document/strip_shell.h"
#include "tests/document/tool_fixture.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/platform/fakes.h"
#include "tests/support/platform/scripted_messages.h"
#include "tests/support/platform/test_dialog_host.h"
#include "tests/support/validate.h"

namespace {

constexpr int kHigh = 500, kMid = 150, kLow = 80;

class TExtractCanvas : public TWindow {};

class ExtractToolTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;

  ExtractToolTest() : previousResources_(SetResources(&QolmResources())) {}
  ~ExtractToolTest() override { SetResources(previousResources_); }

  void SetUp() override {
    ASSERT_TRUE(CreateCanvas(canvas, "extract-canvas", kWidth, kHeight));
    Dat().CreatePens();
    doc.CreateView(canvas.Handle());
    SetRoundView(doc, kHeight);
    Dat().currentLayer = 0;
    Dat().optionFlags |= kOptButtonsPan;
    Dat().snapModes = 0;
    Dat().pickAperture = 4;
    Dat().extractionMode = 0;
    Dat().extractionInner = 1;
    Dat().defaultLineStyle = 2;
    doc.front.setup.cutFlags = kCutDefault;
    shell.pattern = &doc.pattern;
    doc.PushUndo(false);
  }
  void TearDown() override {
    ClipCursorTo(TRectI{});
    doc.DestroyView();
    Drain();
  }
  static void Drain() { DrainMessages(); }
  void Run() { RunCanvasScript(doc, script); }
  TWinHandle W() const { return canvas.Handle(); }
  int Snapshots() const { return UndoNodes(doc); }
  int Tones(int frequency) const { return ToneCount(tones, frequency); }
  template <class T>
  static int Count(const T* list) { return CountList(list); }
  TPieceSeg* Collected() { return reinterpret_cast<TPieceSeg*>(doc.temps.Word(0)); }

  // A square part from world (1000, 1000) to (5000, 5000) (pixels (100, 500) to (500, 100)),
  // an inner line along y = 3000 from x 2000 to 4000 and a stitch mark inside; a second
  // inner line lies wholly outside the square's lower half.
  TPart& Square() {
    PatternBuilder b(doc.pattern);
    b.Part(0)
        .BasePoint({1000, 1000})
        .Line({{1000, 1000}, {5000, 1000}})
        .Line({{5000, 1000}, {5000, 5000}})
        .Line({{5000, 5000}, {1000, 5000}})
        .Closed()
        .Inner({{2000, 3000}, {3000, 3000}, {4000, 3000}})
        .StitchMark({2500, 2000});
    TPart& part = *doc.pattern.first.next;
    for (TLine* list : {part.outlineLines, part.innerLines})
      for (TLine* l = list; l; l = l->next) l->SetCurveType(4);
    return part;
  }
  // Clicks (press and release in place) on the middles of the square's four sides.
  void ClickSides() {
    script.Click(W(), 'L', 300, 500).Click(W(), 'L', 500, 300).Click(W(), 'L', 300, 100).Click(W(), 'L', 100, 300);
  }
  void Start() {
    doc.SetTool(112);
    tones.tones.clear();
  }

  TStripShell shell;
  TToneRecorder tones;
  TTestDialogHost host;
  TExtractCanvas canvas;
  TDocApp doc;
  TScriptedMessages script;

 private:
  const TResourceSet* previousResources_;
};

// The outline segments form a ring over the four sides, each a whole line.
void ExpectRingOf(const TPiece& piece, const TPart& part) {
  ASSERT_EQ(ListLength(piece.outlineSegs), 4u);
  for (const TPieceSeg* s = piece.outlineSegs; s; s = s->next) {
    ASSERT_NE(s->succ, nullptr);
    EXPECT_EQ(s->succ->prev, s);
    EXPECT_EQ(s->succ, s->next ? s->next : piece.outlineSegs);
    EXPECT_EQ(s->from, 0.0f);
    EXPECT_EQ(s->to, 1.0f);
    const TLine* line = s->source.Line();
    ASSERT_NE(line, nullptr);
    bool ofPart = false;
    for (const TLine* l = part.outlineLines; l; l = l->next) ofPart = ofPart || l == line;
    EXPECT_TRUE(ofPart);
  }
}

TEST_F(ExtractToolTest, FourSideClicksAndARightClickCutANewPieceWithItsInnerContent) {
  TPart& part = Square();
  Start();
  const int before = Snapshots();
  ClickSides();
  script.Click(W(), 'R', 300, 300);
  Run();

  ASSERT_NE(doc.pattern.pieces, nullptr);
  const TPiece& piece = *doc.pattern.pieces;
  EXPECT_EQ(piece.number, 0);
  ExpectRingOf(piece, part);
  // The square runs counter-clockwise when the sides are taken bottom, right, top, left.
  EXPECT_NE(piece.flags & 0x10000u, 0u);
  EXPECT_EQ(piece.outline.size() >= 5, true);
  EXPECT_NEAR(piece.box.x0, 1000, 0.5f);
  EXPECT_NEAR(piece.box.y1, 5000, 0.5f);
  // The inner line and the stitch mark are inside: one inner segment, one element link.
  ASSERT_EQ(Count(piece.innerSegs), 1);
  EXPECT_EQ(piece.innerSegs->source.Line(), part.innerLines);
  EXPECT_NE(piece.innerSegs->flags & kSegFolds, 0u);
  ASSERT_EQ(Count(piece.elems), 1);
  EXPECT_EQ(piece.elems->element.record, part.stitchMarks);
  EXPECT_EQ(piece.elems->flags & kElemOutputMask, kOutFullCut);
  // A new piece gets a size label, the count and its cell are painted.
  EXPECT_NE(piece.sizeLabels, nullptr);
  EXPECT_EQ(shell.counts, (std::vector<int>{1}));
  EXPECT_EQ(shell.painted, (std::vector<int>{0}));
  EXPECT_EQ(shell.mode, 1);  // mode 0 shows the piece strip
  EXPECT_EQ(Tones(kMid), 1);
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_EQ(doc.step, 0);
  EXPECT_EQ(Collected(), nullptr);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(ExtractToolTest, ShortClicksToggleAWholeLineAndDragsAddOrWidenStretches) {
  Square();
  Start();
  // Two clicks on the bottom side: added, then removed with the low tone.
  script.Click(W(), 'L', 300, 500).Click(W(), 'L', 300, 500);
  Run();
  EXPECT_EQ(Collected(), nullptr);
  EXPECT_EQ(Tones(kLow), 1);

  // A drag from x 150 to 250 px (world 1500 to 2500 on a 4000 line), then an overlapping
  // drag backwards from 300 to 200: one segment over their union.
  script.Press(W(), 'L', 150, 500).Move(W(), 200, 500).Move(W(), 250, 500).Release(W(), 'L', 250, 500);
  script.Press(W(), 'L', 300, 500).Move(W(), 250, 500).Move(W(), 200, 500).Release(W(), 'L', 200, 500);
  Run();
  ASSERT_EQ(Count(Collected()), 1);
  EXPECT_NEAR(Collected()->from, 0.125f, 1e-4f);
  EXPECT_NEAR(Collected()->to, 0.5f, 1e-4f);
  ASSERT_FALSE(Collected()->cut.empty());
  EXPECT_NEAR(Collected()->cut.front().x, 1500, 0.5f);
  EXPECT_NEAR(Collected()->cut.back().x, 3000, 0.5f);
  // A separate stretch of the same line is a second segment.
  script.Press(W(), 'L', 400, 500).Move(W(), 450, 500).Release(W(), 'L', 450, 500);
  Run();
  EXPECT_EQ(Count(Collected()), 2);
  EXPECT_EQ(doc.step, 1);
  EXPECT_EQ(Tones(kHigh), 0);
}

// Drags along one closed outline line collect the stretch dragged over, by its arc length
// from the line's start, in either direction and over the line's closing point.
class ExtractDragTest : public ExtractToolTest {
 protected:
  // A part whose outline is one closed line through the points.
  TLine& ClosedOutline(const std::vector<TPointF>& points) {
    PatternBuilder b(doc.pattern);
    b.Part(0).BasePoint({3000, 3000}).Line({points.front(), points[1]});
    TLine& line = *b.LastLine();
    line.vertices.clear();
    for (TPointF p : points) line.vertices.push_back({p.x, p.y, 0});
    line.points = points;
    line.SetCurveType(4);
    b.Closed();
    return line;
  }
  // The rectangle (1000, 1000) to (5000, 5000) from its lower left corner, counter-clockwise:
  // 16000 long, pixels (100, 500) to (500, 100).
  TLine& Rectangle() {
    return ClosedOutline({{1000, 1000}, {5000, 1000}, {5000, 5000}, {1000, 5000}, {1000, 1000}});
  }
  // A circle of radius 2000 about (3000, 3000) from its rightmost point, counter-clockwise.
  TLine& Circle() {
    std::vector<TPointF> points;
    for (int k = 0; k <= 360; k += 5) {
      const double a = k * 3.14159265358979 / 180.0;
      points.push_back({static_cast<float>(3000 + 2000 * std::cos(a)), static_cast<float>(3000 + 2000 * std::sin(a))});
    }
    points.back() = points.front();
    return ClosedOutline(points);
  }
  static TPointI CirclePixel(int degrees) {
    const double a = degrees * 3.14159265358979 / 180.0;
    return {static_cast<int>(std::lround(300 + 200 * std::cos(a))), static_cast<int>(std::lround(300 - 200 * std::sin(a)))};
  }
  // A press, moves through the pixels and a release at the last one.
  void Drag(const std::vector<TPointI>& path, uint32_t keys = 0) {
    script.Press(W(), 'L', path.front().x, path.front().y);  // Ctrl on the press reopens a piece
    for (TPointI p : path) script.Move(W(), p.x, p.y, keys);
    script.Release(W(), 'L', path.back().x, path.back().y);
    Run();
  }
  // The collected segments' fraction ranges, in ascending order of their start.
  std::vector<std::pair<float, float>> Ranges() {
    std::vector<std::pair<float, float>> r;
    for (const TPieceSeg* s = Collected(); s; s = s->next) r.push_back({s->from, s->to});
    std::sort(r.begin(), r.end());
    return r;
  }
};

TEST_F(ExtractDragTest, ADragAlongARectangleCollectsTheStretchDraggedOver) {
  using R = std::vector<std::pair<float, float>>;
  struct Row {
    const char* name;
    std::vector<TPointI> path;
    uint32_t keys;
    R ranges;  // arc lengths over 16000
  };
  const Row rows[] = {
      // The right edge from y 4000 down to y 2000 is arc length 7000 back to 5000.
      {"down the right edge", {{500, 200}, {500, 300}, {500, 400}}, 0, {{5000, 7000}}},
      {"up the right edge", {{500, 400}, {500, 300}, {500, 200}}, 0, {{5000, 7000}}},
      // Down the left edge from y 2000 (15000), over the start corner, along the bottom to
      // x 2000 (1000).
      {"forward over the start", {{100, 400}, {100, 450}, {100, 490}, {110, 500}, {150, 500}, {200, 500}}, 0,
       {{0, 1000}, {15000, 16000}}},
      {"backward over the start", {{200, 500}, {150, 500}, {110, 500}, {100, 490}, {100, 450}, {100, 400}}, 0,
       {{0, 1000}, {15000, 16000}}},
      // With Ctrl the stretch stops at the closing point.
      {"forward over the start with Ctrl", {{100, 400}, {100, 450}, {100, 490}, {110, 500}, {150, 500}, {200, 500}},
       KeyStateCtrl, {{15000, 16000}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TLine& line = Rectangle();
    Start();
    Drag(row.path, row.keys);
    ASSERT_EQ(Ranges().size(), row.ranges.size());
    for (std::size_t i = 0; i < row.ranges.size(); ++i) {
      EXPECT_NEAR(Ranges()[i].first, row.ranges[i].first / 16000, 1e-4f);
      EXPECT_NEAR(Ranges()[i].second, row.ranges[i].second / 16000, 1e-4f);
    }
    // Each segment's points are that stretch of the line.
    for (const TPieceSeg* s = Collected(); s; s = s->next) {
      ASSERT_GE(s->cut.size(), 2u);
      EXPECT_NEAR(PolylineLength(s->cut), (s->to - s->from) * 16000, 1.0f);
      EXPECT_EQ(s->source.record, &line);
    }
    EXPECT_EQ(Tones(kHigh), 0);
    script.Key(W(), KeyEscape);
    Run();
    FreePartList(doc.pattern.first.next);
  }
}

TEST_F(ExtractDragTest, AClickTakesAwayBothStretchesOfADragOverTheStart) {
  Rectangle();
  Start();
  Drag({{100, 400}, {100, 450}, {100, 490}, {110, 500}, {150, 500}, {200, 500}});
  ASSERT_EQ(Ranges().size(), 2u);
  // A click on the right edge, the same line: nothing of it is left, with one low tone.
  script.Click(W(), 'L', 500, 300);
  Run();
  EXPECT_EQ(Collected(), nullptr);
  EXPECT_EQ(Tones(kLow), 1);
  // The next click takes the whole line.
  script.Click(W(), 'L', 500, 300);
  Run();
  EXPECT_EQ(Ranges(), (std::vector<std::pair<float, float>>{{0.0f, 1.0f}}));
  EXPECT_EQ(Tones(kLow), 1);
  EXPECT_EQ(Tones(kHigh), 0);
}

TEST_F(ExtractDragTest, ADragAlongACircleCollectsItsArcAndAStretchOverItsStartMakesAPiece) {
  using R = std::vector<std::pair<float, float>>;
  struct Row {
    const char* name;
    std::vector<int> degrees;
    R ranges;  // fractions
  };
  auto path = [](int from, int to) {
    std::vector<int> d;
    for (int a = from; from < to ? a <= to : a >= to; a += from < to ? 10 : -10) d.push_back(a);
    return d;
  };
  const Row rows[] = {
      {"the lower arc", path(200, 340), {{200 / 360.0f, 340 / 360.0f}}},
      {"the lower arc backwards", path(340, 200), {{200 / 360.0f, 340 / 360.0f}}},
      {"over the start", path(330, 390), {{0, 30 / 360.0f}, {330 / 360.0f, 1}}},
      {"over the start backwards", path(390, 330), {{0, 30 / 360.0f}, {330 / 360.0f, 1}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Circle();
    Start();
    std::vector<TPointI> pixels;
    for (int d : row.degrees) pixels.push_back(CirclePixel(d));
    Drag(pixels);
    ASSERT_EQ(Ranges().size(), row.ranges.size());
    for (std::size_t i = 0; i < row.ranges.size(); ++i) {
      EXPECT_NEAR(Ranges()[i].first, row.ranges[i].first, 3e-3f);
      EXPECT_NEAR(Ranges()[i].second, row.ranges[i].second, 3e-3f);
    }
    script.Key(W(), KeyEscape);
    Run();
    FreePartList(doc.pattern.first.next);
  }

  // The stretch over the start and a drag back over the rest close into a piece of the
  // whole circle.
  Circle();
  Start();
  std::vector<TPointI> over, rest;
  for (int d : path(330, 390)) over.push_back(CirclePixel(d));
  for (int d : path(30, 330)) rest.push_back(CirclePixel(d));
  Drag(over);
  Drag(rest);
  script.Click(W(), 'R', 300, 300);
  Run();
  ASSERT_NE(doc.pattern.pieces, nullptr);
  EXPECT_EQ(Tones(kHigh), 0);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(ExtractToolTest, AnOpenSetOfStretchesIsRefusedAndKeptForMore) {
  Square();
  Start();
  const int before = Snapshots();
  script.Click(W(), 'L', 300, 500).Click(W(), 'L', 500, 300).Click(W(), 'R', 300, 300);
  Run();
  EXPECT_EQ(doc.pattern.pieces, nullptr);
  EXPECT_EQ(Tones(kHigh), 1);
  EXPECT_EQ(Count(Collected()), 2);
  EXPECT_EQ(doc.step, 1);
  EXPECT_EQ(Snapshots(), before);
  // Completing the set then stores the piece.
  script.Click(W(), 'L', 300, 100).Click(W(), 'L', 100, 300).Click(W(), 'R', 300, 300);
  Run();
  EXPECT_EQ(Count(doc.pattern.pieces), 1);
  EXPECT_EQ(Snapshots(), before + 1);
  // A press on empty space after a stretch is refused and leaves the list.
  script.Click(W(), 'L', 300, 500).Click(W(), 'L', 700, 550);
  Run();
  EXPECT_EQ(Count(Collected()), 1);
  EXPECT_EQ(Tones(kHigh), 2);
  // Esc drops the collection without storing anything.
  script.Key(W(), KeyEscape);
  Run();
  EXPECT_EQ(Collected(), nullptr);
  EXPECT_EQ(Snapshots(), before + 1);
}

TEST_F(ExtractToolTest, AStretchInsideTheOutlineBecomesAnInnerSegmentAndOneOutsideIsDropped) {
  TPart& part = Square();
  // A line outside the square, pixels (600..700, 500).
  TLine* outside = NewLine(part.innerLines, kLineNewColour);
  outside->vertices = {{6000, 1000, 0}, {7000, 1000, 0}};
  outside->SetCurveType(4);
  outside->basePoint = part.basePoints;
  Regenerate(*outside);
  Dat().extractionInner = 0;
  Start();
  ClickSides();
  script.Click(W(), 'L', 300, 300).Click(W(), 'L', 650, 500).Click(W(), 'R', 300, 300);
  Run();
  EXPECT_EQ(Tones(kHigh), 0);
  ASSERT_NE(doc.pattern.pieces, nullptr);
  const TPiece& piece = *doc.pattern.pieces;
  ExpectRingOf(piece, part);
  ASSERT_EQ(Count(piece.innerSegs), 1);
  EXPECT_EQ(piece.innerSegs->source.Line(), part.innerLines);
  EXPECT_EQ(piece.elems, nullptr);  // inner lines 0: no collected elements
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(ExtractToolTest, OverwritingAPieceAsksAndNoChangesNothing) {
  TPart& part = Square();
  Start();
  ClickSides();
  script.Click(W(), 'R', 300, 300);
  Run();
  TPiece& piece = *doc.pattern.pieces;
  // A slot on the bottom segment, then the piece is reopened with Ctrl and its left side
  // clicked off and on again.
  TPieceSeg* bottom = piece.outlineSegs;
  ASSERT_EQ(bottom->source.Line(), part.outlineLines);
  TSlot* slot = NewSlot(piece.slots);
  slot->source = TElemRef(bottom, kKindPieceSeg);
  const int before = Snapshots();
  tones.tones.clear();

  host.AnswerMessageBox(kIdNo);
  script.Click(W(), 'L', 300, 300, KeyStateCtrl).Click(W(), 'L', 100, 300).Click(W(), 'L', 100, 300);
  script.Click(W(), 'R', 300, 300);
  Run();
  EXPECT_EQ(Snapshots(), before);
  EXPECT_EQ(piece.outlineSegs, bottom);
  EXPECT_EQ(doc.step, 0);
  EXPECT_EQ(Collected(), nullptr);

  host.AnswerMessageBox(kIdYes);
  script.Click(W(), 'L', 300, 300, KeyStateCtrl).Click(W(), 'L', 100, 300).Click(W(), 'L', 100, 300);
  script.Click(W(), 'R', 300, 300);
  Run();
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_EQ(Count(doc.pattern.pieces), 1);
  ExpectRingOf(piece, part);
  // The unchanged bottom segment is the same record and keeps its slot; no new label.
  EXPECT_EQ(piece.outlineSegs, bottom);
  ASSERT_EQ(Count(piece.slots), 1);
  EXPECT_EQ(piece.slots->source.record, bottom);
  EXPECT_EQ(Count(piece.sizeLabels), 1);
  EXPECT_EQ(Tones(kMid), 0);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(ExtractToolTest, ReopenWithoutAPieceIsRefused) {
  Square();
  Start();
  script.Click(W(), 'L', 700, 550);
  Run();
  EXPECT_EQ(Tones(kHigh), 1);
  EXPECT_EQ(doc.step, 0);
}

// Modes 1 to 3 put their lines above the source by its height plus a quarter of the A3 area
// height (30480 / 4).
constexpr float kLift = 4000.0f + 7620.0f;

TEST_F(ExtractToolTest, ModeOneMakesANewPartAboveTheSourceWithTheInnerLineCopied) {
  TPart& part = Square();
  Dat().extractionMode = 1;
  const int parts = Count(&doc.pattern.first);
  Start();
  const int before = Snapshots();
  ClickSides();
  script.Click(W(), 'R', 300, 300);
  Run();
  ASSERT_EQ(Count(&doc.pattern.first), parts + 1);
  TPart* made = part.next;
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Count(made->outlineLines), 4);
  for (const TLine* l = made->outlineLines; l; l = l->next) EXPECT_EQ(l->flags & kLineOutputMask, 3u);
  ASSERT_EQ(Count(made->innerLines), 1);
  EXPECT_NEAR(made->innerLines->points.front().y, 3000 + kLift, 0.5f);
  EXPECT_NEAR(made->box.y0, 1000 + kLift, 0.5f);
  EXPECT_NE(made->sizeLabels, nullptr);
  // The source stays as it was.
  EXPECT_NEAR(part.outlineLines->points.front().y, 1000, 1e-3f);
  EXPECT_EQ(doc.pattern.pieces, nullptr);
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(ExtractToolTest, ModesTwoAndThreeCopyLinesIntoTheFirstPart) {
  Square();
  struct Case {
    int mode;
    int lines;  // added to the first part
  };
  for (const Case c : {Case{2, 5}, Case{3, 4}}) {
    SCOPED_TRACE(c.mode);
    Dat().extractionMode = c.mode;
    const int had = Count(doc.pattern.first.innerLines);
    Start();
    const int before = Snapshots();
    ClickSides();
    script.Click(W(), 'R', 300, 300);
    Run();
    EXPECT_EQ(Count(doc.pattern.first.innerLines), had + c.lines);
    float lowest = 1e9f;
    for (const TLine* l = doc.pattern.first.innerLines; l; l = l->next)
      for (TPointF p : l->points) lowest = std::min(lowest, p.y);
    EXPECT_NEAR(lowest, 1000 + kLift, 0.5f);
    EXPECT_EQ(Snapshots(), before + 1);
    EXPECT_TRUE(PatternIsValid(doc.pattern));
    FreeLineList(doc.pattern.first.innerLines);
  }
}

TEST_F(ExtractToolTest, NotAtTheBaseSizeTheToolRefuses) {
  Square();
  PatternBuilder b(doc.pattern);
  b.Sizes(200, 300, 10, 250).Graded();
  doc.pattern.series.current = 0;
  Start();
  script.Click(W(), 'L', 300, 500);
  Run();
  EXPECT_EQ(Tones(kHigh), 1);
  EXPECT_EQ(doc.step, 0);
}

}  // namespace

namespace {

// 内部刷新: the piece's inner content dropped and collected again, one undo step.
TEST_F(ExtractToolTest, RefreshingAPieceRecollectsItsInnerContent) {
  TPart& part = Square();
  Start();
  ClickSides();
  script.Click(W(), 'R', 300, 300);
  Run();
  TPiece& piece = *doc.pattern.pieces;
  ASSERT_EQ(Count(piece.innerSegs), 1);
  // A second inner line drawn inside afterwards, and one outside.
  for (TPointF x : {TPointF{2000, 4000}, TPointF{6000, 7000}}) {
    TLine* l = NewLine(part.innerLines, kLineNewColour);
    l->vertices = {{x.x, 4000, 0}, {x.y, 4000, 0}};
    l->SetCurveType(4);
    l->basePoint = part.basePoints;
    Regenerate(*l);
  }
  const int before = Snapshots();
  doc.RefreshPieceContent(&piece);
  EXPECT_EQ(Count(piece.innerSegs), 2);
  for (const TPieceSeg* s = piece.innerSegs; s; s = s->next) EXPECT_NE(s->source.Line(), part.innerLines->next->next);
  EXPECT_EQ(Count(piece.elems), 1);
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

}  // namespace

// The first editing tools driven by scripted canvas messages through the document's entries:
// move and rotate, copy, measure, delete, hide, trim and auto-erase, and the pick and input
// loops they share. Each edit is checked on the pattern (the validator after it), the undo
// ring (one snapshot per finished edit, none for a cancelled one) and the tones.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "geometry/measures.h"
#include "model/features.h"
#include "model/frontstate.h"
#include "model/line.h"
#include "model/pattern.h"
#include "platform/dialogs.h"
#include "platform/draw.h"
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

namespace {

constexpr int kHigh = 500, kMid = 150, kLow = 80;

class TToolsCanvas : public TWindow {};

class EditToolsTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;

  EditToolsTest() : previousResources_(SetResources(&QolmResources())) {}
  ~EditToolsTest() override { SetResources(previousResources_); }

  void SetUp() override {
    ASSERT_TRUE(CreateCanvas(canvas, "tools-canvas", kWidth, kHeight));
    Dat().CreatePens();
    doc.CreateView(canvas.Handle());
    SetRoundView(doc, kHeight);
    Dat().currentLayer = 0;
    Dat().optionFlags |= kOptButtonsPan;  // the right button goes straight to the tool
    Dat().snapModes = 0;
    Dat().pickAperture = 4;
    Dat().lengthUnit = 2;  // reports in mm and mm²
    Dat().areaUnit = 2;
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
  int Snapshots() const { return UndoNodes(doc); }
  int Tones(int frequency) const { return ToneCount(tones, frequency); }
  template <class T>
  static int Count(const T* list) { return CountList(list); }
  static std::vector<TPointF> Controls(const TLine& line) { return ControlPoints(line); }
  static void Near(TPointF a, TPointF b, float tolerance = 0.5f) { ExpectNear(a, b, tolerance); }
  // A straight inner line of the part through the points.
  static TLine* AddInner(TPart& part, std::initializer_list<TPointF> pts) {
    return AddStraightInner(part, pts);
  }
  // Every line straight (curve type 4), so rebuilding keeps its points.
  void Straighten() {
    for (TPart* p = &doc.pattern.first; p; p = p->next)
      for (TLine* list : {p->outlineLines, p->innerLines})
        for (TLine* l = list; l; l = l->next) l->SetCurveType(4);
  }
  // A square part from world (1000, 1000) to (5000, 5000) (pixels (100, 500) to (500, 100))
  // with an inner line along y = 3000, a stitch mark, a seam allowance on its first outline
  // line and a piece cut from its outline.
  TPart& SquarePart() {
    PatternBuilder b(doc.pattern);
    b.Part(0)
        .BasePoint({1000, 1000})
        .Line({{1000, 1000}, {5000, 1000}})
        .SeamAllow()
        .Line({{5000, 1000}, {5000, 5000}})
        .Line({{5000, 5000}, {1000, 5000}})
        .Closed()
        .Inner({{2000, 3000}, {3000, 3000}, {4000, 3000}})
        .StitchMark({2500, 2000})
        .Piece(1)
        .Segs();
    Straighten();
    return *doc.pattern.first.next;
  }
  void Start(int tool) {
    doc.SetTool(tool);
    tones.tones.clear();
  }

  TShellRecorder shell;
  TToneRecorder tones;
  TTestDialogHost host;
  TToolsCanvas canvas;
  TDocApp doc;
  TScriptedMessages script;

 private:
  const TResourceSet* previousResources_;
};

// ---------------------------------------------------------------------------------------
// Move

TEST_F(EditToolsTest, MovingAPartTakesItsElementsAlongAsOneUndoStep) {
  TPart& part = SquarePart();
  part.seamAllows->positions = {0.0f, 1.0f};
  part.seamAllows->widths = {500, 500};
  Rebuild(*part.seamAllows);
  const std::vector<TPointF> allowance = part.seamAllows->points;
  ASSERT_FALSE(allowance.empty());
  Start(20);
  const int before = Snapshots();
  // Click inside the part, carry it 30 pixels right and 20 up, click to drop.
  script.Click(W(), 'L', 300, 400).Move(W(), 310, 390).Move(W(), 330, 380).Click(W(), 'L', 330, 380);
  Run();
  const TPointF v{300, 200};
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  EXPECT_EQ(Controls(*part.outlineLines), (std::vector<TPointF>{{1300, 1200}, {5300, 1200}}));
  EXPECT_EQ(Controls(*part.innerLines).front(), (TPointF{2300, 3200}));
  EXPECT_EQ(part.stitchMarks->x, 2500 + v.x);
  EXPECT_EQ(part.stitchMarks->y, 2000 + v.y);
  EXPECT_EQ(part.storedOffset, v);
  // The seam allowance and the piece follow their line.
  ASSERT_EQ(part.seamAllows->points.size(), allowance.size());
  for (std::size_t i = 0; i < allowance.size(); ++i)
    Near(part.seamAllows->points[i], {allowance[i].x + v.x, allowance[i].y + v.y});
  ASSERT_NE(doc.pattern.pieces->outlineSegs, nullptr);
  Near(doc.pattern.pieces->outlineSegs->cut.front(), {1300, 1200});
}

TEST_F(EditToolsTest, AMovedPartTakesItsBasePointAlong) {
  // A part drawn with the rectangle tool and a part traced point by point: each gets its
  // main base point below its size label, and a move carries it by the drag.
  Start(9);
  script.Click(W(), 'L', 150, 150).Click(W(), 'L', 250, 250);
  Run();
  doc.front.setup.buttons = {10, 11, 12, 13, 14};  // point, back, finish, close, special
  Start(1);
  script.Click(W(), 'L', 350, 150).Click(W(), 'L', 450, 150).Click(W(), 'L', 450, 250).Click(W(), 'L', 350, 250);
  script.Click(W(), 'R', 350, 250);
  Run();
  auto partAt = [&](int i) { return i == 0 ? doc.pattern.first.next : doc.pattern.first.next->next; };
  auto baseOf = [&](int i) { return TPointF{partAt(i)->basePoints->x, partAt(i)->basePoints->y}; };
  ASSERT_NE(doc.pattern.first.next, nullptr);
  ASSERT_NE(doc.pattern.first.next->next, nullptr);
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(partAt(i)->basePoints, nullptr) << i;
    const TPointF before = baseOf(i);
    const TBoxF& box = partAt(i)->box;
    const TPointI inside{static_cast<int>((box.x0 + box.x1) / 20), kHeight - static_cast<int>((box.y0 + box.y1) / 20)};
    Start(20);
    const int snapshots = Snapshots();
    script.Click(W(), 'L', inside.x, inside.y).Move(W(), inside.x + 10, inside.y - 5).Move(W(), inside.x + 30, inside.y - 20);
    script.Click(W(), 'L', inside.x + 30, inside.y - 20);
    Run();
    ASSERT_EQ(Snapshots(), snapshots + 1) << i;
    const TPointF moved{before.x + 300, before.y + 200};
    Near(baseOf(i), moved);
    // Undo puts it back, redo moves it again.
    doc.UndoFrontScreen();
    Near(baseOf(i), before);
    doc.RedoFrontScreen();
    Near(baseOf(i), moved);
  }
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(EditToolsTest, ACancelledDragChangesNothingAndPushesNothing) {
  TPart& part = SquarePart();
  Start(20);
  const int before = Snapshots();
  for (int ending = 0; ending < 3; ++ending) {
    script.Click(W(), 'L', 300, 400).Move(W(), 340, 380);
    if (ending == 0) script.Key(W(), KeyEscape);
    if (ending == 1) script.Deactivate({W()});
    if (ending == 2) script.Click(W(), 'R', 340, 380);  // a right click without a drag
    Run();
    EXPECT_EQ(Controls(*part.outlineLines).front(), (TPointF{1000, 1000})) << ending;
    EXPECT_EQ(Snapshots(), before) << ending;
  }
  EXPECT_TRUE(tones.tones.empty());
}

TEST_F(EditToolsTest, TwoFlipsTurnAPartHalfWayAndGiveTheSeamWidthsBack) {
  TPart& part = SquarePart();
  part.seamAllows->widths = {500, 700};
  Start(20);
  script.Click(W(), 'L', 300, 300).Key(W(), KeyTab).Key(W(), KeyTab).Click(W(), 'L', 300, 300);
  Run();
  // Mirrored about x = 3000 and then y = 3000: the first outline line now runs along the top.
  EXPECT_EQ(Controls(*part.outlineLines), (std::vector<TPointF>{{5000, 5000}, {1000, 5000}}));
  EXPECT_EQ(part.seamAllows->widths, (std::vector<float>{500, 700}));
  EXPECT_EQ(part.stitchMarks->x, 3500);
  EXPECT_EQ(part.stitchMarks->y, 4000);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(EditToolsTest, ALayerThreeStitchMarkMovesAloneAndDoesNotTurn) {
  SquarePart();
  PatternBuilder b(doc.pattern);
  b.First().StitchMark({2000, 2000});
  TDZ& mark = *doc.pattern.first.stitchMarks;
  Dat().currentLayer = 3;
  Start(20);
  const int before = Snapshots();
  script.Click(W(), 'L', 200, 400).Move(W(), 250, 400).Key(W(), KeySpace).Click(W(), 'L', 250, 400);
  Run();
  EXPECT_EQ(mark.x, 2500);
  EXPECT_EQ(mark.y, 2000);
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(EditToolsTest, WithASelectionAClickOnAnUnselectedPartOnlyDeselects) {
  TPart& part = SquarePart();
  part.stitchMarks->flags |= kFlagSelected;
  Start(20);
  const int before = Snapshots();
  script.Click(W(), 'L', 450, 150);
  Run();
  EXPECT_EQ(part.stitchMarks->flags & kFlagSelected, 0u);
  EXPECT_EQ(Controls(*part.outlineLines).front(), (TPointF{1000, 1000}));
  EXPECT_EQ(Snapshots(), before);
}

TEST_F(EditToolsTest, SelectedElementsDroppedOverAnotherPartMoveIntoIt) {
  TPart& source = SquarePart();
  PatternBuilder b(doc.pattern);
  b.Part(0)
      .BasePoint({6000, 1000})
      .Line({{6000, 1000}, {7500, 1000}})
      .Line({{7500, 1000}, {7500, 5000}})
      .Line({{7500, 5000}, {6000, 5000}})
      .Closed();
  TPart& target = b.CurrentPart();
  Straighten();
  source.stitchMarks->flags |= kFlagSelected;
  // The stitch mark at (2500, 2000) is at pixel (250, 400); drop it 400 pixels right.
  Start(20);
  script.Click(W(), 'L', 250, 400).Move(W(), 450, 400).Move(W(), 650, 400).Click(W(), 'L', 650, 400);
  Run();
  EXPECT_EQ(source.stitchMarks, nullptr);
  ASSERT_NE(target.stitchMarks, nullptr);
  EXPECT_EQ(target.stitchMarks->x, 6500);
  EXPECT_EQ(target.stitchMarks->basePoint, target.basePoints);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(EditToolsTest, TheSelectionDragAppliesTheSnappedMove) {
  TPart& part = SquarePart();
  part.innerLines->flags |= kFlagSelected;
  // End-point snap: the inner line's start (2000, 3000) is carried onto the outline's corner
  // (5000, 5000), a few pixels off where the mouse stops.
  Dat().snapModes = TDocBase::kSnapEnd;
  Start(20);
  script.Click(W(), 'L', 200, 300).Move(W(), 350, 200).Move(W(), 498, 103).Click(W(), 'L', 498, 103);
  Run();
  EXPECT_EQ(Controls(*part.innerLines).front(), (TPointF{5000, 5000}));
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(EditToolsTest, AltSelectsPartsWhichThenMoveTogether) {
  TPart& part = SquarePart();
  PatternBuilder b(doc.pattern);
  b.Part(0).Line({{6000, 1000}, {7500, 1000}}).Line({{7500, 1000}, {7500, 5000}}).Closed();
  TPart& other = b.CurrentPart();
  Straighten();
  Start(20);
  const int before = Snapshots();
  script.Click(W(), 'L', 300, 400, KeyStateAlt).Click(W(), 'L', 700, 300, KeyStateAlt);
  Run();
  EXPECT_NE(part.flags & kFlagSelected, 0u);
  EXPECT_NE(other.flags & kFlagSelected, 0u);
  EXPECT_EQ(Snapshots(), before);
  script.Click(W(), 'L', 300, 400).Move(W(), 300, 420).Click(W(), 'L', 300, 420);
  Run();
  EXPECT_EQ(Controls(*part.outlineLines).front(), (TPointF{1000, 800}));
  EXPECT_EQ(Controls(*other.outlineLines).front(), (TPointF{6000, 800}));
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(EditToolsTest, ShiftMovesTheSelectionByAPickedDisplacement) {
  TPart& part = SquarePart();
  part.innerLines->flags |= kFlagSelected;
  part.stitchMarks->flags |= kFlagSelected;
  Start(20);
  const int before = Snapshots();
  // Shift-click, then the displacement from there: 20 pixels right, 10 down (200, -100).
  script.Click(W(), 'L', 150, 450, KeyStateShift).Move(W(), 170, 460).Click(W(), 'L', 170, 460);
  Run();
  EXPECT_EQ(Controls(*part.innerLines).front(), (TPointF{2200, 2900}));
  EXPECT_EQ(part.stitchMarks->x, 2700);
  EXPECT_EQ(part.stitchMarks->y, 1900);
  EXPECT_EQ(Controls(*part.outlineLines).front(), (TPointF{1000, 1000}));
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

// ---------------------------------------------------------------------------------------
// Rotate

TEST_F(EditToolsTest, ShiftLeftLaysALinesChordOnTheXAxis) {
  TPart& part = SquarePart();
  TLine& line = *part.innerLines;
  line.vertices = {{2000, 2000, 0}, {3000, 3000, 0}, {4000, 4000, 0}};
  Regenerate(line);
  Start(21);
  const int before = Snapshots();
  script.Click(W(), 'L', 300, 300).Key(W(), KeyLeft, KeyStateShift).Click(W(), 'L', 300, 300);
  Run();
  const std::vector<TPointF> c = Controls(line);
  ASSERT_EQ(c.size(), 3u);
  EXPECT_NEAR(c[0].y, c[2].y, 0.5f);
  EXPECT_LT(c[0].x, c[2].x);
  EXPECT_NEAR(Distance(c[0], c[2]), Distance({2000, 2000}, {4000, 4000}), 0.5f);
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(EditToolsTest, AltRotationTurnsThePartsContentsButNotItsOutline) {
  TPart& part = SquarePart();
  Start(21);
  // Alt-click the centre (3000, 3000), a second point to the right; then the rubber end
  // straight up is a quarter turn.
  script.Click(W(), 'L', 300, 300, KeyStateAlt)
      .Move(W(), 400, 300)
      .Click(W(), 'L', 400, 300)
      .Move(W(), 300, 200)
      .Click(W(), 'L', 300, 200);
  Run();
  EXPECT_EQ(Controls(*part.outlineLines).front(), (TPointF{1000, 1000}));
  Near(Controls(*part.innerLines).front(), {3000, 2000}, 1.0f);
  Near({part.stitchMarks->x, part.stitchMarks->y}, {4000, 2500}, 1.0f);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(EditToolsTest, ShiftClickOnAPartTurnsItByTwoPointsOnce) {
  TPart& part = SquarePart();
  Start(21);
  const int before = Snapshots();
  // Centre (1000, 1000), direction towards (2000, 2000): Shift+Left lays that direction on
  // +x, a turn of -45 degrees about the corner.
  script.Click(W(), 'L', 300, 400, KeyStateShift)
      .Move(W(), 100, 500)
      .Click(W(), 'L', 100, 500)
      .Move(W(), 200, 400)
      .Click(W(), 'L', 200, 400)
      .Key(W(), KeyLeft, KeyStateShift)
      .Key(W(), KeyReturn);
  Run();
  const std::vector<TPointF> first = Controls(*part.outlineLines);
  Near(first[0], {1000, 1000}, 1.0f);
  Near(first[1], {1000 + 4000 * std::sqrt(0.5f), 1000 - 4000 * std::sqrt(0.5f)}, 1.0f);
  EXPECT_EQ(part.flags & kFlagSelected, 0u);
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  // Esc at the first step ends with the low tone and nothing pushed.
  tones.tones.clear();
  script.Click(W(), 'L', 300, 400, KeyStateShift).Key(W(), KeyEscape);
  Run();
  EXPECT_EQ(Tones(kLow), 1);
  EXPECT_EQ(Snapshots(), before + 1);
}

// ---------------------------------------------------------------------------------------
// Delete

TEST_F(EditToolsTest, DeleteRemovesAnInnerLineAndStraightensAnOutlineLine) {
  TPart& part = SquarePart();
  TLine* outline = part.outlineLines->next;
  outline->vertices = {{5000, 1000, 0}, {5500, 3000, 0}, {5000, 5000, 0}};
  Regenerate(*outline);
  Start(23);
  const int before = Snapshots();
  script.Click(W(), 'L', 300, 300);
  Run();
  EXPECT_EQ(part.innerLines, nullptr);
  EXPECT_EQ(Snapshots(), before + 1);
  script.Click(W(), 'L', 550, 300);
  Run();
  EXPECT_EQ(Controls(*outline), (std::vector<TPointF>{{5000, 1000}, {5000, 5000}}));
  EXPECT_EQ(Snapshots(), before + 2);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(EditToolsTest, DeleteOnAStraightTwoPointOutlineLineChangesNothing) {
  // Only two control points: nothing to straighten, the seam widths stay, no undo step.
  TPart& part = SquarePart();
  part.seamAllows->positions = {0.0f, 0.5f, 1.0f};
  part.seamAllows->widths = {500, 700, 500};
  Rebuild(*part.seamAllows);
  Start(23);
  const int before = Snapshots();
  script.Click(W(), 'L', 300, 500);
  Run();
  EXPECT_EQ(Controls(*part.outlineLines), (std::vector<TPointF>{{1000, 1000}, {5000, 1000}}));
  EXPECT_EQ(part.seamAllows->widths, (std::vector<float>{500, 700, 500}));
  EXPECT_EQ(Snapshots(), before);
  EXPECT_EQ(Tones(kHigh), 1);
}

TEST_F(EditToolsTest, TheDeleteKeyRemovesTheSelectionAsOneStep) {
  TPart& part = SquarePart();
  part.innerLines->flags |= kFlagSelected;
  part.stitchMarks->flags |= kFlagSelected;
  part.basePoints->mode |= kFlagSelected;  // the main base point stays
  Start(0);
  const int before = Snapshots();
  script.Key(W(), KeyDelete);
  Run();
  EXPECT_EQ(part.innerLines, nullptr);
  EXPECT_EQ(part.stitchMarks, nullptr);
  EXPECT_NE(part.basePoints, nullptr);
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(EditToolsTest, DeletingAPartAsksThenUnlinksItFromItsPieces) {
  SquarePart();
  Start(23);
  const int before = Snapshots();
  host.AnswerMessageBox(kIdNo);
  script.Click(W(), 'L', 300, 400);
  Run();
  EXPECT_EQ(Count(doc.pattern.first.next), 1);
  EXPECT_EQ(Snapshots(), before);
  host.AnswerMessageBox(kIdYes);
  script.Click(W(), 'L', 300, 400);
  Run();
  ASSERT_EQ(host.boxes.size(), 2u);
  EXPECT_EQ(host.boxes[1].text, "确认删除该部位吗？");
  EXPECT_EQ(doc.pattern.first.next, nullptr);
  EXPECT_EQ(Snapshots(), before + 1);
  // No piece keeps a segment of the freed lines.
  for (const TPiece* piece = doc.pattern.pieces; piece; piece = piece->next) EXPECT_EQ(piece->outlineSegs, nullptr);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(EditToolsTest, DeletingAUsedBasePointAsksWithItsCounts) {
  PatternBuilder b(doc.pattern);
  b.Part(0)
      .BasePoint({1000, 1000})
      .BasePoint({3000, 3000})
      .Line({{1000, 1000}, {5000, 1000}})
      .Line({{5000, 1000}, {5000, 5000}})
      .Closed()
      .StitchMark({2000, 2000});
  TPart& part = b.CurrentPart();
  TBasePoint* used = part.basePoints->next;
  part.outlineLines->basePoint = used;
  part.outlineLines->next->basePoint = used;
  part.stitchMarks->basePoint = used;
  Straighten();
  Start(23);
  host.AnswerMessageBox(kIdNo);
  script.Click(W(), 'L', 300, 300, KeyStateShift);
  Run();
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "该基点关联 2 根线条\n1 个定针\n0 个图案\n0 个共用\n执意删除吗？");
  EXPECT_EQ(part.basePoints->next, used);
  host.AnswerMessageBox(kIdYes);
  script.Click(W(), 'L', 300, 300, KeyStateShift);
  Run();
  EXPECT_EQ(part.basePoints->next, nullptr);
  EXPECT_EQ(part.stitchMarks->basePoint, part.basePoints);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(EditToolsTest, ShiftClickOnEmptyCanvasDeletesTheStitchMarksInATriangle) {
  TPart& part = SquarePart();
  PatternBuilder(doc.pattern).StitchMark({4500, 4500});  // on the first part, outside the triangle
  Start(23);
  const int before = Snapshots();
  script.Click(W(), 'L', 150, 450, KeyStateShift).Click(W(), 'L', 350, 450).Click(W(), 'L', 150, 250);
  script.Key(W(), KeyReturn);
  Run();
  EXPECT_EQ(part.stitchMarks, nullptr);
  ASSERT_EQ(Count(doc.pattern.first.stitchMarks), 1);
  EXPECT_EQ(doc.pattern.first.stitchMarks->x, 4500);
  EXPECT_EQ(doc.pointCount, 0);
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(EditToolsTest, APolygonOfMoreThan2048PointsGrowsTheBuffer) {
  SquarePart();
  Start(23);
  doc.cur.lastMouse = {150, 450};
  doc.cur.world = P(150, 450);
  doc.points[0] = {P(150, 450).x, P(150, 450).y, 0};
  doc.pointCount = 1;
  constexpr int kPoints = 2200;
  for (int i = 1; i < kPoints; ++i) script.Press(W(), 'L', 150 + i % 200, 450 - i / 200);
  script.Key(W(), KeyReturn);
  EXPECT_EQ(doc.InputPointList(0, TDocMdl::kInputFirstGiven | TDocMdl::kInputCancelOnLast), kPoints);
  EXPECT_GE(doc.points.size(), static_cast<std::size_t>(kPoints + 2));
  EXPECT_EQ(doc.points[kPoints - 1].x, P(150 + (kPoints - 1) % 200, 0).x);
}

TEST_F(EditToolsTest, SizeLabelsAreNotTheDeleteToolsAndNothingGivesTheHighTone) {
  SquarePart();
  Start(23);
  script.Click(W(), 'L', 700, 550);
  Run();
  EXPECT_EQ(Tones(kHigh), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

// ---------------------------------------------------------------------------------------
// Trim

TEST_F(EditToolsTest, TrimmingTheMiddleOfALineCrossedTwiceLeavesTwoLines) {
  TPart& part = SquarePart();
  // Two crossing inner lines at x = 2500 and x = 3500 cut the line y = 3000 in three.
  AddInner(part, {{2500, 2000}, {2500, 4000}});
  AddInner(part, {{3500, 2000}, {3500, 4000}});
  Start(28);
  const int before = Snapshots();
  host.AnswerMessageBox(kIdYes);
  script.Click(W(), 'L', 300, 300);
  Run();
  EXPECT_EQ(host.boxes.at(0).text, "确认修剪该线段吗？");
  EXPECT_EQ(Count(part.innerLines), 4);
  const TLine& trimmed = *part.innerLines;
  Near(Controls(trimmed).front(), {2000, 3000});
  Near(Controls(trimmed).back(), {2500, 3000});
  const TLine* added = part.innerLines;
  while (added->next) added = added->next;
  Near(Controls(*added).front(), {3500, 3000});
  Near(Controls(*added).back(), {4000, 3000});
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(EditToolsTest, TrimmingALineThatCrossesNothingDeletesItAfterTheQuestion) {
  TPart& part = SquarePart();
  Start(28);
  const int before = Snapshots();
  host.AnswerMessageBox(kIdNo);
  script.Click(W(), 'L', 300, 300);
  Run();
  EXPECT_EQ(Count(part.innerLines), 1);
  EXPECT_EQ(Snapshots(), before);
  // Ctrl trims without asking.
  script.Click(W(), 'L', 300, 300, KeyStateCtrl);
  Run();
  EXPECT_EQ(part.innerLines, nullptr);
  EXPECT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(Snapshots(), before + 1);
  // Anything but an inner line is refused.
  script.Click(W(), 'L', 700, 550);
  Run();
  EXPECT_EQ(Tones(kHigh), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(EditToolsTest, AltTrimWhileMovingNeverDeletesAWholeLine) {
  TPart& part = SquarePart();
  Start(28);
  const int before = Snapshots();
  script.Move(W(), 300, 300, KeyStateAlt).Move(W(), 320, 300, KeyStateAlt);
  Run();
  EXPECT_EQ(Count(part.innerLines), 1);
  EXPECT_EQ(Snapshots(), before);
}

// ---------------------------------------------------------------------------------------
// Hide

TEST_F(EditToolsTest, HidingAndShowingAPartPushesNoSnapshot) {
  TPart& part = SquarePart();
  Start(141);
  const int before = Snapshots();
  script.Click(W(), 'L', 300, 400);
  Run();
  EXPECT_NE(part.flags & kFlagHidden, 0u);
  script.Click(W(), 'L', 300, 400);
  Run();
  EXPECT_EQ(part.flags & kFlagHidden, 0u);
  EXPECT_EQ(Snapshots(), before);
  script.Click(W(), 'L', 700, 550);
  Run();
  EXPECT_EQ(Tones(kHigh), 1);
}

TEST_F(EditToolsTest, OnLayerThreeHideTogglesAnElementAndAltHidesALinesColour) {
  TPart& part = SquarePart();
  PatternBuilder(doc.pattern).First().StitchMark({6000, 2000}).Inner({{6000, 3000}, {7000, 3000}});
  TPart& first = doc.pattern.first;
  first.innerLines->colour = part.innerLines->colour;
  Straighten();
  Dat().currentLayer = 3;
  Start(141);
  const int before = Snapshots();
  script.Click(W(), 'L', 600, 400);
  Run();
  EXPECT_NE(first.stitchMarks->flags & kFlagHidden, 0u);
  script.Click(W(), 'L', 600, 400);  // found again among the hidden ones
  Run();
  EXPECT_EQ(first.stitchMarks->flags & kFlagHidden, 0u);
  // Alt on the loose line: every visible part's lines of its colour go.
  script.Click(W(), 'L', 650, 300, KeyStateAlt);
  Run();
  EXPECT_NE(first.innerLines->flags & kFlagHidden, 0u);
  EXPECT_NE(part.innerLines->flags & kFlagHidden, 0u);
  EXPECT_EQ(Snapshots(), before);
}

TEST_F(EditToolsTest, ShiftHideKeepsOnePartAndThenShowsThemAll) {
  SquarePart();
  PatternBuilder b(doc.pattern);
  b.Part(0).Line({{6000, 1000}, {7500, 1000}}).Line({{7500, 1000}, {7500, 5000}}).Closed();
  TPart& other = b.CurrentPart();
  TPart& part = *doc.pattern.first.next;
  Straighten();
  Start(141);
  script.Click(W(), 'L', 300, 300, KeyStateShift);
  Run();
  EXPECT_EQ(part.flags & kFlagHidden, 0u);
  EXPECT_NE(other.flags & kFlagHidden, 0u);
  script.Click(W(), 'L', 300, 300, KeyStateShift);
  Run();
  EXPECT_EQ(other.flags & kFlagHidden, 0u);
  // Shift on a part that is itself hidden: it is the one that stays, and is shown.
  part.flags |= kFlagHidden;
  script.Click(W(), 'L', 300, 300, KeyStateShift);
  Run();
  EXPECT_EQ(part.flags & kFlagHidden, 0u);
  EXPECT_NE(other.flags & kFlagHidden, 0u);
}

// ---------------------------------------------------------------------------------------
// Auto-erase

TEST_F(EditToolsTest, AutoEraseRemovesTheLinesASegmentCrosses) {
  TPart& part = SquarePart();
  AddInner(part, {{2000, 2000}, {4000, 2000}});
  Start(103);
  const int before = Snapshots();
  // A drag from (3000, 3500) to (3000, 2500) crosses the line y = 3000 only.
  script.Drag(W(), 'L', {300, 250}, {300, 350});
  Run();
  ASSERT_EQ(Count(part.innerLines), 1);
  EXPECT_EQ(Controls(*part.innerLines).front(), (TPointF{2000, 2000}));
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(EditToolsTest, EachEraseWhileMovingIsItsOwnUndoStep) {
  TPart& part = SquarePart();
  Start(103);
  const int before = Snapshots();
  script.Move(W(), 300, 300, KeyStateCtrl).Move(W(), 250, 400, KeyStateShift);
  Run();
  EXPECT_EQ(part.innerLines, nullptr);
  EXPECT_EQ(part.stitchMarks, nullptr);
  EXPECT_EQ(doc.pattern.modified, 1);
  EXPECT_EQ(Snapshots(), before + 2);
  // The first undo gives the stitch mark back and keeps the line erased.
  doc.UndoFrontScreen();
  TPart& restored = *doc.pattern.first.next;
  EXPECT_NE(restored.stitchMarks, nullptr);
  EXPECT_EQ(restored.innerLines, nullptr);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

// ---------------------------------------------------------------------------------------
// Measure

TEST_F(EditToolsTest, QuickMeasureStartsAtTwoPixels) {
  SquarePart();
  Start(31);
  // One pixel each way is still a click: on empty canvas it reports the area.
  host.AnswerMessageBox(kIdOk);
  script.Drag(W(), 'L', {700, 550}, {701, 551}, 1);
  Run();
  ASSERT_EQ(host.boxes.size(), 1u);
  // Two pixels measure instead; with Ctrl the measured line goes into the part under it.
  const int before = Snapshots();
  script.Drag(W(), 'L', {200, 300}, {202, 300}, 1).Drag(W(), 'L', {200, 200}, {240, 170}, 2, KeyStateCtrl);
  Run();
  EXPECT_EQ(host.boxes.size(), 1u);
  const TPart& part = *doc.pattern.first.next;
  ASSERT_EQ(Count(part.innerLines), 2);
  EXPECT_EQ(Controls(*part.innerLines->next), (std::vector<TPointF>{P(200, 200), P(240, 170)}));
  EXPECT_EQ(Tones(kMid), 1);
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(EditToolsTest, MeasureReportsAgainstHandComputedValues) {
  TPart& part = SquarePart();
  part.innerLines->vertices = {{2000, 2000, 0}, {2000, 2300, 0}, {2400, 2600, 0}};
  Regenerate(*part.innerLines);
  Start(31);
  struct Row {
    const char* name;
    TPointI at;
    uint32_t keys;
    std::string expected;  // the text after the area line
    float area;            // mm², or 0 when the box shows none
  };
  const Row rows[] = {
      // Arc 300 + 500 = 800 (8 mm), chord |(400, 600)| = 721.11, box 400 x 600.
      {"line", {200, 390}, KeyStateCtrl,
       "弧    长：   8.00 毫米\n端点距离：   7.21 毫米\n长   4.00 毫米\n宽   6.00 毫米", 0},
      // 40 x 40 mm, perimeter 160 mm, the part cut twice (quantity word 1).
      {"part", {450, 150}, KeyStateAlt, "周长 160.00 毫米\n长  40.00 毫米\n宽  40.00 毫米\n片数：2", 1600},
      // The layer: twice the part's area.
      {"layer", {700, 550}, 0, "", 3200},
  };
  for (const Row& r : rows) {
    host.boxes.clear();
    host.AnswerMessageBox(kIdOk);
    script.Click(W(), 'L', r.at.x, r.at.y, r.keys);
    Run();
    ASSERT_EQ(host.boxes.size(), 1u) << r.name;
    std::string text = host.boxes[0].text;
    if (r.area > 0) {
      // The area comes from a scan of the outline: within half a percent of the true one.
      const std::size_t colon = text.find(':');
      ASSERT_NE(colon, std::string::npos) << r.name;
      EXPECT_NEAR(std::stof(text.substr(colon + 1)), r.area, r.area * 0.005f) << r.name;
      EXPECT_NE(text.find(" 平方毫米"), std::string::npos) << r.name;
      const std::size_t eol = text.find('\n');
      text = eol == std::string::npos ? "" : text.substr(eol + 1);
    }
    EXPECT_EQ(text, r.expected) << r.name;
  }
}

TEST_F(EditToolsTest, MeasuringAlongALineMarksTheEndAtItsArcLength) {
  TPart& part = SquarePart();
  Start(31);
  const int before = Snapshots();
  // Start at x = 2200 on the line y = 3000, end at x = 3700: a 1500-unit stretch.
  script.Click(W(), 'L', 220, 300).Click(W(), 'L', 220, 300).Move(W(), 370, 310).Click(W(), 'L', 370, 310);
  Run();
  EXPECT_EQ(doc.step, 2);
  ASSERT_EQ(Count(part.innerLines), 2);
  const TLine& tick = *part.innerLines->next;
  EXPECT_NE(tick.flags & kLineAuxiliary, 0u);
  Near(Controls(tick).front(), {3700, 3250}, 1.0f);
  Near(Controls(tick).back(), {3700, 2750}, 1.0f);
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_EQ(Tones(kMid), 1);
  // The right button goes back a step, then cancels; at step 0 it refuses.
  script.Click(W(), 'R', 370, 310).Click(W(), 'R', 370, 310).Click(W(), 'R', 370, 310);
  Run();
  EXPECT_EQ(doc.step, 0);
  EXPECT_EQ(Tones(kHigh), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

// F10 twice in the middle of a step: each tool resumes its step with the prompt it showed,
// and what it draws while the mouse moves (the measure's start tick) is back at once.
TEST_F(EditToolsTest, AStepResumesWithItsPromptAfterTwoScreenSwitches) {
  SquarePart();
  doc.RedrawScene();
  struct Row {
    int tool;
    int step;
  } rows[] = {{31, 1}, {144, 1}, {117, 2}};
  for (const Row& r : rows) {
    Start(r.tool);
    script.Move(W(), 220, 300).Click(W(), 'L', 220, 300);
    Run();
    ASSERT_EQ(doc.step, r.step) << r.tool;
    const std::string prompt = shell.Pane(3).back();
    doc.SwitchScreen();
    doc.SwitchScreen();
    Run();
    EXPECT_EQ(doc.tool, r.tool);
    EXPECT_EQ(doc.step, r.step) << r.tool;
    EXPECT_EQ(shell.Pane(3).back(), prompt) << r.tool;
    if (r.tool == 31) {
      // The start tick across the line at x 2200 (pixels 275 to 325 high).
      EXPECT_NE(TDC::ForWindow(W()).GetPixel(220, 290), TDC::ForWindow(W()).GetPixel(215, 290));
    }
    doc.CancelStep();
  }
}

TEST_F(EditToolsTest, MeasuringRoundAClosedOutlineStopsAtTheStart) {
  TPart& part = SquarePart();
  Start(31);
  // Start on the bottom edge at (3000, 1000); go round anticlockwise and back past it.
  script.Click(W(), 'L', 300, 500).Click(W(), 'L', 300, 500);
  for (TPointI p : {TPointI{500, 450}, TPointI{450, 100}, TPointI{100, 200}, TPointI{100, 500}, TPointI{296, 500},
                    TPointI{305, 500}})
    script.Move(W(), p.x, p.y);
  script.Click(W(), 'L', 305, 500, KeyStateCtrl);
  Run();
  EXPECT_EQ(doc.step, 0);
  // Ctrl added the start and the end ticks: both at the start after going once round.
  ASSERT_EQ(Count(part.innerLines), 3);
  const TLine& start = *part.innerLines->next;
  const TLine& end = *start.next;
  EXPECT_EQ(Controls(start), Controls(end));
  Near(Controls(start).front(), {3000, 1250}, 1.0f);
}

// ---------------------------------------------------------------------------------------
// Copy

TEST_F(EditToolsTest, CopyingAPartAppendsAMovedCloneTheFirstPartIsNeverCopied) {
  SquarePart();
  Start(22);
  const int before = Snapshots();
  script.Click(W(), 'L', 450, 150).Move(W(), 550, 150).Move(W(), 600, 150).Click(W(), 'L', 600, 150);
  Run();
  ASSERT_EQ(Count(doc.pattern.first.next), 2);
  const TPart& copy = *doc.pattern.first.next->next;
  EXPECT_EQ(Controls(*copy.outlineLines).front(), (TPointF{2500, 1000}));
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));

  PatternBuilder(doc.pattern).First().StitchMark({7000, 5000});
  Dat().currentLayer = 3;
  script.Click(W(), 'L', 750, 150);
  Run();
  EXPECT_EQ(Count(doc.pattern.first.next), 2);
  EXPECT_EQ(Snapshots(), before + 1);
}

TEST_F(EditToolsTest, CopyingALineInsideItsPartMakesANewInnerLine) {
  TPart& part = SquarePart();
  Start(22);
  script.Click(W(), 'L', 300, 300).Move(W(), 300, 250).Move(W(), 300, 200).Click(W(), 'L', 300, 200);
  Run();
  ASSERT_EQ(Count(part.innerLines), 2);
  EXPECT_EQ(Controls(*part.innerLines->next).front(), (TPointF{2000, 4000}));
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(EditToolsTest, CopyingASelectionInARowAlongALine) {
  TPart& part = SquarePart();
  part.stitchMarks->flags |= kFlagSelected;
  Dat().equalDistance = 400;
  Start(22);
  const int before = Snapshots();
  // A click near the line's last point: the row runs from its first point towards it (+x),
  // one copy at the dialog's spacing.
  host.OnNextDialog([](TDialog& d) { d.EndDialog(kIdOk); });
  script.Click(W(), 'L', 390, 300);
  Run();
  ASSERT_EQ(Count(part.stitchMarks), 2);
  const TDZ& copy = *part.stitchMarks->next;
  Near({copy.x, copy.y}, {2900, 2000});
  EXPECT_EQ(copy.flags & kFlagSelected, 0u);
  EXPECT_EQ(part.stitchMarks->flags & kFlagSelected, 0u);
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(EditToolsTest, CopyingInARowRunsTowardsTheClickedHalfOfTheLine) {
  TPart& part = SquarePart();
  part.stitchMarks->flags |= kFlagSelected;
  Dat().equalDistance = 400;
  Start(22);
  // A click near the line's first point: the row runs from its last point towards it (-x).
  host.OnNextDialog([](TDialog& d) { d.EndDialog(kIdOk); });
  script.Click(W(), 'L', 210, 300);
  Run();
  ASSERT_EQ(Count(part.stitchMarks), 2);
  Near({part.stitchMarks->next->x, part.stitchMarks->next->y}, {2100, 2000});
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

// ---------------------------------------------------------------------------------------
// Pick and input loops

TEST_F(EditToolsTest, PickAnotherLineTellsTheHalfOrReturnsNoLine) {
  TPart& part = SquarePart();
  TLine& line = *part.innerLines;
  line.vertices = {{2000, 3000, 0}, {2500, 3000, 0}, {3000, 3000, 0}, {3500, 3000, 0}, {4000, 3000, 0}};
  Regenerate(line);
  int half = 7;
  script.Click(W(), 'L', 210, 300);
  EXPECT_EQ(doc.PickAnotherLine(half), &line);
  EXPECT_EQ(half, 1);
  script.Click(W(), 'L', 390, 300);
  EXPECT_EQ(doc.PickAnotherLine(half), &line);
  EXPECT_EQ(half, 0);
  half = 7;
  script.Click(W(), 'L', 700, 550);
  EXPECT_EQ(doc.PickAnotherLine(half), nullptr);
  EXPECT_EQ(half, 7);
  Drain();
}

TEST_F(EditToolsTest, SelectLinesToBreakTogglesAndRefusesTheFirstLine) {
  TPart& part = SquarePart();
  TLine* first = part.innerLines;
  std::vector<TLine*> lines;
  script.Click(W(), 'L', 300, 300)     // the first line itself: low tone
      .Click(W(), 'L', 500, 300)       // an outline line: taken
      .Click(W(), 'L', 300, 100)       // another
      .Click(W(), 'L', 500, 300)       // the first again: taken out
      .Click(W(), 'L', 700, 550)       // nothing: high tone
      .Key(W(), KeyEscape);
  EXPECT_EQ(doc.SelectLinesToBreak(first, lines), 0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], part.outlineLines->next->next);
  EXPECT_EQ(Tones(kLow), 1);
  EXPECT_EQ(Tones(kHigh), 1);
  Drain();
}

TEST_F(EditToolsTest, PickTwoPointsRefusesTheSamePointAndRightClickKeepsOne) {
  doc.cur.lastMouse = {200, 200};
  doc.cur.world = P(200, 200);
  TPointF a{}, b{};
  script.Click(W(), 'L', 200, 200).Click(W(), 'L', 260, 220);
  EXPECT_EQ(doc.PickTwoPoints(a, b), 2);
  EXPECT_EQ(a, P(200, 200));
  EXPECT_EQ(b, P(260, 220));
  EXPECT_EQ(Tones(kHigh), 1);
  Drain();
  script.Click(W(), 'R', 200, 200);
  EXPECT_EQ(doc.PickTwoPoints(a, b), 1);
  Drain();
}

TEST_F(EditToolsTest, InputPointListCountsTakesBackAndCancels) {
  struct Row {
    int max;
    uint32_t flags;
    int clicks;
    int result;
  };
  for (Row r : {Row{3, 0, 3, 3}, Row{2, TDocMdl::kInputFirstGiven, 1, 2}}) {
    doc.ReservePoints(1);
    doc.pointCount = (r.flags & TDocMdl::kInputFirstGiven) != 0 ? 1 : 0;
    for (int i = 0; i < r.clicks; ++i) script.Press(W(), 'L', 100 + 10 * i, 100);
    EXPECT_EQ(doc.InputPointList(r.max, r.flags), r.result) << r.max;
    EXPECT_EQ(script.Remaining(), 0u);
    Drain();
  }
  tones.tones.clear();
  doc.pointCount = 0;
  script.Press(W(), 'L', 100, 100).Press(W(), 'L', 120, 100).Press(W(), 'R', 120, 100).Release(W(), 'R', 120, 100);
  script.Press(W(), 'R', 120, 100).Release(W(), 'R', 120, 100).Press(W(), 'R', 120, 100).Release(W(), 'R', 120, 100);
  EXPECT_EQ(doc.InputPointList(0, 0), -1);
  EXPECT_EQ(Tones(kLow), 2);
  EXPECT_EQ(Tones(kHigh), 1);
  Drain();
}

TEST_F(EditToolsTest, EditSeamWidthsInsertsBeyondTheEndsWithTheEndsWidth) {
  TPart& part = SquarePart();
  TSeamAllow& allowance = *part.seamAllows;
  // The stretch runs from (2000, 1000) to (5000, 1000); the controls lie at x = 2600 and 4400.
  allowance.from = 0.25f;
  allowance.to = 1.0f;
  allowance.positions = {0.2f, 0.8f};
  allowance.widths = {300, 600};
  const int before = Snapshots();
  // Before the first control: it takes the first width. Between two: their mean.
  script.Click(W(), 'L', 210, 500).Click(W(), 'L', 350, 500).Key(W(), KeyEscape);
  doc.EditSeamWidths(allowance);
  ASSERT_EQ(allowance.widths.size(), 4u);
  EXPECT_EQ(allowance.widths.front(), 300);
  EXPECT_NEAR(allowance.positions.front(), 100.0f / 3000.0f, 1e-4f);
  EXPECT_EQ(allowance.widths[2], 450);
  EXPECT_NEAR(allowance.positions[2], 0.5f, 1e-4f);
  EXPECT_EQ(Snapshots(), before + 2);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  Drain();
}

TEST_F(EditToolsTest, EditSeamWidthsDeletesAnInnerControlWithCtrlAndAsksAtTheEnds) {
  TPart& part = SquarePart();
  TSeamAllow& allowance = *part.seamAllows;
  allowance.positions = {0.0f, 0.5f, 1.0f};
  allowance.widths = {300, 400, 600};
  const int before = Snapshots();
  // Ctrl on the middle control (3000, 1000) deletes it; Ctrl on the first asks for its width
  // instead (cancelled here).
  host.OnNextDialog([](TDialog& dlg) { dlg.EndDialog(kIdCancel); });
  script.Click(W(), 'L', 300, 500, KeyStateCtrl).Click(W(), 'L', 100, 500, KeyStateCtrl).Key(W(), KeyEscape);
  doc.EditSeamWidths(allowance);
  EXPECT_EQ(allowance.widths, (std::vector<float>{300, 600}));
  EXPECT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(Snapshots(), before + 1);
  Drain();
}

TEST_F(EditToolsTest, PickDisplacementShowsMillimetresWhateverTheUnit) {
  Dat().displayUnit = 1;
  doc.cur.lastMouse = {200, 200};
  doc.cur.world = P(200, 200);
  TPointF v{};
  script.Move(W(), 230, 190).Key(W(), KeyRight).Key(W(), KeyReturn);
  shell.Clear();
  EXPECT_EQ(doc.PickDisplacement(v), 1);
  EXPECT_EQ(v, (TPointF{310, 100}));
  const std::vector<std::string> pane = shell.Pane(3);
  ASSERT_GE(pane.size(), 2u);
  EXPECT_EQ(pane[pane.size() - 2], "〔相对位移〕3.10,1.00");
  Drain();
}

}  // namespace

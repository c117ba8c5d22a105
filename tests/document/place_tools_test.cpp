// Flatten, take out, the recorded part positions and calibration, driven by scripted
// clicks, answers and tablet packets: where the parts end up, what the loose-lines part
// receives, the undo steps and the tones.
#include <cmath>
#include <numbers>
#include <vector>

#include "model/copy.h"
#include "model/elements.h"
#include "model/outline.h"
#include "model/propagate.h"
#include "model/stitchmark.h"
#include "platform/tablet.h"
#include "tests/document/shape_fixture.h"
#include "tests/support/compare.h"

namespace {

constexpr float kQuarter = std::numbers::pi_v<float> / 2;

TPointF FirstPoint(const TLine& l) { return {l.vertices.front().x, l.vertices.front().y}; }
TPointF LastPoint(const TLine& l) { return {l.vertices.back().x, l.vertices.back().y}; }

class PlaceToolsTest : public ShapeToolsFixture {
 protected:
  // A press (change 2) or release (1) of tablet button `button` at a world point.
  // The tablet queues it when the script comes to it.
  void Packet(TPointF at, uint32_t change, int button = 0) {
    const TTabletPacket p{change << 16 | static_cast<uint32_t>(button), static_cast<int32_t>(at.x),
                          static_cast<int32_t>(at.y)};
    script.Do([p] { QueueTabletPacket(p); });
  }
  void SetUp() override {
    ShapeToolsFixture::SetUp();
    const TTabletInfo tablet{"Test tablet", {0, 12000, 1000, 1}, {0, 9000, 1000, 1}};
    SetTabletForTesting(&tablet);
  }
  void TearDown() override {
    SetTabletForTesting(nullptr);
    ShapeToolsFixture::TearDown();
  }
  void Keep() { CopyFrom(kept, doc.pattern); }
  ::testing::AssertionResult Unchanged() { return PatternsEqual(kept, doc.pattern, {false, true}); }
  TPart& Loose() { return doc.pattern.first; }

  TPattern kept;
};

// ---------------------------------------------------------------------------------------
// Flatten

// The line clicked near its right end (4000, 3000): the part turns about that end until the
// direction from it to the other end is the positive x axis; the main base point's axis ends
// at 0. A part without a base point is refused.
TEST_F(PlaceToolsTest, FlattenTurnsTheClickedPartsSoTheLineRunsAlongX) {
  TPart& part = SquarePart();
  TLine* line = AddInner(part, {{1000, 1000}, {4000, 3000}});
  PatternBuilder b(doc.pattern);
  b.Part(0).Line({{6000, 1000}, {7500, 1000}}).Line({{7500, 1000}, {7500, 2500}}).Closed();
  TPart& bare = b.CurrentPart();
  ASSERT_EQ(bare.basePoints, nullptr);
  const std::vector<TPointF> bareBefore = ControlPoints(*bare.outlineLines);
  Start(168);
  ClickAt({3700, 2800});  // the line, near its (4000, 3000) end
  ClickAt({3000, 2333});  // the part, on the line
  ClickAt({7000, 1000});  // the part without base point
  script.Key(W(), KeyEscape);
  Run();
  const float length = Distance({1000, 1000}, {4000, 3000});
  Near(LastPoint(*line), {4000, 3000});
  Near(FirstPoint(*line), {4000 + length, 3000}, 1.0f);
  EXPECT_NEAR(part.basePoints->angle, 0.0f, 1e-5f);
  EXPECT_EQ(ControlPoints(*bare.outlineLines), bareBefore);
  EXPECT_EQ(Snapshots(), 1);
  EXPECT_EQ(Tones(kHigh), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

// Clicked near its other end, the line turns about that end instead.
TEST_F(PlaceToolsTest, FlattenTurnsAboutTheEndNearerTheClick) {
  TPart& part = SquarePart();
  TLine* line = AddInner(part, {{1000, 1000}, {4000, 3000}});
  Start(168);
  ClickAt({1300, 1200});
  ClickAt({3000, 2333});
  script.Click(W(), 'R', 400, 100);  // a right click without drag ends it
  Run();
  Near(FirstPoint(*line), {1000, 1000});
  Near(LastPoint(*line), {1000 + Distance({1000, 1000}, {4000, 3000}), 1000}, 1.0f);
  EXPECT_EQ(Snapshots(), 1);
}

// ---------------------------------------------------------------------------------------
// Take out

// With Ctrl the whole part moves into the loose-lines part and is gone; a piece that held
// one of its seam allowances lets go of it first.
TEST_F(PlaceToolsTest, TakeOutWithCtrlMovesTheWholePartAndRemovesIt) {
  TPart& part = SquarePart();
  NewStitchMarkAt(part.stitchMarks, {3000, 3000}, part.basePoints, false, 100);
  // A seam allowance on the bottom line, and a piece on the line and on the allowance.
  TLine* bottom = part.outlineLines;
  TSeamAllow* allowance = NewSeamAllow(part.seamAllows);
  allowance->line = bottom;
  allowance->to = 1;
  PatternBuilder(doc.pattern).Piece(1).Seg(TElemRef(bottom, kKindLine)).Seg(TElemRef(allowance, kKindSeamAllow));
  Start(169);
  ClickAt({3000, 4000}, KeyStateCtrl);  // inside the part: the part itself
  Run();
  EXPECT_EQ(doc.pattern.first.next, nullptr);
  EXPECT_EQ(CountList(Loose().innerLines), 4);
  EXPECT_EQ(CountList(Loose().stitchMarks), 1);
  ASSERT_NE(doc.pattern.pieces, nullptr);
  // What the piece still holds lives in the loose-lines part.
  for (const TPieceSeg* s = doc.pattern.pieces->outlineSegs; s != nullptr; s = s->next) {
    bool found = false;
    for (const TLine* l = Loose().innerLines; l != nullptr; l = l->next) found |= s->source.record == l;
    for (const TSeamAllow* a = Loose().seamAllows; a != nullptr; a = a->next) found |= s->source.record == a;
    EXPECT_TRUE(found);
  }
  EXPECT_EQ(Snapshots(), 1);
  EXPECT_EQ(Tones(kMid), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

// Without Ctrl the answer decides and the part stays; Alt on a stitch mark copies the
// whole part without a question.
TEST_F(PlaceToolsTest, TakeOutCopiesElementsLinesAndWholeParts) {
  TPart& part = SquarePart();
  NewStitchMarkAt(part.stitchMarks, {3000, 3000}, part.basePoints, false, 100);
  TLine* aux = AddInner(part, {{1500, 1500}, {1500, 4500}});
  aux->flags |= kLineAuxiliary;
  Start(169);
  host.AnswerMessageBox(kIdNo);
  ClickAt({3000, 3000});                 // the stitch mark, No
  host.AnswerMessageBox(kIdYes);
  ClickAt({3000, 3000});                 // the stitch mark, Yes
  ClickAt({5000, 3000}, KeyStateCtrl);   // the right outline line, no question
  Run();
  EXPECT_EQ(CountList(Loose().stitchMarks), 1);
  ASSERT_EQ(CountList(Loose().innerLines), 1);
  Near(FirstPoint(*Loose().innerLines), {5000, 1000});
  EXPECT_EQ(Snapshots(), 2);
  EXPECT_EQ(Tones(kMid), 2);

  // Alt on the stitch mark: the part's base point, its lines (not the auxiliary one) and
  // its stitch mark are copied; the part stays.
  script.Press(W(), 'L', 300, 300, KeyStateAlt).Release(W(), 'L', 300, 300, KeyStateAlt);
  Run();
  ASSERT_NE(doc.pattern.first.next, nullptr);
  EXPECT_EQ(CountList(Loose().innerLines), 1 + 4);
  EXPECT_EQ(CountList(Loose().stitchMarks), 2);
  EXPECT_NE(Loose().basePoints, nullptr);
  EXPECT_EQ(Snapshots(), 3);
  EXPECT_TRUE(PatternIsValid(doc.pattern));

  // The loose-lines part itself is refused (layer 3).
  Dat().currentLayer = 3;
  tones.tones.clear();
  ClickAt({5000, 3000});
  Run();
  EXPECT_EQ(Tones(kHigh), 1);
  EXPECT_EQ(Snapshots(), 3);
}

// ---------------------------------------------------------------------------------------
// Record and restore positions

TEST_F(PlaceToolsTest, RestoreMovesPartsBackAndASecondRestoreMovesThemAgain) {
  TPart& part = SquarePart();
  part.storedOffset = {300, 0};
  doc.RecordPartPositions();
  EXPECT_EQ(part.storedOffset.x, 0.0f);
  EXPECT_EQ(Snapshots(), 1);
  doc.RecordPartPositions();  // nothing to record
  EXPECT_EQ(Snapshots(), 1);

  Move({1000, 0}, part);  // 10 mm
  Rebuild(part, doc.pattern.series, doc.pattern.pieces);
  Near(FirstPoint(*part.outlineLines), {2000, 1000});
  doc.RestorePartPositions();
  Near(FirstPoint(*part.outlineLines), {1000, 1000});
  EXPECT_EQ(part.storedOffset.x, -1000.0f);
  EXPECT_EQ(Snapshots(), 2);
  doc.RestorePartPositions();
  Near(FirstPoint(*part.outlineLines), {2000, 1000});
  EXPECT_EQ(Snapshots(), 3);

  // A part of another layer stays.
  Dat().currentLayer = 1;
  doc.RestorePartPositions();
  Near(FirstPoint(*part.outlineLines), {2000, 1000});
  EXPECT_EQ(Snapshots(), 3);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

// ---------------------------------------------------------------------------------------
// Calibration

// Source points (2000, 2000) and (4000, 2000) on the screen, targets (2500, 2500) and
// (2500, 4500) from tablet presses: the part moves by (500, 500) and turns a quarter about
// the first target. A release packet takes no point.
TEST_F(PlaceToolsTest, CalibrationMovesThePartOntoTheTabletPoints) {
  TPart& part = SquarePart();
  Start(104);
  ClickAt({2000, 2000});
  ClickAt({4000, 2000});
  Packet({2500, 2500}, 1);
  Packet({2500, 2500}, 2);
  Packet({2500, 4500}, 2, 1);  // another button
  Packet({2500, 4500}, 2);
  Run();
  // (1000, 1000) -> (1500, 1500) -> turned about (2500, 2500) -> (3500, 1500)
  Near(FirstPoint(*part.outlineLines), {3500, 1500}, 1.0f);
  EXPECT_NEAR(part.basePoints->angle, kQuarter, 1e-4f);
  EXPECT_EQ(Snapshots(), 1);
  EXPECT_EQ(Tones(kMid), 2);
  EXPECT_EQ(doc.tool, 104);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

// Mouse clicks serve as targets too; on layer 3 the loose-lines part moves.
TEST_F(PlaceToolsTest, CalibrationOnTheLooseLinesLayerMovesTheLoosePart) {
  SquarePart();
  Dat().currentLayer = 3;
  TLine* loose = AddInner(Loose(), {{1000, 1000}, {3000, 1000}});
  Start(104);
  ClickAt({1000, 1000});
  ClickAt({3000, 1000});
  ClickAt({1500, 1200});
  ClickAt({3500, 1200});
  Run();
  Near(FirstPoint(*loose), {1500, 1200});
  Near(LastPoint(*loose), {3500, 1200});
  Near(FirstPoint(*doc.pattern.first.next->outlineLines), {1000, 1000});
  EXPECT_EQ(Snapshots(), 1);
}

TEST_F(PlaceToolsTest, CalibrationOutsideEveryPartOrCancelledChangesNothing) {
  SquarePart();
  Keep();
  Start(104);
  ClickAt({6000, 2000});
  ClickAt({7000, 2000});
  ClickAt({6500, 2500});
  ClickAt({7500, 2500});  // no part holds the source points
  ClickAt({2000, 2000});
  ClickAt({4000, 2000});
  ClickAt({2500, 2500});
  script.Key(W(), KeyEscape);  // the second target is cancelled
  Run();
  EXPECT_TRUE(Unchanged());
  EXPECT_EQ(Snapshots(), 0);
}

}  // namespace

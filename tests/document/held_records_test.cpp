// Every tool that holds records between two clicks, stopped in the middle of its step by
// the Delete key (the record it holds selected and deleted), by Esc, by Undo and by a
// screen switch, then driven on. Run under the sanitizers: a tool that read what went would
// fail there. The pattern stays sound throughout.
#include <string>
#include <vector>

#include "model/basepoint.h"
#include "model/frontstate.h"
#include "model/patternq.h"
#include "model/stitchmark.h"
#include "tests/document/shape_fixture.h"

namespace {

constexpr uint32_t kCtrlKey = KeyStateCtrl;

// What Delete does in the middle of a row's step.
enum TDeleteEnds {
  kGoesOn,      // the step goes on (it holds nothing that went, or drops what went)
  kCancels,     // the step held what went: it is cancelled with the cancel tone
  kToolsKey,    // the tool takes the key: it ends the step and deletes nothing
};

// What a row does: clicks into the step (with keys held), the step they leave, what Delete
// does there, and clicks that drive the step on.
struct THoldRow {
  const char* name;
  int tool;
  std::vector<TPointF> clicks;
  uint32_t keys;
  int step;
  TDeleteEnds onDelete;
  std::vector<TPointF> more;
};

// The fixture's places: part A (1000..5000) with the held inner line L1 along y = 2000 from
// x 2000 to 4000, the inner line L2 along x = 3000, a stitch mark, a base point beside the
// root; part B to the right.
constexpr TPointF kOnL1{2500, 2000};
constexpr TPointF kL1Start{2000, 2000};
constexpr TPointF kOnL2{3000, 3500};
constexpr TPointF kL2Start{3000, 1500};
constexpr TPointF kMark{2000, 4000};
constexpr TPointF kSecondBase{4000, 4000};
constexpr TPointF kInsideA{4500, 1500};
constexpr TPointF kInsideB{6700, 1700};
constexpr TPointF kEmpty{1500, 3000};

std::string RowName(const ::testing::TestParamInfo<THoldRow>& info) {
  std::string s = info.param.name;
  for (char& c : s)
    if (c == ' ' || c == '-') c = '_';
  return s;
}

class HeldRecordsFixture : public ShapeToolsFixture {
 protected:
  void SetUp() override {
    ShapeToolsFixture::SetUp();
    TPart& a = SquarePart();
    l1 = AddInner(a, {kL1Start, {4000, 2000}});
    l2 = AddInner(a, {kL2Start, {3000, 4500}});
    NewStitchMarkAt(a.stitchMarks, kMark, a.basePoints, false, 100);
    PatternBuilder b(doc.pattern);
    b.Part(0).BasePoint({6000, 1000}).Line({{6000, 1000}, {7500, 1000}}).Line({{7500, 1000}, {7500, 2500}}).Closed();
    second = NewBasePoint(a.basePoints);
    second->x = kSecondBase.x;
    second->y = kSecondBase.y;
    BuildGlyph(*second);
    // A piece cut from L1 alone goes with it.
    PatternBuilder(doc.pattern).Piece(0).Seg(LineRef(l1));
    doc.RedrawScene();
    doc.PushUndo(false);
  }

  // Clicks into the row's step; false when it did not get there.
  bool IntoStep(const THoldRow& r) {
    Start(r.tool);
    if (r.tool == 116 && second->sharing.empty()) host.AnswerMessageBox(kIdYes);  // fix it
    for (TPointF p : r.clicks) ClickAt(p, r.keys);
    Run();
    ReleaseKeys();
    return doc.step == r.step;
  }
  // Drives the step on and ends it; the pattern stays sound.
  void DriveOn(const THoldRow& r) {
    for (TPointF p : r.more) {
      const TPointI px = Px(p);
      script.Move(W(), px.x, px.y);
      ClickAt(p, r.tool == 146 ? kCtrlKey : 0u);
    }
    if (r.tool == 112) {
      // The extraction ends on the right button with a piece from what it collected (the
      // piece at the strip's place is kept when there is one).
      if (doc.pattern.pieces != nullptr) host.AnswerMessageBox(kIdNo);
      script.Click(W(), 'R', 250, 250);
    }
    script.Move(W(), 250, 250).Key(W(), KeyEscape);
    Run();
    ReleaseKeys();
    doc.CancelStep();
    EXPECT_TRUE(PatternIsValid(doc.pattern)) << r.name;
  }

  TLine* l1 = nullptr;
  TLine* l2 = nullptr;
  TBasePoint* second = nullptr;
};

class HeldRecordsTest : public HeldRecordsFixture, public ::testing::WithParamInterface<THoldRow> {};

TEST_P(HeldRecordsTest, DeleteInTheMiddleOfTheStep) {
  const THoldRow& r = GetParam();
  ASSERT_TRUE(IntoStep(r)) << r.name << " step " << doc.step;
  tones.tones.clear();
  // The user selected L1 (and the base point for the fixing tool) before and presses Delete.
  const bool basePoint = r.tool == 116;
  if (basePoint) second->mode |= kFlagSelected;
  l1->flags |= kFlagSelected;
  script.Key(W(), KeyDelete);
  Run();
  EXPECT_TRUE(PatternIsValid(doc.pattern)) << r.name;
  switch (r.onDelete) {
    case kToolsKey:
      EXPECT_TRUE(HoldsLine(doc.pattern, l1)) << r.name;
      EXPECT_EQ(doc.step, 0) << r.name;
      break;
    case kCancels:
      EXPECT_EQ(doc.step, 0) << r.name;
      EXPECT_EQ(Tones(kLow), 1) << r.name;
      [[fallthrough]];
    case kGoesOn:
      if (basePoint) {
        EXPECT_EQ(doc.pattern.first.next->basePoints->next, nullptr) << r.name;
      }
      EXPECT_FALSE(HoldsLine(doc.pattern, l1)) << r.name;
      EXPECT_EQ(doc.pattern.pieces, nullptr) << "the piece cut from L1 goes with it";
      if (r.onDelete == kGoesOn) {
        EXPECT_EQ(doc.step, r.step) << r.name;
      }
      break;
  }
  EXPECT_FALSE(doc.HoldsVanishedPicks()) << r.name;
  // Moving, a right click, clicking on (where the step goes on) and Esc read nothing that
  // went.
  script.Move(W(), 260, 390).Move(W(), 300, 300);
  if (r.onDelete == kGoesOn) {
    Run();
    DriveOn(r);
    return;
  }
  script.Click(W(), 'R', 150, 150).Key(W(), KeyEscape);
  Run();
  EXPECT_TRUE(PatternIsValid(doc.pattern)) << r.name;
}

TEST_P(HeldRecordsTest, EscUndoAndAScreenSwitchInTheMiddleOfTheStep) {
  const THoldRow& r = GetParam();
  ASSERT_TRUE(IntoStep(r)) << r.name;
  script.Key(W(), KeyEscape);
  Run();
  EXPECT_LE(doc.step, 0) << r.name;
  // Undo is refused while a step runs.
  ASSERT_TRUE(IntoStep(r)) << r.name;
  const int snapshots = Snapshots();
  doc.UndoFrontScreen();
  EXPECT_EQ(Tones(kHigh), 1) << r.name;
  EXPECT_EQ(Snapshots(), snapshots);
  EXPECT_EQ(doc.step, r.step) << r.name;
  // Both screens keep their tools: back on the front screen the step goes on.
  doc.SwitchScreen();
  doc.SwitchScreen();
  EXPECT_EQ(doc.step, r.step) << r.name;
  EXPECT_EQ(doc.tool, r.tool);
  script.Move(W(), 310, 310);
  Run();
  DriveOn(r);
}

TEST_F(HeldRecordsFixture, AnExtractionFinishesWithoutTheCollectedLineThatWent) {
  // A closed inner triangle of part A collected whole, line by line; one of its lines goes.
  TPart& a = *doc.pattern.first.next;
  TLine* t1 = AddInner(a, {{3500, 3500}, {4500, 3500}});
  AddInner(a, {{4500, 3500}, {4000, 4500}});
  AddInner(a, {{4000, 4500}, {3500, 3500}});
  doc.RedrawScene();
  Start(112);
  for (TPointF p : {TPointF{4200, 3500}, TPointF{4250, 4000}, TPointF{3750, 4000}}) ClickAt(p);
  Run();
  ASSERT_EQ(doc.step, 1);
  t1->flags |= kFlagSelected;
  script.Key(W(), KeyDelete);
  Run();
  ASSERT_FALSE(HoldsLine(doc.pattern, t1));
  EXPECT_EQ(doc.step, 1) << "what is left of the collection stays";
  // Finished on the right button: what is left is no closed outline any more, and the
  // finish is refused.
  tones.tones.clear();
  script.Click(W(), 'R', 250, 250);
  Run();
  EXPECT_EQ(Tones(kHigh), 1);
  EXPECT_EQ(doc.step, 1);
  script.Key(W(), KeyEscape);
  Run();
  EXPECT_EQ(doc.step, 0);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  for (const TPiece* piece = doc.pattern.pieces; piece != nullptr; piece = piece->next)
    for (const TPieceSeg* seg = piece->outlineSegs; seg != nullptr; seg = seg->next)
      EXPECT_NE(seg->source.record, t1);
}

// Every tool state whose step keeps a pick slot, a part or a collected list between clicks.
const THoldRow kRows[] = {
    {"dimension", 29, {kL1Start}, 0, 1, kCancels, {kL2Start, {3300, 2600}}},
    {"extraction", 112, {kOnL1}, 0, 1, kGoesOn, {kOnL2}},
    {"fixed distance", 117, {kOnL1}, 0, 2, kCancels, {{2200, 2000}, {2800, 2000}, kOnL2}},
    {"fixed distance of a mark", 117, {kMark}, 0, 1, kGoesOn, {kOnL2}},
    {"shared segment", 118, {kOnL1}, 0, 1, kCancels, {{2200, 2000}, {2800, 2000}, kSecondBase}},
    {"fixing", 116, {kSecondBase}, 0, 1, kCancels, {kOnL2}},
    {"symmetry control", 144, {kOnL1}, 0, 1, kCancels, {kMark}},
    {"front symmetry control", 154, {kOnL1}, 0, 1, kCancels, {kMark}},
    {"fold", 24, {kOnL1}, 0, 1, kCancels, {kMark}},
    {"replace", 165, {kOnL1}, 0, 1, kCancels, {kOnL2}},
    {"parallel", 170, {kOnL1}, 0, 1, kCancels, {kOnL2}},
    {"middle line", 146, {kOnL1}, 0, 1, kCancels, {kOnL2}},
    {"perpendicular", 145, {kOnL1}, 0, 1, kCancels, {{2600, 2600}}},
    {"fillet", 148, {kOnL1, kOnL2}, 0, 2, kCancels, {{3200, 2200}}},
    {"cutter line", 176, {kOnL1}, 0, 1, kCancels, {{2800, 2000}}},
    {"division lines", 171, {kOnL1, kOnL2}, 0, 2, kCancels, {}},
    {"extend one end", 101, {kL1Start}, 0, 1, kCancels, {}},
    {"corner cut", 105, {kOnL1}, 0, 1, kCancels, {kOnL2}},
    {"fixed dart", 195, {kOnL1}, 0, 1, kToolsKey, {}},
    {"free line from a line", 123, {kOnL1}, 0, 1, kCancels, {{2600, 3000}}},
    {"measure", 31, {kOnL1}, 0, 1, kGoesOn, {{3500, 2000}, {3800, 2000}}},
    {"point operations", 35, {kOnL1}, kCtrlKey, 1, kGoesOn, {kOnL2}},
    {"separate boards", 132, {kInsideA}, 0, 1, kGoesOn, {}},
    {"stack boards", 164, {kInsideA}, 0, 1, kGoesOn, {kInsideB}},
    {"assign", 153, {kEmpty}, 0, 1, kCancels, {}},
    {"circle", 7, {kInsideA}, 0, 1, kGoesOn, {{4700, 1500}}},
    {"triangle", 11, {kInsideA, {4700, 1500}}, 0, 2, kGoesOn, {{4600, 1800}}},
    {"round strip", 156, {kInsideA, {4500, 1700}}, 0, 2, kGoesOn, {{4800, 1500}}},
    {"three-point arc", 6, {kInsideA, {4800, 1500}}, 0, 2, kGoesOn, {{4650, 1300}}},
};

INSTANTIATE_TEST_SUITE_P(Tools, HeldRecordsTest, ::testing::ValuesIn(kRows), RowName);

}  // namespace

// Clearing, closing and the commands that act on the whole pattern.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "document/globals.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "document/tpic.h"
#include "model/elements.h"
#include "model/line.h"
#include "model/pattern.h"
#include "model/outnode.h"
#include "platform/dialogs.h"
#include "platform/resources.h"
#include "resources/ctrldialogs.h"
#include "resources/qolm_resources.h"
#include "tests/document/shell_recorder.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/platform/test_dialog_host.h"
#include "tests/support/validate.h"

namespace {

// The tests build a small pattern in doc, queue the answers a user would give on host, run one
// whole-pattern command, and then check the pattern, the undo ring and the boxes that were shown.
// Answers and dialog callbacks have to be queued before the command that uses them, and they are
// used in the order of queuing. A refused command should leave the pattern and its snapshots as
// they were. An accepted one should reset the state or add an undo step. Options come from Dat(),
// which is reached outside the fixture, so tests set the values they depend on.
class ClearTest : public ::testing::Test {
 protected:
  ClearTest() {
    Dat().currentLayer = 0;
    // Tool state written through doc.picks has to land in front.picks, the array the reset test
    // reads back.
    doc.picks = doc.front.picks.data();
  }

  // Counts from the oldest node up to head, leaving head itself out. Two pushes on a fresh
  // document give 2, and head equal to oldest gives 0. An undo moves head back, so steps that
  // could still be redone are not counted.
  int Snapshots() const {
    int n = 0;
    for (const TUndoNode* node = doc.undo.oldest; node && node != doc.undo.head; node = node->next) ++n;
    return n;
  }
  // A part with a line, picked in the current step, with two snapshots behind it.
  TLine* PickedPattern() {
    PatternBuilder b(doc.pattern);
    // The two lines with Closed() make the triangle (0,0), (1000,0), (0,1000).
    b.Part(0).Line({{0, 0}, {1000, 0}}).Line({{1000, 0}, {0, 1000}}).Closed();
    TLine* line = b.CurrentPart().outlineLines;
    // Step, picks and trace all get values other than their defaults, so a reset shows, and so
    // does a refusal that wrongly resets.
    doc.step = 2;
    doc.picks[0].picked = TElemRef{line, kKindLine};
    doc.picks[0].part = &b.CurrentPart();
    doc.pick.kind = kKindLine;
    doc.pick.object = line;
    doc.pick.part = &b.CurrentPart();
    doc.trace.active = 1;
    doc.trace.part = &b.CurrentPart();
    // Two snapshots make the outcomes distinct: a kept ring counts 2, while a cleared one counts 1
    // for the empty pattern.
    doc.PushUndo();
    doc.PushUndo();
    return line;
  }
  // A page with modified paths, so clearing it asks.
  void ModifiedPage(int page) {
    const std::array<TPointF, 2> pts{{{0, 0}, {100, 0}}};
    NewOutNode(doc.pages[static_cast<size_t>(page)].paths, pts, 0, 1);
    doc.pages[static_cast<size_t>(page)].modified = 1;
  }

  // Members are built in this order and destroyed in reverse, so host and shell exist for the
  // whole life of doc, its constructor and destructor included.
  TTestDialogHost host;
  TShellRecorder shell;
  TDocApp doc;
};

TEST_F(ClearTest, NewPatternOnAnUnmodifiedPatternAsksNothingAndResetsTheToolState) {
  PickedPattern();
  // The builder and pushes leave modified at 1, so it is zeroed by hand to reach the path without
  // a question.
  doc.pattern.modified = 0;
  doc.pointCount = 3;
  doc.front.name = "a.xie";
  EXPECT_EQ(doc.NewPattern(), 1);
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(doc.pattern.first.next, nullptr);
  EXPECT_EQ(doc.pointCount, 0);
  EXPECT_EQ(doc.step, 0);
  for (const TPickSlot& slot : doc.front.picks) EXPECT_EQ(slot, TPickSlot{});
  EXPECT_EQ(doc.pick.object, nullptr);
  EXPECT_EQ(doc.pick.part, nullptr);
  EXPECT_EQ(doc.trace.part, nullptr);
  EXPECT_EQ(doc.front.name, "vudorar");
  EXPECT_TRUE(PatternIsValid(doc.pattern));

  // The empty pattern is the ring's one snapshot: the first edit can be undone back to it.
  EXPECT_EQ(Snapshots(), 1);
  // This edit and its push make a second snapshot. The undo then steps back to the empty one,
  // which must also bring modified back to 0.
  PatternBuilder(doc.pattern).Part(0).Line({{0, 0}, {500, 0}});
  doc.PushUndo();
  doc.UndoFrontScreen();
  EXPECT_EQ(doc.pattern.first.next, nullptr);
  EXPECT_EQ(doc.pattern.modified, 0);
}

TEST_F(ClearTest, NewPatternOnAModifiedPatternAsksFirst) {
  TLine* line = PickedPattern();
  ASSERT_EQ(doc.pattern.modified, 1);
  host.AnswerMessageBox(kIdNo);
  EXPECT_EQ(doc.NewPattern(), 0);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].buttons, BoxYesNo);
  // Comparing the address, not the contents, shows that the line was never freed and rebuilt.
  EXPECT_EQ(doc.pattern.first.next->outlineLines, line);
  EXPECT_EQ(doc.pattern.modified, 1);
  EXPECT_EQ(doc.step, 2);
  EXPECT_EQ(Snapshots(), 2);

  // The refusal left modified at 1, so the same call asks again and this answer is used.
  host.AnswerMessageBox(kIdYes);
  EXPECT_EQ(doc.NewPattern(), 1);
  EXPECT_EQ(doc.pattern.first.next, nullptr);
  EXPECT_EQ(doc.pattern.modified, 0);
}

TEST_F(ClearTest, CloseFromTheFrontScreenAsksPatternThenPages) {
  PickedPattern();
  ModifiedPage(0);
  ModifiedPage(1);
  host.AnswerMessageBox(kIdYes);  // the pattern
  host.AnswerMessageBox(kIdYes);  // page 0
  host.AnswerMessageBox(kIdYes);  // page 1
  EXPECT_EQ(doc.QueryClose(), 1);
  EXPECT_EQ(host.boxes.size(), 3u);
  EXPECT_EQ(doc.pattern.first.next, nullptr);
  EXPECT_EQ(doc.pages[0].paths, nullptr);
  EXPECT_EQ(doc.pages[1].paths, nullptr);
  // The two snapshots of the old pattern are gone, and the one left holds the empty pattern.
  EXPECT_EQ(Snapshots(), 1);
}

TEST_F(ClearTest, CloseRefusedAtAPageKeepsThePatternAndItsUndo) {
  TLine* line = PickedPattern();
  ModifiedPage(1);
  host.AnswerMessageBox(kIdYes);  // the pattern
  host.AnswerMessageBox(kIdNo);   // page 1 (page 0 is empty and asks nothing)
  // The Yes for the pattern comes before the No for the page, so it must not take effect until the
  // pages have agreed. Clearing the pattern right after its own answer would fail the checks
  // below.
  EXPECT_EQ(doc.QueryClose(), 0);
  EXPECT_EQ(host.boxes.size(), 2u);
  EXPECT_EQ(doc.pattern.first.next->outlineLines, line);
  EXPECT_EQ(doc.pattern.modified, 1) << "a later close asks again";
  EXPECT_EQ(Snapshots(), 2);
  EXPECT_EQ(doc.step, 2);
  EXPECT_NE(doc.pages[1].paths, nullptr);
}

TEST_F(ClearTest, CloseFromTheBackScreenAsksTheShownPageFirst) {
  PickedPattern();
  ModifiedPage(1);
  // With the back screen shown, the question order turns round: page 1 comes first, and a No there
  // ends the close before the pattern is reached.
  doc.cur.backScreen = 1;
  doc.cur.currentPage = 1;
  host.AnswerMessageBox(kIdNo);
  EXPECT_EQ(doc.QueryClose(), 0);
  EXPECT_EQ(host.boxes.size(), 1u) << "the pattern is not asked about";
  EXPECT_NE(doc.pattern.first.next, nullptr);
  EXPECT_EQ(Snapshots(), 2);

  host.AnswerMessageBox(kIdYes);  // page 1
  host.AnswerMessageBox(kIdYes);  // the pattern
  EXPECT_EQ(doc.QueryClose(), 1);
  EXPECT_EQ(doc.pattern.first.next, nullptr);
}

TEST_F(ClearTest, ClearingEmptyListsAsksNothing) {
  doc.ClearPictures();
  doc.ClearReferenceGroups();
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(ClearTest, ReferenceGroupsAndPicturesGoAfterYes) {
  NewRefGroup(doc.refGroups);
  host.AnswerMessageBox(kIdNo);
  doc.ClearReferenceGroups();
  EXPECT_NE(doc.refGroups, nullptr);
  host.AnswerMessageBox(kIdYes);
  doc.ClearReferenceGroups();
  EXPECT_EQ(doc.refGroups, nullptr);
  // The refused and the accepted question each showed a box, and host keeps both, which is why the
  // later check reads boxes.back().
  ASSERT_EQ(host.boxes.size(), 2u);
  EXPECT_EQ(host.boxes[0].text, "全清扫描参考线？");

  // release() gives up the unique_ptr's ownership, so the test no longer frees the picture once it
  // is in the list.
  AppendPicture(doc.pictures, std::make_unique<TPIC>().release());
  // The pick refers to the picture about to be cleared. It must become null along with the list,
  // or it would point at a picture no longer there.
  doc.pick.picture = doc.pictures;
  host.AnswerMessageBox(kIdYes);
  doc.ClearPictures();
  EXPECT_EQ(doc.pictures, nullptr);
  EXPECT_EQ(doc.pick.picture, nullptr);
  EXPECT_EQ(host.boxes.back().text, "全清背景图片？");
}

TEST_F(ClearTest, ClearGradingAsksOnlyWhenThereAreCopies) {
  PatternBuilder b(doc.pattern);
  b.Part(0).BasePoint({0, 0}).Line({{0, 0}, {1000, 0}});
  doc.ClearGrading(1);
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(Snapshots(), 0);

  // On the same ungraded pattern, an argument of 1 returned without touching the ring, while 0
  // adds a snapshot.
  doc.ClearGrading(0);
  EXPECT_EQ(Snapshots(), 1);

  b.GradedCopies(3);
  // The series flag is set by hand beside the copies, and clearing has to remove both.
  doc.pattern.series.flags |= kSeriesHasGraded;
  host.AnswerMessageBox(kIdNo);
  doc.ClearGrading(1);
  EXPECT_NE(b.CurrentPart().gradedLines, nullptr);
  host.AnswerMessageBox(kIdYes);
  doc.ClearGrading(1);
  EXPECT_EQ(b.CurrentPart().gradedLines, nullptr);
  EXPECT_EQ(doc.pattern.series.flags & kSeriesHasGraded, 0u);
  EXPECT_EQ(shell.rebinds.back(), 32894);
  // The count was 1 before the copies were made. The No adds nothing and the Yes adds one, giving
  // 2.
  EXPECT_EQ(Snapshots(), 2);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(ClearTest, StatisticsInAPlainBox) {
  PatternBuilder b(doc.pattern);
  b.Part(0).BasePoint({0, 0}).Line({{0, 0}, {1000, 0}}).Inner({{1, 1}, {5, 5}}).StitchMark({5, 5}).Motif({1, 1});
  // One outline and one inner line give the total of 2. Emptying the inner line's points makes it
  // the 1 bad line, and it still counts in the total.
  b.CurrentPart().innerLines->points.clear();
  host.AnswerMessageBox(kIdOk);
  doc.ShowStatistics();
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text,
            "线条总数 2, 级放线条 0, 坏线条 1\n定针总数 1\n图案总数 1\n基点总数 1\n排点总数 0\n扩边总数 0\n定距总数 0\n");
  EXPECT_EQ(host.boxes[0].caption, "");
  EXPECT_EQ(host.boxes[0].buttons, BoxOk);
}

TEST_F(ClearTest, OptionsKeepArcsAndStraightLinesAndRecomputeSplines) {
  Dat().traceCurveType = 2;
  Dat().defaultLineWidth = 4;
  Dat().defaultLineStyle = 1;
  PatternBuilder b(doc.pattern);
  b.Part(0);
  // One inner line for each type from 0 to 5. With traceCurveType 2, types 0, 1 and 2 all end as
  // 2, while 3, 4 and 5 keep their type but still take the new width and style.
  for (uint32_t type : {0u, 1u, 2u, 3u, 4u, 5u}) {
    b.Inner({{0, 0}, {500, 300}, {1000, 0}});
    b.LastLine()->SetCurveType(type);
  }
  // Matches the argument passed below, so the labels give no reason for a snapshot.
  doc.pattern.series.labelFlags = 1;
  doc.ApplyOptionsToPattern(1);
  const std::array<uint32_t, 6> expected{2, 2, 2, 3, 4, 5};
  int i = 0;
  for (const TLine* l = b.CurrentPart().innerLines; l != nullptr; l = l->next, ++i) {
    EXPECT_EQ(l->CurveType(), expected[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(l->Width(), 4u);
    EXPECT_EQ(l->Style(), 1u);
  }
  // The first line started as type 0 with three points, so more than three shows its course was
  // recomputed, not just relabelled.
  EXPECT_GT(b.CurrentPart().innerLines->points.size(), 3u) << "recomputed as a spline";
  EXPECT_EQ(Snapshots(), 1);

  // Nothing left to change: no snapshot.
  doc.ApplyOptionsToPattern(1);
  EXPECT_EQ(Snapshots(), 1);
}

// A change of the drawn-line style alone is an edit too: redrawn and one undo step.
TEST_F(ClearTest, ApplyingOnlyADrawnLineStyleIsOneUndoStep) {
  PatternBuilder b(doc.pattern);
  b.Part(0).Inner({{0, 0}, {1000, 0}});
  TLine* line = b.LastLine();
  // Type and width are set to the defaults beforehand and the style bits are cleared to 0, so the
  // style of 1 set below is the sole difference left to apply.
  line->SetCurveType(static_cast<uint32_t>(Dat().traceCurveType));
  line->flags = (line->flags & ~(kLineWidthMask | kLineStyleMask)) |
                (static_cast<uint32_t>(Dat().defaultLineWidth) << kLineWidthShift);
  Dat().defaultLineStyle = 1;
  doc.ApplyOptionsToPattern(doc.pattern.series.labelFlags);
  EXPECT_EQ(line->Style(), 1u);
  EXPECT_EQ(Snapshots(), 1);
}

// 应用 gives every segment of every piece, outline and inner, the drawn-line style.
TEST_F(ClearTest, ApplyingTheDrawnLineStyleReachesEveryPieceSegment) {
  PatternBuilder b(doc.pattern);
  b.Part(0).Line({{0, 0}, {1000, 0}}).Line({{1000, 0}, {1000, 1000}}).Closed().Inner({{200, 200}, {800, 800}});
  TLine* inner = b.LastLine();
  b.Piece(0).Segs().InnerSeg(LineRef(inner));
  const TPiece& piece = b.CurrentPiece();
  // A null list would let the loop below pass without checking any segment.
  ASSERT_NE(piece.innerSegs, nullptr);
  Dat().defaultLineStyle = 1;
  doc.ApplyOptionsToPattern(doc.pattern.series.labelFlags);
  // The shift and mask read the style from bits 4 to 7 of the flags, so 0x10 gives 1.
  for (const TPieceSeg* list : {piece.outlineSegs, piece.innerSegs})
    for (const TPieceSeg* s = list; s != nullptr; s = s->next) EXPECT_EQ((s->flags >> 4) & 0xFu, 1u);
  EXPECT_EQ(Snapshots(), 1);
}

TEST_F(ClearTest, SlotCornersFollowTheOption) {
  PatternBuilder b(doc.pattern);
  b.Part(0).Inner({{0, 0}, {1000, 0}});
  TSlot* slot = NewSlot(b.CurrentPart().slots);
  slot->source = LineRef(b.LastLine());
  slot->from = 0.2f;
  slot->to = 0.6f;
  slot->depth = 100;
  Dat().optionFlags |= kOptSharpSlots;
  // The test never fills slot->points, so the points found afterwards come from this call.
  doc.ApplyOptionsToPattern(doc.pattern.series.labelFlags);
  EXPECT_NE(slot->flags & kSlotWithNotch, 0u);
  EXPECT_FALSE(slot->points.empty()) << "rebuilt";
  EXPECT_EQ(Snapshots(), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

// The program's resources while a test runs.
class TResourceScope {
 public:
  // SetResources returns the set it replaces. The destructor puts that one back, even when a
  // failed ASSERT leaves the test early.
  TResourceScope() : previous_(SetResources(&QolmResources())) {}
  ~TResourceScope() { SetResources(previous_); }

 private:
  const TResourceSet* previous_;
};

TEST_F(ClearTest, CancelledSchemeDialogClearsNothing) {
  TResourceScope resources;
  PatternBuilder b(doc.pattern);
  b.Part(0).BasePoint({0, 0}).Line({{0, 0}, {1000, 0}}).Shared();
  // The callback is only stored here and runs when the command opens its dialog. The tick comes
  // before the cancel, so a tick alone must not change the pattern.
  host.OnNextDialog([](TDialog& d) {
    d.UserClick(kCleanShared);
    d.UserClick(kIdCancel);
  });
  doc.ClearGradingSchemes();
  EXPECT_NE(b.CurrentPart().shared, nullptr);
}

TEST_F(ClearTest, SchemeDialogOffersThePresentRelationsUnticked) {
  TResourceScope resources;
  PatternBuilder b(doc.pattern);
  b.Part(0).BasePoint({0, 0}).Line({{0, 0}, {1000, 0}}).Shared().FixDist();
  host.OnNextDialog([](TDialog& d) {
    EXPECT_EQ(d.Caption(), "全清方案");
    EXPECT_EQ(d.IsItemEnabled(kCleanShared), 1);
    EXPECT_EQ(d.Check(kCleanShared), 0);
    EXPECT_EQ(d.IsItemEnabled(kCleanTargets), 0);
    EXPECT_EQ(d.Check(kCleanTargets), 0);
    EXPECT_EQ(d.IsItemEnabled(kCleanFixedRules), 1);
    // Only the shared relation is ticked, so the fixed distance, though also on offer, has to
    // survive.
    d.UserClick(kCleanShared);
    d.UserClick(kIdOk);
  });
  doc.ClearGradingSchemes();
  EXPECT_EQ(b.CurrentPart().shared, nullptr);
  EXPECT_NE(b.CurrentPart().fixDists, nullptr);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(ClearTest, ClearedSchemesAreOneUndoStepOfTheirOwn) {
  TResourceScope resources;
  PatternBuilder b(doc.pattern);
  b.Part(0).BasePoint({0, 0}).Line({{0, 0}, {1000, 0}}).Shared();
  doc.PushUndo(false);
  // An edit before, with its own step.
  b.Part(0).Line({{2000, 0}, {3000, 0}}).Line({{3000, 0}, {2000, 1000}}).Closed();
  doc.PushUndo();
  // Taken after both pushes, so the clearing must account for exactly one more snapshot.
  const int before = Snapshots();
  auto clearShared = [](TDialog& d) {
    d.UserClick(kCleanShared);
    d.UserClick(kIdOk);
  };
  host.OnNextDialog(clearShared);
  doc.ClearGradingSchemes();
  ASSERT_EQ(doc.pattern.first.next->shared, nullptr);
  EXPECT_EQ(Snapshots(), before + 1);
  // One undo brings the shared segment back and keeps the edit before.
  doc.UndoFrontScreen();
  EXPECT_NE(doc.pattern.first.next->shared, nullptr);
  // The second part was already in the snapshot before the clearing, so a single undo must not
  // remove it.
  EXPECT_NE(doc.pattern.first.next->next, nullptr);
  // Clearing what is not there pushes nothing.
  host.OnNextDialog([](TDialog& d) { d.UserClick(kIdOk); });
  // Counted after the undo, which moved head back. The shared segment is present again, but the
  // dialog is accepted with nothing ticked, so the count must stay.
  const int now = Snapshots();
  doc.ClearGradingSchemes();
  EXPECT_EQ(Snapshots(), now);
}

TEST_F(ClearTest, OnAGradedPatternTheSchemeDialogClearsNothing) {
  TResourceScope resources;
  PatternBuilder b(doc.pattern);
  b.Part(0).BasePoint({0, 0}).Line({{0, 0}, {1000, 0}}).Shared().GradedCopies(3);
  host.OnNextDialog([](TDialog& d) {
    // Present relations are shown ticked, but nothing can be chosen.
    EXPECT_EQ(d.IsItemEnabled(kCleanShared), 0);
    EXPECT_EQ(d.Check(kCleanShared), 1);
    // A click on a disabled box returns 0. OK then closes the dialog with the box still ticked,
    // and that tick must not be taken as a choice to clear.
    EXPECT_EQ(d.UserClick(kCleanShared), 0);
    d.UserClick(kIdOk);
  });
  doc.ClearGradingSchemes();
  EXPECT_NE(b.CurrentPart().shared, nullptr);
}

}  // namespace

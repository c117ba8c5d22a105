// The stitch-mark tools and the motif command driven by scripted clicks, keys and menu
// answers: diameters, orders and rows of stitch marks, one undo step per edit, refusals by
// tone.
#include <cmath>
#include <span>
#include <vector>

#include "model/pattern.h"
#include "model/stitchmark.h"
#include "platform/resources.h"
#include "resources/attrdialogs.h"
#include "tests/document/shape_fixture.h"

namespace {

// Drives tools 130, 131 and 124 and the motif command on a part built by SquarePart, then checks
// the lists, tones and undo snapshots left behind. A test first lays out marks and inner lines,
// calls Start, scripts its clicks and keys, and only then calls Run, so results are read after
// Run. Answers for the menu, message box or dialog must be in place before Run, because the tool
// asks for them while it handles the clicks. Coordinates and diameters are hundredths of a
// millimetre.
class NeedleToolsTest : public ShapeToolsFixture {
 protected:
  void TearDown() override {
    ReleaseKeys();
    ShapeToolsFixture::TearDown();
  }
  // The point is turned into window pixels here, when the click is scripted, so a later change of
  // the view would make the click miss its target.
  void ClickAt(TPointF p, uint32_t keys = 0, char button = 'L') {
    script.Click(W(), button, Px(p).x, Px(p).y, keys);
  }
  // The part's list owns the mark. The returned pointer lets a test check this very mark after the
  // tool has changed or reordered the list.
  TDZ* Mark(TPart& part, TPointF p, float diameter = 100) {
    return NewStitchMarkAt(part.stitchMarks, p, part.basePoints, false, diameter);
  }
};

TEST_F(NeedleToolsTest, ASmallClosedLineBecomesAStitchMarkAndAnOpenOneIsRefused) {
  TPart& part = SquarePart();
  // A closed square of 4 mm about (3000, 3000).
  AddInner(part, {{2800, 2800}, {3200, 2800}, {3200, 3200}, {2800, 3200}, {2800, 2800}});
  AddInner(part, {{1500, 4500}, {2500, 4500}});
  Start(130);
  // This hits the middle of the square's left edge, not its centre: the line has to be picked,
  // while the mark is expected at (3000, 3000).
  ClickAt({2800, 3000}, KeyStateCtrl);
  ClickAt({2000, 4500}, KeyStateCtrl);
  Run();
  ASSERT_EQ(Count(part.stitchMarks), 1);
  Near({part.stitchMarks->x, part.stitchMarks->y}, {3000, 3000});
  EXPECT_NEAR(part.stitchMarks->diameter, 400, 0.5f);
  // The square was used up by its mark, and the refused open line is still there.
  EXPECT_EQ(Count(part.innerLines), 1);
  EXPECT_EQ(Tones(kHigh), 1);
  EXPECT_EQ(Snapshots(), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(NeedleToolsTest, SameSizeChangeTouchesOnlyMarksOfThatDiameterInThePart) {
  TPart& part = SquarePart();
  TDZ* a = Mark(part, {2000, 2000}, 100);
  TDZ* b = Mark(part, {3000, 2000}, 100);
  TDZ* c = Mark(part, {4000, 2000}, 120);
  TPart& other = SquarePart();
  TDZ* d = Mark(other, {2000, 4000}, 100);
  // Stands in for the popup menu: it answers with `command` and keeps the ids that were offered,
  // so it has to live through both runs.
  TMenuChoice menu;
  menu.command = 34093;
  host.AnswerMessageBox(kIdYes);
  Dat().needleDiameter = 150;
  Start(130);
  ClickAt({2000, 2000}, KeyStateCtrl, 'R');
  Run();
  EXPECT_EQ(a->diameter, 150);
  EXPECT_EQ(b->diameter, 150);
  // Mark c differs in size and d lies in another part, so both keep their diameters although d
  // also measures 100.
  EXPECT_EQ(c->diameter, 120);
  EXPECT_EQ(d->diameter, 100);
  ASSERT_EQ(host.boxes.size(), 1u);
  // The question shows millimetres with one decimal: 100 becomes 1.0 and 150 becomes 1.5.
  EXPECT_EQ(host.boxes[0].text, "同档更改所有的针径( 1.0 → 1.5 )？");
  EXPECT_EQ(menu.offered, (std::vector<int>{34094, 34093, 34092}));
  EXPECT_EQ(Snapshots(), 1);
  // Without Ctrl the attribute dialog shows the old diameter and takes the new one.
  host.OnNextDialog([](TDialog& d) {
    d.UserSetText(kPtnAtrDiameter, "2");
    d.UserClick(kIdOk);
  });
  // The tool is still running, so no second Start is needed. Marks a and b both measure 150 by
  // now, so clicking b changes a as well, and the typed 2 mm is stored as 200.
  ClickAt({3000, 2000}, 0, 'R');
  Run();
  EXPECT_EQ(a->diameter, 200);
  EXPECT_EQ(b->diameter, 200);
  EXPECT_EQ(c->diameter, 120);
  EXPECT_EQ(Snapshots(), 2);
}

TEST_F(NeedleToolsTest, UnifyingWithoutAPartWithCtrlSetsEveryVisibleMark) {
  TPart& part = SquarePart();
  TDZ* a = Mark(part, {2000, 2000}, 100);
  // This mark hangs on the pattern's first entry and has no base point, so it is reached only if
  // the command looks beyond the square part.
  TDZ* loose = NewStitchMarkAt(doc.pattern.first.stitchMarks, {7000, 5000}, nullptr, false, 80);
  TMenuChoice menu;
  menu.command = 34094;
  host.AnswerMessageBox(kIdYes);
  Dat().needleDiameter = 150;
  Start(130);
  ClickAt({7000, 1000}, KeyStateCtrl, 'R');  // nothing there
  Run();
  // The marks began at 100 and 80, so the old size plays no role in this command.
  EXPECT_EQ(a->diameter, 150);
  EXPECT_EQ(loose->diameter, 150);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "统一更改所有的针径(1.5)？");
  EXPECT_EQ(menu.offered, std::vector<int>{34094});  // no part and no mark: the others greyed
  EXPECT_EQ(Snapshots(), 1);
}

TEST_F(NeedleToolsTest, NeedleOrderReordersWithoutAnUndoStep) {
  TPart& part = SquarePart();
  Mark(part, {2000, 2000});
  TDZ* far = Mark(part, {4000, 2000});
  TDZ* middle = Mark(part, {3000, 2000});
  Start(131);
  ClickAt({4000, 2000});
  Run();
  // The clicked mark comes first, then the nearer neighbour: 3000 is 1000 away from 4000, while
  // 2000 is 2000 away.
  EXPECT_EQ(part.stitchMarks, far);
  EXPECT_EQ(far->next, middle);
  EXPECT_EQ(Snapshots(), 0);
  EXPECT_EQ(doc.pattern.modified, 0);
}

TEST_F(NeedleToolsTest, CtrlMakesTheEvenlySpacedRowALineAndLeavesTheStrayMark) {
  TPart& part = SquarePart();
  // The three marks stand 1000 apart. The stray one follows after 1400, which breaks the even
  // spacing and ends the row.
  for (float x : {1500.0f, 2500.0f, 3500.0f}) Mark(part, {x, 3000});
  TDZ* stray = Mark(part, {4900, 3000});  // 14 mm from the last
  Start(124);
  ClickAt({1500, 3000}, KeyStateCtrl);
  Run();
  EXPECT_EQ(Count(part.stitchMarks), 1);
  EXPECT_EQ(part.stitchMarks, stray);
  EXPECT_EQ((stray->flags & kFlagSelected), 0u);
  ASSERT_EQ(Count(part.innerLines), 1);
  // With Ctrl the line stops at the first and last marks of the row and is not extended to the
  // outline.
  Near(part.innerLines->vertices.front().Pt(), {1500, 3000});
  Near(part.innerLines->vertices.back().Pt(), {3500, 3000});
  EXPECT_EQ(Snapshots(), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(NeedleToolsTest, SpaceWithTwoMarksSpansThePartFromOutlineToOutline) {
  TPart& part = SquarePart();
  Mark(part, {2000, 3000});
  Mark(part, {3000, 3000});
  Start(124);
  ClickAt({2000, 3000});
  ClickAt({3000, 3000});
  script.Key(W(), KeySpace);
  Run();
  EXPECT_EQ(part.stitchMarks, nullptr);
  ASSERT_EQ(Count(part.innerLines), 1);
  const TLine& line = *part.innerLines;
  // The marks are only 1000 apart, but the line spans the full 4000 of the square. The absolute
  // value allows either direction.
  EXPECT_NEAR(std::fabs(line.vertices.back().x - line.vertices.front().x), 4000, 1.0f);
  EXPECT_EQ(Snapshots(), 1);
}

TEST_F(NeedleToolsTest, TheRowLoopCancelledLeavesNoMarkSelected) {
  TPart& part = SquarePart();
  Mark(part, {2000, 3000});
  Mark(part, {3000, 3000});
  Start(124);
  ClickAt({2000, 3000});
  ClickAt({3000, 3000});
  ClickAt({4500, 4500});  // no mark: refused
  script.Key(W(), KeyEscape);
  Run();
  EXPECT_EQ(Count(part.stitchMarks), 2);
  // The two accepted clicks had selected their marks, so cancelling must clear the flags as well
  // as keep the marks.
  for (const TDZ* m = part.stitchMarks; m; m = m->next) EXPECT_EQ((m->flags & kFlagSelected), 0u);
  EXPECT_EQ(part.innerLines, nullptr);
  EXPECT_EQ(Tones(kHigh), 1);
  EXPECT_EQ(Snapshots(), 0);
}

TEST_F(NeedleToolsTest, CtrlF5TurnsTheSelectedInnerLinesIntoOneMotif) {
  TPart& part = SquarePart();
  // With no line selected the command refuses by tone and takes no snapshot, so the single
  // snapshot at the end belongs to the second call.
  doc.MakeMotifFromSelectedLines();
  EXPECT_EQ(Tones(kHigh), 1);
  EXPECT_EQ(Snapshots(), 0);
  TLine* a = AddInner(part, {{2000, 2000}, {3000, 2000}});
  TLine* b = AddInner(part, {{2000, 3000}, {3000, 4000}});
  AddInner(part, {{4000, 2000}, {4500, 2000}});
  a->flags |= kFlagSelected;
  b->flags |= kFlagSelected;
  doc.MakeMotifFromSelectedLines();
  ASSERT_EQ(Count(part.motifs), 1);
  EXPECT_EQ(Count(part.innerLines), 1);
  // This is the middle of the box around both lines, x 2000 to 3000 and y 2000 to 4000. The mean
  // of the four end points would give y 2750.
  Near({part.motifs->x, part.motifs->y}, {2500, 3000});
  EXPECT_EQ(CountList(part.motifs->chain), 2);
  EXPECT_EQ(part.motifs->basePoint, part.basePoints);
  EXPECT_EQ(Snapshots(), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

}  // namespace

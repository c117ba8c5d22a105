// The back-screen page's undo steps as the user makes them: pieces put on the page by
// 全号输出, the cut setup's 应用 and 确认 through the dialog, an item deleted, regrade-and-cut
// from the front screen, each taken back by one Undo with the settings that went with it;
// the front setup's cut flags undone with the output modes they gave; and closing the
// program, which asks every question before it empties anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "geometry/polygon.h"
#include "model/grade.h"
#include "model/line.h"
#include "model/outline.h"
#include "model/pattern.h"
#include "model/piece.h"
#include "model/pieceseg.h"
#include "model/series.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "resources/outdialogs.h"
#include "shell/cstb.h"
#include "tests/document/tool_fixture.h"
#include "tests/support/pattern_builder.h"

namespace {

constexpr int kTickStitch = 2020, kTickLabels = 2023, kTickInner = 2022;

class PageStepsTest : public TCanvasDocTest {
 protected:
  PageStepsTest() : TCanvasDocTest("page-steps-canvas") {}

  void SetUp() override {
    TCanvasDocTest::SetUp();
    DefaultOutputSelection(Dat().outputSelection);
    DefaultOutputKindNames(Dat().outputKindNames);
    page().cut.Reset();
    page().cut.flags &= ~kCutDirect;  // a printer: regrade-and-cut builds and marks only
  }
  PLTC& page() { return doc.CurrentPageOf(); }

  // A square part (1000, 1000)-(5000, 5000) with a pen inner line, cut into one piece of its
  // outline and inner line; sizes 200 to 240 by 10, graded.
  TPiece& GradedPiece() {
    PatternBuilder b(doc.pattern);
    b.OutputSquare(kOutFullCut, kOutPen);
    TPart& part = b.CurrentPart();
    b.Piece(1);
    for (TLine* l = part.outlineLines; l; l = l->next) {
      b.Seg(TElemRef(l, kKindLine));
      b.LastSeg()->flags = kOutFullCut;
    }
    b.InnerSeg(TElemRef(part.innerLines, kKindLine));
    b.LastSeg()->flags = kOutPen;
    TPiece& piece = b.CurrentPiece();
    LinkRing(piece.outlineSegs);
    RebuildSegments(piece);
    BuildOutline(piece);
    EXPECT_TRUE(Grade(doc.pattern));
    return piece;
  }

  // 全号输出 of the piece from its menu.
  void OutputAllSizes() { doc.OutputPieceAllSizes(doc.pattern.pieces); }

  // The cut-setup command of the status bar with the dialog driven by the clicks.
  void CutSetup(std::vector<int> clicks) {
    host.OnNextDialog([clicks](TDialog& d) {
      for (int id : clicks) d.UserClick(id);
    });
    DocScope scope(doc);
    CStb bar;
    bar.OnCommand(kCmdCutSetup);
  }

  int Paths() { return CountOutNodes(page().paths); }
  // The tool type of every inner-line path, in list order.
  std::vector<uint32_t> InnerTools() {
    std::vector<uint32_t> t;
    for (const TOutNode* n = page().paths; n; n = n->next)
      if (n->Kind() == kOutKindInner) t.push_back(n->ToolType());
    return t;
  }
  bool Ticked(uint32_t bit) { return (page().cut.flags & bit) != 0; }
  void ShowBackScreen() {
    doc.cur.backScreen = 1;
    doc.RedrawBackScreen();
  }
};

// The record of every path, to tell one page from another.
std::vector<std::pair<uint32_t, std::vector<TPointF>>> Record(const TOutNode* list) {
  std::vector<std::pair<uint32_t, std::vector<TPointF>>> out;
  for (const TOutNode* n = list; n; n = n->next) out.emplace_back(n->flags, n->points);
  return out;
}

template <class T>
T Sorted(T records) {
  std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return std::lexicographical_compare(a.second.begin(), a.second.end(), b.second.begin(), b.second.end(),
                                        [](TPointF p, TPointF q) { return p.x != q.x ? p.x < q.x : p.y < q.y; });
  });
  return records;
}

TEST_F(PageStepsTest, OutputThenAppliedCutSettingsUndoOneStepEachWithTheSettings) {
  GradedPiece();
  ShowBackScreen();
  OutputAllSizes();
  const int output = Paths();
  ASSERT_GT(output, 0);
  const std::vector<uint32_t> pens(5, kToolTypePen), knives(5, kToolTypeFullCut);
  ASSERT_EQ(InnerTools(), pens);
  ASSERT_FALSE(Ticked(kCutLines));

  CutSetup({kTickInner, kCutApply, kIdOk});
  ASSERT_EQ(InnerTools(), knives);
  ASSERT_TRUE(Ticked(kCutLines));

  doc.UndoBackScreen();
  EXPECT_EQ(InnerTools(), pens);
  EXPECT_FALSE(Ticked(kCutLines));
  EXPECT_EQ(Paths(), output);
  doc.RedoBackScreen();
  EXPECT_EQ(InnerTools(), knives);
  EXPECT_TRUE(Ticked(kCutLines));

  // The output itself, the first step of a fresh page, is undone by the next Undo.
  doc.UndoBackScreen();
  doc.UndoBackScreen();
  EXPECT_EQ(page().paths, nullptr);
  EXPECT_FALSE(page().CanUndo());
  doc.RedoBackScreen();
  EXPECT_EQ(Paths(), output);
}

TEST_F(PageStepsTest, ApplyOnAPageThatIsBeingSentIsRefused) {
  GradedPiece();
  ShowBackScreen();
  OutputAllSizes();
  const auto laidOut = Record(page().paths);
  const bool couldRedo = page().CanRedo();
  page().outputRunning = 1;  // as a started output leaves it until its worker ends
  tones.tones.clear();
  CutSetup({kTickInner, kCutApply, kIdCancel});
  EXPECT_EQ(Tones(500), 1);
  EXPECT_EQ(Record(page().paths), laidOut);
  page().outputRunning = 0;
  // No step was made: the undo takes back the output itself.
  EXPECT_EQ(page().CanRedo(), couldRedo);
  doc.UndoBackScreen();
  EXPECT_EQ(page().paths, nullptr);
}

TEST_F(PageStepsTest, EachUndoTakesBackOneChangeAndNothingDoneAfterIt) {
  GradedPiece();
  ShowBackScreen();
  std::vector<int> counts{Paths()};
  OutputAllSizes();
  counts.push_back(Paths());
  // An edit: the smallest size's item selected by a box around it and deleted.
  TBoxF box;
  for (const TOutNode* n = page().paths; n; n = n->next)
    if (n->itemId == page().paths->itemId && n->Kind() == kOutKindOutline) BoundingBox(box, n->points);
  ASSERT_TRUE(doc.SelectPathsInBox(box, false));
  ASSERT_EQ(doc.PageItemsKey(KeyDelete), 1);
  counts.push_back(Paths());
  ASSERT_LT(counts[2], counts[1]);
  OutputAllSizes();
  ASSERT_EQ(Paths(), counts[2] + counts[1]);
  for (int i = 2; i >= 0; --i) {
    doc.UndoBackScreen();
    EXPECT_EQ(Paths(), counts[static_cast<std::size_t>(i)]) << "after undo " << 3 - i;
  }
}

// Each 应用 in one dialog starts from what the one before it applied.
TEST_F(PageStepsTest, TwoAppliesInOneDialogAreUndoneOneAtATime) {
  GradedPiece();
  ShowBackScreen();
  OutputAllSizes();
  const std::vector<uint32_t> pens(5, kToolTypePen), knives(5, kToolTypeFullCut);
  // 内线 ticked and applied, then unticked and applied again.
  CutSetup({kTickInner, kCutApply, kTickInner, kCutApply, kIdOk});
  ASSERT_EQ(InnerTools(), pens);
  ASSERT_FALSE(Ticked(kCutLines));
  doc.UndoBackScreen();
  EXPECT_EQ(InnerTools(), knives);
  EXPECT_TRUE(Ticked(kCutLines)) << "the settings that gave the knife cuts";
  doc.UndoBackScreen();
  EXPECT_EQ(InnerTools(), pens);
  EXPECT_FALSE(Ticked(kCutLines));
  doc.RedoBackScreen();
  doc.RedoBackScreen();
  EXPECT_EQ(InnerTools(), pens);
  EXPECT_FALSE(Ticked(kCutLines));
}

// A setting confirmed later without 应用 is no step: undo and redo of the earlier step leave
// it as confirmed. 取消 after 应用 keeps the stored settings on undo and redo.
TEST_F(PageStepsTest, SettingsConfirmedAfterAStepSurviveItsUndoAndRedo) {
  GradedPiece();
  ShowBackScreen();
  OutputAllSizes();
  CutSetup({kTickInner, kCutApply, kIdOk});
  const TPageSnapshot* step = page().current;
  CutSetup({kTickLabels, kTickStitch, kIdOk});
  ASSERT_EQ(page().current, step);
  ASSERT_TRUE(Ticked(kCutSizeLabels));
  ASSERT_FALSE(Ticked(kCutStitchMarks));
  doc.UndoBackScreen();
  EXPECT_FALSE(Ticked(kCutLines));
  EXPECT_TRUE(Ticked(kCutSizeLabels));
  EXPECT_FALSE(Ticked(kCutStitchMarks));
  doc.RedoBackScreen();
  EXPECT_TRUE(Ticked(kCutLines));
  EXPECT_TRUE(Ticked(kCutSizeLabels));
  EXPECT_FALSE(Ticked(kCutStitchMarks));

  doc.UndoBackScreen();
  const uint32_t stored = page().cut.flags;
  CutSetup({kTickInner, kCutApply, kIdCancel});
  EXPECT_EQ(InnerTools(), std::vector<uint32_t>(5, kToolTypeFullCut));
  EXPECT_EQ(page().cut.flags, stored);
  doc.UndoBackScreen();
  EXPECT_EQ(page().cut.flags, stored);
  doc.RedoBackScreen();
  EXPECT_EQ(page().cut.flags, stored);
}

TEST_F(PageStepsTest, RegradeAndCutOverALaidOutPageIsOneStepOfThePage) {
  GradedPiece();
  ShowBackScreen();
  OutputAllSizes();
  const auto laidOut = Record(page().paths);
  doc.cur.backScreen = 0;
  doc.RegradeAndCut(1);
  ASSERT_NE(Record(page().paths), laidOut);
  ASSERT_GT(Paths(), 0);
  const auto regraded = Sorted(Record(page().paths));
  ShowBackScreen();
  doc.UndoBackScreen();
  EXPECT_EQ(Record(page().paths), laidOut);
  // The redo brings the rebuilt paths as they were before the cut put them in order.
  doc.RedoBackScreen();
  EXPECT_EQ(Sorted(Record(page().paths)), regraded);
}

// What a size step changes: the page's paths, the series' current size and the page's
// placement anchor.
struct TSizedPage {
  std::vector<std::pair<uint32_t, std::vector<TPointF>>> paths;
  int32_t size = 0;
  int32_t anchor = 0;
  friend bool operator==(const TSizedPage&, const TSizedPage&) = default;
  friend void PrintTo(const TSizedPage& p, std::ostream* os) {
    *os << "size " << p.size << ", anchor " << p.anchor << ", " << p.paths.size() << " paths";
  }
};

TEST_F(PageStepsTest, SizeStepsAreUndoneAndRedoneWithTheirSizeAndAnchor) {
  GradedPiece();
  ShowBackScreen();
  OutputAllSizes();
  page().cut.anchor = 1;  // as a click on the bottom strip's page digit leaves it
  const TSizeSeries& series = doc.pattern.series;
  auto now = [&](bool sorted = false) {
    auto paths = Record(page().paths);
    return TSizedPage{sorted ? Sorted(paths) : paths, series.current, page().cut.anchor};
  };
  const TSizedPage laidOut = now();
  doc.StepLayoutSize(1);
  const TSizedPage first = now();
  doc.StepLayoutSize(1);
  const TSizedPage second = now();
  ASSERT_NE(first.size, laidOut.size);
  ASSERT_NE(first.anchor, laidOut.anchor);
  ASSERT_NE(second.anchor, first.anchor);
  doc.UndoBackScreen();
  EXPECT_EQ(now(), first);
  doc.UndoBackScreen();
  EXPECT_EQ(now(), laidOut);
  doc.RedoBackScreen();
  EXPECT_EQ(now(), first);
  doc.RedoBackScreen();
  EXPECT_EQ(now(), second);
  // A step after an undo starts from the size and anchor given back.
  doc.UndoBackScreen();
  doc.StepLayoutSize(1);
  EXPECT_EQ(now(), second);
  // The other page's steps are its own; back on this page its step undoes whole.
  doc.SwitchPage();
  doc.StepLayoutSize(1);
  const int32_t afterOther = series.current;
  doc.SwitchPage();
  doc.UndoBackScreen();
  EXPECT_EQ(now(), first);
  doc.SwitchPage();
  doc.UndoBackScreen();
  EXPECT_EQ(series.current, second.size) << "the other page's step gives back the size it moved from";
  EXPECT_NE(afterOther, second.size);
  doc.SwitchPage();

  // Regrade-and-cut from the front screen: the size moves before the page's step.
  const TSizedPage before = now();
  doc.cur.backScreen = 0;
  doc.RegradeAndCut(-1);
  ShowBackScreen();
  const TSizedPage regraded = now(true);
  ASSERT_NE(regraded.size, before.size);
  doc.UndoBackScreen();
  EXPECT_EQ(now(), before);
  doc.RedoBackScreen();
  EXPECT_EQ(now(true), regraded);
}

TEST_F(PageStepsTest, TheFrontCutFlagsAreUndoneWithTheOutputModesTheyGave) {
  PatternBuilder(doc.pattern).Part(0).BasePoint({0, 0}).Inner({{0, 0}, {1000, 0}});
  TLine*& inner = doc.pattern.first.next->innerLines;
  inner->flags = (inner->flags & ~kLineOutputMask) | kOutPen;
  doc.front.setup.cutFlags &= ~kCutLines;
  doc.PushUndo(false);
  CutSetup({kTickInner, kCutApply, kIdOk});
  ASSERT_EQ(doc.pattern.first.next->innerLines->OutputMode(), kOutFullCut);
  ASSERT_NE(doc.front.setup.cutFlags & kCutLines, 0u);
  doc.UndoFrontScreen();
  EXPECT_EQ(doc.pattern.first.next->innerLines->OutputMode(), kOutPen);
  EXPECT_EQ(doc.front.setup.cutFlags & kCutLines, 0u);
  doc.RedoFrontScreen();
  EXPECT_EQ(doc.pattern.first.next->innerLines->OutputMode(), kOutFullCut);
  EXPECT_NE(doc.front.setup.cutFlags & kCutLines, 0u);
}

// Alt+X on the back screen: the page may go, the pattern may not; nothing is emptied.
TEST_F(PageStepsTest, ClosingAsksEveryQuestionBeforeItEmptiesAnything) {
  GradedPiece();
  ShowBackScreen();
  OutputAllSizes();
  doc.pattern.modified = 1;
  const auto shown = Record(page().paths);
  host.AnswerMessageBox(kIdYes);  // 放弃后屏所做修改？
  host.AnswerMessageBox(kIdNo);   // 放弃前屏所做修改？
  EXPECT_EQ(doc.QueryClose(), 0);
  EXPECT_EQ(host.boxes.size(), 2u);
  EXPECT_EQ(Record(page().paths), shown);
  EXPECT_TRUE(page().CanUndo());
  EXPECT_NE(doc.pattern.pieces, nullptr);
}

}  // namespace

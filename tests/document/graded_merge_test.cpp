// Graded patterns that take in other parts: a pattern of the same sizes merged from a file,
// a piece cut from a merged part, parts united by 叠板, and the layer a reopened pattern
// shows. Every pattern is drawn with the input tools, graded by the grading command and
// saved and opened through the file commands.
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "geometry/list.h"
#include "geometry/polygon.h"
#include "model/copy.h"
#include "model/frontstate.h"
#include "model/grade.h"
#include "model/outline.h"
#include "model/outnode.h"
#include "model/part.h"
#include "model/piece.h"
#include "model/series.h"
#include "resources/rowdialogs.h"
#include "resources/sizedialogs.h"
#include "tests/document/shape_fixture.h"
#include "tests/support/compare.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSizes = 7;  // 235 to 265 by half sizes

class GradedMergeTest : public ShapeToolsFixture {
 protected:
  void SetUp() override {
    ShapeToolsFixture::SetUp();
    InitOutputSetup(doc.front.setup);  // the program's trace buttons and cut flags
    PrepareSizeOutput();
    RegisterCanvasClass(kRowControlClass);
    Dat().extractionMode = 0;  // 提取 puts the piece into the strip
    Dat().displayFlags &= ~kShowAllSizes;
    dir_ = fs::temp_directory_path() / ("qolm-graded-merge-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    ReleaseKeys();
    fs::remove_all(dir_);
    ShapeToolsFixture::TearDown();
  }
  std::string File(const char* name) const { return (dir_ / name).string(); }

  // The next dialog: the step, then OK.
  void Answer(const std::function<void(TDialog&)>& step) {
    host.OnNextDialog([step](TDialog& d) {
      step(d);
      if (d.IsRunning()) d.UserClick(kIdOk);
    });
  }
  // A closed outline drawn with the straight input, one outline line from each corner to
  // the next (Shift ends a line), closed by the right button.
  TPart* Draw(std::initializer_list<TPointF> corners) {
    Dat().inputKind = 1;
    Start(1);
    for (const TPointF* c = corners.begin(); c != corners.end(); ++c) ClickAt(*c, c == corners.begin() ? 0 : KeyStateShift);
    const TPointI close = Px(*(corners.end() - 1));
    script.Click(W(), 'R', close.x, close.y);
    Run();
    doc.SetTool(0);
    TPart* part = LastInList(doc.pattern.first.next);
    return part != nullptr && CountList(part->outlineLines) == static_cast<int>(corners.size()) ? part : nullptr;
  }
  // The view as the fixture sets it (an open may fit the view to the pattern).
  void RoundView() { SetRoundView(doc, kHeight); }
  // The square (1000, 1000)-(5000, 5000) drawn with the input tool, with a row of five
  // points (定数排点) along its top edge.
  TPart* DrawSquare() {
    TPart* part = Draw({{1000, 1000}, {5000, 1000}, {5000, 5000}, {1000, 5000}});
    if (part == nullptr) return nullptr;
    Start(108);
    Answer([](TDialog& d) { d.UserSetText(kDzsMain, "5"); });
    ClickAt({3000, 5000});
    Run();
    doc.SetTool(0);
    return part;
  }
  // Sizes from..to by step with the base between, as 本码参数 sets them, and 鞋样扩缩.
  void SetSizesAndGrade(int smallest, int largest, int step, int base) {
    PatternBuilder(doc.pattern).Steps(250, 250, 10, 5).Sizes(smallest, largest, step, base);
    if (HasGradedCopies(doc.pattern)) host.AnswerMessageBox(kIdYes);
    doc.OnGrade();
    ASSERT_NE(doc.pattern.series.flags & kSeriesHasGraded, 0u);
  }
  // 提取 round the four sides of the square, finished with the right button.
  void ExtractSquare() {
    Start(112);
    for (TPointF side : {TPointF{2500, 1000}, TPointF{5000, 2500}, TPointF{2500, 5000}, TPointF{1000, 2500}})
      ClickAt(side);
    script.Click(W(), 'R', Px({3000, 3000}).x, Px({3000, 3000}).y);
    Run();
    doc.SetTool(0);
  }
  bool Save(const std::string& path, bool keepGrading) {
    if (keepGrading) doc.pattern.series.flags |= kSeriesSaveGraded;
    else doc.pattern.series.flags &= ~kSeriesSaveGraded;
    return doc.SaveXie(path, 0) == 1;
  }
  // 全号输出 on the current layer with every size chosen; the message boxes it showed.
  std::vector<std::string> OutputEverySize() {
    doc.CurrentPageOf().FreePaths();
    doc.CurrentPageOf().cut.Reset();
    host.boxes.clear();
    host.OnNextDialog([](TDialog& d) {
      d.UserClick(kPartSlctToggle);  // none chosen: every size
      d.UserClick(kIdOk);
    });
    host.AnswerMessageBox(kIdOk);
    doc.OnOutputSizes();
    std::vector<std::string> texts;
    for (const auto& b : host.boxes) texts.push_back(b.text);
    return texts;
  }
  // The widths of the outline paths put out, item by item.
  std::vector<float> OutlineWidths() {
    std::vector<float> widths;
    for (const TOutNode* n = doc.CurrentPageOf().paths; n != nullptr; n = n->next) {
      if (n->Kind() != kOutKindOutline) continue;
      TBoxF b;
      BoundingBox(b, n->points);
      widths.push_back(b.x1 - b.x0);
    }
    return widths;
  }
  // 全号输出 on the layer (3: the pieces) puts out every size, none skipped, each outline
  // wider than the size's before; the layer is back at 0 afterwards.
  void ExpectEverySizePutOut(int layer) {
    Dat().currentLayer = layer;
    for (const std::string& b : OutputEverySize()) EXPECT_EQ(b.find("未能输出"), std::string::npos) << b;
    Dat().currentLayer = 0;
    const std::vector<float> widths = OutlineWidths();
    ASSERT_EQ(widths.size(), static_cast<std::size_t>(kSizes));
    for (std::size_t k = 1; k < widths.size(); ++k) EXPECT_GT(widths[k], widths[k - 1] + 10) << k;
  }
  // Every outline and inner line of the part has a graded copy at every size.
  static void ExpectGradedAtEverySize(const TPart& part) {
    for (const TLine* list : {part.outlineLines, part.innerLines})
      for (const TLine* l = list; l != nullptr; l = l->next) {
        int copies = 0;
        for (const TLine* c = l->graded; c != nullptr; c = c->graded) ++copies;
        EXPECT_EQ(copies, kSizes);
      }
  }
  // The graded copies' rendered points of every outline line, in order.
  static std::vector<std::vector<TPointF>> GradedOutline(const TPart& part) {
    std::vector<std::vector<TPointF>> out;
    for (const TLine* l = part.outlineLines; l != nullptr; l = l->next)
      for (const TLine* c = l->graded; c != nullptr; c = c->graded) out.push_back(c->points);
    return out;
  }

 private:
  fs::path dir_;
};

// ---------------------------------------------------------------------------------------
// 合入

// A pattern of the current sizes merges whether it was saved with its graded copies or
// without them: with them, they come in; without, its parts are graded as the pattern's own
// are. Either way the merged part stands graded at every size as the part it copies.
TEST_F(GradedMergeTest, APatternOfTheSameSizesMergesWithOrWithoutItsGradedCopies) {
  for (bool keepGrading : {true, false}) {
    SCOPED_TRACE(keepGrading ? "saved graded" : "saved without the grading");
    Clear(doc.pattern);
    doc.RestartUndoRing();
    TPart* own = DrawSquare();
    ASSERT_NE(own, nullptr);
    SetSizesAndGrade(235, 265, 5, 250);
    ASSERT_EQ(doc.pattern.series.count, kSizes);
    const std::string other = File("other.XIE");
    ASSERT_TRUE(Save(other, keepGrading));
    const std::vector<std::vector<TPointF>> graded = GradedOutline(*doc.pattern.first.next);

    host.boxes.clear();
    tones.tones.clear();
    ASSERT_EQ(doc.OpenXie(other, 1), 1) << (host.boxes.empty() ? "" : host.boxes[0].text);
    EXPECT_TRUE(host.boxes.empty());
    ASSERT_EQ(CountList(doc.pattern.first.next), 2);
    const TPart& merged = *doc.pattern.first.next->next;
    ExpectGradedAtEverySize(merged);
    const std::vector<std::vector<TPointF>> mergedGraded = GradedOutline(merged);
    ASSERT_EQ(mergedGraded.size(), graded.size());
    for (std::size_t i = 0; i < graded.size(); ++i)
      for (std::size_t j = 0; j < graded[i].size() && j < mergedGraded[i].size(); ++j)
        Near(mergedGraded[i][j], graded[i][j], 0.05f);
    EXPECT_NE(doc.pattern.series.flags & kSeriesHasGraded, 0u);
    // With 全号显示 off the base shows and the copies are hidden, in the merged part too.
    for (const TLine* l = merged.outlineLines; l != nullptr; l = l->next) {
      EXPECT_EQ(l->flags & kFlagHidden, 0u);
      for (const TLine* c = l->graded; c != nullptr; c = c->graded) EXPECT_NE(c->flags & kFlagHidden, 0u);
    }
    EXPECT_EQ(UndoNodes(doc), 1);
    EXPECT_TRUE(PatternIsValid(doc.pattern));

    // Saved and opened again, both parts keep every size.
    const std::string both = File("both.XIE");
    ASSERT_TRUE(Save(both, true));
    ASSERT_EQ(doc.OpenXie(both, 0), 1);
    for (const TPart* p = doc.pattern.first.next; p != nullptr; p = p->next) ExpectGradedAtEverySize(*p);
  }
}

// Where the sizes really differ the merge is refused, and the box names both series: their
// ranges and steps. The pattern stays as it was.
TEST_F(GradedMergeTest, AMergeOfOtherSizesIsRefusedNamingBothRangesAndSteps) {
  ASSERT_NE(DrawSquare(), nullptr);
  SetSizesAndGrade(230, 270, 10, 250);
  const std::string other = File("other.XIE");
  ASSERT_TRUE(Save(other, true));
  Clear(doc.pattern);
  doc.RestartUndoRing();
  ASSERT_NE(DrawSquare(), nullptr);
  SetSizesAndGrade(235, 265, 5, 250);
  doc.PushUndo();
  TPattern before;
  CopyFrom(before, doc.pattern);

  host.boxes.clear();
  host.AnswerMessageBox(kIdOk);
  EXPECT_EQ(doc.OpenXie(other, 1), 0);
  ASSERT_EQ(host.boxes.size(), 1u);
  const std::string& text = host.boxes[0].text;
  EXPECT_NE(text.find("不能合入"), std::string::npos) << text;
  EXPECT_NE(text.find("230 到 270，整号"), std::string::npos) << text;
  EXPECT_NE(text.find("235 到 265，半号"), std::string::npos) << text;
  EXPECT_LT(text.find("230 到 270"), text.find("235 到 265")) << "the file's sizes first";
  EXPECT_TRUE(PatternsEqual(before, doc.pattern));
}

// A piece cut from a merged part puts out every size: the merged part's point rows have
// their lines' graded copies to be laid out on, as the pattern's own have. So do the pieces
// of the pattern's own part.
TEST_F(GradedMergeTest, APieceOfAMergedPartPutsOutEverySize) {
  for (bool keepGrading : {false, true}) {
    SCOPED_TRACE(keepGrading ? "saved graded" : "saved without the grading");
    Clear(doc.pattern);
    doc.RestartUndoRing();
    Dat().currentLayer = 0;
    ASSERT_NE(DrawSquare(), nullptr);
    ASSERT_EQ(CountList(doc.pattern.first.next->pointRows), 1);
    SetSizesAndGrade(235, 265, 5, 250);
    const std::string copy = File("copy.XIE");
    ASSERT_TRUE(Save(copy, keepGrading));
    ASSERT_EQ(doc.OpenXie(copy, 1), 1);
    RoundView();
    ASSERT_EQ(CountList(doc.pattern.first.next), 2);
    // The merged square lies on the pattern's own: move the own one away first.
    doc.pattern.first.next->flags |= kFlagHidden;
    ExtractSquare();
    doc.pattern.first.next->flags &= ~kFlagHidden;
    ASSERT_EQ(CountList(doc.pattern.pieces), 1);

    // 鞋样扩缩 answered 否 keeps the grading as the merge left it.
    host.AnswerMessageBox(kIdNo);
    doc.OnGrade();
    ExpectEverySizePutOut(3);
  }
}

// The widths above least of the outline paths put out, item by item.
std::vector<float> WidthsAbove(const TOutNode* paths, float least) {
  std::vector<float> widths;
  for (const TOutNode* n = paths; n != nullptr; n = n->next) {
    if (n->Kind() != kOutKindOutline) continue;
    TBoxF b;
    BoundingBox(b, n->points);
    if (b.x1 - b.x0 > least) widths.push_back(b.x1 - b.x0);
  }
  return widths;
}

// A square drawn at base 240 merged into a pattern of the same sizes at base 250, saved with
// its graded copies or without them: the merged part shows at the base its 250 shape, and
// every size puts out as wide as the file's own grading gives, after a reopen too. A second
// 鞋样扩缩 grades it from the 250 shape it now has.
TEST_F(GradedMergeTest, APatternOfAnotherBaseSizeMergesAtTheCurrentBase) {
  for (bool keepGrading : {true, false}) {
    SCOPED_TRACE(keepGrading ? "saved graded" : "saved without the grading");
    Clear(doc.pattern);
    doc.RestartUndoRing();
    RoundView();  // the reopen below fits the view to the pattern
    ASSERT_NE(DrawSquare(), nullptr);
    SetSizesAndGrade(235, 265, 5, 240);
    OutputEverySize();
    const std::vector<float> own = OutlineWidths();  // the file's own grading, size by size
    ASSERT_EQ(own.size(), static_cast<std::size_t>(kSizes));
    const std::string other = File("other.XIE");
    ASSERT_TRUE(Save(other, keepGrading));

    Clear(doc.pattern);
    doc.RestartUndoRing();
    ASSERT_NE(Draw({{6000, 1000}, {8000, 1000}, {8000, 3000}, {6000, 3000}}), nullptr);
    SetSizesAndGrade(235, 265, 5, 250);
    host.boxes.clear();
    ASSERT_EQ(doc.OpenXie(other, 1), 1) << (host.boxes.empty() ? "" : host.boxes[0].text);
    EXPECT_TRUE(host.boxes.empty());
    ASSERT_EQ(CountList(doc.pattern.first.next), 2);
    const TPart& merged = *doc.pattern.first.next->next;
    EXPECT_NEAR(merged.box.x1 - merged.box.x0, own[3], 1) << "the base shows the 250 shape";
    ExpectGradedAtEverySize(merged);
    EXPECT_TRUE(PatternIsValid(doc.pattern));
    EXPECT_EQ(UndoNodes(doc), 1);

    const auto expectFileWidths = [&](const char* when) {
      SCOPED_TRACE(when);
      for (const std::string& b : OutputEverySize()) EXPECT_EQ(b.find("未能输出"), std::string::npos) << b;
      const std::vector<float> widths = WidthsAbove(doc.CurrentPageOf().paths, 3000);
      ASSERT_EQ(widths.size(), own.size());
      for (std::size_t k = 0; k < own.size(); ++k) EXPECT_NEAR(widths[k], own[k], 1) << k;
    };
    expectFileWidths("merged");
    const std::string both = File("both.XIE");
    ASSERT_TRUE(Save(both, true));
    ASSERT_EQ(doc.OpenXie(both, 0), 1);
    expectFileWidths("reopened");
    ASSERT_TRUE(Save(both, false));
    ASSERT_EQ(doc.OpenXie(both, 0), 1);
    doc.OnGrade();
    OutputEverySize();
    const std::vector<float> regraded = WidthsAbove(doc.CurrentPageOf().paths, 3000);
    ASSERT_EQ(regraded.size(), own.size());
    EXPECT_NEAR(regraded[3], own[3], 1) << "graded from the base it stands at";
    for (std::size_t k = 1; k < regraded.size(); ++k) EXPECT_GT(regraded[k], regraded[k - 1] + 10) << k;
  }
}

// A pattern drawn at a base size its own sizes hold, merged into one whose base they do not
// hold, is refused with the tone, the box naming both base sizes; the pattern stays.
TEST_F(GradedMergeTest, AMergeWhoseSizesLackTheCurrentBaseIsRefusedNamingBothBases) {
  ASSERT_NE(DrawSquare(), nullptr);
  SetSizesAndGrade(225, 245, 5, 240);
  const std::string other = File("other.XIE");
  ASSERT_TRUE(Save(other, false));
  Clear(doc.pattern);
  doc.RestartUndoRing();
  ASSERT_NE(Draw({{6000, 1000}, {8000, 1000}, {8000, 3000}, {6000, 3000}}), nullptr);
  SetSizesAndGrade(235, 265, 5, 250);
  doc.PushUndo();
  TPattern before;
  CopyFrom(before, doc.pattern);

  host.boxes.clear();
  tones.tones.clear();
  host.AnswerMessageBox(kIdOk);
  EXPECT_EQ(doc.OpenXie(other, 1), 0);
  ASSERT_EQ(host.boxes.size(), 1u);
  const std::string& text = host.boxes[0].text;
  EXPECT_NE(text.find("不能合入"), std::string::npos) << text;
  EXPECT_NE(text.find("240"), std::string::npos) << text;
  EXPECT_NE(text.find("250"), std::string::npos) << text;
  EXPECT_FALSE(tones.tones.empty());
  EXPECT_TRUE(PatternsEqual(before, doc.pattern));
}

// ---------------------------------------------------------------------------------------
// 叠板

// 叠板 (or 分板) of a graded square (its piece in the strip) with a rectangle drawn over the
// middle of its bottom edge: one undo step leaves the united (or cut) part graded at every
// size, so that every size puts out its own outline; the piece keeps its width, both
// stretches of the cut edge holding it.
TEST_F(GradedMergeTest, StackingOrCuttingAGradedPartKeepsItGradedInOneStep) {
  for (int tool : {164, 132}) {
    SCOPED_TRACE(tool == 164 ? "叠板" : "分板");
    Clear(doc.pattern);
    doc.RestartUndoRing();
    ASSERT_NE(DrawSquare(), nullptr);
    SetSizesAndGrade(235, 265, 5, 250);
    ExtractSquare();
    ASSERT_EQ(CountList(doc.pattern.pieces), 1);
    const TBoxF pieceBox = doc.pattern.pieces->box;
    ASSERT_NEAR(pieceBox.x1 - pieceBox.x0, 4000, 1);
    Start(9);  // 矩形, from below the square to inside it
    ClickAt({2000, 300});
    ClickAt({4000, 1500});
    Run();
    doc.SetTool(0);
    ASSERT_EQ(CountList(doc.pattern.first.next), 2);
    const int snapshots = Snapshots();

    Start(tool);
    ClickAt({1000, 3000});
    ClickAt({3000, 300});
    if (tool == 164) script.Click(W(), 'R', Px({3000, 3000}).x, Px({3000, 3000}).y);
    Run();
    doc.SetTool(0);
    ASSERT_EQ(CountList(doc.pattern.first.next), 1);
    const TPart& made = *doc.pattern.first.next;
    EXPECT_GE(CountList(made.outlineLines), 6);  // the bottom edge in two, the rectangle's part
    EXPECT_EQ(Snapshots(), snapshots + 1);
    ExpectGradedAtEverySize(made);
    EXPECT_NE(doc.pattern.series.flags & kSeriesHasGraded, 0u);
    EXPECT_TRUE(PatternIsValid(doc.pattern));
    ASSERT_EQ(CountList(doc.pattern.pieces), 1);
    const TBoxF after = doc.pattern.pieces->box;
    EXPECT_NEAR(after.x0, pieceBox.x0, 1);
    EXPECT_NEAR(after.x1, pieceBox.x1, 1);

    // Every size of the part is its own outline.
    ExpectEverySizePutOut(0);

    // One undo gives back both parts with their grading.
    doc.UndoFrontScreen();
    ASSERT_EQ(CountList(doc.pattern.first.next), 2);
    ExpectGradedAtEverySize(*doc.pattern.first.next);
  }
}

// A part drawn as one closed outline line has a piece of one segment; 叠板 with a board over
// the middle of one of its edges leaves the line in two stretches, the piece a ring of two
// segments meeting at both ends across the gap. Each end is trimmed where it meets the
// other segment: the piece keeps its whole width and area, at the base and at every size.
TEST_F(GradedMergeTest, APieceOfOneLineStacksWithABoardOverItsEdgeAndKeepsItsWidth) {
  const struct {
    const char* name;
    TPointF corner, other, board;  // the board's corners and a click on its outer edge
  } cases[] = {
      {"over the bottom edge", {2000, 300}, {4000, 1500}, {3000, 300}},
      {"over the right edge", {6000, 2000}, {4500, 4000}, {6000, 3000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Clear(doc.pattern);
    doc.RestartUndoRing();
    Dat().inputKind = 1;
    Start(1);
    for (TPointF p : {TPointF{1000, 1000}, TPointF{5000, 1000}, TPointF{5000, 5000}, TPointF{1000, 5000}}) ClickAt(p);
    script.Click(W(), 'R', Px({1000, 1000}).x, Px({1000, 1000}).y);
    Run();
    ASSERT_EQ(CountList(doc.pattern.first.next), 1);
    ASSERT_EQ(CountList(doc.pattern.first.next->outlineLines), 1);
    SetSizesAndGrade(235, 265, 5, 250);
    Start(112);
    ClickAt({2500, 1000});
    script.Click(W(), 'R', Px({3000, 3000}).x, Px({3000, 3000}).y);
    Run();
    ASSERT_EQ(CountList(doc.pattern.pieces), 1);
    const TPiece& piece = *doc.pattern.pieces;
    const float area = PolygonAreaScan(piece.outline);
    ASSERT_NEAR(area, 4000.0f * 4000.0f, 4000.0f * 20);
    Start(9);
    ClickAt(c.corner);
    ClickAt(c.other);
    Run();
    ASSERT_EQ(CountList(doc.pattern.first.next), 2);
    Start(164);
    ClickAt({1000, 3000});
    ClickAt(c.board);
    script.Click(W(), 'R', Px({3000, 3000}).x, Px({3000, 3000}).y);
    Run();
    doc.SetTool(0);
    ASSERT_EQ(CountList(doc.pattern.first.next), 1);
    ASSERT_EQ(CountList(piece.outlineSegs), 2);
    EXPECT_NEAR(piece.box.x0, 1000, 1);
    EXPECT_NEAR(piece.box.x1, 5000, 1);
    EXPECT_NEAR(piece.box.y0, 1000, 1);
    EXPECT_NEAR(piece.box.y1, 5000, 1);
    EXPECT_NEAR(PolygonAreaScan(piece.outline), area, 4000.0f * 20);
    // Every size of the piece is put out.
    ExpectEverySizePutOut(3);
  }
}

// ---------------------------------------------------------------------------------------
// Reopen

// A pattern with a line taken out by 取线 (Ctrl) into the loose-lines part reopens on the
// layer of its part, not on the loose lines' layer 3.
// A graded pattern saved with its graded copies, 全号显示 on or off, opens showing its base
// size alone, as the display after an open has it, and as its one snapshot has it: an undo
// onto that snapshot shows the graded copies as the live pattern does.
TEST_F(GradedMergeTest, AReopenedGradedPatternShowsItsBaseAsItsSnapshotDoes) {
  ASSERT_NE(DrawSquare(), nullptr);
  SetSizesAndGrade(235, 265, 5, 250);
  for (bool allSizes : {false, true}) {
    SCOPED_TRACE(allSizes ? "saved with every size shown" : "saved with one size shown");
    if (allSizes) Dat().displayFlags |= kShowAllSizes;
    doc.ShowAsDisplayed();
    const std::string path = File("graded.XIE");
    ASSERT_TRUE(Save(path, true));
    ASSERT_EQ(doc.OpenXie(path, 0), 1);
    EXPECT_FALSE(Dat().Shows(kShowAllSizes));
    int shown = 0;
    for (const TLine* l = doc.pattern.first.next->outlineLines; l != nullptr; l = l->next) {
      EXPECT_EQ(l->flags & kFlagHidden, 0u);
      for (const TLine* c = l->graded; c != nullptr; c = c->graded) shown += (c->flags & kFlagHidden) == 0 ? 1 : 0;
    }
    EXPECT_EQ(shown, 0);
    TPattern restored;
    doc.CopyCurrentSnapshotAsRestored(restored);
    TCompareOptions options;
    options.skipModified = true;
    for (const std::string& t : ComparePatterns(restored, doc.pattern, options)) ADD_FAILURE() << t;
  }
}

TEST_F(GradedMergeTest, AReopenedPatternShowsTheLowestLayerWithAPart) {
  ASSERT_NE(DrawSquare(), nullptr);
  Start(169);
  ClickAt({5000, 3000}, KeyStateCtrl);
  Run();
  doc.SetTool(0);
  ASSERT_EQ(CountList(doc.pattern.first.innerLines), 1);
  const std::string path = File("taken.XIE");
  ASSERT_TRUE(Save(path, false));
  Dat().currentLayer = 2;
  ASSERT_EQ(doc.OpenXie(path, 0), 1);
  EXPECT_EQ(Dat().currentLayer, 0);
}

}  // namespace

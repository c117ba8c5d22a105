// The front screen at a size other than the base: the measures name the size they measured
// and take every size by one rule, a reopened pattern stands on its base size, and an undo
// keeps the size the user stands on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "geometry/arcs.h"
#include "geometry/chain.h"
#include "geometry/polygon.h"
#include "model/cutsettings.h"
#include "model/elements.h"
#include "model/frontstate.h"
#include "model/grade.h"
#include "model/line.h"
#include "model/outline.h"
#include "model/pattern.h"
#include "model/patternq.h"
#include "model/propagate.h"
#include "model/series.h"
#include "model/text.h"
#include "platform/dialogs.h"
#include "platform/system.h"
#include "resources/attrdialogs.h"
#include "resources/correctdialog.h"
#include "tests/document/output_wait.h"
#include "tests/document/tool_fixture.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/platform/fakes.h"
#include "tests/support/validate.h"

namespace {

namespace fs = std::filesystem;

constexpr float kSeam = 500;  // 5 mm seam allowance on every outline line

std::vector<TPointF> Strokes(const TPolyline* chain) {
  std::vector<TPointF> all;
  for (; chain != nullptr; chain = chain->next) all.insert(all.end(), chain->points.begin(), chain->points.end());
  return all;
}

class ShownSizeTest : public TCanvasDocTest {
 protected:
  ShownSizeTest() : TCanvasDocTest("shown-size-canvas") {}

  void SetUp() override {
    TCanvasDocTest::SetUp();
    displayFlags_ = Dat().displayFlags;
  }
  void TearDown() override {
    Dat().displayFlags = displayFlags_;
    TCanvasDocTest::TearDown();
  }

  static void ShowAllSizes(bool on) {
    if (on) Dat().displayFlags |= kShowAllSizes;
    else Dat().displayFlags &= ~kShowAllSizes;
  }

  // A square part (1000, 1000)-(5000, 5000) on layer 0 with a 5 mm seam allowance outside
  // every outline line (its outline rebuilt as the seam tool leaves it), a size label and a
  // text "##号"; sizes 200 to 240 by 10, base 220 (index 2), name template "鞋样##"; graded
  // through the document, standing on the base size, with one snapshot of it.
  TPart& GradedSquare() {
    TPart& part = Square();
    doc.GradePattern();
    EXPECT_NE(doc.pattern.series.flags & kSeriesHasGraded, 0u);
    EXPECT_EQ(doc.pattern.series.current, 2);
    doc.PushUndo();
    return part;
  }
  // The square above before it is graded.
  TPart& Square() {
    PatternBuilder b(doc.pattern);
    b.Steps(250, 250, 10, 5)
        .Sizes(200, 240, 10, 220)
        .Part(0)
        .BasePoint({3000, 3000})
        .Line({{1000, 1000}, {5000, 1000}})
        .Line({{5000, 1000}, {5000, 5000}})
        .Line({{5000, 5000}, {1000, 5000}})
        .Closed();
    doc.pattern.series.nameTemplate = Utf8ToGbk("鞋样##");
    TPart& part = b.CurrentPart();
    for (TLine* l = part.outlineLines; l; l = l->next) {
      l->SetCurveType(4);
      Regenerate(*l);
    }
    UpdateOutline(part);
    EXPECT_NE(part.flags & kPartCcw, 0u);
    for (TLine* l = part.outlineLines; l; l = l->next) {
      l->offsetDist = kSeam;  // counter-clockwise: a positive width lies outside
      RebuildOffset(*l);
    }
    BuildSeamOutline(part);
    TSizeLabel* label = NewSizeLabel(part.sizeLabels);
    label->x = 2000;
    label->y = 4000;
    TText* text = NewText(part.texts);
    text->text = Utf8ToGbk("##号");
    text->x = 2000;
    text->y = 2000;
    text->charWidth = text->charHeight = 300;
    text->flags = kTextHorizontal;
    RelayoutSizeNames(doc.pattern);
    return part;
  }

  // Steps the shown size as the parameter panel's current-size field does.
  void StepSize(int step) {
    DocScope scope(doc);
    doc.par.StepCurrentSize(step);
  }
  // A key on the canvas (PageDown, PageUp: the regrade keys; the page is a printer's, so
  // they build and mark only).
  void PressKey(uint32_t key, uint32_t keys = 0) {
    doc.pages[0].cut.flags &= ~kCutDirect;
    doc.pages[1].cut.flags &= ~kCutDirect;
    script.Key(W(), key, keys);
    Run();
  }
  // The hidden flag of every line of the part and of each of its graded copies, in order.
  static std::vector<bool> Hidden(const TPart& part) {
    std::vector<bool> hidden;
    for (const TLine* list : {part.outlineLines, part.innerLines})
      for (const TLine* l = list; l; l = l->next)
        for (const TLine* c = l; c; c = c->graded) hidden.push_back((c->flags & kFlagHidden) != 0);
    return hidden;
  }

  // The text of the box a click of the measuring tool at the pixel shows.
  std::string MeasureBox(TPointI at, uint32_t keys = 0) {
    Start(31);
    host.boxes.clear();
    host.AnswerMessageBox(kIdOk);
    script.Move(W(), at.x, at.y).Click(W(), 'L', at.x, at.y, keys);
    Run();
    EXPECT_EQ(host.boxes.size(), 1u);
    return host.boxes.empty() ? std::string() : host.boxes[0].text;
  }
  // The first figure of a report: the number after its first colon (either kind).
  static float Figure(const std::string& text) {
    const std::size_t ascii = text.find(':');
    const std::size_t wide = text.find("：");
    const std::size_t at = ascii < wide ? ascii + 1 : wide + std::string("：").size();
    return std::stof(text.substr(at));
  }
  static std::string LastLine(const std::string& text) { return text.substr(text.rfind('\n') + 1); }
  static float Quantity(const TPart& part) {
    return static_cast<float>(((part.flags & kPartPieceCountMask) >> kPartPieceCountShift) + 1);
  }
  static TPointI Px(TPointF w) { return {static_cast<int>(w.x / 10), kHeight - static_cast<int>(w.y / 10)}; }

  // The square's seam outline at size index k worked out from its net extents at that size:
  // each side pushed out by the seam, the corners cut where the offset sides' ends meet.
  static float ExpectedSeamArea(const TPart& part, int k) {
    std::vector<TPointF> net;
    for (const TLine* l = part.outlineLines; l; l = l->next) {
      const TLine* copy = k >= 0 ? GradedCopyAt(*l, k) : l;
      net.insert(net.end(), copy->points.begin(), copy->points.end());
    }
    TBoxF box{};
    BoundingBox(box, net);
    const float w = box.x1 - box.x0 + 2 * kSeam;
    const float h = box.y1 - box.y0 + 2 * kSeam;
    return (w * h - 2 * kSeam * kSeam) / 1e6f;  // cm²
  }

  // The pixel of the canvas at world point p.
  TPointI Pixel(TPointF p) const { return doc.WorldToScreen(p); }
  // A point a third along the line's rendered points.
  static TPointF Third(const TLine& line) {
    const TPointF a = line.points.front(), b = line.points.back();
    return {a.x + (b.x - a.x) / 3, a.y + (b.y - a.y) / 3};
  }
  // Whether the scene shows anything but the background within a pixel of p.
  bool Drawn(TPointF p) const {
    const TPointI q = doc.WorldToBuffer(p);
    const TBitmap& scene = doc.buffers.sceneBitmap;
    const TColour empty = scene.Pixel(2, 2);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (scene.Pixel(q.x + dx, q.y + dy) != empty) return true;
    return false;
  }
  // The line tool picks the line at p: its first click takes a step.
  bool Picks(int tool, TPointF p) {
    Start(tool);
    const TPointI at = Pixel(p);
    script.Move(W(), at.x, at.y).Click(W(), 'L', at.x, at.y);
    Run();
    const bool picked = doc.step == 1;
    if (doc.step != 0) doc.CancelStep();
    doc.SetTool(0);
    return picked;
  }
  // With 全号显示 off: every outline and inner line of the pattern's parts shows at the base
  // (its copies hidden), is drawn, and 截角 (inner lines), 取代 and 平行 pick it.
  void ExpectEveryLineShownAndPicked(const char* step) {
    for (TPart* part = doc.pattern.first.next; part; part = part->next)
      for (TLine* list : {part->outlineLines, part->innerLines})
        for (TLine* l = list; l; l = l->next) {
          EXPECT_EQ(l->flags & kFlagHidden, 0u) << step;
          for (const TLine* c = l->graded; c; c = c->graded) EXPECT_NE(c->flags & kFlagHidden, 0u) << step;
          const TPointF at = Third(*l);
          EXPECT_TRUE(Drawn(at)) << step;
          EXPECT_TRUE(Picks(165, at)) << step << " 取代";
          EXPECT_TRUE(Picks(170, at)) << step << " 平行";
          if (list == part->innerLines) {
            EXPECT_TRUE(Picks(105, at)) << step << " 截角";
          }
        }
  }

  // The square (with an inner line when given) graded by the grading command (鞋样扩缩)
  // with 全号显示 off, standing on its base size.
  TPart& SquareGradedByCommand(std::initializer_list<TPointF> inner = {}) {
    ShowAllSizes(false);
    TPart& part = Square();
    if (inner.size() > 0) AddStraightInner(part, inner);
    doc.PushUndo();
    doc.OnGrade();
    EXPECT_TRUE(HasGradedCopies(doc.pattern));
    return part;
  }
  // 原样修正: a click on nothing, the two values typed, 确认.
  void CorrectWholePattern(const char* length, const char* girth) {
    Start(115);
    host.OnNextDialog([=](TDialog& d) {
      d.UserSetText(kCorrectValue1, length);
      d.UserSetText(kCorrectValue2, girth);
      d.UserClick(kIdOk);
    });
    script.Move(W(), 700, 550).Click(W(), 'L', 700, 550);
    Run();
    doc.SetTool(0);
  }
  // The pattern saved to a file of its own (its grading kept when asked: 扩缩保存) and opened.
  bool SaveAndReopen(bool keepGrading) {
    const fs::path dir = fs::temp_directory_path() / ("qolm-shown-size-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "shoe.XIE").string();
    if (keepGrading) doc.pattern.series.flags |= kSeriesSaveGraded;
    else doc.pattern.series.flags &= ~kSeriesSaveGraded;
    const bool done = doc.SaveXie(path, 0) == 1 && doc.OpenXie(path, 0) == 1;
    fs::remove_all(dir);
    return done;
  }

  // The strokes of the text laid out as shown.
  static std::vector<TPointF> LaidOutAs(const TText& t, const std::string& shown) {
    TText c;
    c.text = shown;
    c.x = t.x, c.y = t.y, c.angle = t.angle;
    c.charWidth = t.charWidth, c.charHeight = t.charHeight, c.flags = t.flags;
    Layout(nullptr, c);
    return Strokes(c.chain);
  }

 private:
  uint32_t displayFlags_ = 0;
};

// ---------------------------------------------------------------------------------------
// Measures

TEST_F(ShownSizeTest, TheAreaTakesTheSeamAllowanceAtEverySizeAndNamesTheSize) {
  TPart& part = GradedSquare();
  const TPointI empty{700, 550};
  struct Row {
    const char* name;
    bool allSizes;
    int index;  // current size index
    int measured;  // the size index measured, -1 the lines themselves
    const char* size;
  };
  const Row rows[] = {
      {"base", true, 2, -1, "220#"},
      {"larger", true, 3, 3, "230#"},
      {"largest", true, 4, 4, "240#"},
      {"smaller", true, 1, 1, "210#"},
      // The canvas shows the base with all sizes off: so does the measure, and says so.
      {"all sizes off", false, 4, -1, "220#"},
  };
  std::vector<float> areas;
  for (const Row& r : rows) {
    ShowAllSizes(r.allSizes);
    StepSize(r.index - doc.pattern.series.current);
    ASSERT_EQ(doc.pattern.series.current, r.index) << r.name;
    const std::string text = MeasureBox(empty);
    EXPECT_EQ(text.rfind("总面积:", 0), 0u) << r.name;
    EXPECT_EQ(LastLine(text), r.size) << r.name;
    const float want = ExpectedSeamArea(part, r.measured) * Quantity(part);
    EXPECT_NEAR(Figure(text), want, want * 0.005f) << r.name << ": " << text;
    areas.push_back(Figure(text));
  }
  EXPECT_LT(areas[3], areas[0]);
  EXPECT_GT(areas[1], areas[0]);
  EXPECT_GT(areas[2], areas[1]);

  // A line edit rebuilds the base outline without the allowance: the base reads the same.
  UpdateOutline(part);
  ShowAllSizes(true);
  StepSize(2 - doc.pattern.series.current);
  EXPECT_NEAR(Figure(MeasureBox(empty)), areas[0], areas[0] * 1e-4f);

  // Sizes without copies (the copies gone, the series kept): the lines are what is measured.
  StepSize(1);
  for (TPart* p = &doc.pattern.first; p; p = p->next) ClearGraded(*p);
  doc.pattern.series.flags &= ~kSeriesHasGraded;
  const std::string text = MeasureBox(empty);
  EXPECT_EQ(LastLine(text), "220#");
  EXPECT_NEAR(Figure(text), areas[0], areas[0] * 1e-4f);
}

TEST_F(ShownSizeTest, ThePartAndLineReportsNameTheSizeTheyMeasured) {
  TPart& part = GradedSquare();
  ShowAllSizes(true);
  StepSize(1);  // 230
  const TLine& right = *part.outlineLines->next;
  const TLine& shown = *GradedCopyAt(right, 3);
  ASSERT_EQ(shown.flags & kFlagHidden, 0u);
  const TPointF middle{(shown.points.front().x + shown.points.back().x) / 2,
                       (shown.points.front().y + shown.points.back().y) / 2};

  // The part: its seam outline at 230, as the layer's area takes it.
  const std::string partBox = MeasureBox({300, 300}, KeyStateAlt);
  EXPECT_EQ(partBox.rfind("净耗料:", 0), 0u) << partBox;
  EXPECT_NEAR(Figure(partBox), ExpectedSeamArea(part, 3), ExpectedSeamArea(part, 3) * 0.005f);
  EXPECT_EQ(LastLine(partBox), "230#");

  // A line: the copy the nest shows, with its size.
  const std::string lineBox = MeasureBox(Px(middle), KeyStateCtrl);
  EXPECT_EQ(lineBox.rfind("弧    长：", 0), 0u) << lineBox;
  EXPECT_NEAR(Figure(lineBox), PolylineLength(shown.points) / 1000, 0.01f);
  EXPECT_EQ(LastLine(lineBox), "230#");

  // Without sizes a box is as it was.
  Clear(doc.pattern);
  PatternBuilder(doc.pattern).Part(0).Line({{1000, 1000}, {5000, 1000}}).Line({{5000, 1000}, {5000, 5000}}).Closed();
  EXPECT_EQ(MeasureBox({700, 550}).find('\n'), std::string::npos);
}

// ---------------------------------------------------------------------------------------
// Reopen

TEST_F(ShownSizeTest, APatternSavedAtAGradedSizeReopensOnItsBaseSize) {
  ShowAllSizes(true);  // the graded size shown, its "##" text too
  TPart& saved = GradedSquare();
  // What the label and the text show on the base size.
  const std::vector<TPointF> label = Strokes(saved.sizeLabels->chain);
  const std::vector<TPointF> text = Strokes(saved.texts->chain);
  StepSize(2);  // 240
  ASSERT_NE(Strokes(saved.texts->chain), text);
  const fs::path dir = fs::temp_directory_path() / ("qolm-shown-size-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "shoe.XIE").string();
  ASSERT_EQ(doc.SaveXie(path, 0), 1);
  ASSERT_EQ(doc.OpenXie(path, 0), 1);
  fs::remove_all(dir);

  const TSizeSeries& s = doc.pattern.series;
  ASSERT_EQ(s.count, 5);
  EXPECT_EQ(s.current, BaseIndex(s));
  EXPECT_EQ(doc.undo.current->pattern.series.current, BaseIndex(s));
  const TPart& part = *doc.pattern.first.next;
  ASSERT_NE(part.sizeLabels, nullptr);
  ASSERT_NE(part.texts, nullptr);
  EXPECT_EQ(Strokes(part.sizeLabels->chain), label);
  EXPECT_EQ(Strokes(part.texts->chain), text);
  EXPECT_EQ(part.texts->text, Utf8ToGbk("##号"));  // the placeholder travels on
}

// ---------------------------------------------------------------------------------------
// Undo

TEST_F(ShownSizeTest, UndoAndRedoKeepTheSizeTheUserStandsOn) {
  ShowAllSizes(true);
  GradedSquare();
  StepSize(1);  // 230: two edits are made here
  AddStraightInner(*doc.pattern.first.next, {{2000, 3000}, {4000, 3000}});
  doc.PushUndo();
  AddStraightInner(*doc.pattern.first.next, {{2000, 3500}, {4000, 3500}});
  doc.PushUndo();
  StepSize(-1);  // back to 220
  const std::vector<TPointF> at220 = Strokes(doc.pattern.first.next->texts->chain);

  auto expectOnBase = [&](const char* step) {
    const TSizeSeries& s = doc.pattern.series;
    EXPECT_EQ(s.current, 2) << step;
    EXPECT_EQ(Strokes(doc.pattern.first.next->texts->chain), at220) << step;
    // The nest at the base size: every copy shown, the base lines hidden.
    const TLine& line = *doc.pattern.first.next->outlineLines;
    EXPECT_NE(line.flags & kFlagHidden, 0u) << step;
    for (int k = 0; k < s.count; ++k) EXPECT_EQ(GradedCopyAt(line, k)->flags & kFlagHidden, 0u) << step << " copy " << k;
  };
  doc.UndoFrontScreen();
  EXPECT_EQ(CountList(doc.pattern.first.next->innerLines), 1);
  expectOnBase("undo");
  doc.RedoFrontScreen();
  EXPECT_EQ(CountList(doc.pattern.first.next->innerLines), 2);
  expectOnBase("redo");
}

// The "##" text shows the size the regrade keys step to, as the panel's size field does,
// and an undo or redo at that size leaves it as it shows.
TEST_F(ShownSizeTest, TheSizeTextShowsWhatItShowedThroughUndoAndRedo) {
  ShowAllSizes(true);
  GradedSquare();
  const TText& text = *doc.pattern.first.next->texts;
  const std::vector<TPointF> at220 = Strokes(text.chain);
  StepSize(1);
  const std::vector<TPointF> at230 = Strokes(text.chain);
  StepSize(-1);
  ASSERT_NE(at230, at220);

  PressKey(KeyNext);  // 230#
  ASSERT_EQ(doc.pattern.series.current, 3);
  const std::vector<TPointF> shown = Strokes(doc.pattern.first.next->texts->chain);
  EXPECT_EQ(shown, at230);
  AddStraightInner(*doc.pattern.first.next, {{2000, 3000}, {4000, 3000}});
  doc.PushUndo();
  doc.UndoFrontScreen();
  EXPECT_EQ(doc.pattern.series.current, 3);
  EXPECT_EQ(Strokes(doc.pattern.first.next->texts->chain), shown) << "undo";
  doc.RedoFrontScreen();
  EXPECT_EQ(Strokes(doc.pattern.first.next->texts->chain), shown) << "redo";
  host.AnswerMessageBox(kIdOk);  // the new inner line has no graded copies to output
  PressKey(KeyPrior);  // back on the base 220#
  EXPECT_EQ(doc.pattern.series.current, 2);
  EXPECT_EQ(Strokes(doc.pattern.first.next->texts->chain), at220);
  doc.UndoFrontScreen();
  EXPECT_EQ(Strokes(doc.pattern.first.next->texts->chain), at220) << "undo on the base";
}

// PageDown on the front screen to the next size with no cutter behind the port (the
// failure told and answered), then 换码修正 there, which clears the grading: Ctrl+Z gives
// back the grading standing on the size the edit was made on, not the one before PageDown.
TEST_F(ShownSizeTest, UndoOfAnEditAtASizeTheRegradeKeyReachedStaysOnThatSize) {
  // A profile of its own: tests running beside this one write the shared one.
  TTempProgramFolder folder;
  ShowAllSizes(true);
  GradedSquare();
  WriteProfileString("Ports", "LPT2", folder.Path() + "none/lpt2");  // cannot be opened
  PLTC& page = doc.pages[0];
  page.cut.flags |= kCutDirect;
  page.cut.portIndex = 2;
  host.AnswerMessageBox(kIdOk);  // the port's failure
  script.Key(W(), KeyNext);
  Run();
  ASSERT_TRUE(WaitOutputIdle(doc));
  ASSERT_EQ(doc.pattern.series.current, 3);
  ASSERT_EQ(host.boxes.size(), 1u);

  Start(115);  // 修正: a click inside the part, 确定换码修正吗？ 是
  host.AnswerMessageBox(kIdYes);
  const TPointI at = Pixel({3000, 3000});
  script.Move(W(), at.x, at.y).Click(W(), 'L', at.x, at.y);
  Run();
  doc.SetTool(0);
  ASSERT_FALSE(HasGradedCopies(doc.pattern));

  doc.UndoFrontScreen();
  EXPECT_TRUE(HasGradedCopies(doc.pattern));
  EXPECT_EQ(doc.pattern.series.current, 3);
  doc.RedoFrontScreen();
  EXPECT_FALSE(HasGradedCopies(doc.pattern));
  doc.UndoFrontScreen();
  EXPECT_EQ(doc.pattern.series.current, 3);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

// PageDown on a page that stays empty (the only part hidden by 隐藏): each size it moves to
// is a step of the page's ring, so that Ctrl+Z and Ctrl+Y on the back screen bring the
// sizes back in turn.
TEST_F(ShownSizeTest, TheRegradeKeyOverAnEmptyPageIsAStepOfThePage) {
  GradedSquare();
  Start(141);  // 隐藏
  const TPointI at = Pixel({3000, 3000});
  script.Move(W(), at.x, at.y).Click(W(), 'L', at.x, at.y);
  Run();
  doc.SetTool(0);
  ASSERT_NE(doc.pattern.first.next->flags & kFlagHidden, 0u);
  PressKey(KeyNext);
  PressKey(KeyNext);
  ASSERT_EQ(doc.pattern.series.current, 4);
  EXPECT_EQ(doc.pages[0].paths, nullptr);
  doc.UndoBackScreen();
  EXPECT_EQ(doc.pattern.series.current, 3);
  doc.UndoBackScreen();
  EXPECT_EQ(doc.pattern.series.current, 2);
  doc.RedoBackScreen();
  doc.RedoBackScreen();
  EXPECT_EQ(doc.pattern.series.current, 4);
}

// Undo and redo of the grading itself, standing on a size with 全号显示 on (turned on after
// grading, which is no undo step): after the redo the size and the nest are as before the
// undo, on the base size and off it.
TEST_F(ShownSizeTest, ARedoOfTheGradingStandsWhereTheUndoLeftIt) {
  for (int stood : {3, 2}) {
    SCOPED_TRACE(stood);
    Clear(doc.pattern);
    doc.RestartUndoRing();
    ShowAllSizes(false);
    Square();
    doc.PushUndo();
    doc.OnGrade();
    ASSERT_NE(doc.pattern.series.flags & kSeriesHasGraded, 0u);
    doc.ToggleAllSizes();
    ASSERT_TRUE(Dat().Shows(kShowAllSizes));
    StepSize(stood - doc.pattern.series.current);
    const TPart& part = *doc.pattern.first.next;
    const std::vector<bool> hidden = Hidden(part);
    const std::vector<TPointF> text = Strokes(part.texts->chain);

    doc.UndoFrontScreen();
    EXPECT_FALSE(HasGradedCopies(doc.pattern));
    doc.RedoFrontScreen();
    ASSERT_TRUE(HasGradedCopies(doc.pattern));
    EXPECT_EQ(doc.pattern.series.current, stood);
    EXPECT_EQ(Hidden(*doc.pattern.first.next), hidden);
    EXPECT_EQ(Strokes(doc.pattern.first.next->texts->chain), text);
    // The next edit's undo keeps that size as any other.
    AddStraightInner(*doc.pattern.first.next, {{2000, 3000}, {4000, 3000}});
    doc.PushUndo();
    doc.UndoFrontScreen();
    EXPECT_EQ(doc.pattern.series.current, stood);
    EXPECT_TRUE(PatternIsValid(doc.pattern));
  }
}

// 原样修正 with 全号显示 on, then 全号显示 off, Ctrl+Z and Ctrl+Y on a pattern graded by the
// grading command: after each step the canvas shows every line at the base size.
TEST_F(ShownSizeTest, UndoAndRedoShowTheLinesAsTheDisplayHasThemNow) {
  Dat().displayFlags &= ~kShowGrid;
  SquareGradedByCommand({{2000, 3000}, {4000, 3500}});
  doc.ToggleAllSizes();
  ASSERT_TRUE(Dat().Shows(kShowAllSizes));
  const int snapshots = Snapshots();
  CorrectWholePattern("10", "0");
  ASSERT_EQ(Snapshots(), snapshots + 1);
  doc.ToggleAllSizes();
  ASSERT_FALSE(Dat().Shows(kShowAllSizes));
  ExpectEveryLineShownAndPicked("全号显示 off");
  doc.UndoFrontScreen();
  ExpectEveryLineShownAndPicked("undo");
  doc.RedoFrontScreen();
  ExpectEveryLineShownAndPicked("redo");
  // And with 全号显示 on again, the steps show the nest.
  doc.ToggleAllSizes();
  doc.UndoFrontScreen();
  const TLine& line = *doc.pattern.first.next->outlineLines;
  EXPECT_NE(line.flags & kFlagHidden, 0u);
  for (const TLine* c = line.graded; c; c = c->graded) EXPECT_EQ(c->flags & kFlagHidden, 0u);
}

// An ellipse drawn at the base with 全号显示 on has no copies of its own: it stays shown
// through its undo and redo, and through the undo and redo of the next edit, as it was drawn.
TEST_F(ShownSizeTest, ARecordDrawnWithEverySizeShownStaysShownThroughUndoAndRedo) {
  SquareGradedByCommand();
  doc.ToggleAllSizes();
  ASSERT_TRUE(Dat().Shows(kShowAllSizes));
  Start(8);  // 椭圆
  for (const TPointF p : {TPointF{3000, 3000}, TPointF{3600, 3400}}) {
    const TPointI at = Pixel(p);
    script.Move(W(), at.x, at.y).Click(W(), 'L', at.x, at.y);
  }
  Run();
  ASSERT_EQ(doc.step, 0);
  doc.SetTool(0);
  const auto drawnShown = [&](const char* when) {
    SCOPED_TRACE(when);
    int drawn = 0;
    for (const TLine* l = doc.pattern.first.next->innerLines; l != nullptr; l = l->next) {
      if (l->graded != nullptr) continue;
      ++drawn;
      EXPECT_EQ(l->flags & kFlagHidden, 0u);
    }
    EXPECT_GT(drawn, 0);
  };
  drawnShown("drawn");
  doc.UndoFrontScreen();
  doc.RedoFrontScreen();
  drawnShown("undone and redone");
  AddStraightInner(*doc.pattern.first.next, {{1500, 1500}, {2500, 1500}});  // an edit
  doc.PushUndo();
  doc.UndoFrontScreen();
  drawnShown("the next edit undone");
}

// 靠齐 ended with the right button leaves 全号显示 as the user had it: on, with the graded size
// still shown, when it was on; off again when the tool switched it on. Before a save and
// after a reopen.
TEST_F(ShownSizeTest, AligningEndsWithTheSizesShownAsBefore) {
  SquareGradedByCommand();
  auto align = [&](bool allSizes, const char* when) {
    SCOPED_TRACE(when);
    if (Dat().Shows(kShowAllSizes) != allSizes) doc.ToggleAllSizes();
    StepSize(3 - doc.pattern.series.current);  // 230
    const std::vector<bool> hidden = Hidden(*doc.pattern.first.next);
    Start(126);
    const TPointI at = Pixel({3000, 3000});
    script.Move(W(), at.x, at.y).Click(W(), 'L', at.x, at.y);
    Run();
    ASSERT_EQ(doc.step, 1);
    EXPECT_TRUE(Dat().Shows(kShowAllSizes));
    script.Click(W(), 'R', at.x, at.y);
    Run();
    EXPECT_EQ(doc.step, 0);
    EXPECT_EQ(Dat().Shows(kShowAllSizes), allSizes);
    EXPECT_EQ(Hidden(*doc.pattern.first.next), hidden);
    EXPECT_EQ(doc.pattern.series.current, 3);
    doc.SetTool(0);
  };
  align(true, "on, before the save");
  align(false, "off, before the save");
  ASSERT_TRUE(SaveAndReopen(true));
  ASSERT_TRUE(HasGradedCopies(doc.pattern));
  align(true, "on, after a reopen");
  align(false, "off, after a reopen");
}


// With 全号显示 off the canvas shows the base at every size of the panel: the "##" text, the
// lines, the size label and the measures agree on it, through the regrade keys, the panel's
// size field and an edit of the part; 全号显示 on shows the size stepped to, text and all.
TEST_F(ShownSizeTest, WithAllSizesOffEverythingShownIsTheBase) {
  SquareGradedByCommand();
  const TPart& part = *doc.pattern.first.next;
  const std::vector<TPointF> label = Strokes(part.sizeLabels->chain);
  const std::string base = ShownText(&doc.pattern.series, *part.texts);  // "22号"
  const std::string area = MeasureBox({700, 550});
  ASSERT_EQ(LastLine(area), "220#");
  auto expectBase = [&](const char* when) {
    SCOPED_TRACE(when);
    const TPart& p = *doc.pattern.first.next;
    EXPECT_EQ(Strokes(p.texts->chain), LaidOutAs(*p.texts, base));
    EXPECT_EQ(Strokes(p.sizeLabels->chain), label);
    for (const TLine* l = p.outlineLines; l; l = l->next) EXPECT_EQ(l->flags & kFlagHidden, 0u);
    const std::string measured = MeasureBox({700, 550});
    EXPECT_EQ(LastLine(measured), "220#");
    EXPECT_EQ(Figure(measured), Figure(area));
    doc.SetTool(0);
  };
  PressKey(KeyNext);
  ASSERT_EQ(doc.pattern.series.current, 3);
  expectBase("PageDown to 230#");
  StepSize(1);
  ASSERT_EQ(doc.pattern.series.current, 4);
  expectBase("the panel at 240#");
  // A part rebuilt at that size (原样修正 of the girth) lays its text out again.
  CorrectWholePattern("0", "1");
  const TText& text = *doc.pattern.first.next->texts;
  EXPECT_EQ(Strokes(text.chain), LaidOutAs(text, base));
  doc.ToggleAllSizes();
  const std::string at240 = ShownText(&doc.pattern.series, text);
  EXPECT_NE(at240, base);
  EXPECT_EQ(Strokes(text.chain), LaidOutAs(text, at240));
  doc.ToggleAllSizes();
  EXPECT_EQ(Strokes(text.chain), LaidOutAs(text, base));
}


// The bottom strip's current motif cell: a 2 mm circle about its reference point.
class TCircleCellShell : public TShellRecorder {
 public:
  TPolyline* CurrentCellPolylines(TPointF& reference) override {
    reference = {0, 0};
    TPolyline* circle = NewPolyline();
    EllipsePolygon(circle->points, 200, 200);
    return circle;
  }
};

// The hidden flag of every stitch mark and motif of the part and of each of its copies.
std::vector<bool> MarksHidden(const TPart& part) {
  std::vector<bool> hidden;
  for (const TDZ* m = part.stitchMarks; m; m = m->next)
    for (const TDZ* c = m; c; c = c->graded) hidden.push_back((c->flags & kFlagHidden) != 0);
  for (const TMotif* m = part.motifs; m; m = m->next)
    for (const TMotif* c = m; c; c = c->graded) hidden.push_back((c->flags & kFlagHidden) != 0);
  return hidden;
}

// A stitch mark or motif put in where 全号显示 shows a graded size, by each tool that puts
// one in, lies there in that size and is graded with its part: its base where the grading
// takes it from, a copy in every size. So it shows where it was put in at that size, and
// where the grading has it at every other and at the base, through undo and redo, a save and
// reopen with or without the grading kept, and a new grading.
class PutInAtAGradedSizeTest : public ShownSizeTest {
 protected:
  void SetUp() override {
    ShownSizeTest::SetUp();
    InitOutputSetup(doc.front.setup);  // the program's digitizer buttons and cut flags
  }

  static constexpr int kShown = 4;  // 240

  // A mouse move without keys after a step that held some, so that none counts as held.
  void MoveWithoutKeys() {
    script.Move(W(), 5, 5);
    Run();
  }

 public:
  struct Route {
    const char* name;
    bool motif;  // it puts in motifs, else stitch marks
    // Puts its records in at the shown size; the places they were put in, in list order.
    std::vector<TPointF> (PutInAtAGradedSizeTest::*putIn)();
  };

  std::vector<TPointF> Traced() {
    const TPointF placed{4700, 4600};
    Start(1);
    Dat().inputKind = 3;  // 定针
    script.Click(W(), 'L', Pixel(placed).x, Pixel(placed).y);
    Run();
    doc.SetTool(0);
    return {placed};
  }
  std::vector<TPointF> MeasuredWithShift() {
    const TPointF press{2000, 2500}, release{4000, 4200};
    Start(31);
    script.Move(W(), Pixel(press).x, Pixel(press).y).Drag(W(), 'L', Pixel(press), Pixel(release), 4, KeyStateShift);
    Run();
    doc.SetTool(0);
    return {press, release};
  }
  std::vector<TPointF> NeedleSizeWithCtrl() {
    const TLine& ring = *doc.pattern.first.next->innerLines;
    const TLine& shown = *GradedCopyAt(ring, kShown);
    const TPointF edge{(shown.points[0].x + shown.points[1].x) / 2, (shown.points[0].y + shown.points[1].y) / 2};
    const TPointF centre = Centre(shown);  // the line goes
    Start(130);
    script.Click(W(), 'L', Pixel(edge).x, Pixel(edge).y, KeyStateCtrl);
    Run();
    doc.SetTool(0);
    return {centre};
  }
  std::vector<TPointF> LinesMadeAMotif() {
    const TLine& ring = *doc.pattern.first.next->innerLines;
    const TLine& shown = *GradedCopyAt(ring, kShown);
    const TPointF edge{(shown.points[0].x + shown.points[1].x) / 2, (shown.points[0].y + shown.points[1].y) / 2};
    doc.SetTool(0);
    script.Click(W(), 'L', Pixel(edge).x, Pixel(edge).y, KeyStateCtrl);  // selects the ring
    Run();
    EXPECT_NE(ring.flags & kFlagSelected, 0u);
    const TPointF centre = Centre(shown);
    doc.MakeMotifFromSelectedLines();
    return {centre};
  }
  std::vector<TPointF> Motif() {
    TCircleCellShell cell;
    const TPointF placed{3500, 4300};
    Start(1);
    Dat().inputKind = 7;  // 图案
    script.Click(W(), 'L', Pixel(placed).x, Pixel(placed).y).Key(W(), KeyReturn);
    Run();
    doc.SetTool(0);
    return {placed};
  }

 protected:
  static TPointF Centre(const TLine& line) {
    TBoxF box{};
    BoundingBox(box, line.points);
    return {(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
  }
  template <class T>
  static const T* CopyAt(const T& record, int k) {
    const T* c = record.graded;
    for (int i = 0; i < k && c; ++i) c = c->graded;
    return c;
  }

  void ShowAt(int index) {
    if (!Dat().Shows(kShowAllSizes)) doc.ToggleAllSizes();
    StepSize(index - doc.pattern.series.current);
  }

  // Every record of the list: put in at its place at the shown size; in every size where the
  // grading takes its base; shown at each size, with the nest at the base size and alone at
  // the base with 全号显示 off; a motif's shape with its anchor. And the part shown as a
  // reopen shows it.
  template <class T>
  void ExpectPlaced(const T* list, const std::vector<TPointF>& placed, const char* when) {
    SCOPED_TRACE(when);
    const TPart& part = *doc.pattern.first.next;
    ASSERT_EQ(CountList(list), static_cast<int>(placed.size()));
    std::size_t i = 0;
    for (const T* r = list; r; r = r->next, ++i) {
      SCOPED_TRACE(i);
      ASSERT_NE(r->basePoint, nullptr);
      int copies = 0;
      for (const T* c = r->graded; c; c = c->graded, ++copies) {
        const TPointF want = GradedAlongAxis(*part.basePoints, *r->basePoint, copies, {r->x, r->y});
        EXPECT_NEAR(c->x, want.x, 0.5f) << "size " << copies;
        EXPECT_NEAR(c->y, want.y, 0.5f) << "size " << copies;
      }
      ASSERT_EQ(copies, 5);
      const T& shown = *CopyAt(*r, kShown);
      EXPECT_NEAR(shown.x, placed[i].x, 0.5f);
      EXPECT_NEAR(shown.y, placed[i].y, 0.5f);
      EXPECT_GT(std::abs(r->x - placed[i].x) + std::abs(r->y - placed[i].y), 50.0f);
      if constexpr (std::is_same_v<T, TMotif>) {
        for (const T* c = r; c; c = c->graded) {
          ASSERT_NE(c->chain, nullptr);
          TBoxF box{};
          BoundingBox(box, c->chain->points);
          EXPECT_NEAR((box.x0 + box.x1) / 2, c->x, 1.0f);
          EXPECT_NEAR((box.y0 + box.y1) / 2, c->y, 1.0f);
        }
      }
    }
    for (int k = 0; k < 5; ++k) {
      ShowAt(k);
      for (const T* r = list; r; r = r->next) {
        EXPECT_NE(r->flags & kFlagHidden, 0u) << "size " << k;
        for (int j = 0; j < 5; ++j)
          EXPECT_EQ((CopyAt(*r, j)->flags & kFlagHidden) == 0, j == k || k == 2) << "size " << k << " copy " << j;
      }
    }
    doc.ToggleAllSizes();
    for (const T* r = list; r; r = r->next) {
      EXPECT_EQ(r->flags & kFlagHidden, 0u) << "全号显示 off";
      for (const T* c = r->graded; c; c = c->graded) EXPECT_NE(c->flags & kFlagHidden, 0u) << "全号显示 off";
    }
    ShowAt(kShown);
    ExpectShownAsAReopenShows(when);
  }

  // What the canvas shows of the graded records is what a reopen would show (the display
  // flags applied to the pattern as it stands).
  void ExpectShownAsAReopenShows(const char* when) {
    const TPart& part = *doc.pattern.first.next;
    const std::vector<bool> lines = Hidden(part), marks = MarksHidden(part);
    ShowSize(doc.pattern, Dat().Shows(kShowAllSizes), Dat().Shows(kShowSizeMode));
    EXPECT_EQ(Hidden(part), lines) << when;
    EXPECT_EQ(MarksHidden(part), marks) << when;
  }

  void Check(const Route& route, const std::vector<TPointF>& placed, const char* when) {
    const TPart& part = *doc.pattern.first.next;
    if (route.motif) ExpectPlaced(part.motifs, placed, when);
    else ExpectPlaced(part.stitchMarks, placed, when);
  }
};

TEST_F(PutInAtAGradedSizeTest, EachRouteGradesWhatItPutsIn) {
  const Route routes[] = {
      {"定针 traced", false, &PutInAtAGradedSizeTest::Traced},
      {"定针 pair measured with Shift", false, &PutInAtAGradedSizeTest::MeasuredWithShift},
      {"针径 with Ctrl on a closed inner line", false, &PutInAtAGradedSizeTest::NeedleSizeWithCtrl},
      {"2 mm 图案", true, &PutInAtAGradedSizeTest::Motif},
      {"the ring made a motif (Ctrl+F5)", true, &PutInAtAGradedSizeTest::LinesMadeAMotif},
  };
  for (const Route& route : routes) {
    SCOPED_TRACE(route.name);
    Clear(doc.pattern);
    doc.RestartUndoRing();
    SetRoundView(doc, kHeight);  // a reopen fits the view to the pattern
    // With a closed ring 2 mm across about (4000, 2000) for 针径 to turn into a mark.
    SquareGradedByCommand({{3900, 1900}, {4100, 1900}, {4100, 2100}, {3900, 2100}, {3900, 1900}});
    ShowAt(kShown);
    const int snapshots = Snapshots();
    const std::vector<TPointF> placed = (this->*route.putIn)();
    MoveWithoutKeys();
    ASSERT_EQ(Snapshots(), snapshots + 1);
    Check(route, placed, "put in");

    doc.UndoFrontScreen();
    doc.UndoFrontScreen();  // and the grading
    EXPECT_EQ(CountList(doc.pattern.first.next->stitchMarks) + CountList(doc.pattern.first.next->motifs), 0);
    doc.RedoFrontScreen();
    doc.RedoFrontScreen();
    ShowAt(kShown);
    Check(route, placed, "redo");

    ASSERT_TRUE(SaveAndReopen(true));
    ShowAt(kShown);
    Check(route, placed, "reopened");
    host.AnswerMessageBox(kIdYes);  // the graded copies there go
    doc.OnGrade();
    ShowAt(kShown);
    Check(route, placed, "graded again");
    // Saved without the grading it is a base record, graded again where it was.
    ASSERT_TRUE(SaveAndReopen(false));
    doc.OnGrade();
    ShowAt(kShown);
    Check(route, placed, "reopened without the grading, graded");
    EXPECT_TRUE(PatternIsValid(doc.pattern));
  }
}

// 属性 clicked where a 定针 traced at a graded size shows opens its dialog, with the marker on
// the mark where it shows; 更新 there makes it a motif of the current cell in its place at
// every size, one undo step, kept through a redo, a reopen and a grading.
TEST_F(PutInAtAGradedSizeTest, TheAttributeToolPicksAMarkWhereItShows) {
  TCircleCellShell cell;
  SquareGradedByCommand();
  ShowAt(kShown);
  const std::vector<TPointF> placed = Traced();
  MoveWithoutKeys();
  ASSERT_EQ(CountList(doc.pattern.first.next->stitchMarks), 1);
  const int snapshots = Snapshots();
  host.dialogs.clear();
  tones.tones.clear();
  const TPointI at = Pixel(placed[0]);
  const TDZ& picked = *doc.pattern.first.next->stitchMarks;
  const TPointI base = Pixel({picked.x, picked.y});
  const TColour highlight = Dat().highlightColour;
  host.OnNextDialog([&](TDialog& d) {
    // The marker stands on the mark where it shows, not at its base place.
    EXPECT_EQ(doc.buffers.window.GetPixel(at.x - 4, at.y + 4), highlight);
    EXPECT_NE(doc.buffers.window.GetPixel(base.x - 4, base.y + 4), highlight);
    d.UserSelect(kAtrChoice, 2);  // 更新: the current cell's motif
    d.UserClick(kIdOk);
  });
  Start(30);
  script.Move(W(), at.x, at.y).Click(W(), 'L', at.x, at.y);
  Run();
  doc.SetTool(0);
  ASSERT_EQ(host.dialogs.size(), 1u) << "no dialog for the mark shown";
  EXPECT_EQ(host.dialogs.back(), kPtnAtrTemplateId);
  EXPECT_TRUE(tones.tones.empty());
  EXPECT_EQ(Snapshots(), snapshots + 1);
  const TPart& part = *doc.pattern.first.next;
  EXPECT_EQ(CountList(part.stitchMarks), 0);
  const Route motif{"更新", true, nullptr};
  Check(motif, placed, "made a motif");
  doc.UndoFrontScreen();
  EXPECT_EQ(CountList(doc.pattern.first.next->stitchMarks), 1);
  EXPECT_EQ(CountList(doc.pattern.first.next->motifs), 0);
  doc.RedoFrontScreen();
  ShowAt(kShown);
  Check(motif, placed, "redo");
  ASSERT_TRUE(SaveAndReopen(true));
  ShowAt(kShown);
  Check(motif, placed, "reopened");
  host.AnswerMessageBox(kIdYes);
  doc.OnGrade();
  ShowAt(kShown);
  Check(motif, placed, "graded again");
}

// A line drawn at a graded size, by the measuring tool's Ctrl drag or traced with the input
// tool's 曲线 and 直线 clicks, goes in as the marks are put in: at the base place, with a copy
// in every size, the shown size's where it was drawn. Two undos and two redos show it there
// as it was shown when drawn, and so do a reopen and a grading.
TEST_F(PutInAtAGradedSizeTest, UndoAndRedoShowWhatAReopenShows) {
  struct Route {
    const char* name;
    int kind;  // the input kind traced with; -1 for the measuring tool
  };
  for (const Route route : {Route{"measuring tool, Ctrl drag", -1}, Route{"曲线 traced", 0}, Route{"直线 traced", 1}}) {
    SCOPED_TRACE(route.name);
    Clear(doc.pattern);
    doc.RestartUndoRing();
    SetRoundView(doc, kHeight);
    SquareGradedByCommand();
    ShowAt(kShown);
    std::vector<TPointF> clicked;
    if (route.kind < 0) {
      Start(31);
      const TPointI press = Pixel({2000, 2500}), release = Pixel({4000, 4200});
      script.Move(W(), press.x, press.y).Drag(W(), 'L', press, release, 4, KeyStateCtrl);
      Run();
      clicked = {doc.PixelToWorld(press), doc.PixelToWorld(release)};
    } else {
      Start(1);
      Dat().inputKind = route.kind;
      Dat().traceCurveType = 0;
      for (const TPointF p : {TPointF{2000, 2500}, TPointF{3000, 4200}, TPointF{4200, 3000}}) {
        script.Click(W(), 'L', Pixel(p).x, Pixel(p).y);
        clicked.push_back(doc.PixelToWorld(Pixel(p)));
      }
      script.Click(W(), 'R', Pixel({4200, 3000}).x, Pixel({4200, 3000}).y);  // ends the line
      Run();
    }
    MoveWithoutKeys();
    doc.SetTool(0);
    ASSERT_EQ(CountList(doc.pattern.first.next->innerLines), 1);
    const TLine* drawnCopy = CopyAt(*doc.pattern.first.next->innerLines, kShown);
    ASSERT_NE(drawnCopy, nullptr);
    const std::vector<TPointF> drawn = drawnCopy->points;
    const std::vector<TPointF> controls = ControlPoints(*drawnCopy);
    ASSERT_EQ(controls.size(), clicked.size());
    for (std::size_t i = 0; i < clicked.size(); ++i) {
      EXPECT_NEAR(controls[i].x, clicked[i].x, 1) << i;
      EXPECT_NEAR(controls[i].y, clicked[i].y, 1) << i;
    }
    const auto expectShownAsDrawn = [&](const char* when) {
      SCOPED_TRACE(when);
      ShowAt(kShown);
      const TPart& part = *doc.pattern.first.next;
      ASSERT_EQ(CountList(part.innerLines), 1);
      const TLine& line = *part.innerLines;
      EXPECT_NE(line.flags & kFlagHidden, 0u) << "the base is not the shown size";
      int copies = 0;
      for (const TLine* c = line.graded; c != nullptr; c = c->graded, ++copies)
        EXPECT_EQ((c->flags & kFlagHidden) == 0, copies == kShown) << copies;
      EXPECT_EQ(copies, 5);
      const TLine* shown = CopyAt(line, kShown);
      ASSERT_NE(shown, nullptr);
      ASSERT_EQ(shown->points.size(), drawn.size());
      for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_NEAR(shown->points[i].x, drawn[i].x, 0.5f);
        EXPECT_NEAR(shown->points[i].y, drawn[i].y, 0.5f);
      }
      ExpectShownAsAReopenShows(when);
    };
    expectShownAsDrawn("drawn");
    doc.UndoFrontScreen();
    doc.UndoFrontScreen();
    doc.RedoFrontScreen();
    ExpectShownAsAReopenShows("redo of the grading");
    doc.RedoFrontScreen();
    expectShownAsDrawn("two undos and two redos");
    doc.UndoFrontScreen();
    EXPECT_EQ(CountList(doc.pattern.first.next->innerLines), 0);
    ExpectShownAsAReopenShows("undo of the line");
    doc.RedoFrontScreen();
    ASSERT_TRUE(SaveAndReopen(true));
    expectShownAsDrawn("reopened");
    host.AnswerMessageBox(kIdYes);  // the graded copies there go
    doc.OnGrade();
    expectShownAsDrawn("graded again");
    EXPECT_TRUE(PatternIsValid(doc.pattern));
  }
}

}  // namespace

namespace {

// A line traced at a graded size and taken back by the trace's back button (Alt with the
// right button) or by a right click on it goes with its graded copies: the buffer holds
// the points as traced at the shown size, and a new line traced from them goes in graded
// again where it was.
TEST_F(PutInAtAGradedSizeTest, ATracedLineTakenBackGoesWithItsCopies) {
  for (const bool byBackButton : {true, false}) {
    SCOPED_TRACE(byBackButton ? "back button" : "right click on it");
    Clear(doc.pattern);
    doc.RestartUndoRing();
    SetRoundView(doc, kHeight);
    SquareGradedByCommand();
    ShowAt(kShown);
    const TPart& part = *doc.pattern.first.next;
    const int outlineCopies = CountList(part.gradedLines);
    Start(1);
    Dat().inputKind = 1;
    const TPointF a{2000, 2500}, b{4000, 2500};
    script.Click(W(), 'L', Pixel(a).x, Pixel(a).y).Click(W(), 'L', Pixel(b).x, Pixel(b).y);
    script.Click(W(), 'R', Pixel(b).x, Pixel(b).y);
    Run();
    ASSERT_EQ(CountList(part.innerLines), 1);
    ASSERT_EQ(CountList(part.gradedLines), outlineCopies + 5);
    std::vector<TPointF> traced = ControlPoints(*CopyAt(*part.innerLines, kShown));
    if (!byBackButton) std::reverse(traced.begin(), traced.end());  // from the end nearer the click
    const TPointF mid{3000, 2500};
    if (byBackButton) script.Click(W(), 'R', Pixel(mid).x, Pixel(mid).y, KeyStateAlt);
    else script.Click(W(), 'R', Pixel({3800, 2500}).x, Pixel({3800, 2500}).y);
    Run();
    EXPECT_EQ(part.innerLines, nullptr);
    EXPECT_EQ(CountList(part.gradedLines), outlineCopies) << "the copies went with the line";
    ASSERT_EQ(doc.pointCount, 2);
    for (int i = 0; i < 2; ++i) {
      EXPECT_NEAR(doc.points[i].x, traced[i].x, 0.5f) << i;
      EXPECT_NEAR(doc.points[i].y, traced[i].y, 0.5f) << i;
    }
    script.Click(W(), 'R', Pixel(b).x, Pixel(b).y);  // ends it again
    Run();
    doc.SetTool(0);
    ASSERT_EQ(CountList(part.innerLines), 1);
    EXPECT_EQ(CountList(part.gradedLines), outlineCopies + 5);
    const std::vector<TPointF> again = ControlPoints(*CopyAt(*part.innerLines, kShown));
    ASSERT_EQ(again.size(), traced.size());
    for (std::size_t i = 0; i < traced.size(); ++i) {
      EXPECT_NEAR(again[i].x, traced[i].x, 0.5f) << i;
      EXPECT_NEAR(again[i].y, traced[i].y, 0.5f) << i;
    }
    EXPECT_TRUE(PatternIsValid(doc.pattern));
  }
}

}  // namespace

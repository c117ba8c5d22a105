// Sizes that stay put: 本码参数 driven through its own selectors and counters, squares drawn
// with the input tool and graded by 鞋样扩缩, each case through undo, redo and a save and
// reopen with and without the graded copies.

#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "dialogs/sizedlgs.h"
#include "geometry/list.h"
#include "geometry/polygon.h"
#include "model/grade.h"
#include "model/outnode.h"
#include "document/tpar.h"
#include "resources/correctdialog.h"
#include "resources/rowdialogs.h"
#include "model/kindcopy.h"
#include "model/series.h"
#include "resources/sizedialogs.h"
#include "shell/cstb.h"
#include "tests/document/graded_drawing_fixture.h"

namespace {


using TRange = std::array<int, 4>;  // smallest, largest, step, base

class SizeSeriesTest : public GradedDrawingFixture {
 protected:
  SizeSeriesTest() : GradedDrawingFixture("qolm-size-series") {}
  void SetUp() override {
    GradedDrawingFixture::SetUp();
    RegisterCanvasClass("TBTN");
    RegisterCanvasClass("TDIALOG");
  }

  // 本码参数 from the status bar: the step on the dialog, then OK.
  void Card(const std::function<void(CCard&)>& step) {
    host.OnNextDialog([step](TDialog& d) {
      step(static_cast<CCard&>(d));
      if (d.IsRunning()) d.UserClick(kIdOk);
    });
    DocScope scope(doc);
    CStb bar;
    bar.OnCommand(kCmdBaseSize);
  }
  // A selector stepped forward until it shows the value (each step is the user's click).
  static void Choose(CDdlb& selector, int value) {
    for (std::size_t i = 0; i < selector.items.size(); ++i) {
      if (selector.items[static_cast<std::size_t>(selector.index)].value == value) return;
      selector.Step(1);
    }
  }
  // 统一 女鞋 chosen with its selectors, the last's values typed in: 楦底样 and 楦跖围 230,
  // 长码差 and 宽码差 5 and 3.5 at its half sizes.
  void WomensShoes() {
    Card([](CCard& c) {
      Choose(c.system_, 0);
      Choose(c.class_, 2);
      c.UserSetText(kCardLastLength, "230");
      c.UserSetText(kCardLastGirth, "230");
      c.UserSetText(kCardLengthGrade, "5");
      c.UserSetText(kCardWidthGrade, "3.5");
    });
  }
  TRange Range() const {
    const TSizeSeries& s = doc.pattern.series;
    return {s.smallest, s.largest, s.step, s.base};
  }
  // 统一 女鞋 with the 40 mm square drawn and graded by 鞋样扩缩.
  TPart* GradedSquare() {
    WomensShoes();
    TPart* part = DrawSquare();
    if (part != nullptr) Grade();
    return part;
  }
  // The 40 mm square (1000, 1000)-(5000, 5000).
  TPart* DrawSquare() { return Draw({{1000, 1000}, {5000, 1000}, {5000, 5000}, {1000, 5000}}); }
  void Grade() {
    if (HasGradedCopies(doc.pattern)) host.AnswerMessageBox(kIdYes);
    doc.OnGrade();
    ASSERT_NE(doc.pattern.series.flags & kSeriesHasGraded, 0u);
  }
  // The width of the part's outline at size index k as grading made it (k < 0: the lines).
  static float WidthAt(const TPart& part, int k) {
    std::vector<TPointF> ring;
    JoinRenderedAtSize(part.outlineLines, k, ring);
    TBoxF box;
    BoundingBox(box, ring);
    return box.x1 - box.x0;
  }
  // 选号输出 with every size chosen, the stale-grading question answered when given (0: no
  // question expected). The widths of the outline paths put out, item by item.
  std::vector<float> OutputEverySize(int answer) {
    doc.CurrentPageOf().FreePaths();
    doc.CurrentPageOf().cut.Reset();
    host.boxes.clear();
    if (answer != 0) host.AnswerMessageBox(answer);
    if (answer != kIdCancel)
      host.OnNextDialog([](TDialog& d) {
        d.UserClick(kPartSlctToggle);  // all chosen when none was, else none
        if (static_cast<CPartSlct&>(d).Cell(0)->index != 0) d.UserClick(kPartSlctToggle);
        d.UserClick(kIdOk);
      });
    doc.OnOutputSizes();
    return OutlineWidths();
  }
  // 点操作: every line chosen, the square's corner (5000, 5000) dragged 2 mm out both ways,
  // the right button ends.
  void DragCorner() {
    Start(35);
    script.Drag(W(), 'L', {40, 40}, {560, 560});
    Run();
    ASSERT_EQ(doc.step, 1);
    SetRoundView(doc, kHeight);
    const TPointI m = Px({5000, 5000});  // on the corner node's own pixel
    script.Press(W(), 'L', m.x, m.y).Move(W(), m.x + 10, m.y - 10).Move(W(), m.x + 20, m.y - 20).Release(W(), 'L', m.x + 20, m.y - 20);
    script.Click(W(), 'R', 300, 300);
    Run();
    doc.SetTool(0);
  }
  bool Asked() const {
    for (const auto& b : host.boxes)
      if (b.buttons == BoxYesNoCancel) return true;
    return false;
  }
  void SaveAndReopen(bool keepGrading) {
    const std::string path = File("sizes.XIE");
    if (keepGrading) doc.pattern.series.flags |= kSeriesSaveGraded;
    else doc.pattern.series.flags &= ~kSeriesSaveGraded;
    ASSERT_EQ(doc.SaveXie(path, 0), 1);
    ASSERT_EQ(doc.OpenXie(path, 0), 1);
    SetRoundView(doc, kHeight);
  }
};

// ---------------------------------------------------------------------------------------
// An OK without a change

// In every size system and shoe class, 半号 switched over and then an OK without a change
// leave range, step and base as the switch left them; the base stays the base, and whole
// sizes lie on the grid counted from it. Half sizes past the size limit are refused with a
// word. Undo and redo go between the steps, and a save and reopen keeps them.
TEST_F(SizeSeriesTest, AnOkWithoutAChangeLeavesTheSeriesAsTheHalfSizeSwitchLeftIt) {
  for (int system = 0; system <= 5; ++system) {
    for (int shoeClass = 0; shoeClass <= 3; ++shoeClass) {
      SCOPED_TRACE("system " + std::to_string(system) + " class " + std::to_string(shoeClass));
      ClearDrawing();
      ASSERT_NE(DrawSquare(), nullptr);  // an empty pattern is not saved
      Card([&](CCard& c) {
        Choose(c.system_, system);
        Choose(c.class_, shoeClass);
      });
      const TRange defaults = Range();
      ASSERT_EQ(doc.pattern.series.system, system);
      ASSERT_EQ(doc.pattern.series.shoeClass, shoeClass);
      for (int round = 0; round < 2; ++round) {
        const TRange before = Range();
        tones.tones.clear();
        shell.panes.clear();
        Card([](CCard& c) { c.half_.Step(1); });
        const TRange switched = Range();
        EXPECT_EQ(switched[3], before[3]) << "the base stays";
        if (switched[2] == before[2]) {
          // Refused: the half sizes would be too many.
          TSizeSeries halves;
          CopySeriesValues(doc.pattern.series, halves);
          halves.step = 5;
          EXPECT_GT(SizeCount(halves), kMostSizes);
          EXPECT_EQ(switched, before);
          EXPECT_EQ(Tones(500), 1);
          ASSERT_FALSE(shell.Pane(3).empty());
          EXPECT_NE(shell.Pane(3).back().find("29"), std::string::npos);
          break;
        }
        if (switched[2] == 10) {
          EXPECT_GE(switched[0], before[0]);
          EXPECT_LE(switched[1], before[1]);
          EXPECT_EQ((switched[3] - switched[0]) % 10, 0) << switched[0];
          EXPECT_EQ((switched[1] - switched[3]) % 10, 0) << switched[1];
        } else {
          EXPECT_EQ(switched[0], before[0]);
          EXPECT_EQ(switched[1], before[1]);
          EXPECT_LE(SizeCount(doc.pattern.series), kMostSizes);
        }
        Card([](CCard&) {});
        EXPECT_EQ(Range(), switched) << "an OK without a change";
        doc.UndoFrontScreen();
        EXPECT_EQ(Range(), before);
        doc.RedoFrontScreen();
        EXPECT_EQ(Range(), switched);
        for (const bool keep : {true, false}) {
          SaveAndReopen(keep);
          EXPECT_EQ(Range(), switched);
          Card([](CCard&) {});
          EXPECT_EQ(Range(), switched) << "reopened, OK without a change";
        }
      }
      EXPECT_EQ(Range()[3], defaults[3]) << "the base stays the base";
    }
  }
}

// 统一 女鞋 at whole sizes: the square graded after an OK without a change is the square
// graded before it, at every size.
TEST_F(SizeSeriesTest, GradingAfterAnOkWithoutAChangeCutsTheSameSizes) {
  WomensShoes();
  ASSERT_EQ(Range(), (TRange{225, 250, 5, 235}));
  Card([](CCard& c) { c.half_.Step(1); });
  EXPECT_EQ(Range(), (TRange{225, 245, 10, 235}));
  TPart* part = DrawSquare();
  ASSERT_NE(part, nullptr);
  Grade();
  const int count = doc.pattern.series.count;
  ASSERT_EQ(count, 3);
  std::vector<float> widths;
  for (int k = 0; k < count; ++k) widths.push_back(WidthAt(*part, k));
  EXPECT_NEAR(widths[1], 4000.0f, 0.5f) << "the base size is the square itself";
  EXPECT_GT(widths[2], widths[1] + 10);

  host.AnswerMessageBox(kIdYes);
  doc.ClearGrading(1);
  Card([](CCard&) {});
  EXPECT_EQ(Range(), (TRange{225, 245, 10, 235}));
  Grade();
  ASSERT_EQ(doc.pattern.series.count, count);
  for (int k = 0; k < count; ++k) EXPECT_NEAR(WidthAt(*part, k), widths[static_cast<std::size_t>(k)], 0.5f) << k;
}

// ---------------------------------------------------------------------------------------
// A fixed base point when the range changes

// The square's top edge with a second base point fixed to the base size by 固定基点 (tool
// 116): graded, the top edge keeps the base length at every size. Sizes added below and
// above, and the base moved, in 本码参数 after 清除扩缩: graded again, the top edge still
// keeps it and the bottom edge is the square's at the base size. Undo, redo and a reopen
// with and without the graded copies keep it.
TEST_F(SizeSeriesTest, AFixedBasePointKeepsItsEdgeAtTheBaseLengthWhenTheRangeChanges) {
  WomensShoes();
  ASSERT_EQ(Range(), (TRange{225, 250, 5, 235}));
  TPart* part = DrawSquare();
  ASSERT_NE(part, nullptr);
  Grade();
  // The second base point, Ctrl+click with the base-point input kind.
  Dat().inputKind = 5;
  Start(1);
  ClickAt({3000, 4500}, KeyStateCtrl);
  Run();
  doc.SetTool(0);
  ASSERT_EQ(CountList(part->basePoints), 2);
  TBasePoint* second = part->basePoints->next;
  // 固定基点: the point, yes to the question, then the top edge; the right button ends it.
  Start(116);
  host.AnswerMessageBox(kIdYes);
  ClickAt({second->x, second->y});
  ClickAt({3000, 5000});
  script.Click(W(), 'R', Px({3000, 3000}).x, Px({3000, 3000}).y);
  Run();
  doc.SetTool(0);
  const TLine* top = part->outlineLines->next->next;
  const TLine* bottom = part->outlineLines;
  ASSERT_EQ(top->basePoint, second);
  auto expectFixed = [&](const char* when) {
    SCOPED_TRACE(when);
    const TSizeSeries& s = doc.pattern.series;
    ASSERT_NE(s.flags & kSeriesHasGraded, 0u);
    ASSERT_EQ(s.count, SizeCount(s));
    const int base = BaseIndex(s);
    for (int k = 0; k < s.count; ++k) {
      const TLine* copy = GradedCopyAt(*top, k);
      ASSERT_NE(copy, nullptr);
      TBoxF box;
      BoundingBox(box, copy->points);
      EXPECT_NEAR(box.x1 - box.x0, 4000.0f, 0.5f) << "size " << SizeAt(s, k);
    }
    TBoxF box;
    BoundingBox(box, GradedCopyAt(*bottom, base)->points);
    EXPECT_NEAR(box.x1 - box.x0, 4000.0f, 0.5f) << "the bottom edge at the base size";
    BoundingBox(box, GradedCopyAt(*bottom, s.count - 1)->points);
    EXPECT_GT(box.x1 - box.x0, 4010.0f) << "the bottom edge at the largest size";
  };
  Grade();
  expectFixed("graded");

  struct Change {
    const char* name;
    std::function<void(CCard&)> step;
    TRange want;
  } changes[] = {
      {"two sizes below", [](CCard& c) { c.smallest_.Step(0), c.smallest_.Step(0); }, {215, 250, 5, 235}},
      {"two sizes above", [](CCard& c) { c.largest_.Step(1), c.largest_.Step(1); }, {215, 260, 5, 235}},
      {"the base one up", [](CCard& c) { c.base_.Step(1); }, {215, 260, 5, 240}},
      {"the lowest size off", [](CCard& c) { c.smallest_.Step(1); }, {220, 260, 5, 240}},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    host.AnswerMessageBox(kIdYes);
    doc.ClearGrading(1);
    const TRange before = Range();
    Card(c.step);
    ASSERT_EQ(Range(), c.want);
    Grade();
    expectFixed("graded again");
    doc.UndoFrontScreen();
    doc.UndoFrontScreen();
    EXPECT_EQ(Range(), before);
    doc.RedoFrontScreen();
    doc.RedoFrontScreen();
    part = LastInList(doc.pattern.first.next);
    top = part->outlineLines->next->next;
    bottom = part->outlineLines;
    expectFixed("undone and redone");
  }
  for (const bool keep : {true, false}) {
    SaveAndReopen(keep);
    part = LastInList(doc.pattern.first.next);
    top = part->outlineLines->next->next;
    bottom = part->outlineLines;
    if (!keep) Grade();
    expectFixed(keep ? "reopened with the graded copies" : "reopened and graded");
  }
}

// ---------------------------------------------------------------------------------------
// Output after the base changed

// A 点操作 drag of the square's corner (5000, 5000) to (5200, 5200) on a graded pattern: the
// base lines are no longer what was graded, and 选号输出 asks before it cuts. 取消 outputs
// nothing, 否 cuts the sizes as graded, 是 grades again first, keeping what was edited at a
// graded size on a line whose base did not change. That edit alone asks nothing. Undo,
// redo and a reopen with the graded copies bring the question back with the stale copies;
// a reopen without them grades anew and asks nothing.
TEST_F(SizeSeriesTest, OutputAfterTheBaseChangedAsksBeforeCutting) {
  TPart* part = GradedSquare();
  ASSERT_NE(part, nullptr);
  const int count = doc.pattern.series.count, base = BaseIndex(doc.pattern.series);
  ASSERT_EQ(count, 6);
  // An edit at the largest size: the bottom edge's copy there 1 mm lower, as an edit at that
  // size leaves it, one undo step.
  auto bottomAtLargest = [&] {
    const TPart* p = LastInList(doc.pattern.first.next);
    return GradedCopyAt(*p->outlineLines, count - 1);
  };
  {
    TLine* copy = const_cast<TLine*>(bottomAtLargest());
    for (TVertex& v : copy->vertices) v.y -= 100;
    Regenerate(*copy);
    doc.PushUndo();
  }
  const float edited = bottomAtLargest()->vertices[0].y;
  std::vector<float> graded = OutputEverySize(0);
  EXPECT_FALSE(Asked()) << "an edit at a graded size is no change of the base";
  ASSERT_EQ(graded.size(), static_cast<std::size_t>(count));
  EXPECT_NEAR(graded[static_cast<std::size_t>(base)], 4000.0f, 0.5f);
  SaveAndReopen(true);
  EXPECT_TRUE(OutputEverySize(0) == graded) << "reopened with the edit";
  EXPECT_FALSE(Asked());

  part = LastInList(doc.pattern.first.next);
  DragCorner();
  ASSERT_NEAR(WidthAt(*part, -1), 4200.0f, 0.5f);
  ASSERT_TRUE(BaseChangedSinceGrading(doc.pattern));

  EXPECT_TRUE(OutputEverySize(kIdCancel).empty());
  EXPECT_TRUE(Asked());
  EXPECT_TRUE(OutputEverySize(kIdNo) == graded) << "output as graded";
  EXPECT_TRUE(Asked());

  // Undo and redo of the drag, and a reopen with the stale copies, ask again.
  doc.UndoFrontScreen();
  EXPECT_TRUE(OutputEverySize(0) == graded);
  EXPECT_FALSE(Asked());
  doc.RedoFrontScreen();
  EXPECT_TRUE(OutputEverySize(kIdNo) == graded);
  EXPECT_TRUE(Asked());
  SaveAndReopen(true);
  EXPECT_TRUE(OutputEverySize(kIdNo) == graded);
  EXPECT_TRUE(Asked());

  // 是: graded again, the edit at the largest size kept; then nothing more to ask.
  const int before = Snapshots();
  const std::vector<float> regraded = OutputEverySize(kIdYes);
  EXPECT_TRUE(Asked());
  EXPECT_EQ(Snapshots(), before + 1) << "the regrade is one undo step";
  ASSERT_EQ(regraded.size(), static_cast<std::size_t>(count));
  EXPECT_NEAR(regraded[static_cast<std::size_t>(base)], 4200.0f, 0.5f);
  for (std::size_t k = 1; k < regraded.size(); ++k) EXPECT_GT(regraded[k], regraded[k - 1] + 10) << k;
  EXPECT_FLOAT_EQ(bottomAtLargest()->vertices[0].y, edited) << "the edit at a graded size stays";
  EXPECT_TRUE(OutputEverySize(0) == regraded);
  EXPECT_FALSE(Asked());
  doc.UndoFrontScreen();
  EXPECT_TRUE(BaseChangedSinceGrading(doc.pattern));
  doc.RedoFrontScreen();
  EXPECT_FALSE(BaseChangedSinceGrading(doc.pattern));
  EXPECT_FLOAT_EQ(bottomAtLargest()->vertices[0].y, edited);

  // Without the graded copies a reopened pattern is graded anew from its base: no question.
  doc.UndoFrontScreen();
  SaveAndReopen(false);
  const std::vector<float> fresh = OutputEverySize(0);
  EXPECT_FALSE(Asked());
  ASSERT_EQ(fresh.size(), static_cast<std::size_t>(count));
  EXPECT_NEAR(fresh[static_cast<std::size_t>(base)], 4200.0f, 0.5f);
}

// 全号输出 of a piece from the bottom strip asks the same after the base lines changed.
TEST_F(SizeSeriesTest, EverySizeOfAPieceAsksAfterTheBaseChanged) {
  RegisterCanvasClass(kRowControlClass);
  Dat().extractionMode = 0;  // 提取 puts the piece into the strip
  WomensShoes();
  ASSERT_NE(DrawSquare(), nullptr);
  ExtractSquare();
  ASSERT_NE(doc.pattern.pieces, nullptr);
  Grade();
  DragCorner();
  ASSERT_TRUE(BaseChangedSinceGrading(doc.pattern));
  auto pieceSizes = [&](int answer) {
    doc.CurrentPageOf().FreePaths();
    host.boxes.clear();
    host.AnswerMessageBox(answer);
    doc.OutputPieceAllSizes(doc.pattern.pieces);
    return OutlineWidths();
  };
  EXPECT_TRUE(pieceSizes(kIdCancel).empty());
  EXPECT_TRUE(Asked());
  const std::vector<float> widths = pieceSizes(kIdYes);
  EXPECT_TRUE(Asked());
  EXPECT_EQ(widths.size(), static_cast<std::size_t>(doc.pattern.series.count));
  EXPECT_FALSE(BaseChangedSinceGrading(doc.pattern));
}

// 原样修正 of the whole pattern (a click on nothing, 样长 +10) changes the base lines alone:
// Ctrl+选号输出, every size of every layer, asks as well; 取消 cuts nothing, 是 cuts the
// sizes graded from the corrected lines.
TEST_F(SizeSeriesTest, OutputOfEverySizeAfterAWholePatternCorrectionAsksToo) {
  TPart* part = GradedSquare();
  ASSERT_NE(part, nullptr);
  const int base = BaseIndex(doc.pattern.series);
  Start(115);
  host.OnNextDialog([](TDialog& d) {
    d.UserSetText(kCorrectValue1, "10");
    d.UserSetText(kCorrectValue2, "0");
    d.UserClick(kIdOk);
  });
  script.Move(W(), 700, 550).Click(W(), 'L', 700, 550);
  Run();
  doc.SetTool(0);
  const float corrected = WidthAt(*part, -1);
  ASSERT_GT(corrected, 4050.0f);
  ASSERT_TRUE(BaseChangedSinceGrading(doc.pattern));
  // Ctrl held as the command reads it.
  auto everySize = [&](int answer) {
    doc.CurrentPageOf().FreePaths();
    host.boxes.clear();
    host.AnswerMessageBox(answer);
    TMsg held;
    held.keyState = KeyStateCtrl;
    PostRecord(held);
    for (TMsg m; PeekMsg(m, false) && m.keyState != KeyStateCtrl;) DispatchMsg(m);
    doc.OnOutputSizes();
    ReleaseKeys();
    return OutlineWidths();
  };
  EXPECT_TRUE(everySize(kIdCancel).empty());
  EXPECT_TRUE(Asked());
  const std::vector<float> widths = everySize(kIdYes);
  EXPECT_TRUE(Asked());
  ASSERT_EQ(widths.size(), static_cast<std::size_t>(doc.pattern.series.count));
  EXPECT_NEAR(widths[static_cast<std::size_t>(base)], corrected, 0.5f);
  EXPECT_FALSE(BaseChangedSinceGrading(doc.pattern));
}

// ---------------------------------------------------------------------------------------
// A notch at a larger size

// With every size shown at the largest size, a 牙尖 clicked on the shown outline's right
// edge, outside the base outline, is put on: at the base place that the size carries to the
// click, on the base outline's edge, and cut at every size. A click beside every part is
// refused with a word. Undo, redo and a reopen with and without the graded copies keep it.
TEST_F(SizeSeriesTest, ANotchIsPutOnAtALargerSizeWhereTheShownOutlineRuns) {
  TPart* part = GradedSquare();
  ASSERT_NE(part, nullptr);
  const int count = doc.pattern.series.count;
  Dat().displayFlags |= kShowAllSizes;
  {
    DocScope scope(doc);
    while (doc.pattern.series.current != count - 1) doc.par.StepCurrentSize(1);
  }
  std::vector<TPointF> ring;
  JoinRenderedAtSize(part->outlineLines, count - 1, ring);
  TBoxF shown;
  BoundingBox(shown, ring);
  ASSERT_GT(shown.x1, 5000.0f + 110.0f) << "the right edge shown lies outside the base outline";
  const TPointF click{shown.x1, (shown.y0 + shown.y1) / 2};

  Dat().inputKind = 6;
  Start(1);
  ClickAt({7000, 3000});  // beside every part
  Run();
  EXPECT_EQ(part->notches, nullptr);
  EXPECT_EQ(Tones(500), 1);
  ASSERT_FALSE(shell.Pane(3).empty());
  EXPECT_NE(shell.Pane(3).back().find("没有部位"), std::string::npos);
  const int before = Snapshots();
  tones.tones.clear();
  ClickAt(click);
  Run();
  doc.SetTool(0);
  ASSERT_EQ(CountList(part->notches), 1);
  EXPECT_EQ(Tones(500), 0);
  EXPECT_EQ(Snapshots(), before + 1);
  const TPointF place{part->notches->x, part->notches->y};
  EXPECT_NEAR(place.x, 5000.0f, 1.0f) << "on the base outline's right edge";
  const TPointF clicked = P(Px(click).x, Px(click).y);  // the click's pixel
  const TPointF at = GradedAlongAxis(*part->basePoints, count - 1, place);
  EXPECT_NEAR(at.x, clicked.x, 1.0f);
  EXPECT_NEAR(at.y, clicked.y, 1.0f);

  auto notchPaths = [&] {
    Dat().displayFlags &= ~kShowAllSizes;
    OutputEverySize(0);
    int n = 0;
    for (const TOutNode* p = doc.CurrentPageOf().paths; p != nullptr; p = p->next) n += p->Kind() == kOutKindNotch;
    return n;
  };
  EXPECT_EQ(notchPaths(), count);
  doc.UndoFrontScreen();
  EXPECT_EQ(LastInList(doc.pattern.first.next)->notches, nullptr);
  doc.RedoFrontScreen();
  ASSERT_EQ(CountList(LastInList(doc.pattern.first.next)->notches), 1);
  for (const bool keep : {true, false}) {
    SaveAndReopen(keep);
    const TPart* reopened = LastInList(doc.pattern.first.next);
    ASSERT_EQ(CountList(reopened->notches), 1);
    EXPECT_NEAR(reopened->notches->x, place.x, 0.01f);
    EXPECT_NEAR(reopened->notches->y, place.y, 0.01f);
    EXPECT_EQ(notchPaths(), count);
  }
}

// ---------------------------------------------------------------------------------------
// The size limit

// One limit, 29 sizes, on every route that changes the range: in 本码参数 the 半号 switch,
// the base-size counter and the range counters, on the parameter panel its step, base-size
// and range fields. A change past it is refused with the refusal tone and a word, or moves
// the other end of the range along with the word; what is kept goes through undo and redo.
TEST_F(SizeSeriesTest, TheSizeLimitHoldsOnEveryRoute) {
  ASSERT_NE(DrawSquare(), nullptr);
  Card([](CCard& c) {
    Choose(c.system_, 1);  // 中国鞋号 童鞋: whole sizes 220 to 360
    Choose(c.class_, 1);
  });
  ASSERT_EQ(Range()[2], 10);
  auto panel = [&](const TRectI& field, int step) {
    DocScope scope(doc);
    doc.par.OnClick(step, (field.left + field.right) / 2, (field.top + field.bottom) / 2);
  };
  // A whole-size range set with the counters, click by click, narrowing first.
  auto range = [&](int smallest, int largest, int base) {
    Card([=](CCard& c) {
      while (c.largest_.value > largest) c.largest_.Step(0);
      while (c.smallest_.value < smallest) c.smallest_.Step(1);
      while (c.smallest_.value > smallest) c.smallest_.Step(0);
      while (c.largest_.value < largest) c.largest_.Step(1);
      while (c.base_.value < base) c.base_.Step(1);
      while (c.base_.value > base) c.base_.Step(0);
    });
  };
  auto word = [&] {
    const std::vector<std::string> p = shell.Pane(3);
    return !p.empty() && p.back().find("29") != std::string::npos;
  };

  // Refused: the refusal tone and the word, nothing changed.
  struct Route {
    const char* name;
    TRange start;
    std::function<void()> change;
  } refused[] = {
      {"本码参数 半号 on at 29 whole sizes", {20, 300, 10, 160}, [&] { Card([](CCard& c) { c.half_.Step(1); }); }},
      {"本码参数 base past the largest at 29 sizes", {20, 300, 10, 300}, [&] { Card([](CCard& c) { c.base_.Step(1); }); }},
      {"panel 半号 on at 29 whole sizes", {20, 300, 10, 160}, [&] { panel(TPar::kStepRect, 1); }},
      // The panel moves the base of an empty pattern only.
      {"panel base past the largest at 29 sizes", {20, 300, 10, 300}, [&] {
         ClearDrawing();
         panel(TPar::kBaseSizeRect, 1);
       }},
  };
  for (const Route& r : refused) {
    SCOPED_TRACE(r.name);
    range(r.start[0], r.start[1], r.start[3]);
    ASSERT_EQ(Range(), r.start);
    ASSERT_EQ(SizeCount(doc.pattern.series), 29);
    tones.tones.clear();
    shell.panes.clear();
    r.change();
    EXPECT_EQ(Range(), r.start);
    EXPECT_EQ(Tones(500), 1);
    EXPECT_TRUE(word());
  }

  // The range moves the other end along, with the word and without the refusal tone.
  struct Moved {
    const char* name;
    std::function<void()> change;
    TRange want;
    bool undoStep;
  } moved[] = {
      {"本码参数 smallest down", [&] { Card([](CCard& c) { c.smallest_.Step(0); }); }, {20, 300, 10, 160}, true},
      {"本码参数 largest up", [&] { Card([](CCard& c) { c.largest_.Step(1); }); }, {40, 320, 10, 160}, true},
      {"panel smallest down", [&] { panel(TPar::kSmallestRect, -1); }, {20, 300, 10, 160}, false},
      {"panel largest up", [&] { panel(TPar::kLargestRect, 1); }, {40, 320, 10, 160}, false},
  };
  for (const Moved& m : moved) {
    SCOPED_TRACE(m.name);
    range(30, 310, 160);
    const TRange before = Range();
    ASSERT_EQ(before, (TRange{30, 310, 10, 160}));
    tones.tones.clear();
    shell.panes.clear();
    m.change();
    EXPECT_EQ(Range(), m.want);
    EXPECT_EQ(SizeCount(doc.pattern.series), 29);
    EXPECT_EQ(Tones(500), 0);
    EXPECT_TRUE(word());
    if (m.undoStep) {
      doc.UndoFrontScreen();
      EXPECT_EQ(Range(), before);
      doc.RedoFrontScreen();
      EXPECT_EQ(Range(), m.want);
    }
  }
}

}  // namespace

// Sizes that stay put: 本码参数 driven through its own selectors and counters, squares drawn
// with the input tool and graded by 鞋样扩缩, each case through undo, redo and a save and
// reopen with and without the graded copies.
#include <unistd.h>

#include <array>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "dialogs/sizedlgs.h"
#include "geometry/list.h"
#include "geometry/polygon.h"
#include "model/kindcopy.h"
#include "model/series.h"
#include "resources/sizedialogs.h"
#include "shell/cstb.h"
#include "tests/document/shape_fixture.h"

namespace {

namespace fs = std::filesystem;

using TRange = std::array<int, 4>;  // smallest, largest, step, base

class SizeSeriesTest : public ShapeToolsFixture {
 protected:
  void SetUp() override {
    ShapeToolsFixture::SetUp();
    InitOutputSetup(doc.front.setup);
    PrepareSizeOutput();
    RegisterCanvasClass("TBTN");
    RegisterCanvasClass("TDIALOG");
    Dat().displayFlags &= ~kShowAllSizes;
    dir_ = fs::temp_directory_path() / ("qolm-size-series-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    ReleaseKeys();
    fs::remove_all(dir_);
    ShapeToolsFixture::TearDown();
  }
  std::string File(const char* name) const { return (dir_ / name).string(); }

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
  TRange Range() const {
    const TSizeSeries& s = doc.pattern.series;
    return {s.smallest, s.largest, s.step, s.base};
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
  void SaveAndReopen(bool keepGrading) {
    const std::string path = File("sizes.XIE");
    if (keepGrading) doc.pattern.series.flags |= kSeriesSaveGraded;
    else doc.pattern.series.flags &= ~kSeriesSaveGraded;
    ASSERT_EQ(doc.SaveXie(path, 0), 1);
    ASSERT_EQ(doc.OpenXie(path, 0), 1);
    SetRoundView(doc, kHeight);
  }

 private:
  fs::path dir_;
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
      if (Range()[2] == defaults[2]) EXPECT_EQ(Range()[3], defaults[3]);
    }
  }
}

// 统一 女鞋 at whole sizes: the square graded after an OK without a change is the square
// graded before it, at every size.
TEST_F(SizeSeriesTest, GradingAfterAnOkWithoutAChangeCutsTheSameSizes) {
  Card([](CCard& c) {
    Choose(c.system_, 0);
    Choose(c.class_, 2);
  });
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

  host.AnswerMessageBox(kIdYes);
  doc.ClearGrading(1);
  Card([](CCard&) {});
  EXPECT_EQ(Range(), (TRange{225, 245, 10, 235}));
  Grade();
  ASSERT_EQ(doc.pattern.series.count, count);
  for (int k = 0; k < count; ++k) EXPECT_NEAR(WidthAt(*part, k), widths[static_cast<std::size_t>(k)], 0.5f) << k;
}

}  // namespace

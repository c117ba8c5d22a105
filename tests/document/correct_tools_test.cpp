// The correction, change-side and align tools and the view restore, driven by scripted
// clicks and keys with the dialogs answered through the test host: sizes after a
// correction against hand-computed ones, one undo snapshot per edit, refusals by tone.
#include <algorithm>
#include <cmath>
#include <string>

#include "dialogs/correctdlg.h"
#include "dialogs/valuedlgs.h"
#include "geometry/polygon.h"
#include "model/elements.h"
#include "model/features.h"
#include "model/grade.h"
#include "model/pattern.h"
#include "model/patternq.h"
#include "model/propagate.h"
#include "resources/correctdialog.h"
#include "resources/valuedialogs.h"
#include "tests/document/shape_fixture.h"

namespace {

class CorrectToolsTest : public ShapeToolsFixture {
 protected:
  void TearDown() override {
    ReleaseKeys();
    ShapeToolsFixture::TearDown();
  }
  // The next correction dialog: its caption, then the two values typed and OK.
  void AnswerCorrection(const char* first, const char* second, std::string* caption = nullptr) {
    host.OnNextDialog([=](TDialog& d) {
      if (caption != nullptr) *caption = d.Caption();
      d.UserSetText(kCorrectValue1, first);
      d.UserSetText(kCorrectValue2, second);
      d.UserClick(kIdOk);
    });
  }
  static TBoxF Box(const std::vector<TPointF>& pts) {
    TBoxF b{pts.front().x, pts.front().y, pts.front().x, pts.front().y};
    for (TPointF p : pts) {
      b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y);
      b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
    }
    return b;
  }
};

TEST_F(CorrectToolsTest, APartCorrectionChangesOrSetsItsSize) {
  // The square is 40 mm wide and high; its base point is its lower left corner.
  struct Row {
    const char* name;
    const char* width;
    const char* height;
    float wantWidth, wantHeight;  // 0.01 mm
  } rows[] = {
      {"widened by 5 mm", "5", "0", 4500, 4000},
      {"narrowed by 5 mm", "-5", "0", 3500, 4000},
      {"set to 30 mm, above half the width", "30", "-2", 3000, 3800},
  };
  for (const Row& r : rows) {
    Clear(doc.pattern);
    TPart& part = SquarePart();
    Start(115);
    const int before = Snapshots();
    std::string caption;
    AnswerCorrection(r.width, r.height, &caption);
    ClickAt({3000, 3000});
    Run();
    EXPECT_EQ(caption, "部位修正(40.00,40.00)") << r.name;
    const TBoxF b = Box(part.outline);
    EXPECT_NEAR(b.x1 - b.x0, r.wantWidth, 0.5f) << r.name;
    EXPECT_NEAR(b.y1 - b.y0, r.wantHeight, 0.5f) << r.name;
    EXPECT_NEAR(b.x0, 1000, 0.5f) << r.name;  // about the base point
    EXPECT_EQ(Snapshots(), before + 1) << r.name;
    EXPECT_TRUE(PatternIsValid(doc.pattern)) << r.name;
  }
  // Cancel and two zeros change nothing.
  const int before = Snapshots();
  CancelDialog();
  ClickAt({3000, 3000});
  AnswerCorrection("0", "0");
  ClickAt({3000, 3000});
  Run();
  EXPECT_EQ(Snapshots(), before);
  EXPECT_TRUE(tones.tones.empty());
}

TEST_F(CorrectToolsTest, ALineCorrectionScalesAlongAndAcrossItsChord) {
  TPart& part = SquarePart();
  // A straight line has no width across its chord: that value keeps it as it is.
  TLine* line = AddInner(part, {{2000, 2000}, {4000, 2000}});
  Start(115);
  std::string caption;
  AnswerCorrection("5", "10", &caption);
  ClickAt({3000, 2000});
  Run();
  EXPECT_EQ(caption, "线段修正");
  ASSERT_EQ(line->vertices.size(), 2u);
  Near(line->vertices[0].Pt(), {1500, 2000}, 1.0f);
  Near(line->vertices[1].Pt(), {4500, 2000}, 1.0f);
  EXPECT_EQ(Snapshots(), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  // A bent line grows across its chord by the first value.
  TLine* bent = AddInner(part, {{2000, 4000}, {3000, 4400}, {4000, 4000}});
  AnswerCorrection("2", "0");
  ClickAt({2500, 4200});
  Run();
  EXPECT_NEAR(bent->vertices[1].y - bent->vertices[0].y, 600, 1.0f);
  EXPECT_NEAR(bent->vertices[2].x - bent->vertices[0].x, 2000, 1.0f);
  EXPECT_EQ(Snapshots(), 2);
}

TEST_F(CorrectToolsTest, AWholePatternCorrectionUsesTheSeriesBaseLength) {
  TPart& part = SquarePart();
  doc.pattern.series.baseLength = 250;  // the series' own unit
  doc.pattern.series.baseGirth = 0;     // no girth: that direction keeps its size
  Start(115);
  std::string caption;
  AnswerCorrection("25", "10", &caption);
  ClickAt({7000, 5500});
  Run();
  EXPECT_EQ(caption, "原样修正");
  const TBoxF b = Box(part.outline);
  EXPECT_NEAR(b.x1 - b.x0, 4400, 0.5f);
  EXPECT_NEAR(b.y1 - b.y0, 4000, 0.5f);
  EXPECT_EQ(Snapshots(), 1);
  // A correction that would fold the pattern onto itself is refused.
  AnswerCorrection("-300", "0");
  ClickAt({7000, 5500});
  Run();
  EXPECT_EQ(Tones(kHigh), 1);
  EXPECT_EQ(Snapshots(), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(CorrectToolsTest, ChangeSideTwiceRestoresTheLine) {
  TPart& part = SquarePart();
  TLine* line = AddInner(part, {{2000, 3000}, {4000, 3000}});
  line->offsetDist = 500;
  LineChanged(part, *line, doc.pattern.pieces);
  const std::vector<TPointF> original = Controls(*line);
  Start(121);
  ClickAt({3000, 3000});
  Run();
  EXPECT_FLOAT_EQ(line->offsetDist, -500);
  EXPECT_NEAR(std::abs(line->vertices[0].y - 3000), 500, 0.5f);
  EXPECT_EQ(Snapshots(), 1);
  const TPointF moved = line->vertices[0].Pt();
  ClickAt({3000, moved.y});
  Run();
  EXPECT_FLOAT_EQ(line->offsetDist, 500);
  Near(line->vertices[0].Pt(), original[0]);
  Near(line->vertices[1].Pt(), original[1]);
  EXPECT_EQ(Snapshots(), 2);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(CorrectToolsTest, ChangeSideOnSeamAllowancesAndOnALineWithoutWidth) {
  TPart& part = SquarePart();
  TLine* line = AddInner(part, {{2000, 3000}, {4000, 3000}});
  Start(121);
  // A line without a seam width gets a uniform allowance over its whole length.
  host.OnNextDialog([](TDialog& d) {
    EXPECT_EQ(d.Caption(), "输入距离");
    d.UserSetText(kDistValue, "3");
    d.UserClick(kIdOk);
  });
  ClickAt({3000, 3000});
  Run();
  ASSERT_NE(part.seamAllows, nullptr);
  TSeamAllow& allowance = *part.seamAllows;
  EXPECT_EQ(allowance.line, line);
  EXPECT_EQ(allowance.widths, (std::vector<float>{300, 300}));
  EXPECT_EQ(allowance.positions, (std::vector<float>{0, 1}));
  EXPECT_FALSE(allowance.points.empty());
  EXPECT_EQ(Snapshots(), 1);
  // The allowance: the line moves by its width and the allowance turns to the other side.
  const TPointF onAllowance = allowance.points[allowance.points.size() / 2];
  ClickAt(onAllowance);
  Run();
  EXPECT_EQ(allowance.widths, (std::vector<float>{-300, -300}));
  EXPECT_NEAR(std::abs(line->vertices[0].y - 3000), 300, 0.5f);
  EXPECT_EQ(Snapshots(), 2);
  // One that is not uniform is refused.
  allowance.widths = {300, 500};
  Rebuild(allowance);
  ClickAt(allowance.points[allowance.points.size() / 2]);
  Run();
  EXPECT_EQ(Tones(kHigh), 1);
  EXPECT_EQ(Snapshots(), 2);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(CorrectToolsTest, EnterRestoresTheViewAndCtrlEnterFitsTheLayer) {
  TPart& part = SquarePart();
  part.flags |= kFlagHidden;
  doc.view.scale = 0.3f;
  doc.SetOrigin({-200, 900});
  script.Key(W(), KeyReturn);
  Run();
  EXPECT_EQ(doc.view.scale, doc.view.fitScale);
  EXPECT_EQ(doc.view.screenOrigin, (TPointI{0, doc.client.Height()}));
  EXPECT_EQ(part.flags & kFlagHidden, 0u);
  script.Key(W(), KeyReturn, KeyStateCtrl);
  Run();
  // The square plus 10 mm each way at the working area's fit, centred in the window.
  const float want = doc.view.fitScale * std::min(doc.area.x, doc.area.y) / 5000.0f;
  EXPECT_NEAR(doc.view.scale, want, 1e-5f);
  const TPointI centre = doc.WorldToScreen({3000, 3000});
  EXPECT_NEAR(centre.x, kWidth / 2, 1);
  EXPECT_NEAR(centre.y, kHeight / 2, 1);
}

}  // namespace

namespace {

// A square part graded at five sizes (200 to 240, base 220) with an inner line across it
// (through its middle unless told); the size factors grow 10 in 250 along x and 5 in 250 along y per size.
class GradedToolsTest : public CorrectToolsTest {
 protected:
  TPart& GradedSquare(float innerY = 3000) {
    TPart& part = SquarePart();
    AddInner(part, {{2000, innerY}, {3000, innerY}, {4000, innerY}});
    PatternBuilder b(doc.pattern);
    b.Sizes(200, 240, 10, 220);
    TSizeSeries& s = doc.pattern.series;
    s.baseLength = 250, s.baseGirth = 250, s.lengthStep = 10, s.widthStep = 5;
    EXPECT_TRUE(Grade(doc.pattern));
    return part;
  }
  static const TLine* Copy(const TLine& line, int k) {
    const TLine* c = line.graded;
    for (int i = 0; i < k && c != nullptr; ++i) c = c->graded;
    return c;
  }
  // Where the straight inner line's copy k shows its middle and its first end.
  static TPointF ShownMiddle(const TLine& line, int k) {
    const std::vector<TPointF>& p = Copy(line, k)->points;
    return {(p.front().x + p.back().x) / 2, (p.front().y + p.back().y) / 2};
  }
  static TPointF ShownStart(const TLine& line, int k) { return Copy(line, k)->points.front(); }
};

TEST_F(GradedToolsTest, AligningMovesTheGradedCopiesOntoTheClickedPointOnly) {
  TPart& part = GradedSquare();
  const TLine& inner = *part.innerLines;
  std::vector<TPointF> graded;
  for (int k = 0; k < 5; ++k) graded.push_back(ShownMiddle(inner, k));
  Start(126);
  ClickAt({3000, 3000});
  Run();
  ASSERT_EQ(doc.step, 1);
  EXPECT_TRUE(Dat().Shows(kShowAllSizes));
  for (int k = 0; k < 5; ++k) Near(ShownMiddle(inner, k), {3000, 3000}, 0.5f);
  // A second point: only the second alignment holds.
  ClickAt({2000, 3000});
  Run();
  for (int k = 0; k < 5; ++k) Near(ShownStart(inner, k), {2000, 3000}, 0.5f);
  EXPECT_GT(std::abs(ShownMiddle(inner, 0).x - 3000), 10.0f);
  // The right button puts the copies back; nothing was an edit.
  script.Click(W(), 'R', 300, 300);
  Run();
  EXPECT_EQ(doc.step, 0);
  for (int k = 0; k < 5; ++k) Near(ShownMiddle(inner, k), graded[static_cast<std::size_t>(k)], 0.5f);
  EXPECT_EQ(part.flags & kFlagHidden, 0u);
  EXPECT_EQ(Snapshots(), 0);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  // Without sizes, or outside every part, the refusal tone.
  Clear(doc.pattern);
  SquarePart();
  doc.pattern.series.count = 0;
  ClickAt({3000, 3000});
  Run();
  EXPECT_EQ(Tones(kHigh), 1);
}

TEST_F(GradedToolsTest, CorrectingAtAnotherSizeMakesItTheBase) {
  TPart& part = GradedSquare(4000);
  doc.pattern.series.current = 4;  // the largest size shown
  const TPointF corner = Copy(*part.outlineLines, 4)->vertices[1].Pt();
  Start(115);
  host.AnswerMessageBox(kIdNo);
  ClickAt({3000, 3000});
  Run();
  EXPECT_EQ(Snapshots(), 0);
  host.AnswerMessageBox(kIdYes);
  ClickAt({3000, 3000});
  Run();
  Near(part.outlineLines->vertices[1].Pt(), corner, 0.5f);
  EXPECT_FALSE(HasGradedCopies(doc.pattern));
  EXPECT_EQ(Snapshots(), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

}  // namespace

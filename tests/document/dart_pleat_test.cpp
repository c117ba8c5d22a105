// The fixed dart and the pleat tools driven by scripted clicks and their dialogs: the dart's
// opening angle and leg lengths in its three modes, the pleat's strips, fold lines and the
// moved side, and the refusals that leave the pattern as it was.
#include <cmath>
#include <vector>

#include "dialogs/dartdlgs.h"
#include "geometry/polygon.h"
#include "model/copy.h"
#include "model/stitchmark.h"
#include "resources/dartdialogs.h"
#include "tests/document/shape_fixture.h"
#include "tests/support/compare.h"

namespace {

std::vector<const TLine*> Lines(const TLine* list) {
  std::vector<const TLine*> out;
  for (; list != nullptr; list = list->next) out.push_back(list);
  return out;
}

TPointF FirstPoint(const TLine& l) { return {l.vertices.front().x, l.vertices.front().y}; }
TPointF LastPoint(const TLine& l) { return {l.vertices.back().x, l.vertices.back().y}; }

// Every outline line ends where the next one (the head after the last) starts.
::testing::AssertionResult RingIsClosed(const TPart& part) {
  const std::vector<const TLine*> ring = Lines(part.outlineLines);
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const TLine& a = *ring[i];
    const TLine& b = *ring[(i + 1) % ring.size()];
    if (Distance(LastPoint(a), FirstPoint(b)) > 1.0f)
      return ::testing::AssertionFailure() << "outline line " << i << " ends at (" << LastPoint(a).x << ", "
                                           << LastPoint(a).y << "), the next starts at (" << FirstPoint(b).x
                                           << ", " << FirstPoint(b).y << ")";
  }
  return ::testing::AssertionSuccess();
}

// The area enclosed by the outline lines' control points.
float OutlineArea(const TPart& part) {
  std::vector<TPointF> ring;
  for (const TLine* l : Lines(part.outlineLines))
    for (std::size_t k = 0; k + 1 < l->vertices.size(); ++k) ring.push_back({l->vertices[k].x, l->vertices[k].y});
  double area = 0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const TPointF a = ring[i], b = ring[(i + 1) % ring.size()];
    area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return static_cast<float>(std::abs(area) / 2);
}

TBoxF OutlineBox(const TPart& part) {
  TBoxF box{1e30f, 1e30f, -1e30f, -1e30f};
  for (const TLine* l : Lines(part.outlineLines))
    for (const TVertex& v : l->vertices) {
      box.x0 = std::min(box.x0, v.x);
      box.y0 = std::min(box.y0, v.y);
      box.x1 = std::max(box.x1, v.x);
      box.y1 = std::max(box.y1, v.y);
    }
  return box;
}

// The half-cut lines among the inner lines.
std::vector<const TLine*> HalfCuts(const TPart& part) {
  std::vector<const TLine*> out;
  for (const TLine* l : Lines(part.innerLines))
    if (l->OutputMode() == 2) out.push_back(l);
  return out;
}

class DartPleatTest : public ShapeToolsFixture {
 protected:
  // The dart dialog answers OK with the width typed in millimetres and the mode chosen.
  void AnswerDart(const char* widthMm, int modeItem) {
    host.OnNextDialog([=](TDialog& d) {
      EXPECT_EQ(d.Caption(), "开省参数");
      d.UserSetText(kShengWidth, widthMm);
      static_cast<CPrmSheng&>(d).modeSelector.index = modeItem;
      d.UserClick(kIdOk);
    });
  }
  // The pleat dialog answers OK with the depths typed in millimetres.
  void AnswerPleat(const char* upperMm, const char* lowerMm, int count = 1, int direction = 0) {
    host.OnNextDialog([=](TDialog& d) {
      EXPECT_EQ(d.Caption(), "加裥参数");
      d.UserSetText(kPckUpper, upperMm);
      d.UserSetText(kPckLower, lowerMm);
      static_cast<CPrmPck&>(d).count.value = count;
      static_cast<CPrmPck&>(d).direction.index = direction;
      d.UserClick(kIdOk);
    });
  }
  void SetUp() override {
    ShapeToolsFixture::SetUp();
    RegisterCanvasClass(kDartControlClass);
    Dat().pleatCount = 1;
    Dat().pleatDirection = 0;
    Dat().pleatState = 1;
  }
  // A copy of the pattern as it is now, to show that a refusal changed nothing.
  void Keep() { CopyFrom(kept, doc.pattern); }
  ::testing::AssertionResult Unchanged() { return PatternsEqual(kept, doc.pattern, {false, true}); }

  TPattern kept;
};

// ---------------------------------------------------------------------------------------
// Fixed dart

// The bottom edge of the square is cut where the vertical centre line from the apex
// (3000, 3000) meets it at X = (3000, 1000): L = 2000, width 10 mm.
TEST_F(DartPleatTest, ADartOpensTheCutLineByItsWidthInEachMode) {
  const float width = 1000, length = 2000;
  const float alpha = std::asin(width / (2 * length));
  const TPointF apex{3000, 3000}, x{3000, 1000};
  for (int mode : {0, 1, 2}) {
    Clear(doc.pattern);
    TPart& part = SquarePart();
    AddInner(part, {apex, {3000, 500}});
    Start(195);
    const int before = Snapshots();
    ClickAt({2000, 1000});
    ClickAt({3000, 2000});
    AnswerDart("10.00", mode);
    Run();
    SCOPED_TRACE(mode);
    EXPECT_EQ(Dat().dartWidth, width);
    EXPECT_EQ(Dat().dartMode, mode);
    EXPECT_EQ(part.innerLines, nullptr);  // the centre line is gone
    const std::vector<const TLine*> ring = Lines(part.outlineLines);
    ASSERT_EQ(ring.size(), 7u);
    const TLine& first = *ring[0];
    const TLine& leg1 = *ring[1];
    const TLine& leg2 = *ring[2];
    const TLine& second = *ring[3];
    Near(FirstPoint(first), {1000, 1000});
    Near(LastPoint(second), {5000, 1000});
    const TPointF k1 = LastPoint(first), k2 = FirstPoint(second);
    Near(FirstPoint(leg1), k1);
    Near(LastPoint(leg1), apex);
    Near(FirstPoint(leg2), apex);
    Near(LastPoint(leg2), k2);
    // The legs keep the centre line's length and the leg ends lie the width apart.
    EXPECT_NEAR(Distance(k1, apex), length, 0.5f);
    EXPECT_NEAR(Distance(k2, apex), length, 0.5f);
    EXPECT_NEAR(Distance(k1, k2), width, 0.5f);
    // The turn of each end from X about the apex.
    const float turn1 = AngleBetween(apex, x, apex, k1), turn2 = AngleBetween(apex, x, apex, k2);
    switch (mode) {
      case 0:
        EXPECT_NEAR(turn1, alpha, 1e-3f);
        EXPECT_NEAR(turn2, alpha, 1e-3f);
        break;
      case 1:
        EXPECT_NEAR(turn1, 2 * alpha, 1e-3f);
        Near(k2, x);
        break;
      default:
        Near(k1, x);
        EXPECT_NEAR(turn2, 2 * alpha, 1e-3f);
        break;
    }
    EXPECT_LT(k1.x, k2.x);  // the first half ends on the side of its own start
    EXPECT_EQ(leg1.CurveType(), 2u);
    EXPECT_TRUE(RingIsClosed(part));
    EXPECT_EQ(Snapshots(), before + 1);
    EXPECT_EQ(doc.step, 0);
    EXPECT_TRUE(PatternIsValid(doc.pattern));
    EXPECT_TRUE(tones.tones.empty());
  }
}

// On an inner cut line the two legs go into the inner lines from the apex.
TEST_F(DartPleatTest, ADartOnAnInnerLineAddsTwoLegsFromTheApex) {
  TPart& part = SquarePart();
  AddInner(part, {{1500, 2000}, {4500, 2000}});
  AddInner(part, {{3000, 4000}, {3000, 1500}});
  Start(195);
  ClickAt({2000, 2000});
  ClickAt({3000, 3000});
  AnswerDart("20", 0);
  Run();
  const std::vector<const TLine*> inner = Lines(part.innerLines);
  ASSERT_EQ(inner.size(), 4u);
  Near(FirstPoint(*inner[0]), {1500, 2000});
  Near(LastPoint(*inner[1]), {4500, 2000});
  const TPointF k1 = LastPoint(*inner[0]), k2 = FirstPoint(*inner[1]);
  Near(FirstPoint(*inner[2]), {3000, 4000});
  Near(LastPoint(*inner[2]), k1);
  Near(FirstPoint(*inner[3]), {3000, 4000});
  Near(LastPoint(*inner[3]), k2);
  EXPECT_NEAR(Distance(k1, k2), 2000, 0.5f);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

// What the dart refuses: the tone, and the pattern as it was.
TEST_F(DartPleatTest, ADartThatCannotBeMadeChangesNothing) {
  struct Row {
    const char* name;
    TPointF c0, c1;        // the centre line
    const char* width;
    int tone;              // 0: the dialog's answer is Cancel
  } rows[] = {
      {"meets the cut line at its last point only", {3000, 3000}, {5000, 1000}, "10", kHigh},
      {"wider than twice its length", {3000, 1400}, {3000, 500}, "20", kHigh},
      {"cancelled", {3000, 3000}, {3000, 500}, nullptr, 0},
  };
  for (const Row& r : rows) {
    Clear(doc.pattern);
    TPart& part = SquarePart();
    AddInner(part, {r.c0, r.c1});
    Keep();
    Start(195);
    const int before = Snapshots();
    ClickAt({2000, 1000});
    ClickAt({(r.c0.x + r.c1.x) / 2, (r.c0.y + r.c1.y) / 2 + (r.c0.y > 2000 ? 0.0f : 150.0f)});
    if (r.width != nullptr) AnswerDart(r.width, 0);
    else CancelDialog();
    Run();
    SCOPED_TRACE(r.name);
    EXPECT_TRUE(Unchanged());
    EXPECT_EQ(Snapshots(), before);
    EXPECT_EQ(Tones(kHigh), r.tone == kHigh ? 1 : 0);
    EXPECT_EQ(doc.step, 0);
  }
}

// A second line that cannot be a centre line: the cancel tone, and the step waits on.
TEST_F(DartPleatTest, AnUnusableCentreLineKeepsTheStep) {
  TPart& part = SquarePart();
  TLine* curved = AddInner(part, {{2000, 2000}, {2500, 3000}, {3000, 2000}});
  curved->SetCurveType(1);
  Regenerate(*curved);
  AddInner(part, {{3000, 3000}, {3000, 500}});
  Start(195);
  ClickAt({200, 200});    // nothing there
  ClickAt({2000, 1000});
  ClickAt({5000, 3000});  // an outline line
  ClickAt({3000, 2000});  // the first inner line
  Run();
  EXPECT_EQ(Tones(kHigh), 1);
  EXPECT_EQ(Tones(kLow), 2);
  EXPECT_EQ(doc.step, 1);
  script.Key(W(), 'A');
  Run();
  EXPECT_EQ(doc.step, 0);
}

// ---------------------------------------------------------------------------------------
// Pleats

// The left edge of the square as the fold line: the rest of the part moves 2 d away and a
// strip and its mirror image fill the gap at each end, with the half-cut lines P1-P2 and
// A1-B1 across.
TEST_F(DartPleatTest, ASinglePleatOnAnOutlineLineShiftsTheRestByTwiceTheDepth) {
  TPart& part = SquarePart();
  NewStitchMarkAt(part.stitchMarks, {4000, 3000}, part.basePoints, false, 100);
  Start(193);
  const int before = Snapshots();
  ClickAt({1000, 3000});
  AnswerPleat("5", "5");
  Run();
  EXPECT_EQ(Dat().pleatUpper, 500.0f);
  EXPECT_EQ(Dat().pleatLower, 500.0f);
  const std::vector<const TLine*> ring = Lines(part.outlineLines);
  ASSERT_EQ(ring.size(), 8u);
  EXPECT_TRUE(RingIsClosed(part));
  // piece 1, mirror 1, the moved bottom, right and top, mirror 2, piece 2, the fold line
  Near(FirstPoint(*ring[0]), {1000, 1000});
  Near(LastPoint(*ring[0]), {1500, 1000});
  Near(LastPoint(*ring[1]), {2000, 1000});
  Near(LastPoint(*ring[2]), {6000, 1000});
  Near(LastPoint(*ring[3]), {6000, 5000});
  Near(LastPoint(*ring[4]), {2000, 5000});
  Near(LastPoint(*ring[5]), {1500, 5000});
  Near(LastPoint(*ring[6]), {1000, 5000});
  Near(LastPoint(*ring[7]), {1000, 1000});
  // The strip's edges are mirror images about the middle line x = 1500.
  EXPECT_NEAR(1500 - FirstPoint(*ring[0]).x, LastPoint(*ring[1]).x - 1500, 0.5f);
  EXPECT_NEAR(OutlineArea(part), 5000.0f * 4000.0f, 10.0f);
  const std::vector<const TLine*> marks = HalfCuts(part);
  ASSERT_EQ(marks.size(), 2u);
  Near(FirstPoint(*marks[0]), {1500, 1000});
  Near(LastPoint(*marks[0]), {1500, 5000});
  Near(FirstPoint(*marks[1]), {2000, 1000});
  Near(LastPoint(*marks[1]), {2000, 5000});
  // What lies inside moves with the run.
  Near({part.stitchMarks->x, part.stitchMarks->y}, {5000, 3000});
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  EXPECT_TRUE(tones.tones.empty());
}

// Unequal depths make the strip a wedge and turn the moved side; for an outline fold line
// the upper depth lies at the end farther from the click.
TEST_F(DartPleatTest, UnequalDepthsMakeAWedgeStripAndTurnTheMovedSide) {
  struct Row {
    const char* name;
    TPointF click;
    float atBottom, atTop;  // the depth at each end of the fold line
  } rows[] = {
      {"click near the top", {1000, 4500}, 500, 1000},
      {"click near the bottom", {1000, 1500}, 1000, 500},
  };
  for (const Row& r : rows) {
    Clear(doc.pattern);
    TPart& part = SquarePart();
    Dat().pleatUpper = 500;
    Dat().pleatLower = 1000;
    Start(193);
    ClickAt(r.click, KeyStateCtrl);
    Run();
    SCOPED_TRACE(r.name);
    const std::vector<const TLine*> ring = Lines(part.outlineLines);
    ASSERT_EQ(ring.size(), 8u);
    EXPECT_TRUE(RingIsClosed(part));
    const TPointF p1 = LastPoint(*ring[0]), a1 = LastPoint(*ring[1]);
    const TPointF b1 = FirstPoint(*ring[5]), p2 = LastPoint(*ring[5]);
    Near(p1, {1000 + r.atBottom, 1000});
    Near(p2, {1000 + r.atTop, 5000});
    // A1 and B1 are the mirror images of A and B about the pleat line P1-P2.
    EXPECT_NEAR(Distance(a1, p1), r.atBottom, 0.5f);
    EXPECT_NEAR(Distance(b1, p2), r.atTop, 0.5f);
    EXPECT_NEAR(Distance(a1, b1), 4000, 0.5f);
    // The moved side starts at A1, ends at B1 and is no longer vertical.
    Near(FirstPoint(*ring[2]), a1);
    Near(LastPoint(*ring[4]), b1);
    EXPECT_GT(std::abs(SegmentAngle(a1, b1) - SegmentAngle({1000, 1000}, {1000, 5000})), 0.05f);
    EXPECT_TRUE(tones.tones.empty());
    EXPECT_TRUE(PatternIsValid(doc.pattern));
  }
}

// Three pleats: three strips in a row and six half-cut lines; the rest moves by 3 x 2 d.
TEST_F(DartPleatTest, ThreePleatsInsertThreeStripsInARow) {
  TPart& part = SquarePart();
  Start(193);
  ClickAt({1000, 3000});
  AnswerPleat("5", "5", 3);
  Run();
  EXPECT_EQ(Dat().pleatCount, 3);
  const std::vector<const TLine*> ring = Lines(part.outlineLines);
  ASSERT_EQ(ring.size(), 16u);
  EXPECT_TRUE(RingIsClosed(part));
  for (int k = 0; k < 6; ++k) Near(LastPoint(*ring[static_cast<std::size_t>(k)]), {1500.0f + 500.0f * k, 1000});
  Near(LastPoint(*ring[6]), {8000, 1000});
  const std::vector<const TLine*> marks = HalfCuts(part);
  ASSERT_EQ(marks.size(), 6u);
  for (int k = 0; k < 6; ++k) {
    Near(FirstPoint(*marks[static_cast<std::size_t>(k)]), {1500.0f + 500.0f * k, 1000});
    Near(LastPoint(*marks[static_cast<std::size_t>(k)]), {1500.0f + 500.0f * k, 5000});
  }
  EXPECT_NEAR(OutlineArea(part), 7000.0f * 4000.0f, 10.0f);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

// An inner fold line: the side preview chooses the half that moves; with 双边加裥 both do.
TEST_F(DartPleatTest, AnInnerFoldLineFoldsTheChosenSideOrBoth) {
  struct Row {
    const char* name;
    int direction;
    int towardX;  // the preview's mouse, in pixels
    float minX, maxX;
    std::size_t marks;
  } rows[] = {
      {"right side", 0, 350, 1000, 6000, 2},
      {"left side", 0, 250, 0, 5000, 2},
      {"both sides", 1, 350, 0, 6000, 4},
  };
  for (const Row& r : rows) {
    Clear(doc.pattern);
    TPart& part = SquarePart();
    TLine* fold = AddInner(part, {{3000, 1200}, {3000, 4800}});
    NewStitchMarkAt(part.stitchMarks, {4000, 3000}, part.basePoints, false, 100);
    NewStitchMarkAt(part.stitchMarks, {2000, 3000}, part.basePoints, false, 100);
    AddInner(part, {{2000, 2000}, {4000, 2000}});  // crosses the fold line: cut in two
    Start(193);
    script.Press(W(), 'L', 300, 300).Move(W(), r.towardX, 300).Release(W(), 'L', r.towardX, 300);
    AnswerPleat("5", "5", 1, r.direction);
    Run();
    SCOPED_TRACE(r.name);
    EXPECT_TRUE(RingIsClosed(part));
    const TBoxF box = OutlineBox(part);
    EXPECT_NEAR(box.x0, r.minX, 0.5f);
    EXPECT_NEAR(box.x1, r.maxX, 0.5f);
    EXPECT_NEAR(OutlineArea(part), (r.maxX - r.minX) * 4000.0f, 10.0f);
    // The fold line now runs across the part, bottom to top.
    Near(FirstPoint(*fold), {3000, 1000});
    Near(LastPoint(*fold), {3000, 5000});
    EXPECT_EQ(HalfCuts(part).size(), r.marks);
    const TDZ& right = *part.stitchMarks;
    const TDZ& left = *part.stitchMarks->next;
    EXPECT_NEAR(right.x, r.maxX == 6000 ? 5000.0f : 4000.0f, 0.5f);
    EXPECT_NEAR(left.x, r.minX == 0 ? 1000.0f : 2000.0f, 0.5f);
    EXPECT_EQ(Dat().pleatState, r.towardX > 300 ? 0 : 1);
    EXPECT_TRUE(PatternIsValid(doc.pattern));
    EXPECT_TRUE(tones.tones.empty());
  }
}

// With Ctrl the tool asks nothing and folds the side chosen last.
TEST_F(DartPleatTest, CtrlReusesTheLastSideAndTheSettingsDepths) {
  TPart& part = SquarePart();
  AddInner(part, {{3000, 1200}, {3000, 4800}});
  Dat().pleatState = 1;  // the mouse was left of the line last time
  Dat().pleatUpper = Dat().pleatLower = 250;
  Start(193);
  ClickAt({3000, 3000}, KeyStateCtrl);
  Run();
  const TBoxF box = OutlineBox(part);
  EXPECT_NEAR(box.x0, 500, 0.5f);
  EXPECT_NEAR(box.x1, 5000, 0.5f);
  EXPECT_TRUE(tones.tones.empty());
}

// For an inner fold line the upper depth lies at the end nearer the click.
TEST_F(DartPleatTest, TheUpperDepthOfAnInnerFoldLineIsAtTheEndNearerTheClick) {
  struct Row {
    const char* name;
    TPointF click;
    float atBottom, atTop;
  } rows[] = {
      {"click near the bottom", {3000, 1600}, 250, 750},
      {"click near the top", {3000, 4400}, 750, 250},
  };
  for (const Row& r : rows) {
    Clear(doc.pattern);
    TPart& part = SquarePart();
    AddInner(part, {{3000, 1200}, {3000, 4800}});
    Dat().pleatState = 0;  // the right side
    Dat().pleatUpper = 250;
    Dat().pleatLower = 750;
    Start(193);
    ClickAt(r.click, KeyStateCtrl);
    Run();
    SCOPED_TRACE(r.name);
    const std::vector<const TLine*> marks = HalfCuts(part);
    ASSERT_EQ(marks.size(), 2u);
    Near(FirstPoint(*marks[0]), {3000 + r.atBottom, 1000});
    Near(LastPoint(*marks[0]), {3000 + r.atTop, 5000});
    EXPECT_TRUE(RingIsClosed(part));
    EXPECT_TRUE(PatternIsValid(doc.pattern));
  }
}

// Refusals: the tone, and the pattern as it was.
TEST_F(DartPleatTest, APleatThatCannotBeMadeChangesNothing) {
  struct Row {
    const char* name;
    TPointF f0, f1;    // the inner fold line; none: the left outline edge
    float depth;
    int tone;
  } rows[] = {
      {"fold line meets the outline once", {3000, 3000}, {3000, 6000}, 500, kLow},
      {"fold line inside the part", {3000, 2500}, {3000, 3500}, 500, kLow},
      {"no depth", {3000, 1200}, {3000, 4800}, 0, kHigh},
      {"deeper than the part", {3000, 1200}, {3000, 4800}, 5000, kHigh},
      {"outline fold of no depth", {}, {}, 0, kHigh},
  };
  for (const Row& r : rows) {
    Clear(doc.pattern);
    TPart& part = SquarePart();
    const bool inner = PtDiffer(r.f0, r.f1) != 0;
    if (inner) AddInner(part, {r.f0, r.f1});
    Dat().pleatUpper = Dat().pleatLower = r.depth;
    Keep();
    Start(193);
    const int before = Snapshots();
    ClickAt(inner ? TPointF{3000, 3000} : TPointF{1000, 3000}, KeyStateCtrl);
    Run();
    SCOPED_TRACE(r.name);
    EXPECT_TRUE(Unchanged());
    EXPECT_EQ(Snapshots(), before);
    EXPECT_EQ(Tones(r.tone), 1);
    EXPECT_TRUE(PatternIsValid(doc.pattern));
  }
}

TEST_F(DartPleatTest, CancelledPleatChangesNothing) {
  TPart& part = SquarePart();
  AddInner(part, {{3000, 1200}, {3000, 4800}});
  Keep();
  Start(193);
  ClickAt({1000, 3000});  // outline: the dialog
  CancelDialog();
  script.Press(W(), 'L', 300, 300).Move(W(), 350, 300).Release(W(), 'L', 350, 300);
  CancelDialog();
  script.Press(W(), 'L', 300, 300).Move(W(), 350, 300);
  script.Click(W(), 'R', 350, 300);  // the preview
  Run();
  EXPECT_TRUE(Unchanged());
  EXPECT_EQ(Snapshots(), 0);
}

}  // namespace

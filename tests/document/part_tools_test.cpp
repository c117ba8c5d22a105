// The split, merge and assemble tools driven by scripted clicks: every element of the parts
// ends up in exactly one part, by containment, with what is built on it beside its line;
// areas add up; each edit is one undo step and each refusal a tone.
#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "geometry/polygon.h"
#include "model/basepoint.h"
#include "model/elements.h"
#include "model/outline.h"
#include "model/part.h"
#include "model/pattern.h"
#include "model/stitchmark.h"
#include "tests/document/shape_fixture.h"

namespace {

class PartToolsTest : public ShapeToolsFixture {
 protected:
  void TearDown() override {
    ReleaseKeys();
    ShapeToolsFixture::TearDown();
  }

  // A counter-clockwise square of straight lines from (x0, y0), side `side`; its base point at
  // the lower left corner.
  TPart& Square(float x0, float y0, float side) {
    PatternBuilder b(doc.pattern);
    b.Part(0)
        .BasePoint({x0, y0})
        .Line({{x0, y0}, {x0 + side, y0}})
        .Line({{x0 + side, y0}, {x0 + side, y0 + side}})
        .Line({{x0 + side, y0 + side}, {x0, y0 + side}})
        .Line({{x0, y0 + side}, {x0, y0}})
        .Closed();
    for (TLine* l = b.CurrentPart().outlineLines; l; l = l->next) {
      l->SetCurveType(4);
      Regenerate(*l);
    }
    return b.CurrentPart();
  }
  std::vector<TPart*> Parts() {
    std::vector<TPart*> out;
    for (TPart* p = doc.pattern.first.next; p != nullptr; p = p->next) out.push_back(p);
    return out;
  }
  static float Area(const TPart& part) {
    double sum = 0;
    const std::vector<TPointF>& o = part.outline;
    for (std::size_t i = 0; i < o.size(); ++i) {
      const TPointF p = o[i], q = o[(i + 1) % o.size()];
      sum += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    }
    return static_cast<float>(std::fabs(sum) / 2);
  }
  static bool Owns(const TPart& part, const TLine* line) {
    for (const TLine* list : {part.outlineLines, part.innerLines})
      for (const TLine* l = list; l != nullptr; l = l->next)
        if (l == line) return true;
    return false;
  }
  // Every seam allowance and point row of the part stands on a line of the same part.
  static bool DependantsAtHome(const TPart& part) {
    for (const TSeamAllow* s = part.seamAllows; s != nullptr; s = s->next)
      if (!Owns(part, s->line)) return false;
    for (const TPointRow* r = part.pointRows; r != nullptr; r = r->next)
      if (!Owns(part, r->line)) return false;
    return true;
  }
  static bool PartContains(const TPart& part, TPointF p) {
    std::vector<TPointF> polygon = part.outline;
    polygon.push_back(polygon.front());
    return WindingNumber(polygon, p) != 0;
  }
};

// ---------------------------------------------------------------------------------------
// Split

TEST_F(PartToolsTest, ASplitPartitionsEveryElementByContainmentInOneUndoStep) {
  TPart& part = Square(1000, 1000, 4000);
  // The right outline line carries a seam allowance.
  TLine* right = part.outlineLines->next;
  TSeamAllow* allowance = NewSeamAllow(part.seamAllows);
  allowance->line = right;
  TLine* cut = AddInner(part, {{3000, 1200}, {3000, 4800}});
  TLine* rightInner = AddInner(part, {{3500, 2000}, {4500, 2000}});
  NewPointRow(part.pointRows)->line = rightInner;
  AddInner(part, {{2000, 4000}, {4000, 4000}});  // crosses the cut: one piece each side
  // A two-point line whose midpoint lies in the right half though its last end lies outside.
  TLine* straddling = AddInner(part, {{4000, 3000}, {5800, 3000}});
  NewStitchMarkAt(part.stitchMarks, {2000, 2500}, part.basePoints, false, 100);
  NewStitchMarkAt(part.stitchMarks, {4000, 2500}, part.basePoints, false, 100);
  NewStitchMarkAt(part.stitchMarks, {4200, 3500}, part.basePoints, false, 100);
  ASSERT_TRUE(PatternIsValid(doc.pattern));
  const float area = Area(part);
  doc.PushUndo(false);

  Start(113);
  ClickAt({3000, 3500}, KeyStateCtrl);
  Run();
  EXPECT_TRUE(host.boxes.empty());  // Ctrl asks nothing
  ASSERT_EQ(Parts().size(), 2u);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  EXPECT_EQ(Snapshots(), 2);
  EXPECT_EQ(Tones(kLow), 0);

  TPart* left = PartContains(*Parts()[0], {2000, 3000}) ? Parts()[0] : Parts()[1];
  TPart* rightPart = left == Parts()[0] ? Parts()[1] : Parts()[0];
  // Each half is four lines, the cut among them, and the halves' areas make the square's;
  // the new part stands 2 mm off the cut, on its own side.
  EXPECT_EQ(Count(left->outlineLines), 4);
  EXPECT_EQ(Count(rightPart->outlineLines), 4);
  EXPECT_NEAR(Area(*left) + Area(*rightPart), area, area * 1e-4f);
  EXPECT_NEAR(rightPart->box.x0 - left->box.x1, 200, 1.0f);
  const TPart* stayed = Parts()[0];
  EXPECT_TRUE(Owns(*stayed, cut));
  EXPECT_TRUE(stayed == left ? rightPart->box.x0 > 3100 : left->box.x1 < 2900);

  // Stitch marks by their position, lines by the rule, dependants with their lines.
  EXPECT_EQ(Count(left->stitchMarks), 1);
  EXPECT_EQ(Count(rightPart->stitchMarks), 2);
  EXPECT_EQ(Count(left->innerLines), 1);
  EXPECT_EQ(Count(rightPart->innerLines), 3);
  EXPECT_TRUE(Owns(*rightPart, rightInner));
  EXPECT_TRUE(Owns(*rightPart, straddling));
  EXPECT_EQ(Count(rightPart->seamAllows), 1);
  EXPECT_EQ(Count(rightPart->pointRows), 1);
  EXPECT_TRUE(DependantsAtHome(*left));
  EXPECT_TRUE(DependantsAtHome(*rightPart));
  EXPECT_NE(left->sizeLabels, nullptr);
  EXPECT_NE(rightPart->sizeLabels, nullptr);
  ASSERT_NE(rightPart->basePoints, nullptr);
  for (const TDZ* m = rightPart->stitchMarks; m; m = m->next) EXPECT_EQ(m->basePoint, rightPart->basePoints);

  // One undo step gives the whole part back.
  doc.UndoFrontScreen();
  ASSERT_EQ(Parts().size(), 1u);
  EXPECT_EQ(Count(Parts()[0]->stitchMarks), 3);
  EXPECT_EQ(Count(Parts()[0]->innerLines), 4);
}

TEST_F(PartToolsTest, ALineThatDoesNotCrossTheOutlineTwiceChangesNothing) {
  struct Row {
    const char* name;
    TPointF a, b;
  } rows[] = {
      {"crosses once", {3000, 3000}, {3000, 6000}},
      {"inside", {2000, 3000}, {4000, 3000}},
  };
  for (const Row& r : rows) {
    Clear(doc.pattern);
    TPart& part = Square(1000, 1000, 4000);
    TLine* line = AddInner(part, {r.a, r.b});
    const std::vector<TPointF> before = Controls(*line);
    Start(113);
    const int snapshots = Snapshots();
    ClickAt({(r.a.x + r.b.x) / 2, (r.a.y + r.b.y) / 2}, KeyStateCtrl);
    Run();
    EXPECT_EQ(Tones(kLow), 1) << r.name;
    EXPECT_EQ(Parts().size(), 1u) << r.name;
    EXPECT_EQ(Count(part.outlineLines), 4) << r.name;
    EXPECT_EQ(Controls(*line), before) << r.name;
    EXPECT_EQ(part.innerLines, line) << r.name;
    EXPECT_EQ(Snapshots(), snapshots) << r.name;
    EXPECT_TRUE(PatternIsValid(doc.pattern)) << r.name;
  }
}

TEST_F(PartToolsTest, ALineCrossingFourTimesCutsAtTheFirstTwoCrossings) {
  // A U: 40 mm square less the 20 x 30 mm notch between its arms; the cut runs across both.
  PatternBuilder b(doc.pattern);
  b.Part(0).BasePoint({1000, 1000});
  const TPointF u[] = {{1000, 1000}, {5000, 1000}, {5000, 5000}, {4000, 5000},
                       {4000, 2000}, {2000, 2000}, {2000, 5000}, {1000, 5000}};
  for (int i = 0; i < 8; ++i) b.Line({u[i], u[(i + 1) % 8]});
  b.Closed();
  TPart& part = b.CurrentPart();
  for (TLine* l = part.outlineLines; l; l = l->next) {
    l->SetCurveType(4);
    Regenerate(*l);
  }
  TLine* cut = AddInner(part, {{1200, 3000}, {4800, 3000}});
  Start(113);
  ClickAt({1500, 3000}, KeyStateCtrl);
  Run();
  ASSERT_EQ(Parts().size(), 2u);
  // The upper end of the left arm comes off; the cut keeps only its stretch across that arm.
  EXPECT_NEAR(Area(*Parts()[0]) + Area(*Parts()[1]), 10e6f, 1e3f);
  EXPECT_NEAR(std::min(Area(*Parts()[0]), Area(*Parts()[1])), 2e6f, 1e3f);
  ASSERT_EQ(cut->vertices.size(), 2u);
  EXPECT_NEAR(std::fabs(cut->vertices[1].x - cut->vertices[0].x), 1000, 1.0f);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(PartToolsTest, TheSplitAsksUnlessCtrlIsHeld) {
  TPart& part = Square(1000, 1000, 4000);
  AddInner(part, {{3000, 1200}, {3000, 4800}});
  Start(113);
  host.AnswerMessageBox(kIdNo);
  ClickAt({3000, 3000});
  Run();
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "确认拆分吗？");
  EXPECT_EQ(Parts().size(), 1u);
  host.AnswerMessageBox(kIdYes);
  ClickAt({3000, 3000});
  Run();
  EXPECT_EQ(Parts().size(), 2u);
  EXPECT_EQ(Snapshots(), 1);
}

// ---------------------------------------------------------------------------------------
// Merge

TEST_F(PartToolsTest, AMergeAlongTwoLinesOfOneShapeKeepsEverythingOfBothParts) {
  TPart& a = Square(1000, 1000, 2000);  // right line (3000, 1000) -> (3000, 3000)
  TLine* aBottom = a.outlineLines;
  TSeamAllow* allowance = NewSeamAllow(a.seamAllows);
  allowance->line = aBottom;
  TLine* aInner = AddInner(a, {{1500, 2000}, {2500, 2000}});
  NewPointRow(a.pointRows)->line = aInner;
  NewStitchMarkAt(a.stitchMarks, {2000, 2500}, a.basePoints, false, 100);
  NewBasePoint(a.basePoints);
  TPart& b = Square(5000, 1000, 2000);  // left line (5000, 3000) -> (5000, 1000)
  NewStitchMarkAt(b.stitchMarks, {6000, 2500}, b.basePoints, false, 100);
  // A piece on the moving part's outline.
  PatternBuilder builder(doc.pattern);
  builder.Piece(1);
  for (TLine* l = a.outlineLines; l; l = l->next) builder.Seg(TElemRef(l, kKindLine));
  const float area = Area(a) + Area(b);

  Start(114);
  ClickAt({3000, 2000});
  ClickAt({5000, 2000});
  Run();
  ASSERT_EQ(Parts().size(), 1u);
  TPart& merged = *Parts()[0];
  EXPECT_EQ(&merged, &b);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  EXPECT_EQ(Snapshots(), 1);
  EXPECT_EQ(Count(merged.outlineLines), 6);
  EXPECT_NEAR(Area(merged), area, area * 1e-4f);
  // The moving part was laid against the left line: its stitch mark sits 2 mm left of it.
  EXPECT_EQ(Count(merged.stitchMarks), 2);
  EXPECT_EQ(Count(merged.innerLines), 2);  // the moved line and the middle line
  EXPECT_TRUE(Owns(merged, aInner));
  EXPECT_TRUE(Owns(merged, aBottom));
  EXPECT_EQ(Count(merged.seamAllows), 1);
  EXPECT_EQ(Count(merged.pointRows), 1);
  EXPECT_EQ(Count(merged.basePoints), 2);
  EXPECT_TRUE(DependantsAtHome(merged));
  for (const TLine* l = merged.outlineLines; l; l = l->next) EXPECT_EQ(l->basePoint, merged.basePoints);
  const TDZ* movedMark = merged.stitchMarks->next;
  Near({movedMark->x, movedMark->y}, {4000, 2500}, 1.0f);
  EXPECT_TRUE(PartContains(merged, {3500, 2000}));
  EXPECT_TRUE(PartContains(merged, {5500, 2000}));
}

TEST_F(PartToolsTest, TwoLinesOfDifferentShapeOnlyAlignTheFirstPart) {
  TPart& a = Square(1000, 1000, 2000);
  TPart& b = Square(5000, 1000, 3000);
  Start(114);
  ClickAt({3000, 2000});  // 20 mm long
  ClickAt({5000, 2000});  // 30 mm long
  Run();
  ASSERT_EQ(Parts().size(), 2u);
  EXPECT_EQ(Snapshots(), 1);
  // a's right line now starts on b's left line's end.
  Near(a.outlineLines->next->vertices.front().Pt(), b.outlineLines->next->next->next->vertices.back().Pt(), 1.0f);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(PartToolsTest, AMergeWithoutLinesTakesTheFirstPairOfOneShape) {
  TPart& a = Square(1000, 1000, 2000);
  Square(5000, 1000, 2000);
  const float area = 2 * Area(a);
  Start(114);
  ClickAt({2000, 2000});
  ClickAt({6000, 2000});
  Run();
  ASSERT_EQ(Parts().size(), 1u);
  EXPECT_NEAR(Area(*Parts()[0]), area, area * 1e-4f);
  EXPECT_EQ(Snapshots(), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(PartToolsTest, TheMergeLoopRefusesTheSamePartIgnoresDeactivationAndEndsOnEscape) {
  Square(1000, 1000, 2000);
  Square(5000, 1000, 2000);
  Start(114);
  ClickAt({3000, 2000});
  ClickAt({2000, 2000});  // the same part again
  script.Deactivate({W()});
  ClickAt({4000, 4000});  // nothing there
  script.Key(W(), KeyEscape);
  Run();
  EXPECT_EQ(Tones(kHigh), 2);
  EXPECT_EQ(Parts().size(), 2u);
  EXPECT_EQ(Snapshots(), 0);
  // A first click on nothing is refused at once.
  ClickAt({4000, 4000});
  Run();
  EXPECT_EQ(Tones(kHigh), 3);
}

// ---------------------------------------------------------------------------------------
// Assemble

TEST_F(PartToolsTest, AssembleMovesTheFirstPartPointOnPoint) {
  TPart& a = Square(1000, 1000, 2000);
  Square(5000, 1000, 2000);
  Start(166);
  ClickAt({3000, 3000});  // a's upper right corner
  ClickAt({5000, 1000});  // b's lower left corner
  Run();
  EXPECT_EQ(Snapshots(), 1);
  Near(a.outlineLines->vertices.front().Pt(), {3000, -1000}, 1.0f);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  EXPECT_EQ(shell.Count("pieces"), 1);
}

TEST_F(PartToolsTest, AssembleWithTwoPointsOnEachPartMovesAndTurnsTheFirstPart) {
  TPart& a = Square(1000, 1000, 2000);
  TPart& b = Square(5000, 1000, 2000);
  const std::vector<TPointF> bBefore = Controls(*b.outlineLines);
  doc.PushUndo(false);
  Start(166);
  ClickAt({3000, 3000});  // A1: a's upper right corner
  ClickAt({3000, 3000});  // the same point again gives no direction: refused
  ClickAt({3000, 1000});  // A2: a's lower right corner, so A1->A2 runs down
  ClickAt({5000, 1000});  // B1: b's lower left corner
  ClickAt({7000, 1000});  // B2: b's lower right corner, so B1->B2 runs right
  Run();
  EXPECT_EQ(Tones(kHigh), 1);
  // A1 lies on B1 and a's right side along b's bottom: a turned a quarter left below b.
  const std::vector<TPointF> moved = Controls(*a.outlineLines);
  ASSERT_EQ(moved.size(), 2u);
  Near(moved[0], {7000, -1000}, 1.0f);
  Near(moved[1], {7000, 1000}, 1.0f);
  Near(a.outlineLines->next->vertices.back().Pt(), {5000, 1000}, 1.0f);
  EXPECT_NEAR(Area(a), 2000.0f * 2000.0f, 1e3f);
  EXPECT_EQ(Controls(*b.outlineLines), bBefore);
  EXPECT_EQ(Snapshots(), 2);
  EXPECT_EQ(shell.Count("pieces"), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  // One undo puts a back.
  doc.UndoFrontScreen();
  const TPart* back = doc.pattern.first.next;
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Controls(*back->outlineLines), (std::vector<TPointF>{{1000, 1000}, {3000, 1000}}));
}

TEST_F(PartToolsTest, AssembleCancelledMidStepChangesNothing) {
  TPart& a = Square(1000, 1000, 2000);
  Square(5000, 1000, 2000);
  const std::vector<TPointF> before = Controls(*a.outlineLines);
  Start(166);
  // Esc after the first point, and after two points on a and one on b; a click elsewhere
  // on a third part's place is refused on the way; the deactivation ends the last loop.
  ClickAt({3000, 3000});
  script.Key(W(), KeyEscape);
  ClickAt({3000, 3000});
  ClickAt({1000, 1000});
  ClickAt({1000, 3000});  // a third point on the first part: refused
  ClickAt({5000, 1000});
  ClickAt({3000, 1000});  // the first part again once b is chosen: refused
  script.Key(W(), KeyEscape);
  ClickAt({3000, 3000});
  ClickAt({1000, 1000});
  script.Deactivate({W()});
  Run();
  EXPECT_EQ(Tones(kLow), 3);
  EXPECT_EQ(Tones(kHigh), 2);
  EXPECT_EQ(Controls(*a.outlineLines), before);
  EXPECT_EQ(Snapshots(), 0);
}

}  // namespace

// 点操作's break (Enter) at a node that lies on the line's end
// node: a line drawn with the curve input whose second node was moved onto its first. No
// line of one point is made: the break is refused with the refusal tone and a word, and the
// line stays whole; a break at a node of its own still divides the line on its course.
#include <algorithm>
#include <string>
#include <vector>

#include "geometry/list.h"
#include "geometry/nearest.h"
#include "geometry/smooth.h"
#include "model/frontstate.h"
#include "model/line.h"
#include "model/pattern.h"
#include "tests/document/shape_fixture.h"
#include "tests/support/course.h"

namespace {


class RepeatedNodesTest : public ShapeToolsFixture {
 protected:
  void SetUp() override {
    ShapeToolsFixture::SetUp();
    InitOutputSetup(doc.front.setup);  // the program's buttons: point, back, finish, close, special
    savedType_ = Dat().traceCurveType;
  }
  void TearDown() override {
    Dat().traceCurveType = savedType_;
    ReleaseKeys();
    ShapeToolsFixture::TearDown();
  }

  // A 矩形 from (10, 10) to (50, 50) mm and inside it an inner line clicked with the curve
  // input of that type (the straight input for type 4), its second node 2 mm right of its
  // first.
  TLine* DrawLine(int type) {
    Start(9);
    ClickAt({1000, 1000});
    ClickAt({5000, 5000});
    Run();
    TPart* part = LastInList(doc.pattern.first.next);
    if (part == nullptr) return nullptr;
    Dat().traceCurveType = type;
    Dat().inputKind = type == 4 ? 1 : 0;
    Start(1);
    for (TPointF p : {TPointF{2000, 3000}, TPointF{2200, 3000}, TPointF{3000, 3600}, TPointF{4000, 3000}}) ClickAt(p);
    script.Click(W(), 'R', Px({4000, 3000}).x, Px({4000, 3000}).y);
    Run();
    doc.SetTool(0);
    return Count(part->innerLines) == 1 ? part->innerLines : nullptr;
  }
  // 点操作 on every line of the layer, the node at p picked by a click on the line's course
  // beside it.
  void PickNode(const TLine& line, TPointF p) {
    Start(35);
    script.Drag(W(), 'L', {40, 40}, {560, 590});
    Run();
    SetRoundView(doc, kHeight);  // the band zoomed onto the lines chosen
    // On the course 6 pixels on from the node, out of the node's pick box (a press there
    // takes the node for a drag).
    const std::vector<TPointF>& course = line.points;
    const auto at = static_cast<std::size_t>(NearestOnPolyline(p, course));
    const float along = PolylineLength(std::span(course).first(at + 1)) + Distance(course[at], p) + 60.0f;
    int index = 0;
    ClickAt(PointAtLength(course, along, index));
    Run();
  }
  // Every line of the pattern reaches farther than the point tolerance from its first point.
  bool NoLineOfOnePoint() const {
    for (const TPart* p = doc.pattern.first.next; p != nullptr; p = p->next)
      for (const TLine* list : {p->outlineLines, p->innerLines})
        for (const TLine* l = list; l != nullptr; l = l->next)
          if (std::all_of(l->vertices.begin(), l->vertices.end(),
                          [&](const TVertex& v) { return Smoother().PointsNear(v.Pt(), l->vertices.front().Pt()) != 0; }))
            return false;
    return true;
  }

 private:
  int savedType_ = 0;
};

TEST_F(RepeatedNodesTest, ABreakAtANodeMovedOntoTheLinesEndIsRefused) {
  for (int type : {0, 1, 2, 4}) {
    SCOPED_TRACE(testing::Message() << "curve type " << type);
    ClearDrawing();
    TLine* line = DrawLine(type);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->vertices.size(), 4u);
    const std::vector<TVertex> drawn = line->vertices;
    const int snapshots = Snapshots();
    PickNode(*line, {2200, 3000});
    ASSERT_EQ(doc.step, 2);
    ASSERT_EQ(doc.picks[0].filter, 1u);  // the current node
    // Twenty pixels left: onto the first node.
    for (int k = 0; k < 20; ++k) script.Key(W(), 'A');
    Run();
    ASSERT_EQ(line->vertices[1].Pt(), line->vertices[0].Pt());
    const std::vector<TVertex> moved = line->vertices;
    shell.panes.clear();
    tones.tones.clear();
    script.Key(W(), KeyReturn);
    Run();
    EXPECT_EQ(Tones(kHigh), 1);
    EXPECT_FALSE(shell.Pane(3).empty());
    ASSERT_EQ(Count(doc.pattern.first.next->innerLines), 1);
    EXPECT_EQ(line->vertices.size(), moved.size());
    EXPECT_TRUE(NoLineOfOnePoint());
    // The next node breaks it: two lines on the course drawn.
    const std::vector<TPointF> course = line->points;
    script.Key(W(), 'E');
    Run();
    ASSERT_EQ(doc.picks[0].filter, 2u);  // the current node
    script.Key(W(), KeyReturn);
    script.Key(W(), KeyEscape);
    Run();
    ASSERT_EQ(Count(doc.pattern.first.next->innerLines), 2);
    EXPECT_TRUE(NoLineOfOnePoint());
    EXPECT_LT(PiecesOff({line->points, line->next->points}, course), 10.0f);
    EXPECT_TRUE(PatternIsValid(doc.pattern));
    // The move and the break are one step.
    EXPECT_EQ(Snapshots(), snapshots + 1);
    doc.UndoFrontScreen();
    const TPart& back = *LastInList(doc.pattern.first.next);
    ASSERT_EQ(Count(back.innerLines), 1);
    ASSERT_EQ(back.innerLines->vertices.size(), drawn.size());
    for (std::size_t k = 0; k < drawn.size(); ++k) EXPECT_EQ(back.innerLines->vertices[k].Pt(), drawn[k].Pt());
  }
}

}  // namespace

// 点操作 by scripted mouse messages on lines drawn with the input tools: a press on a node
// takes it for the drag where the cursor's hot spot is, with or without the object snap.
#include <algorithm>
#include <string>
#include <vector>

#include "geometry/list.h"
#include "model/frontstate.h"
#include "model/grade.h"
#include "model/series.h"
#include "tests/document/point_tool_fixture.h"
#include "tests/support/compare.h"
#include "tests/support/platform/fakes.h"

namespace {

class PointDragTest : public PointToolFixture {
 protected:
  // A part drawn with 直线 round the square (1000, 1000)-(5000, 5000), closed by the right
  // button, and an inner line drawn with 曲线 across it.
  TPart* DrawPart() {
    Dat().inputKind = 1;
    Start(1);
    for (TPointF p : {TPointF{1000, 1000}, TPointF{5000, 1000}, TPointF{5000, 5000}, TPointF{1000, 5000}}) ClickAt(p);
    script.Click(W(), 'R', Px({1000, 1000}).x, Px({1000, 1000}).y);
    Run();
    Dat().inputKind = 0;
    Dat().traceCurveType = 2;
    for (TPointF p : {TPointF{2000, 3000}, TPointF{3000, 3500}, TPointF{4000, 3000}}) ClickAt(p);
    script.Click(W(), 'R', Px({4000, 3000}).x, Px({4000, 3000}).y);
    Run();
    TPart* part = LastInList(doc.pattern.first.next);
    if (part == nullptr || part->outlineLines == nullptr || Count(part->innerLines) != 1) return nullptr;
    return part;
  }
  // 点操作 with the part's outline chosen by a click with Ctrl on its bottom edge (the view
  // zooms to it).
  void ChooseOutline() {
    Start(35);
    ClickAt({3000, 1000}, KeyStateCtrl);
    Run();
  }
  // The outline's control point at the world point.
  TVertex* NodeAt(TPart& part, TPointF p) {
    for (TLine* l = part.outlineLines; l != nullptr; l = l->next)
      for (TVertex& v : l->vertices)
        if (Distance(v.Pt(), p) < 1.0f) return &v;
    return nullptr;
  }
  std::string LastCoords() const {
    std::string coords;
    for (const std::string& t : shell.Pane(3))
      if (t.rfind("〔节点坐标〕", 0) == 0) coords = t;
    return coords;
  }
};

// The press lands on the node's own pixel or a few pixels off it; the mouse then moves 24
// pixels right and 12 up with the button held. The node follows the mouse wherever the
// press was taken: on the node under the hot spot, or on the node the snap pulled the press
// onto; a press off the node with no snap to pull it there takes a control segment, which
// the mouse does not move.
TEST_F(PointDragTest, APressOnANodeTakesItForTheDragWithOrWithoutSnap) {
  constexpr uint32_t kNodesAndEnds = TDocBase::kSnapNode | TDocBase::kSnapEnd;
  constexpr uint32_t kEverySnap = TDocBase::kSnapAll & ~TDocBase::kSnapGrid;
  struct Row {
    const char* name;
    uint32_t snap;
    TPointI off;  // the press's pixels from the node's
    bool drags;
  } rows[] = {
      {"on the node, no snap", 0, {0, 0}, true},
      {"2 pixels off, no snap", 0, {2, -2}, true},
      {"on the node, nodes and ends", kNodesAndEnds, {0, 0}, true},
      {"on the node, every snap", kEverySnap, {0, 0}, true},
      {"6 pixels off, nodes and ends", kNodesAndEnds, {6, 5}, true},
      {"6 pixels off, no snap", 0, {6, 5}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ClearDrawing();
    Dat().snapModes = 0;
    TPart* part = DrawPart();
    ASSERT_NE(part, nullptr);
    TVertex* node = NodeAt(*part, {5000, 1000});
    ASSERT_NE(node, nullptr);
    const TPointF from = node->Pt();
    ChooseOutline();
    ASSERT_EQ(doc.step, 1);
    EXPECT_EQ(doc.cur.cursor, 513);
    Dat().snapModes = r.snap;
    const float s = doc.view.scale;
    const TPointI at = doc.WorldToScreen(from);
    const TPointI press{at.x + r.off.x, at.y + r.off.y};
    script.Press(W(), 'L', press.x, press.y)
        .Move(W(), press.x + 12, press.y - 6)
        .Move(W(), press.x + 24, press.y - 12)
        .Release(W(), 'L', press.x + 24, press.y - 12);
    Run();
    Dat().snapModes = 0;
    const TPointF moved{from.x + 24 / s, from.y + 12 / s};
    Near(node->Pt(), r.drags ? moved : from);
    if (!r.drags) continue;
    EXPECT_NE(LastCoords().find("〔相对位移〕" + std::to_string(static_cast<int>(24 / s / 100))), std::string::npos)
        << LastCoords();
    // The right button ends the step: one snapshot, which undo takes back and redo gives.
    const int snapshots = Snapshots();
    script.Click(W(), 'R', 5, 5);
    Run();
    EXPECT_EQ(doc.step, 0);
    ASSERT_EQ(Snapshots(), snapshots + 1);
    EXPECT_TRUE(PatternIsValid(doc.pattern));
    doc.UndoFrontScreen();
    part = LastInList(doc.pattern.first.next);
    ASSERT_NE(part, nullptr);
    ASSERT_NE(NodeAt(*part, from), nullptr);
    doc.RedoFrontScreen();
    part = LastInList(doc.pattern.first.next);
    ASSERT_NE(part, nullptr);
    ASSERT_NE(NodeAt(*part, moved), nullptr);
    EXPECT_EQ(Tones(500), 0);
  }
}

// A node dragged, the file saved and opened again: the node is where it was dragged; graded
// at real size steps, the line has a copy in every size, and the sizes differ.
TEST_F(PointDragTest, ADraggedNodeKeepsItsPlaceThroughAReopenAndGrades) {
  TPart* part = DrawPart();
  ASSERT_NE(part, nullptr);
  const TPointF from{5000, 1000};
  ChooseOutline();
  const float s = doc.view.scale;
  const TPointI at = doc.WorldToScreen(from);
  script.Press(W(), 'L', at.x, at.y).Move(W(), at.x + 30, at.y).Release(W(), 'L', at.x + 30, at.y);
  script.Click(W(), 'R', 5, 5);
  Run();
  const TPointF moved{from.x + 30 / s, from.y};
  ASSERT_NE(NodeAt(*part, moved), nullptr);
  TTempProgramFolder folder;
  const std::string file = folder.File("dragged.XIE");
  ASSERT_EQ(doc.SaveXie(file, 0), 1);
  Clear(doc.pattern);
  ASSERT_EQ(doc.OpenXie(file, 0), 1);
  part = LastInList(doc.pattern.first.next);
  ASSERT_NE(part, nullptr);
  TVertex* node = NodeAt(*part, moved);
  ASSERT_NE(node, nullptr);
  // The sizes 200 to 240 by 10 about 220, 10 mm a size along and 5 across.
  TSizeSeries& series = doc.pattern.series;
  series.smallest = 200;
  series.largest = 240;
  series.step = 10;
  series.base = 220;
  series.baseLength = 250;
  series.baseGirth = 250;
  series.lengthStep = 10;
  series.widthStep = 5;
  doc.OnGrade();
  ASSERT_NE(series.flags & kSeriesHasGraded, 0u);
  const TLine* line = part->outlineLines;
  while (line != nullptr && NodeAt(*part, moved) != nullptr &&
         std::find_if(line->vertices.begin(), line->vertices.end(),
                      [&](const TVertex& v) { return Distance(v.Pt(), moved) < 1.0f; }) == line->vertices.end())
    line = line->next;
  ASSERT_NE(line, nullptr);
  ASSERT_NE(line->graded, nullptr);
  int sizes = 0;
  bool differ = false;
  for (const TLine* g = line->graded; g != nullptr; g = g->graded, ++sizes) {
    ASSERT_EQ(g->vertices.size(), line->vertices.size());
    for (std::size_t i = 0; i < g->vertices.size(); ++i)
      differ = differ || Distance(g->vertices[i].Pt(), line->vertices[i].Pt()) > 10.0f;
  }
  EXPECT_EQ(sizes, series.count);
  EXPECT_TRUE(differ) << "graded at real steps, the sizes differ";
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

}  // namespace

// The point-operations tool driven by scripted clicks, drags and keys: choosing lines,
// dragging and stepping nodes, the node keys, and the node and range menus of popup menu
// 132. Edits mark lines only; ending the step commits them with one undo snapshot.
#include <algorithm>
#include <string>
#include <vector>

#include "model/patternq.h"
#include "model/propagate.h"
#include "tests/document/popup_answer.h"
#include "tests/document/shape_fixture.h"

namespace {

class PointOpsTest : public ShapeToolsFixture {
 protected:
  void TearDown() override {
    ReleaseKeys();
    ShapeToolsFixture::TearDown();
  }
  // The mouse pixel whose node-pick box holds the world point: the node's own pixel.
  static TPointI NodeMouse(TPointF p) { return Px(p); }
  // A square part with an inner line of five nodes along y = 3000.
  TPart& Square() {
    TPart& part = SquarePart();
    inner = AddInner(part, {{2000, 3000}, {2500, 3000}, {3000, 3000}, {3500, 3000}, {4000, 3000}});
    return part;
  }
  // Chooses every line of the layer with a rubber band and goes back to the round view.
  void ChooseAll() {
    Start(35);
    script.Drag(W(), 'L', {40, 40}, {560, 560});
    Run();
    ASSERT_EQ(doc.step, 1);
    SetRoundView(doc, kHeight);
  }
  // A click on the control segment under the world point: step 2 with that node.
  void ClickSegment(TPointF p) {
    script.Click(W(), 'L', Px(p).x, Px(p).y);
    Run();
  }
  int ListLength() const { return CountList(reinterpret_cast<const TLineRef*>(doc.temps.Word(0))); }
  const TLine* CurrentLine() const { return reinterpret_cast<const TLine*>(doc.temps.Word(1)); }
  int Node() const { return static_cast<int>(doc.picks[0].filter); }

  TLine* inner = nullptr;
};

TEST_F(PointOpsTest, ARubberBandChoosesLinesAndAClickZooms) {
  TPart& part = Square();
  // Without Ctrl every line of the layer, wherever the band lies.
  Start(35);
  script.Drag(W(), 'L', {420, 420}, {480, 480});
  Run();
  EXPECT_EQ(doc.step, 1);
  EXPECT_EQ(ListLength(), 5);
  EXPECT_EQ(shell.Pane(3).back(), "请选择节点, 鼠标右键或按Esc键退出.");
  EXPECT_EQ(doc.cur.cursor, 513);
  doc.CancelStep();
  SetRoundView(doc, kHeight);
  // With Ctrl only what the band touches: the band over the inner line alone.
  script.Drag(W(), 'L', {240, 290}, {260, 310}, 4, KeyStateCtrl);
  Run();
  ASSERT_EQ(ListLength(), 1);
  EXPECT_EQ(reinterpret_cast<const TLineRef*>(doc.temps.Word(0))->line, inner);
  doc.CancelStep();
  SetRoundView(doc, kHeight);
  // A band under 6 pixels is a click: zoom in by 1.5, nothing chosen.
  script.Drag(W(), 'L', {300, 300}, {304, 330});
  Run();
  EXPECT_EQ(doc.step, 0);
  EXPECT_FLOAT_EQ(doc.view.scale, 0.15f);
  // Alt on a part chooses all its lines.
  SetRoundView(doc, kHeight);
  script.Click(W(), 'L', 300, 350, KeyStateAlt);
  Run();
  EXPECT_EQ(ListLength(), 5);
  EXPECT_EQ(Snapshots(), 0);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  (void)part;
}

TEST_F(PointOpsTest, DraggingANodeCommitsOnceWhenTheStepEnds) {
  TPart& part = Square();
  Dat().optionFlags |= kOptMoveCoincident;
  ChooseAll();
  const TViewWords round = doc.view;
  doc.view.savedScale = round.scale;
  doc.view.savedOrigin = round.screenOrigin;
  // The corner (5000, 1000) ends the first outline line and starts the second.
  const TPointI m = NodeMouse({5000, 1000});
  script.Press(W(), 'L', m.x, m.y).Move(W(), m.x + 10, m.y - 5).Move(W(), m.x + 20, m.y - 10).Release(W(), 'L', m.x + 20, m.y - 10);
  Run();
  EXPECT_EQ(doc.step, 1);
  const TLine& first = *part.outlineLines;
  const TLine& second = *first.next;
  Near(first.vertices.back().Pt(), {5200, 1100});
  Near(second.vertices.front().Pt(), {5200, 1100});
  EXPECT_NE(first.flags & kLineChanged, 0u);
  EXPECT_EQ(Snapshots(), 0);
  // The node coordinates (the prompt comes back when the button is released).
  std::string coords;
  for (const std::string& t : shell.Pane(3))
    if (t.rfind("〔节点坐标〕", 0) == 0) coords = t;
  EXPECT_EQ(coords.rfind("〔节点坐标〕X=5200.00 , Y=1100.00 ", 0), 0u) << coords;
  EXPECT_NE(coords.find("〔相对位移〕2.00  ,1.00"), std::string::npos) << coords;
  // The right button at step 1 ends the step: one snapshot, the view saved before back.
  script.Click(W(), 'R', 300, 300);
  Run();
  EXPECT_EQ(doc.step, 0);
  EXPECT_EQ(Snapshots(), 1);
  EXPECT_EQ(first.flags & kLineChanged, 0u);
  EXPECT_EQ(doc.view.scale, round.scale);
  EXPECT_EQ(doc.view.screenOrigin, round.screenOrigin);
  Near(part.outline.front(), {1000, 1000});
  EXPECT_TRUE(std::find(part.outline.begin(), part.outline.end(), TPointF{5200, 1100}) != part.outline.end());
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  EXPECT_TRUE(tones.tones.empty());
}

// The layer shown changed while the step ran (a layer key): Esc still rebuilds and records
// the lines the step changed, as one snapshot.
TEST_F(PointOpsTest, ALayerSwitchedMidStepLeavesNoChangedLineBehind) {
  TPart& part = Square();
  ChooseAll();
  const TPointI m = NodeMouse({5000, 1000});
  script.Press(W(), 'L', m.x, m.y).Move(W(), m.x + 10, m.y - 5).Move(W(), m.x + 20, m.y - 10).Release(W(), 'L', m.x + 20, m.y - 10);
  Run();
  ASSERT_EQ(doc.step, 1);
  const TLine& first = *part.outlineLines;
  ASSERT_NE(first.flags & kLineChanged, 0u);
  Dat().currentLayer = 3;  // as the layer key leaves it
  script.Key(W(), KeyEscape);
  Run();
  EXPECT_EQ(doc.step, 0);
  EXPECT_EQ(first.flags & kLineChanged, 0u);
  EXPECT_EQ(Snapshots(), 1);
  EXPECT_TRUE(std::find(part.outline.begin(), part.outline.end(), first.points.back()) != part.outline.end());
  Dat().currentLayer = 0;
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(PointOpsTest, NodeKeysStepMoveInsertDeleteAndBreak) {
  Square();
  ChooseAll();
  // A click on the inner line's second segment picks its nearer node, 1 (2500).
  ClickSegment({2600, 3000});
  ASSERT_EQ(doc.step, 2);
  ASSERT_EQ(CurrentLine(), inner);
  EXPECT_EQ(Node(), 1);
  // Right steps on, Shift+Right moves one pixel (10 units at this view), Caps Lock makes
  // a Shift+arrow 0.1 mm at any zoom.
  script.Key(W(), KeyRight).Key(W(), KeyRight, KeyStateShift);
  Run();
  EXPECT_EQ(Node(), 2);
  Near(inner->vertices[2].Pt(), {3010, 3000}, 0.01f);
  doc.view.scale = 0.05f;
  script.Key(W(), KeyUp, KeyStateShift | KeyStateCapsLock).Key(W(), 'W');
  Run();
  Near(inner->vertices[2].Pt(), {3010, 3030}, 0.01f);
  SetRoundView(doc, kHeight);
  // Insert puts a midpoint before the node; Delete takes it out again.
  script.Key(W(), KeyInsert);
  Run();
  ASSERT_EQ(inner->vertices.size(), 6u);
  Near(inner->vertices[2].Pt(), {2755, 3015}, 0.01f);
  script.Key(W(), KeyDelete);
  Run();
  EXPECT_EQ(inner->vertices.size(), 5u);
  // Delete on the first node does nothing.
  script.Key(W(), KeyLeft).Key(W(), KeyLeft).Key(W(), KeyDelete);
  Run();
  EXPECT_EQ(Node(), 0);
  EXPECT_EQ(inner->vertices.size(), 5u);
  // Past the last node of the last listed line (the inner line) to the first line's first.
  for (int i = 0; i < 5; ++i) script.Key(W(), KeyRight);
  Run();
  EXPECT_EQ(CurrentLine(), doc.pattern.first.next->outlineLines);
  EXPECT_EQ(Node(), 0);
  // Left from there wraps back to the last node of the last line.
  script.Key(W(), KeyLeft);
  Run();
  EXPECT_EQ(CurrentLine(), inner);
  EXPECT_EQ(Node(), 4);
  // Enter at an inner node breaks the line there, and the new line is listed.
  script.Key(W(), KeyLeft).Key(W(), KeyLeft).Key(W(), KeyReturn);
  Run();
  TPart& part = *doc.pattern.first.next;
  ASSERT_EQ(Count(part.innerLines), 2);
  EXPECT_EQ(inner->vertices.size(), 3u);
  EXPECT_EQ(ListLength(), 6);
  EXPECT_EQ(Snapshots(), 0);
  // Esc ends the step with one snapshot.
  script.Key(W(), KeyEscape);
  Run();
  EXPECT_EQ(doc.step, 0);
  EXPECT_EQ(Snapshots(), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  EXPECT_TRUE(tones.tones.empty());
}

TEST_F(PointOpsTest, ShiftOrCtrlClickInsertsANodeIntoTheTouchedSegment) {
  Square();
  ChooseAll();
  // Shift: the smoothed midpoint of segment 2 -> 3; Ctrl: the meeting point of the
  // neighbouring segments, on a straight line the same point.
  script.Click(W(), 'L', 320, 300, KeyStateShift);
  Run();
  ASSERT_EQ(inner->vertices.size(), 6u);
  Near(inner->vertices[3].Pt(), {3250, 3000}, 0.5f);
  script.Click(W(), 'L', 220, 300, KeyStateCtrl);
  Run();
  ASSERT_EQ(inner->vertices.size(), 7u);
  Near(inner->vertices[1].Pt(), {2250, 3000}, 0.5f);
  EXPECT_EQ(doc.step, 1);
  EXPECT_NE(inner->flags & kLineChanged, 0u);
  EXPECT_EQ(Snapshots(), 0);
}

TEST_F(PointOpsTest, ALineDeletedWhileTheToolWaitsLeavesTheList) {
  Square();
  inner->flags |= kFlagSelected;
  ChooseAll();
  ASSERT_EQ(ListLength(), 5);
  // At step 1 Delete is the document's: the selected inner line goes.
  script.Key(W(), KeyDelete);
  Run();
  ASSERT_EQ(doc.pattern.first.next->innerLines, nullptr);
  script.Click(W(), 'L', 260, 300).Move(W(), 270, 300);
  Run();
  EXPECT_EQ(ListLength(), 4);
  EXPECT_EQ(doc.step, 1);
  ClickSegment({3000, 1000});
  ASSERT_EQ(doc.step, 2);
  script.Key(W(), KeyRight).Key(W(), KeyEscape);
  Run();
  EXPECT_EQ(doc.step, 0);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(PointOpsTest, KeysWaitForANodeAndEnterRefusesAGradedCopy) {
  TPart& part = Square();
  ChooseAll();
  // At step 1 the keys are not the tool's.
  EXPECT_EQ(doc.PointOpOnKeyDown(KeyRight), 0);
  ClickSegment({2600, 3000});
  inner->flags |= kLineGradedCopy;
  script.Key(W(), KeyReturn);
  Run();
  EXPECT_EQ(Tones(kHigh), 1);
  EXPECT_EQ(Count(part.innerLines), 1);
  inner->flags &= ~kLineGradedCopy;
}

TEST_F(PointOpsTest, ARangeIsChosenByDraggingAndEditedFromItsMenu) {
  TLine* line = AddInner(Square(), {{2000, 2000}, {2500, 2100}, {3000, 2000}, {3500, 2100}});
  ChooseAll();
  // Press on the first segment and drag along the line to the last one: range 0..4.
  script.Press(W(), 'L', 210, 300).Move(W(), 300, 300).Move(W(), 395, 300).Release(W(), 'L', 395, 300);
  Run();
  ASSERT_EQ(doc.step, 2);
  EXPECT_EQ(doc.temps.Word(4), 0u);
  EXPECT_EQ(doc.temps.Word(5), 4u);
  {
    // 减点: the collinear nodes inside the range go.
    TPopupAnswer answer(34025);
    script.Click(W(), 'R', 395, 300);
    Run();
    ASSERT_EQ(answer.calls, 1);
    ASSERT_EQ(answer.offered.size(), 4u);
    EXPECT_EQ(answer.offered[0].text, "拉点");
    EXPECT_EQ(answer.offered[3].text, "角点");
  }
  EXPECT_EQ(Controls(*inner), (std::vector<TPointF>{{2000, 3000}, {4000, 3000}}));
  EXPECT_EQ(Snapshots(), 0);
  // A range that the menu leaves alone: Delete keeps its two ends.
  script.Press(W(), 'L', 210, 395).Move(W(), 320, 400).Release(W(), 'L', 320, 400);
  Run();
  ASSERT_EQ(CurrentLine(), line);
  script.Key(W(), KeyDelete);
  Run();
  EXPECT_EQ(Controls(*line), (std::vector<TPointF>{{2000, 2000}, {3000, 2000}, {3500, 2100}}));
  // A dismissed menu changes nothing; a single-node range ends the step on the right button.
  {
    TPopupAnswer none(0);
    script.Press(W(), 'L', 210, 400).Move(W(), 320, 400).Release(W(), 'L', 320, 400).Click(W(), 'R', 320, 400);
    Run();
    EXPECT_EQ(none.calls, 1);
  }
  EXPECT_EQ(doc.step, 2);
  script.Key(W(), KeyEscape);
  Run();
  EXPECT_EQ(Snapshots(), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(PointOpsTest, TheNodeMenuOffersWhatTheNodeAllowsAndCommitsAtOnce) {
  TPart& part = Square();
  Start(35);
  TLine& first = *part.outlineLines;
  first.vertices.insert(first.vertices.begin() + 1, TVertex{3000, 1000, 0});
  LineChanged(part, first, doc.pattern.pieces);
  struct Row {
    const char* name;
    TPointF at;
    std::vector<int> disabled;
    std::vector<int> enabled;
  } rows[] = {
      {"inner node", {3100, 1000}, {32845, 32843, 32835}, {32842, 32844, 32834, 32836, 32837}},
      {"end node", {1100, 1000}, {32844, 32842}, {32845, 32843, 32835}},
      {"nothing", {3000, 4000}, {32835, 32842, 32843, 32844, 32845, 32834, 32836}, {32837}},
  };
  first.vertices[0].flags |= kVertexCorner;
  for (const Row& r : rows) {
    TPopupAnswer answer(0);
    script.Click(W(), 'R', Px(r.at).x, Px(r.at).y, KeyStateCtrl);
    Run();
    ASSERT_EQ(answer.calls, 1) << r.name;
    for (int id : r.disabled) EXPECT_FALSE(answer.Enabled(id)) << r.name << " " << id;
    for (int id : r.enabled) EXPECT_TRUE(answer.Enabled(id)) << r.name << " " << id;
  }
  EXPECT_EQ(Snapshots(), 0);
  // 角点 on the inner node: its corner bit, one snapshot at once.
  {
    TPopupAnswer corner(32842);
    script.Click(W(), 'R', Px({3100, 1000}).x, Px({3100, 1000}).y, KeyStateCtrl);
    Run();
  }
  EXPECT_TRUE(first.vertices[1].IsCorner());
  EXPECT_EQ(Snapshots(), 1);
  // 重合 at the end that already meets its neighbour: refused.
  {
    TPopupAnswer coincide(32845);
    script.Click(W(), 'R', Px({4900, 1000}).x, Px({4900, 1000}).y, KeyStateCtrl);
    Run();
  }
  EXPECT_EQ(Tones(kHigh), 1);
  EXPECT_EQ(Snapshots(), 1);
  // 断开 at the inner node: two lines, one snapshot, the outline still closed.
  {
    TPopupAnswer split(32844);
    script.Click(W(), 'R', Px({3100, 1000}).x, Px({3100, 1000}).y, KeyStateCtrl);
    Run();
  }
  EXPECT_EQ(Count(part.outlineLines), 5);
  EXPECT_EQ(Snapshots(), 2);
  EXPECT_FALSE(IsRingOpen(part.outlineLines));
  // 接合 at the end of the split line joins its neighbour back.
  {
    TPopupAnswer join(32843);
    script.Click(W(), 'R', Px({2900, 1000}).x, Px({2900, 1000}).y, KeyStateCtrl);
    Run();
  }
  EXPECT_EQ(Count(part.outlineLines), 4);
  EXPECT_EQ(Snapshots(), 3);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  // A plain right click at step 0 zooms out about the cursor.
  script.Click(W(), 'R', 300, 300);
  Run();
  EXPECT_NEAR(doc.view.scale, 0.0666667f, 1e-6f);
}

TEST_F(PointOpsTest, FindingACornerMarksTheSharpestNodeNearby) {
  TPart& part = SquarePart();
  TLine* line = AddInner(part, {{2000, 3000}, {2300, 3000}, {2600, 3000}, {2900, 3000}, {3100, 3600},
                                 {3300, 3000}, {3600, 3000}, {3900, 3000}, {4200, 3000}});
  line->vertices[2].flags |= kVertexCorner;
  Start(35);
  {
    TPopupAnswer find(32834);
    script.Click(W(), 'R', 280, 300, KeyStateCtrl);
    Run();
    EXPECT_TRUE(find.Enabled(32834));
  }
  EXPECT_TRUE(line->vertices[4].IsCorner());
  EXPECT_FALSE(line->vertices[2].IsCorner());
  EXPECT_EQ(Snapshots(), 1);
  // Nothing sharp near a straight line: nothing changes and no snapshot.
  TLine* straight = AddInner(part, {{2000, 2000}, {2500, 2000}, {3000, 2000}});
  straight->vertices[1].flags |= kVertexCorner;
  {
    TPopupAnswer find(32834);
    script.Click(W(), 'R', 240, 400, KeyStateCtrl);
    Run();
  }
  EXPECT_TRUE(straight->vertices[1].IsCorner());
  EXPECT_EQ(Snapshots(), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(PointOpsTest, FindingANotchCutsTheSpikeOutAndPutsANotchAtItsTip) {
  TPart& part = SquarePart();
  TLine& edge = *part.outlineLines;
  edge.vertices = {{1000, 1000, 0}, {1600, 1000, 0}, {2200, 1000, 0}, {2800, 1000, 0}, {3000, 1300, 0},
                   {3200, 1000, 0}, {3800, 1000, 0}, {4400, 1000, 0}, {5000, 1000, 0}};
  LineChanged(part, edge, doc.pattern.pieces);
  Start(35);
  {
    TPopupAnswer notch(32836);
    script.Click(W(), 'R', 250, 500, KeyStateCtrl);
    Run();
  }
  ASSERT_NE(part.notches, nullptr);
  Near(TPointF{part.notches->x, part.notches->y}, {3000, 1300});
  for (const TVertex& v : edge.vertices) EXPECT_NEAR(v.y, 1000, 0.5f);
  EXPECT_EQ(Snapshots(), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  EXPECT_FALSE(IsRingOpen(part.outlineLines));
}

}  // namespace

// 点操作 while another layer is shown: the lines chosen on layer 0 stay listed, but a press, a
// click and the node keys reach only what the layer shown shows; the step's edits end as one
// undo step whatever layer is shown. Lines drawn with the input tools.
#include <functional>
#include <string>
#include <vector>

#include "geometry/list.h"
#include "model/patternq.h"
#include "tests/document/popup_answer.h"
#include "tests/document/point_tool_fixture.h"

namespace {

constexpr int kRangeReduce = 34025;  // 减点 of the range menu

class PointLayerTest : public PointToolFixture {
 protected:
  // On each of layers 0 and 1 a part drawn with 直线 round the square (1000, 1000)-(5000,
  // 5000), closed by the right button; the layer-0 part also gets an inner line drawn with
  // 曲线 through five points. The two outlines lie on the same pixels.
  void Draw() {
    ClearDrawing();
    for (int layer : {0, 1}) {
      Dat().currentLayer = layer;
      Dat().inputKind = 1;
      Start(1);
      for (TPointF p : {TPointF{1000, 1000}, TPointF{5000, 1000}, TPointF{5000, 5000}, TPointF{1000, 5000}}) ClickAt(p);
      script.Click(W(), 'R', Px({1000, 1000}).x, Px({1000, 1000}).y);
      Run();
      if (layer != 0) continue;
      Dat().inputKind = 0;
      Dat().traceCurveType = 2;
      for (TPointF p : {TPointF{2000, 3000}, TPointF{2500, 3200}, TPointF{3000, 3000}, TPointF{3500, 2800}, TPointF{4000, 3000}})
        ClickAt(p);
      script.Click(W(), 'R', Px({4000, 3000}).x, Px({4000, 3000}).y);
      Run();
    }
    Dat().currentLayer = 0;
    ASSERT_TRUE(FindParts());
    ASSERT_EQ(b->Layer(), 1);
    ASSERT_NE(a->outlineLines, nullptr);
    ASSERT_NE(b->outlineLines, nullptr);
    ASSERT_EQ(Count(a->innerLines), 1);
    ASSERT_GE(a->innerLines->vertices.size(), 4u);
  }
  // The two parts again (undo and redo replace them): a on layer 0, b on another.
  bool FindParts() {
    a = b = nullptr;
    for (TPart* p = doc.pattern.first.next; p != nullptr; p = p->next) (p->Layer() == 0 ? a : b) = p;
    return a != nullptr && b != nullptr;
  }
  // 点操作 with every line of layer 0 chosen by a rubber band, back at the round view.
  void Choose() {
    Start(35);
    script.Drag(W(), 'L', {40, 40}, {560, 560});
    Run();
    ASSERT_EQ(doc.step, 1);
    SetRoundView(doc, kHeight);
  }
  // What the layer key leaves: the layer current, the scene drawn again.
  void ShowLayer(int layer) {
    Dat().currentLayer = layer;
    doc.RedrawScene();
  }
  // Every control point of both parts, in order.
  std::vector<TPointF> Nodes() const {
    std::vector<TPointF> all;
    for (const TPart* p : {a, b})
      for (const TLine* list : {p->outlineLines, p->innerLines})
        for (const TLine* l = list; l != nullptr; l = l->next)
          for (const TVertex& v : l->vertices) all.push_back(v.Pt());
    return all;
  }
  int ListLength() const { return CountList(reinterpret_cast<const TLineRef*>(doc.temps.Word(0))); }
  const TLine* CurrentLine() const { return reinterpret_cast<const TLine*>(doc.temps.Word(1)); }
  int Node() const { return static_cast<int>(doc.picks[0].filter); }
  // The middle of the inner line's control segment from node k to k + 1.
  TPointF InnerMiddle(int k) const {
    const std::vector<TVertex>& v = a->innerLines->vertices;
    return {(v[k].x + v[k + 1].x) / 2, (v[k].y + v[k + 1].y) / 2};
  }

  TPart* a = nullptr;  // layer 0, chosen
  TPart* b = nullptr;  // layer 1, under the same pixels
};

// Each mouse action on layer 1, where the listed lines of layer 0 are not shown, finds
// nothing there and changes nothing, with no tone; layer 0 shown again, the same action takes
// a node or a segment, or inserts one.
TEST_F(PointLayerTest, PicksPassOverListedLinesNotShown) {
  struct Row {
    const char* name;
    std::function<void()> act;
  };
  const std::vector<Row> rows = {
      {"press on a corner and drag",
       [this] {
         const TPointI m = Px(a->outlineLines->vertices[1].Pt());
         script.Press(W(), 'L', m.x, m.y).Move(W(), m.x + 10, m.y - 5).Move(W(), m.x + 20, m.y - 10);
       }},
      {"click on a segment", [this] { ClickAt(InnerMiddle(1)); }},
      {"Shift click on a segment", [this] { ClickAt(InnerMiddle(1), KeyStateShift); }},
      {"Ctrl click on a segment", [this] { ClickAt(InnerMiddle(1), KeyStateCtrl); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Draw();
    Choose();
    const std::vector<TPointF> drawn = Nodes();
    const int listed = ListLength();
    ShowLayer(1);
    row.act();
    Run();
    EXPECT_EQ(doc.step, 1) << "nothing taken";
    EXPECT_EQ(Nodes(), drawn);
    EXPECT_EQ(ListLength(), listed) << "the listed lines are kept";
    EXPECT_TRUE(tones.tones.empty());
    // Let the button go when the action left it down.
    script.Release(W(), 'L', 0, 0);
    Run();
    ShowLayer(0);
    row.act();
    Run();
    EXPECT_TRUE(doc.step >= 2 || Nodes() != drawn) << "layer 0 shown, the action reaches its lines";
    script.Release(W(), 'L', 0, 0).Key(W(), KeyEscape);
    Run();
    EXPECT_EQ(doc.step, 0);
    EXPECT_TRUE(PatternIsValid(doc.pattern));
  }
}

// A segment picked on layer 0 leaves a current node; with layer 1 shown every node key is
// refused with the tone and a word and changes neither a node, the current node nor the list.
// Layer 0 shown again, the same key acts on the node.
TEST_F(PointLayerTest, NodeKeysRefuseACurrentNodeNotShown) {
  struct Row {
    const char* name;
    uint32_t key, keys;
  };
  const Row rows[] = {
      {"Delete", KeyDelete, 0},       {"Enter", KeyReturn, 0}, {"Insert", KeyInsert, 0},
      {"Shift+Right", KeyRight, KeyStateShift}, {"D", 'D', 0}, {"Right", KeyRight, 0},
      {"Q", 'Q', 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Draw();
    Choose();
    ClickAt(InnerMiddle(1));
    Run();
    ASSERT_EQ(doc.step, 2);
    ASSERT_EQ(CurrentLine(), a->innerLines);
    const int node = Node();
    ASSERT_GT(node, 0);
    ASSERT_LT(node, static_cast<int>(a->innerLines->vertices.size()) - 1);
    const std::vector<TPointF> drawn = Nodes();
    const int listed = ListLength();
    ShowLayer(1);
    script.Key(W(), row.key, row.keys);
    Run();
    EXPECT_EQ(Nodes(), drawn);
    EXPECT_EQ(CurrentLine(), a->innerLines);
    EXPECT_EQ(Node(), node);
    EXPECT_EQ(ListLength(), listed);
    EXPECT_EQ(doc.step, 2);
    EXPECT_EQ(Tones(kHigh), 1);
    EXPECT_NE(shell.Pane(3).back().find("图层"), std::string::npos) << shell.Pane(3).back();
    ShowLayer(0);
    tones.tones.clear();
    script.Key(W(), row.key, row.keys);
    Run();
    EXPECT_TRUE(Nodes() != drawn || Node() != node || ListLength() != listed) << "layer 0 shown, the key acts";
    EXPECT_TRUE(tones.tones.empty());
    script.Key(W(), KeyEscape);
    Run();
    EXPECT_TRUE(PatternIsValid(doc.pattern));
  }
}

// A node moved on layer 0; on layer 1 Delete is refused and a right click on a range there
// opens no range menu but ends the step: the move is one undo step, taken back and redone
// with layer 1 still shown.
TEST_F(PointLayerTest, ALayerKeyMidStepThenDeleteEscAndUndo) {
  for (bool esc : {true, false}) {
    SCOPED_TRACE(esc ? "Esc" : "right click on a range");
    Draw();
    Choose();
    TLine* inner = a->innerLines;
    // A segment picked, Shift+Right moves its node one pixel (10 units); for the right
    // click a range is then dragged over three segments.
    const std::vector<TPointF> drawn = Nodes();
    const int before = Snapshots();
    ClickAt(InnerMiddle(1));
    Run();
    ASSERT_EQ(doc.step, 2);
    const int node = Node();
    const TPointF at = inner->vertices[static_cast<std::size_t>(node)].Pt();
    script.Key(W(), KeyRight, KeyStateShift);
    Run();
    const std::vector<TPointF> moved = Nodes();
    ASSERT_NE(moved, drawn);
    Near(inner->vertices[static_cast<std::size_t>(node)].Pt(), {at.x + 10, at.y}, 0.01f);
    if (!esc) {
      const TPointI from = Px(InnerMiddle(0)), to = Px(InnerMiddle(2));
      script.Press(W(), 'L', from.x, from.y).Move(W(), (from.x + to.x) / 2, (from.y + to.y) / 2).Move(W(), to.x, to.y).Release(W(), 'L', to.x, to.y);
      Run();
      ASSERT_EQ(doc.step, 2);
      ASSERT_NE(doc.temps.Word(4), doc.temps.Word(5)) << "a range of several nodes";
    }
    ShowLayer(1);
    script.Key(W(), KeyDelete);
    Run();
    EXPECT_EQ(Nodes(), moved);
    EXPECT_EQ(Tones(kHigh), 1);
    EXPECT_EQ(Snapshots(), before);
    TPopupAnswer menu(kRangeReduce);
    if (esc) script.Key(W(), KeyEscape);
    else script.Click(W(), 'R', 300, 300);
    Run();
    EXPECT_EQ(menu.calls, 0);
    EXPECT_EQ(doc.step, 0);
    EXPECT_EQ(Snapshots(), before + 1);
    EXPECT_EQ(Nodes(), moved);
    EXPECT_EQ(inner->flags & kLineChanged, 0u) << "the moved line is rebuilt";
    EXPECT_TRUE(PatternIsValid(doc.pattern));
    doc.UndoFrontScreen();
    ASSERT_EQ(Count(doc.pattern.first.next), 2);
    ASSERT_TRUE(FindParts());
    EXPECT_EQ(Nodes(), drawn);
    doc.RedoFrontScreen();
    ASSERT_TRUE(FindParts());
    EXPECT_EQ(Nodes(), moved);
    EXPECT_EQ(Tones(kHigh), 1) << "undo and redo are not refused";
    EXPECT_TRUE(PatternIsValid(doc.pattern));
  }
}

// The layer key while a node is dragged: the node follows the mouse on layer 0 and stops
// where it was when layer 1 is shown; the step records the part of the drag made on layer 0.
TEST_F(PointLayerTest, ADragStopsWhenItsLayerIsNoLongerShown) {
  Draw();
  Choose();
  const int before = Snapshots();
  TVertex& corner = a->outlineLines->vertices[1];
  const TPointF at = corner.Pt();
  const TPointI m = Px(at);
  script.Press(W(), 'L', m.x, m.y).Move(W(), m.x + 10, m.y - 5);
  Run();
  ASSERT_EQ(doc.step, 4);
  Near(corner.Pt(), {at.x + 100, at.y + 50}, 0.01f);
  const std::vector<TPointF> moved = Nodes();
  ShowLayer(1);
  script.Move(W(), m.x + 20, m.y - 10).Move(W(), m.x + 30, m.y - 15).Release(W(), 'L', m.x + 30, m.y - 15);
  Run();
  EXPECT_EQ(Nodes(), moved);
  EXPECT_EQ(doc.step, 1);
  script.Key(W(), KeyEscape);
  Run();
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_EQ(Nodes(), moved);
  EXPECT_TRUE(tones.tones.empty());
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

}  // namespace

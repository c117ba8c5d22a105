// 点操作 in the running program, driven by Qt's own mouse and key events on the canvas
// widget: a node pressed on follows the mouse with the button held, with the object snap off
// or on, and the layer keys leave only the shown layer's control points drawn and in reach.
#include <gtest/gtest.h>

#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "geometry/measures.h"
#include "model/pattern.h"
#include "platform/draw.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/testing.h"
#include "platform/windows.h"
#include "resources/qolm_resources.h"
#include "shell/mainframe.h"
#include "tests/support/app_fixture.h"
#include "tests/support/platform/fakes.h"

namespace {

constexpr int kPointOpCommand = 32858;  // 编辑 > 点操作

class PointDragAppTest : public TAppTest {
 protected:
  void SetUp() override {
    TAppTest::SetUp();
    ASSERT_EQ(Start(), 1);
    Pump();
    Dat().snapModes = 0;
    Dat().currentLayer = 0;
  }
  void TearDown() override {
    Dat().snapModes = 0;
    Dat().currentLayer = 0;
    TAppTest::TearDown();
  }
  TWinHandle Canvas() { return Frame().Canvas().Handle(); }
  TPointI Pixel(TPointF w) { return Document().WorldToScreen(w); }
  // A press and release of the button at the world point, as Qt delivers them.
  void Click(TPointF w, char button = 'L', uint32_t keys = 0) {
    InjectMouse(Canvas(), InjectPress, button, Pixel(w), keys);
    InjectMouse(Canvas(), InjectRelease, button, Pixel(w), keys);
    Pump();
  }
  // A part drawn with 直线 round the square (1000, 1000)-(5000, 5000), closed by the right
  // button (the clicks land on whole pixels: its nodes lie within a pixel of those).
  TPart* DrawSquare() {
    Dat().inputKind = 1;
    Document().SetTool(1);
    for (TPointF p : {TPointF{1000, 1000}, TPointF{5000, 1000}, TPointF{5000, 5000}, TPointF{1000, 5000}}) Click(p);
    Click({1000, 1000}, 'R');
    TPart* part = Document().pattern.first.next;
    return part != nullptr && part->outlineLines != nullptr ? part : nullptr;
  }
  // The middle of the outline's first control segment, the bottom edge.
  static TPointF BottomMiddle(const TPart& part) {
    const std::vector<TVertex>& v = part.outlineLines->vertices;
    return {(v[0].x + v[1].x) / 2, (v[0].y + v[1].y) / 2};
  }
  // 点操作 from its menu command, the outline chosen by a click with Ctrl on its bottom edge.
  void ChooseOutline(const TPart& part) {
    PostMsg(Frame().Handle(), MsgCommand, kPointOpCommand, 0);
    Pump();
    Click(BottomMiddle(part), 'L', KeyStateCtrl);
  }
  static TVertex* NodeAt(TPart& part, TPointF p) {
    for (TLine* l = part.outlineLines; l != nullptr; l = l->next)
      for (TVertex& v : l->vertices)
        if (Distance(v.Pt(), p) < 1.0f) return &v;
    return nullptr;
  }
  bool Drawn(TPointI p) { return TDC::ForWindow(Canvas()).GetPixel(p.x, p.y) != Dat().backgroundColour; }
  int Refusals() const {
    int n = 0;
    for (const auto& [f, ms] : tones_.tones) n += f == 500;
    return n;
  }

  TToneRecorder tones_;
};

// The tool's cursor is a magnifier whose hot spot, the pixel a press picks about, is the
// centre of its lens: the lens's light rim lies as far from it each way along its row and
// its column.
TEST(PointOpCursor, TheHotSpotIsTheCentreOfTheLens) {
  const TResourceSet* old = SetResources(&QolmResources());
  const TImageResource* cursor = FindCursor(513);
  ASSERT_NE(cursor, nullptr);
  TBitmap image;
  ASSERT_EQ(image.LoadFile(cursor->path), 1);
  const int hx = cursor->hotX, hy = cursor->hotY;
  auto light = [&](int x, int y) { return (image.Pixel(x, y) & 0xFF) > 0x80; };
  // The distance to the first light pixel from the hot spot in a direction.
  auto rim = [&](int dx, int dy) {
    for (int k = 1; k < 16; ++k)
      if (light(hx + k * dx, hy + k * dy)) return k;
    return -1;
  };
  EXPECT_GT(rim(1, 0), 3);
  EXPECT_EQ(rim(1, 0), rim(-1, 0));
  EXPECT_EQ(rim(0, 1), rim(0, -1));
  EXPECT_EQ(rim(1, 0), rim(0, 1));
  SetResources(old);
}

// The button goes down on the corner's own pixel, the mouse moves 20 pixels right and 10 up
// with it held, and the button comes up: the corner has moved by those pixels, with the snap
// off, onto nodes and ends, or onto everything but the grid; the right button records it.
TEST_F(PointDragAppTest, ANodePressedOnFollowsTheMouse) {
  for (uint32_t snap : {0u, TDocBase::kSnapNode | TDocBase::kSnapEnd, TDocBase::kSnapAll & ~TDocBase::kSnapGrid}) {
    SCOPED_TRACE(snap);
    TDocApp& doc = Document();
    Clear(doc.pattern);
    doc.RestartUndoRing();
    TPart* part = DrawSquare();
    ASSERT_NE(part, nullptr);
    ASSERT_GE(part->outlineLines->vertices.size(), 4u);
    TVertex* node = &part->outlineLines->vertices[1];  // the corner at (5000, 1000)
    const TPointF corner = node->Pt();
    ASSERT_LT(Distance(corner, {5000, 1000}), 100.0f);
    ChooseOutline(*part);
    ASSERT_EQ(doc.tool, 35);
    ASSERT_EQ(doc.step, 1);
    EXPECT_EQ(CursorShape(), 513);
    Dat().snapModes = snap;
    const float s = doc.view.scale;
    const TPointI at = Pixel(corner);
    ASSERT_TRUE(doc.client.left <= at.x && at.x < doc.client.right && doc.client.top <= at.y && at.y < doc.client.bottom);
    InjectMouse(Canvas(), InjectPress, 'L', at);
    Pump();
    EXPECT_EQ(doc.step, 4) << "the press took the node";
    for (int k = 1; k <= 4; ++k) {
      InjectMouse(Canvas(), InjectDrag, 'L', {at.x + 5 * k, at.y - 5 * k / 2});
      Pump();
    }
    InjectMouse(Canvas(), InjectRelease, 'L', {at.x + 20, at.y - 10});
    Pump();
    Dat().snapModes = 0;
    EXPECT_EQ(doc.step, 1);
    const TPointF moved{corner.x + 20 / s, corner.y + 10 / s};
    EXPECT_LT(Distance(node->Pt(), moved), 0.5f) << node->x << ", " << node->y;
    const std::uint64_t pushes = doc.undo.pushes;
    Click({200, 200}, 'R');  // ends the step
    EXPECT_EQ(doc.step, 0);
    EXPECT_EQ(doc.undo.pushes, pushes + 1);
    doc.UndoFrontScreen();
    ASSERT_NE(doc.pattern.first.next, nullptr);
    ASSERT_NE(NodeAt(*doc.pattern.first.next, corner), nullptr);
    doc.RedoFrontScreen();
    ASSERT_NE(doc.pattern.first.next, nullptr);
    ASSERT_NE(NodeAt(*doc.pattern.first.next, moved), nullptr);
    EXPECT_EQ(Refusals(), 0);
  }
}

// With the outline chosen and a segment picked, the key 2 shows layer 2, where the part is
// not: neither the control polygon nor the node's marker stays drawn; the key 1 brings them
// back and the step goes on.
TEST_F(PointDragAppTest, ALayerKeyLeavesOnlyThatLayersControlPointsDrawn) {
  TDocApp& doc = Document();
  TPart* part = DrawSquare();
  ASSERT_NE(part, nullptr);
  ChooseOutline(*part);
  ASSERT_EQ(doc.step, 1);
  Click(BottomMiddle(*part));  // a control segment: a one-node range
  ASSERT_EQ(doc.step, 2);
  const TLine* line = reinterpret_cast<const TLine*>(doc.temps.Word(1));
  ASSERT_NE(line, nullptr);
  const TPointI node = Pixel(line->vertices[doc.picks[0].filter].Pt());
  const TPointI edge = Pixel(BottomMiddle(*part));
  const TPointI marker{node.x - 5, node.y - 5};
  EXPECT_TRUE(Drawn(edge));
  EXPECT_TRUE(Drawn(marker));
  auto key = [&](std::uint32_t k) {
    InjectKey(Canvas(), k, 0, true);
    InjectKey(Canvas(), k, 0, false);
    Pump();
  };
  key(Key0 + 2);
  ASSERT_EQ(Dat().currentLayer, 1);
  EXPECT_FALSE(Drawn(edge));
  EXPECT_FALSE(Drawn(marker));
  key(Key0 + 1);
  ASSERT_EQ(Dat().currentLayer, 0);
  EXPECT_TRUE(Drawn(edge));
  EXPECT_EQ(doc.step, 2);
}

// A second square drawn on layer 1 under the same pixels; on layer 0 the first one's outline
// chosen, a segment picked and its node moved by Shift+Right. The key 2 shows layer 1: Delete
// and Shift+Right are refused, and a press and drag on the shared corner moves neither
// square. The key 1 brings the node back within reach; Esc records the one move as one undo
// step, which undo takes back.
TEST_F(PointDragAppTest, OnAnotherLayerKeysAndPressesLeaveTheChosenOutlineAlone) {
  TDocApp& doc = Document();
  auto key = [&](std::uint32_t k, std::uint32_t keys = 0) {
    InjectKey(Canvas(), k, keys, true);
    InjectKey(Canvas(), k, keys, false);
    Pump();
  };
  TPart* part = DrawSquare();
  ASSERT_NE(part, nullptr);
  key(Key0 + 2);
  ASSERT_EQ(Dat().currentLayer, 1);
  DrawSquare();
  TPart* other = part->next;
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(other->Layer(), 1);
  key(Key0 + 1);
  ASSERT_EQ(Dat().currentLayer, 0);
  auto nodes = [](const TPart& p) {
    std::vector<TPointF> v;
    for (const TLine* l = p.outlineLines; l != nullptr; l = l->next)
      for (const TVertex& n : l->vertices) v.push_back(n.Pt());
    return v;
  };
  const std::uint64_t pushes = doc.undo.pushes;
  const std::vector<TPointF> drawn = nodes(*part), under = nodes(*other);
  ChooseOutline(*part);
  Click(BottomMiddle(*part));
  ASSERT_EQ(doc.step, 2);
  key(KeyRight, KeyStateShift);
  const std::vector<TPointF> moved = nodes(*part);
  ASSERT_NE(moved, drawn);
  EXPECT_EQ(Refusals(), 0);

  key(Key0 + 2);
  ASSERT_EQ(Dat().currentLayer, 1);
  key(KeyDelete);
  EXPECT_EQ(Refusals(), 1);
  key(KeyRight, KeyStateShift);
  EXPECT_EQ(Refusals(), 2);
  EXPECT_EQ(nodes(*part), moved);
  const TPointI corner = Pixel(part->outlineLines->vertices[1].Pt());
  InjectMouse(Canvas(), InjectPress, 'L', corner);
  Pump();
  EXPECT_EQ(doc.step, 1) << "the press took nothing";
  InjectMouse(Canvas(), InjectDrag, 'L', {corner.x + 20, corner.y - 10});
  InjectMouse(Canvas(), InjectRelease, 'L', {corner.x + 20, corner.y - 10});
  Pump();
  EXPECT_EQ(nodes(*part), moved);
  EXPECT_EQ(nodes(*other), under);
  EXPECT_EQ(doc.undo.pushes, pushes);

  key(Key0 + 1);
  InjectMouse(Canvas(), InjectPress, 'L', corner);
  Pump();
  EXPECT_EQ(doc.step, 4) << "layer 0 shown, the press takes the corner";
  InjectMouse(Canvas(), InjectRelease, 'L', corner);
  Pump();
  key(KeyEscape);
  EXPECT_EQ(doc.step, 0);
  EXPECT_EQ(doc.undo.pushes, pushes + 1);
  EXPECT_EQ(nodes(*doc.pattern.first.next), moved);
  doc.UndoFrontScreen();
  ASSERT_NE(doc.pattern.first.next, nullptr);
  EXPECT_EQ(nodes(*doc.pattern.first.next), drawn);
  EXPECT_EQ(Refusals(), 2);
}

}  // namespace

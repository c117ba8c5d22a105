// The symmetry axis tool driven by scripted canvas messages: the grey mirror images over a
// symmetric and an asymmetric fixture, the axis moved by Shift+arrows (one undo step), and
// the four-point step that makes one half of a line the mirror image of the other.
#include <gtest/gtest.h>

#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "model/line.h"
#include "model/pattern.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "resources/qolm_resources.h"
#include "tests/document/tool_fixture.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/platform/fakes.h"
#include "tests/support/platform/scripted_messages.h"
#include "tests/support/platform/test_dialog_host.h"
#include "tests/support/validate.h"

namespace {

constexpr int kHigh = 500;
constexpr TColour kGrey = 0x5C5C5C;

class SymmetryAxisTest : public TCanvasDocTest {
 protected:
  SymmetryAxisTest() : TCanvasDocTest("axis-canvas") {}

  static TPointI Px(TPointF w) { return {static_cast<int>(w.x / 10), kHeight - static_cast<int>(w.y / 10)}; }
  void Click(TPointF w, uint32_t keys = 0) {
    const TPointI p = Px(w);
    script.Move(W(), p.x, p.y, keys);
    script.Click(W(), 'L', p.x, p.y, keys);
  }
  // Grey pixels of the last inspection frame within 2 pixels of the world point.
  int GreyNear(TPointF w) const {
    const TPointI p = Px(w);
    int n = 0;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) n += doc.buffers.work.GetPixel(p.x + dx, p.y + dy) == kGrey;
    return n;
  }

  // A square part (1000, 1000)-(5000, 5000) with the axis x = 3000 from y 3400 to 4800 and a
  // line left of it from (1500, 2000) to (2500, 3000); right holds the second line's ends.
  TPart& Part(TPointF rightFrom, TPointF rightTo) {
    PatternBuilder b(doc.pattern);
    b.Part(0).BasePoint({1100, 1100}).Line({{1000, 1000}, {5000, 1000}}).Line({{5000, 1000}, {5000, 5000}})
        .Line({{5000, 5000}, {1000, 5000}}).Closed();
    TPart& part = *doc.pattern.first.next;
    axis = AddStraightInner(part, {{3000, 3400}, {3000, 4800}});
    left = AddStraightInner(part, {{1500, 2000}, {2500, 3000}});
    right = AddStraightInner(part, {rightFrom, rightTo});
    return part;
  }

  TLine* axis = nullptr;
  TLine* left = nullptr;
  TLine* right = nullptr;
};

TEST_F(SymmetryAxisTest, TheMirrorImageLiesOnTheMatchingLineOfASymmetricPart) {
  Part({4500, 2000}, {3500, 3000});
  doc.SetTool(167);
  Click({3000, 4000});
  Click({2000, 2500});
  script.Key(W(), KeyEscape);
  Run();
  // The image of the left line's middle is the right line's middle.
  EXPECT_GT(GreyNear({4000, 2500}), 0);
  EXPECT_EQ(left->flags & kFlagSelected, 0u);   // the selection is cleared at the end
  EXPECT_EQ(UndoNodes(doc), 1);
}

TEST_F(SymmetryAxisTest, AnAsymmetricLineShowsItsImageAwayFromIt) {
  Part({4500, 2000}, {3700, 3000});
  doc.SetTool(167);
  Click({3000, 4000});
  Click({2000, 2500});
  script.Key(W(), KeyEscape);
  Run();
  EXPECT_GT(GreyNear({4000, 2500}), 0);   // where the image is
  EXPECT_EQ(GreyNear({4100, 2500}), 0);   // where the right line runs
}

TEST_F(SymmetryAxisTest, ShiftArrowsMoveTheActiveEndAndTheMoveIsOneUndoStep) {
  Part({4500, 2000}, {3500, 3000});
  doc.SetTool(167);
  Click({3000, 4000});
  for (int i = 0; i < 3; ++i) script.Key(W(), KeyLeft, KeyStateShift);
  script.Key(W(), KeyUp);                       // the other end becomes active, nothing moves
  script.Key(W(), KeyUp, KeyStateShift);
  Click({1300, 1300});                          // a stitch mark or nothing: ignored or refused
  Click({3000, 4000});                          // the axis itself
  script.Key(W(), KeyEscape);
  Run();
  ExpectNear(axis->vertices.front().Pt(), {2970, 3400}, 0.01f);
  ExpectNear(axis->vertices.back().Pt(), {3000, 4810}, 0.01f);
  EXPECT_GE(ToneCount(tones, kHigh), 1);
  EXPECT_EQ(UndoNodes(doc), 2);
  EXPECT_TRUE(ValidatePattern(doc.pattern).empty());
}

TEST_F(SymmetryAxisTest, FourPointStepMakesTheSecondHalfTheMirrorOfTheFirst) {
  TPart& part = Part({4500, 2000}, {4600, 2100});
  TLine* w = AddStraightInner(part, {{2000, 2000}, {2200, 2600}, {2600, 3000}, {3000, 3100}, {3400, 2900},
                                      {3800, 2500}, {4000, 2000}});
  doc.SetTool(167);
  Click({3000, 4000});
  Click({2100, 2300}, KeyStateCtrl);   // starts the four-point step on w
  Click({2100, 2300});                 // 1: outer left
  Click({2800, 3050});                 // 2: inner left
  Click({2400, 2800});                 // refused: between 1 and 2
  Click({3900, 2250});                 // 3: outer right
  Click({3200, 3000});                 // 4: inner right
  script.Key(W(), KeyEscape);
  Run();
  const std::vector<TPointF> expected{{2000, 2000}, {2200, 2600}, {2600, 3000}, {3000, 3100},
                                      {3400, 3000}, {3800, 2600}, {4000, 2000}};
  const std::vector<TPointF> got = ControlPoints(*w);
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) ExpectNear(got[i], expected[i], 0.5f);
  EXPECT_EQ(ToneCount(tones, kHigh), 1);
  EXPECT_EQ(UndoNodes(doc), 2);   // the rebuild; the axis did not move
  EXPECT_TRUE(ValidatePattern(doc.pattern).empty());
}

TEST_F(SymmetryAxisTest, ACurvedAxisIsRefused) {
  TPart& part = Part({4500, 2000}, {3500, 3000});
  TLine* curve = NewLine(part.innerLines, kLineNewColour);
  for (TPointF p : {TPointF{1500, 4000}, TPointF{2500, 4600}, TPointF{3500, 4000}}) curve->vertices.push_back({p.x, p.y, 0});
  curve->basePoint = part.basePoints;
  Regenerate(*curve);
  doc.SetTool(167);
  host.AnswerMessageBox(kIdOk);
  Click({2500, 4600});
  Run();
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "对称轴必须是直线！");
}

}  // namespace

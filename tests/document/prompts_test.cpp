// Value prompts at the cursor: the arithmetic around the dialogs, and what a cancelled
// dialog leaves.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "document/globals.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "document/valueprompts.h"
#include "geometry/measures.h"
#include "platform/messages.h"
#include "tests/support/platform/test_dialog_host.h"

namespace {

constexpr float kDeg = 3.14159265f / 180.0f;

// Brings an angle into (-pi, pi] by whole turns, so -pi itself becomes pi. Differences of angles
// go through it before they are compared, since two angles a full turn apart are the same
// direction.
float Wrap(float a) {
  while (a > kPi) a -= 2 * kPi;
  while (a <= -kPi) a += 2 * kPi;
  return a;
}

// Makes the modifier keys those of the current message.
void HoldKeys(uint32_t keys) {
  TMsg msg{};
  msg.id = MsgNone;
  msg.keyState = keys;
  DispatchMsg(msg);
}

TEST(AngleFold, ShowsTheAcuteAngleToTheReferenceAndMapsBackIntoItsQuadrant) {
  // 100 degrees to the reference shows 80; 80 puts it back, 60 gives 120.
  const TFoldedAngle fold = FoldAngle(100 * kDeg, 0);
  EXPECT_NEAR(fold.shown, 80 * kDeg, 1e-5);
  EXPECT_NEAR(UnfoldAngle(fold, 80 * kDeg, 0), 100 * kDeg, 1e-5);
  EXPECT_NEAR(UnfoldAngle(fold, 60 * kDeg, 0), 120 * kDeg, 1e-5);

  // The reference at 179 degrees with an angle of -179 makes a raw difference of -358 degrees,
  // which is really 2, so folding across the half turn is covered too.
  for (float reference : {0.0f, 30 * kDeg, -150 * kDeg, 179 * kDeg}) {
    for (float angle : {-179.0f, -135.0f, -100.0f, -45.0f, 0.0f, 10.0f, 89.0f, 91.0f, 170.0f, 180.0f}) {
      const float a = angle * kDeg;
      const TFoldedAngle f = FoldAngle(a, reference);
      EXPECT_GE(f.shown, 0.0f);
      // The small allowance is for float rounding when the angle lies almost square to the
      // reference.
      EXPECT_LE(f.shown, kPi / 2 + 1e-6f);
      EXPECT_NEAR(Wrap(UnfoldAngle(f, f.shown, reference) - a), 0.0f, 1e-5) << angle << " ref " << reference;
    }
  }
}

TEST(AngleFold, PolarPointLiesAtTheLengthAlongTheAngle) {
  const TPointF p = PolarPoint({100, 200}, 1000, 120 * kDeg);
  // The cosine of 120 degrees is -0.5 and its sine 0.8660254, so a length of 1000 moves the point
  // by -500 and +866.0254.
  EXPECT_NEAR(p.x, 100 - 500, 1e-2);
  EXPECT_NEAR(p.y, 200 + 866.0254f, 1e-2);
  EXPECT_EQ(PolarPoint({5, 6}, 0, 1.0f), (TPointF{5, 6}));
}

TEST(SeamKeys, ModifiersChooseThePresets) {
  // All five values differ, so the width shows which entry was taken: Shift gives index 1, Ctrl
  // index 2, Alt index 3. Shift with Ctrl gives 0, which is not in the table.
  const std::array<float, 5> presets{500, 800, 400, 100, 1200};
  struct Case {
    uint32_t keys;
    int result;
    float width;
  };
  for (const Case& c : {Case{KeyStateShift | KeyStateCtrl, 1, 0}, Case{KeyStateShift, 1, 800},
                        Case{KeyStateCtrl, 1, 400}, Case{KeyStateAlt, 1, 100}, Case{0, 0, -1},
                        Case{KeyStateCapsLock, 0, -1}}) {
    // No preset is negative, so a width still at -1 proves that a result of 0 left the argument
    // alone.
    float width = -1;
    EXPECT_EQ(SeamWidthByKeys(c.keys, presets, width), c.result) << c.keys;
    EXPECT_EQ(width, c.width) << c.keys;
  }
}

class PromptsTest : public ::testing::Test {
 protected:
  // The held keys outlast the call that set them, so they are released here or the next test would
  // start with them down.
  ~PromptsTest() override { HoldKeys(0); }
  TTestDialogHost host;
  TDocApp doc;
};

TEST_F(PromptsTest, CancelLeavesEveryArgument) {
  TPointF point{300, 400};
  EXPECT_EQ(doc.InputPolarPointFromLine(point, {0, 0}, {0, 0}, {100, 0}), 0);
  EXPECT_EQ(doc.InputPolarPoint(point, {0, 0}), 0);
  EXPECT_EQ(point, (TPointF{300, 400}));
  std::array<float, 2> pair{7.5f, -8};
  EXPECT_EQ(doc.InputLengthWidth(pair, 1), 0);
  EXPECT_EQ(pair, (std::array<float, 2>{7.5f, -8}));
  int32_t count = 5;
  EXPECT_EQ(doc.InputCount(count, 0), 0);
  EXPECT_EQ(count, 5);
  float distance = 12.5f;
  EXPECT_EQ(doc.InputDistance(distance, 3), 0);
  EXPECT_EQ(distance, 12.5f);
  float spacing = 250;
  int32_t n = 3;
  // The spacing prompt is also checked against this shared value, which is not one of its
  // arguments.
  const float before = Dat().equalDistance;
  EXPECT_EQ(doc.InputSpacing(spacing, n), 0);
  EXPECT_EQ(spacing, 250);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(Dat().equalDistance, before);
  float width = 300;
  int32_t kind = 2;
  EXPECT_EQ(doc.InputSeamWidth(width, kind, 1, 2), 0);
  EXPECT_EQ(width, 300);
  EXPECT_EQ(kind, 2);
}

TEST_F(PromptsTest, SeamWidthByModifierKeysWithoutTheDialog) {
  Dat().seamPresets = {500, 800, 400, 100, 1200};
  float width = 300;
  int32_t kind = 2;
  HoldKeys(KeyStateAlt);
  EXPECT_EQ(doc.InputSeamWidth(width, kind, 0, 0), 1);
  EXPECT_EQ(width, 100);
  // The width already is preset 3: nothing changes.
  EXPECT_EQ(doc.InputSeamWidth(width, kind, 0, 0), 0);
  HoldKeys(KeyStateShift | KeyStateCtrl);
  EXPECT_EQ(doc.InputSeamWidth(width, kind, 0, 0), 1);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(kind, 2);
  // A result of 0 could also mean a cancelled dialog; the empty list shows that none was opened.
  EXPECT_TRUE(host.dialogs.empty());
}

TEST_F(PromptsTest, ColourThroughThePlatformDialog) {
  uint32_t colour = 0x123456;
  // The host's answer is set before each call that uses it.
  host.CancelColour();
  EXPECT_EQ(doc.ChooseColour(colour), 0);
  EXPECT_EQ(colour, 0x123456u);
  host.AnswerColour(0x00FF00);
  EXPECT_EQ(doc.ChooseColour(colour), 1);
  EXPECT_EQ(colour, 0x00FF00u);
}

}  // namespace

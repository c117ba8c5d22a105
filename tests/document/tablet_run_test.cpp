// The tablet digitizer in the document: the F7 trace run driven by tablet packets (presses
// are trace buttons, releases never are, F7 and deactivation close pending points), the
// two-point pick with the tablet or the mouse, the information box, and the placement
// loops turning tablet presses into mouse buttons.
#include <gtest/gtest.h>

#include <array>

#include "geometry/chain.h"
#include "model/part.h"
#include "platform/tablet.h"
#include "tests/document/tool_fixture.h"

namespace {

constexpr int kPoint = 0, kBack = 1, kFinish = 2, kClose = 3, kSpecial = 4;

TTabletPacket Packet(std::uint32_t change, std::uint32_t button, std::int32_t x, std::int32_t y) {
  return TTabletPacket{(change << 16) | button, x, y};
}

class TabletRunTest : public TCanvasDocTest {
 protected:
  TabletRunTest() : TCanvasDocTest("tablet-run-canvas") {}
  void SetUp() override {
    TCanvasDocTest::SetUp();
    const TTabletInfo tablet{"Test tablet", {0, 12000, 1000, 1}, {0, 9000, 1000, 1}};
    SetTabletForTesting(&tablet);
    doc.front.setup.buttons = {kPoint, kBack, kFinish, kClose, kSpecial};
    Dat().inputKind = 1;
  }
  void TearDown() override {
    SetTabletForTesting(nullptr);
    TCanvasDocTest::TearDown();
  }
  // The packet reaches the context the loop opened, when the script comes to it.
  void Send(const TTabletPacket& p) {
    script.Do([p] { QueueTabletPacket(p); });
  }
};

TEST_F(TabletRunTest, PressesTraceAndF7ClosesThePendingOutline) {
  Start(20);
  doc.view.scale = 0.2f;            // not the digitizer's view: the run takes it and gives it back
  doc.SetOrigin({30, 400});
  Send(Packet(kTabletPressed, kPoint, 1000, 1000));
  Send(Packet(kTabletReleased, kClose, 1000, 1000));   // a release never counts as a button
  Send(Packet(0, 0, 2000, 1500));
  Send(Packet(kTabletPressed, kPoint, 5000, 1000));
  script.Click(W(), 'L', 10, 10);                     // the mouse does nothing meanwhile
  script.Key(W(), KeyF7);
  doc.RunTablet();
  ASSERT_NE(doc.pattern.first.next, nullptr);
  const TPart& part = *doc.pattern.first.next;
  ASSERT_NE(part.outlineLines, nullptr);
  const std::vector<TPointF> pts = ControlPoints(*part.outlineLines);
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_EQ(pts[0], (TPointF{1000, 1000}));
  EXPECT_EQ(pts[1], (TPointF{5000, 1000}));
  EXPECT_EQ(pts[2], pts[0]);
  EXPECT_EQ(doc.pointCount, 0);
  EXPECT_EQ(doc.tool, 20);
  EXPECT_FLOAT_EQ(doc.view.scale, 0.2f);
  EXPECT_EQ(doc.view.screenOrigin, (TPointI{30, 400}));
  EXPECT_EQ(doc.tabletContext, 0);
}

TEST_F(TabletRunTest, DeactivationEndsTheRunAsF7Does) {
  Send(Packet(kTabletPressed, kPoint, 1000, 1000));
  Send(Packet(kTabletPressed, kPoint, 3000, 2000));
  script.Deactivate({W()});
  doc.RunTablet();
  ASSERT_NE(doc.pattern.first.next, nullptr);
  EXPECT_EQ(ControlPoints(*doc.pattern.first.next->outlineLines).size(), 3u);
  EXPECT_EQ(doc.pointCount, 0);
}

TEST_F(TabletRunTest, WithoutATabletNothingHappens) {
  SetTabletForTesting(nullptr);
  Start(20);
  doc.RunTablet();
  doc.ShowDigitizerInfo();
  EXPECT_EQ(doc.tool, 20);
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(doc.LoadWintab(), 0);
}

TEST_F(TabletRunTest, PickTakesTwoPointsFromTabletOrMouseAndEscCancels) {
  std::array<TPointF, 2> picked{};
  Send(Packet(0, 0, 1500, 1500));
  Send(Packet(kTabletPressed, kBack, 1500, 1500));    // not the point button
  Send(Packet(kTabletPressed, kPoint, 2000, 1000));
  script.Click(W(), 'L', 300, 200);
  EXPECT_EQ(doc.PickTabletPoint(picked), 2);
  EXPECT_EQ(picked[0], (TPointF{2000, 1000}));
  EXPECT_EQ(picked[1], (TPointF{3000, 4000}));
  EXPECT_EQ(Tones(150), 2);
  EXPECT_EQ(doc.tabletContext, 0);

  script.Click(W(), 'L', 300, 200).Key(W(), KeyEscape);
  EXPECT_EQ(doc.PickTabletPoint(picked), 0);
}

TEST_F(TabletRunTest, InfoShowsTheTabletsNameAndAxes) {
  host.AnswerMessageBox(kIdOk);
  doc.ShowDigitizerInfo();
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text,
            "数字化仪名称：Test tablet\nX方向：(0, 12000)  1000 dot/inch\nY方向：(0, 9000)  1000 dot/inch");
  EXPECT_EQ(host.boxes[0].caption, "");
}

TEST_F(TabletRunTest, PlacementLoopsTakeTabletPressesAsMouseButtons) {
  ASSERT_EQ(doc.OpenTabletContext(), 1);
  TPolyline* chain = NewPolyline(std::vector<TPointF>{{0, 0}, {1000, 0}});
  TPointF result{};
  doc.cur.world = {1000, 1000};
  Send(Packet(0, 0, 3000, 1000));
  Send(Packet(kTabletPressed, kPoint, 3000, 2000));
  EXPECT_EQ(doc.DragPolylineCopy(chain, {1000, 1000}, result), 1);
  EXPECT_EQ(result, (TPointF{3000, 2000}));
  // Any other button cancels, as the right mouse button does.
  Send(Packet(kTabletPressed, kBack, 3000, 2000));
  EXPECT_EQ(doc.DragPolylineCopy(chain, {1000, 1000}, result), 0);
  FreeChain(chain);
  doc.CloseTabletContext();
}

}  // namespace

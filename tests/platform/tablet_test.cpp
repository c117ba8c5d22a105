// The tablet: output extents from the tablet's axes, and Qt's tablet events on a window with
// an open context becoming packets in 0.01 mm (y up) with their button codes, announced
// by the packet message; without a context the window takes no packets.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/messages.h"
#include "platform/tablet.h"
#include "platform/testing.h"
#include "platform/windows.h"
#include "tests/platform/helpers.h"

namespace {

TEST(TabletExtent, CountsTimesHundredthsOfAMillimetrePerUnitOverTheResolution) {
  struct Case {
    TTabletAxis axis;
    std::int32_t expected;
  } cases[] = {
      {{0, 12000, 1000, 1}, 30480},     // 12 inches at 1000 lines per inch: 304.8 mm
      {{-100, 7900, 400, 2}, 20000},    // 20 cm at 400 per centimetre
      {{0, 12000, 0, 1}, 0},            // no resolution
      {{5000, 100, 1000, 1}, 0},        // an empty range
  };
  for (const Case& c : cases) EXPECT_EQ(TabletOutputExtent(c.axis), c.expected);
}

class TabletTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureClass("tablet-plain");
    ASSERT_TRUE(win.Create("tablet-plain", "", WinVisible, TRectI{0, 0, 200, 100}, 0, 0));
    DrainQueue();
    const TTabletInfo tablet{"Test tablet", {0, 12000, 1000, 1}, {0, 9000, 1000, 1}};
    SetTabletForTesting(&tablet);
  }
  void TearDown() override { SetTabletForTesting(nullptr); }

  // The packet messages queued for the window, in order.
  std::vector<TMsg> PacketMessages() {
    std::vector<TMsg> out;
    TMsg m;
    while (PendingCount() > 0 && PeekMsg(m, false))
      if (m.id == MsgTabletPacket) out.push_back(m);
    return out;
  }
  TLogWindow win;
};

TEST_F(TabletTest, PenEventsBecomePacketsOfTheOpenContext) {
  const int context = OpenTabletContext(win.Handle());
  ASSERT_GT(context, 0);
  InjectTablet(win.Handle(), InjectPress, 'L', 0.25, 0.75);
  InjectTablet(win.Handle(), InjectMove, 'L', 0.5, 0.5);
  InjectTablet(win.Handle(), InjectRelease, 'M', 1.0, 0.0);
  const std::vector<TMsg> msgs = PacketMessages();
  ASSERT_EQ(msgs.size(), 3u);
  for (const TMsg& m : msgs) {
    EXPECT_EQ(m.win, win.Handle());
    EXPECT_EQ(m.lparam, context);
  }
  // The first one by its serial; the other two at once.
  TTabletPacket p;
  ASSERT_EQ(ReadTabletPacket(context, msgs[0].wparam, p), 1);
  EXPECT_EQ(p.buttons, (kTabletPressed << 16) | 0u);
  EXPECT_NEAR(p.x, 30480 * 0.25, 1);
  EXPECT_NEAR(p.y, 22860 * 0.25, 1);   // y up from the tablet's lower edge
  EXPECT_EQ(ReadTabletPacket(context, msgs[0].wparam, p), 0);   // taken
  TTabletPacket rest[4];
  ASSERT_EQ(ReadTabletPackets(context, rest, 4), 2);
  EXPECT_EQ(rest[0].buttons, 0u);
  EXPECT_NEAR(rest[0].x, 15240, 1);
  EXPECT_EQ(rest[1].buttons, (kTabletReleased << 16) | 1u);
  EXPECT_NEAR(rest[1].x, 30480, 1);
  EXPECT_NEAR(rest[1].y, 22860, 1);

  // A closed context takes nothing, and an old context id reads nothing.
  CloseTabletContext(context);
  InjectTablet(win.Handle(), InjectPress, 'L', 0.5, 0.5);
  EXPECT_TRUE(PacketMessages().empty());
  EXPECT_EQ(ReadTabletPackets(context, rest, 4), 0);
  EXPECT_EQ(QueueTabletPacket(TTabletPacket{}), 0);
}

TEST_F(TabletTest, NoContextOpensWithoutATabletOrOnAnotherWindowsEvents) {
  SetTabletForTesting(nullptr);
  EXPECT_EQ(OpenTabletContext(win.Handle()), 0);   // this machine has no tablet
  const TTabletInfo sizeless{"No size", {0, 100, 0, 1}, {0, 100, 0, 1}};
  SetTabletForTesting(&sizeless);
  EXPECT_EQ(TabletPresent(), 1);
  EXPECT_EQ(OpenTabletContext(win.Handle()), 0);

  const TTabletInfo tablet{"Test tablet", {0, 12000, 1000, 1}, {0, 9000, 1000, 1}};
  SetTabletForTesting(&tablet);
  TLogWindow other;
  ASSERT_TRUE(other.Create("tablet-plain", "", WinVisible, TRectI{0, 0, 50, 50}, 0, 0));
  DrainQueue();
  const int context = OpenTabletContext(win.Handle());
  InjectTablet(other.Handle(), InjectPress, 'L', 0.5, 0.5);
  EXPECT_TRUE(PacketMessages().empty());
  CloseTabletContext(context);
}

}  // namespace

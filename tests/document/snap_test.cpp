// Object snap: each mode on a small pattern, the order of the tests, the two locks, and the
// marker that tracking draws and erases.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/chain.h"
#include "tests/document/pick_fixture.h"
#include "tests/support/pattern_builder.h"

namespace {

// One pixel is 10 units; the snap box is 8 pixels (80 units) either way.
class SnapTest : public PickFixture {
 protected:
  void SetUp() override {
    PickFixture::SetUp();
    PatternBuilder b(doc.pattern);
    b.Part(0)
        .Line({{0, 0}, {500, 0}, {1000, 0}})
        .Line({{1000, 0}, {1000, 1000}})
        .Line({{1000, 1000}, {0, 1000}})
        .Closed()
        .Inner({{2000, 500}, {4000, 500}})   // A: horizontal
        .Inner({{2000, 480}, {6000, 520}})   // B: touches near x = 2300, crosses A at x = 4000
        .Inner({{2300, 0}, {2300, 1000}})    // C: crosses A at x = 2300
        .StitchMark({3000, 2000});
    Dat().snapModes = 0;
    Dat().displayFlags &= ~(kShowGrid | kShowScanLines);
  }
  // The world cursor after a snap with the mouse on a world point (or 0 when none took hold).
  int SnapAt(uint32_t modes, TPointF at) {
    Dat().snapModes = modes;
    MouseAt(at);
    doc.cur.world = {-1, -1};
    return doc.SnapCursor();
  }
  void Buffer(TPointF p) {
    doc.points[0] = MakeVertex(p);
    doc.pointCount = 1;
  }
};

TEST_F(SnapTest, EachModeOnItsOwn) {
  struct Case {
    const char* name;
    uint32_t modes;
    TPointF at;
    TPointF expected;
  } cases[] = {
      {"end point", 0x4, {1030, 1020}, {1000, 1000}},
      {"mid point", 0x40, {1020, 530}, {1000, 500}},
      {"node", 0x10, {530, 30}, {500, 0}},
      {"on a line", 0x20, {3000, 530}, {3000, 500}},
      {"isolated point", 0x2, {3040, 2030}, {3000, 2000}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SnapAt(c.modes, c.at), 1) << c.name;
    EXPECT_NEAR(doc.cur.world.x, c.expected.x, 0.5) << c.name;
    EXPECT_NEAR(doc.cur.world.y, c.expected.y, 0.5) << c.name;
  }
  // Nothing in reach.
  EXPECT_EQ(SnapAt(0x7F, {8000, 5000}), 0);
}

TEST_F(SnapTest, ACrossingOutsideTheBoxIsPassedOver) {
  // A and B both touch the box near x = 2300 but cross at x = 4000; C crosses A inside.
  EXPECT_EQ(SnapAt(0x8, {2330, 505}), 1);
  EXPECT_NEAR(doc.cur.world.x, 2300, 0.5);
  EXPECT_NEAR(doc.cur.world.y, 500, 0.5);
}

TEST_F(SnapTest, GridOnlyWhileTheGridShows) {
  Dat().gridPitch = 1000;
  EXPECT_EQ(SnapAt(0x1, {5040, 3030}), 0);
  Dat().displayFlags |= kShowGrid;
  EXPECT_EQ(SnapAt(0x1, {5040, 3030}), 1);
  EXPECT_EQ(doc.cur.world, (TPointF{5000, 3000}));
  EXPECT_EQ(SnapAt(0x1, {5500, 3500}), 0);  // the node is out of the box
}

TEST_F(SnapTest, PerpendicularAndLocksNeedAPreviousPoint) {
  EXPECT_EQ(SnapAt(0x100, {3010, 510}), 0);
  EXPECT_EQ(SnapAt(0x600, {3010, 510}), 0);
  Buffer({3000, 200});
  EXPECT_EQ(SnapAt(0x100, {3010, 510}), 1);
  EXPECT_NEAR(doc.cur.world.x, 3000, 0.5);
  EXPECT_NEAR(doc.cur.world.y, 500, 0.5);
}

TEST_F(SnapTest, VerticalLockWithinTheAperture) {
  Buffer({5000, 4000});  // pixel (500, 200)
  Dat().snapModes = 0x400;
  doc.cur.lastMouse = {507, 300};
  EXPECT_EQ(doc.SnapCursor(), 1);
  EXPECT_EQ(doc.cur.lastMouse, (TPointI{500, 300}));
  EXPECT_EQ(doc.cur.world, (TPointF{5000, 3000}));
  doc.cur.lastMouse = {508, 300};
  EXPECT_EQ(doc.SnapCursor(), 0);
  // Both locks: the previous point itself.
  Dat().snapModes = 0x600;
  doc.cur.lastMouse = {503, 205};
  EXPECT_EQ(doc.SnapCursor(), 1);
  EXPECT_EQ(doc.cur.world, (TPointF{5000, 4000}));
  EXPECT_EQ(doc.cur.lastMouse, (TPointI{500, 200}));
}

TEST_F(SnapTest, ReferenceLinesWhileShownAndNoModifierHeld) {
  auto* group = new TRefGroup;
  group->chain = NewPolyline({{6000, 3000}, {8000, 3000}});
  doc.refGroups = group;
  EXPECT_EQ(SnapAt(0x80, {7000, 3040}), 0);
  Dat().displayFlags |= kShowScanLines;
  EXPECT_EQ(SnapAt(0x80, {7000, 3040}), 1);
  EXPECT_NEAR(doc.cur.world.y, 3000, 0.5);
  EXPECT_NEAR(doc.cur.world.x, 7000, 0.5);
  // Ctrl held as of the current message.
  TMsg ctrl;
  ctrl.id = MsgMouseMove;
  ctrl.keyState = KeyStateCtrl;
  PostRecord(ctrl);
  TMsg taken;
  ASSERT_EQ(PeekMsg(taken, false), 1);
  EXPECT_EQ(SnapAt(0x80, {7000, 3040}), 0);
  TMsg plain;
  plain.id = MsgMouseMove;
  PostRecord(plain);
  ASSERT_EQ(PeekMsg(taken, false), 1);
}

TEST_F(SnapTest, TrackingDrawsTheMarkerOnceAndErasesIt) {
  const TBitmap clean = doc.buffers.sceneBitmap;
  Dat().snapModes = 0x4;
  MouseAt({1030, 1020});
  const int before = doc.cur.presentCount;
  doc.TrackCursor();
  EXPECT_EQ(Dat().snapped, 1);
  EXPECT_EQ(doc.cur.snapMarker, Pixel({1000, 1000}));
  EXPECT_EQ(doc.cur.lastMouse, Pixel({1000, 1000}));
  {
    const TPointI m{doc.cur.snapMarker.x + doc.buffers.scroll.x, doc.cur.snapMarker.y + doc.buffers.scroll.y};
    EXPECT_NE(doc.buffers.sceneBitmap.Pixel(m.x - 5, m.y - 6), clean.Pixel(m.x - 5, m.y - 6));
  }
  const int afterSnap = doc.cur.presentCount;
  EXPECT_GT(afterSnap, before);
  // The same snapped pixel again presents nothing new.
  MouseAt({1020, 1010});
  doc.TrackCursor();
  EXPECT_EQ(doc.cur.presentCount, afterSnap);
  // Away from everything: the marker goes and the cursor follows the mouse.
  MouseAt({8000, 5000});
  doc.TrackCursor();
  EXPECT_EQ(Dat().snapped, 0);
  EXPECT_EQ(doc.cur.world, doc.PixelToWorld(doc.cur.lastMouse));
  const TPointI m{doc.cur.snapMarker.x + doc.buffers.scroll.x, doc.cur.snapMarker.y + doc.buffers.scroll.y};
  int changed = 0;
  for (int y = m.y - 10; y <= m.y + 10; ++y)
    for (int x = m.x - 10; x <= m.x + 10; ++x)
      changed += clean.Pixel(x, y) != doc.buffers.sceneBitmap.Pixel(x, y);
  EXPECT_EQ(changed, 0) << "the XOR marker left pixels behind";
}

TEST_F(SnapTest, WithSnappingOffTheCursorIsTheMousePixel) {
  MouseAt({1030, 1020});
  const int before = doc.cur.presentCount;
  doc.TrackCursor();
  EXPECT_EQ(doc.cur.world, doc.PixelToWorld(doc.cur.lastMouse));
  EXPECT_EQ(doc.cur.presentCount, before);
}

TEST_F(SnapTest, ClearSnapModesErasesAShownMarker) {
  Dat().snapModes = 0x4 | 0x1000;  // a bit above the eleven stays
  MouseAt({1030, 1020});
  doc.TrackCursor();
  ASSERT_EQ(Dat().snapped, 1);
  doc.ClearSnapModes();
  EXPECT_EQ(Dat().snapModes, 0x1000u);
  EXPECT_EQ(Dat().snapped, 0);
}

TEST_F(SnapTest, SilentTrackingDrawsNothing) {
  Dat().snapModes = 0x4;
  MouseAt({1030, 1020});
  const int before = doc.cur.presentCount;
  doc.TrackCursorSilently();
  EXPECT_EQ(Dat().snapped, 1);
  EXPECT_EQ(doc.cur.snapMarker, Pixel({1000, 1000}));
  EXPECT_EQ(doc.cur.presentCount, before);
  MouseAt({8000, 5000});
  doc.TrackCursorSilently();
  EXPECT_EQ(Dat().snapped, 0);
  EXPECT_EQ(doc.cur.world, doc.PixelToWorld(doc.cur.lastMouse));
}

}  // namespace

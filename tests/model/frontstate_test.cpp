/*
 * Checks the starting values of the front state, the defaults and the binary form of its output
 * setup, the size an area index gives, and the output mode each kind of element gets from the cut
 * flags. The reading tests write a sample setup to bytes, then read it into a setup already
 * holding the defaults or newly made. A field the reader refuses or never reaches therefore shows
 * its earlier value.
 */
#include "model/frontstate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Area 5, the negative height and the button -1 must survive a write and read unchanged, as the
// reader does not check their range.
TFrontSetup Sample() {
  TFrontSetup s;
  s.cutFlags = 0x3Fu;
  s.inputArea = 5;
  s.customWidth = 12345.5f;
  s.customHeight = -7.25f;
  s.buttons = {4, 3, 2, 1, -1};
  s.menuStrip = {100.0f, 200.0f, 300.0f, 13500.0f};
  return s;
}

TEST(FrontState, NewHolder) {
  RDGC front;
  EXPECT_EQ(front.prevTool, 35);
  EXPECT_EQ(front.tool, 0);
  EXPECT_EQ(front.step, 0);
  EXPECT_EQ(front.name, "vudorar");
  EXPECT_EQ(front.lastSaved, "vudorar");
  EXPECT_EQ(front.view, TViewWords{});
  ByteWriter w;
  WriteFrontSetup(front.setup, w);
  EXPECT_EQ(w.data(), std::vector<uint8_t>(kFrontSetupBytes, 0));  // all 52 bytes zero
  for (const TPickSlot& slot : front.picks) {
    EXPECT_TRUE(slot.picked.Empty());
    EXPECT_EQ(slot.part, nullptr);
  }
}

TEST(FrontState, Defaults) {
  TFrontSetup s = Sample();
  InitOutputSetup(s);
  // From 0x3F to 0x29 bits 1, 2 and 4 are cleared, so the defaults replace old flags instead of
  // adding to them.
  EXPECT_EQ(s.cutFlags, 0x29u);
  EXPECT_EQ(s.inputArea, 0);
  EXPECT_EQ(s.customWidth, 45720.0f);
  EXPECT_EQ(s.customHeight, 30480.0f);
  EXPECT_EQ(s.buttons, (std::array<int32_t, 5>{0, 1, 2, 3, 4}));
  // The strip ends at the default width and starts 2000 inside it: 45720 - 2000 = 43720.
  EXPECT_EQ(s.menuStrip, (TBoxF{43720.0f, 0.0f, 45720.0f, 13500.0f}));
}

TEST(FrontState, AreaSize) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    const char* name;
    int32_t area;
    float w, h;
    TPointF want;
  } rows[] = {
      {"A3", 0, 1000, 2000, {45720, 30480}},
      {"A1", 1, 1000, 2000, {91440, 60960}},
      {"A0", 2, 1000, 2000, {121920, 91440}},
      {"A00 ignores the custom size", 3, 1000, 2000, {182880, 121920}},
      {"custom", 4, 1000, 2000, {1000, 2000}},
      {"any larger index is custom", 99, 1000, 2000, {1000, 2000}},
      {"a negative index is custom too", -1, 1000, 2000, {1000, 2000}},
      {"non-finite custom size", 4, nan, inf, {0, 0}},
  };
  for (const auto& r : rows) {
    TFrontSetup s;
    s.inputArea = r.area;
    s.customWidth = r.w;
    s.customHeight = r.h;
    EXPECT_EQ(FrontAreaSize(s), r.want) << r.name;
  }
}

TEST(FrontState, CutModesWithTheDefaultFlags) {
  TFrontSetup s;
  InitOutputSetup(s);
  EXPECT_EQ(CutOutputMode(s, kCutStitchMarks), kOutFullCut);
  EXPECT_EQ(CutOutputMode(s, kCutSlots), kOutFullCut);
  EXPECT_EQ(CutOutputMode(s, kCutMotifs, kOutHalfCut), kOutHalfCut);  // the motif tool
  for (uint32_t pen : {kCutLines, kCutSizeLabels, kCutMarks})
    EXPECT_EQ(CutOutputMode(s, pen), kOutPen) << pen;
}

// The block is 4 (flags) + 4 (area) + 8 (sizes) + 20 (buttons) + 16 (strip) = 52 bytes. Reading it
// field by field catches a change of order that writer and reader share, which the round trip
// below would miss.
TEST(FrontState, BlockLayout) {
  ByteWriter w;
  WriteFrontSetup(Sample(), w);
  ASSERT_EQ(w.size(), kFrontSetupBytes);
  ByteReader r(w.data());
  EXPECT_EQ(r.U32(), 0x3Fu);
  EXPECT_EQ(r.I32(), 5);
  EXPECT_EQ(r.F32(), 12345.5f);
  EXPECT_EQ(r.F32(), -7.25f);
  for (int32_t code : {4, 3, 2, 1, -1}) EXPECT_EQ(r.I32(), code);
  for (float v : {100.0f, 200.0f, 300.0f, 13500.0f}) EXPECT_EQ(r.F32(), v);
  EXPECT_TRUE(r.ok() && r.AtEnd());

  TFrontSetup back;
  ByteReader again(w.data());
  EXPECT_EQ(ReadFrontSetup(again, back), 1);
  EXPECT_EQ(back, Sample());
  EXPECT_TRUE(again.AtEnd());
}

TEST(FrontState, ShortBlockKeepsWhatItDoesNotReach) {
  ByteWriter w;
  WriteFrontSetup(Sample(), w);
  std::vector<uint8_t> bytes = w.Take();
  bytes.resize(22);  // cut flags, area, both sizes, the first button and half of the second

  TFrontSetup s;
  InitOutputSetup(s);
  ByteReader r(bytes);
  // A result of 0 does not mean an untouched setup: the fields before the cut are already stored.
  EXPECT_EQ(ReadFrontSetup(r, s), 0);
  EXPECT_EQ(s.cutFlags, 0x3Fu);
  EXPECT_EQ(s.inputArea, 5);
  EXPECT_EQ(s.customWidth, 12345.5f);
  EXPECT_EQ(s.customHeight, -7.25f);
  // The second button needs bytes 20 to 23 but the block stops after 21, so it keeps its default
  // 1.
  EXPECT_EQ(s.buttons, (std::array<int32_t, 5>{4, 1, 2, 3, 4}));
  EXPECT_EQ(s.menuStrip, (TBoxF{43720.0f, 0.0f, 45720.0f, 13500.0f}));
}

TEST(FrontState, NonFiniteValuesAreNotTaken) {
  TFrontSetup bad = Sample();
  bad.customWidth = std::numeric_limits<float>::quiet_NaN();
  bad.menuStrip.x1 = -std::numeric_limits<float>::infinity();
  ByteWriter w;
  WriteFrontSetup(bad, w);

  TFrontSetup s;
  InitOutputSetup(s);
  ByteReader r(w.data());
  EXPECT_EQ(ReadFrontSetup(r, s), 0);
  EXPECT_TRUE(r.AtEnd());  // the block is consumed whole all the same
  EXPECT_EQ(s.customWidth, 45720.0f);
  EXPECT_EQ(s.menuStrip.x1, 45720.0f);
  EXPECT_EQ(s.customHeight, -7.25f);  // the fields around them are read
  EXPECT_EQ(s.menuStrip.y1, 13500.0f);
  // The buttons lie between the two refused values, so they match only if a refused float still
  // uses up its four bytes.
  EXPECT_EQ(s.buttons, bad.buttons);
}

}  // namespace

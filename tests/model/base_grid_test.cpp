// Whole sizes counted from the base: what 半号 off does to a half-size range.
#include <gtest/gtest.h>

#include "model/series.h"

namespace {

TEST(BaseGrid, HalfSizesOffPutTheRangeOnTheGridCountedFromTheBase) {
  // smallest moves up and largest moves down to the nearest size a whole number of tens from the
  // base, so 220..260 around 235 becomes 225..255. A base outside the range still sets the grid
  // and is itself left unchanged.
  struct Row {
    const char* name;
    int smallest, largest, base;
    int wantSmallest, wantLargest;
  } rows[] = {
      {"统一 女鞋", 225, 250, 235, 225, 245},
      {"both ends off the grid", 220, 260, 235, 225, 255},
      {"already on it", 220, 260, 240, 220, 260},
      {"base below the range", 200, 300, 195, 205, 295},
      {"base above the range", 200, 300, 305, 205, 295},
      {"narrower than a step", 225, 230, 235, 225, 225},
      {"the lowest size stays above 9", 10, 60, 15, 15, 55},
  };
  for (const Row& r : rows) {
    TSizeSeries s;
    s.smallest = r.smallest;
    s.largest = r.largest;
    s.base = r.base;
    s.step = 5;
    s.lengthStep = 5.0f;
    ASSERT_TRUE(ToggleHalfSizes(s)) << r.name;
    EXPECT_EQ(s.step, 10) << r.name;
    EXPECT_EQ(s.base, r.base) << r.name;
    EXPECT_EQ(s.smallest, r.wantSmallest) << r.name;
    EXPECT_EQ(s.largest, r.wantLargest) << r.name;
    EXPECT_FLOAT_EQ(s.lengthStep, 10.0f) << r.name;
  }
  // Half sizes past the limit are refused.
  TSizeSeries s;
  // At step 5 the range 20..300 would hold 280 / 5 + 1 = 57 sizes, so the call returns false and
  // the step stays 10.
  s.smallest = 20;
  s.largest = 300;  // 29 whole sizes
  s.base = 160;
  s.step = 10;
  EXPECT_FALSE(ToggleHalfSizes(s));
  EXPECT_EQ(s.step, 10);
}

}  // namespace

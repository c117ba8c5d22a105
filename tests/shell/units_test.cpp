/*
 * Checks where a popup lands around a point and how stored lengths and areas turn into the units
 * chosen in the settings. The conversions take their unit from the current TDat, so the test puts
 * its own in force through a DatScope and changes the unit fields between calls.
 */
#include "document/units.h"

#include <gtest/gtest.h>

#include "document/globals.h"
#include "document/tdat.h"

namespace {

// The gap to the point is 30: at y 400 the bottom is 370. At y 60 the top would be -70, so the
// popup goes below, from 90.
TEST(PopupPlacement, CentresAboveThePointAndStaysInside) {
  const TRectI screen{0, 0, 1024, 768};
  struct Row {
    const char* name;
    TRectI start;
    int x, y;
    TRectI want;
  } rows[] = {
      {"centred above", {0, 0, 200, 100}, 500, 400, {400, 270, 600, 370}},
      {"odd width rounds towards zero", {0, 0, 201, 100}, 500, 400, {400, 270, 601, 370}},
      {"pushed right at the left edge", {0, 0, 200, 100}, 50, 400, {0, 270, 200, 370}},
      {"pushed left at the right edge", {0, 0, 200, 100}, 1000, 400, {824, 270, 1024, 370}},
      {"below the point near the top", {0, 0, 200, 100}, 500, 60, {400, 90, 600, 190}},
  };
  for (const Row& r : rows) {
    TRectI rect = r.start;
    PlacePopup(rect, screen, r.x, r.y);
    EXPECT_EQ(rect, r.want) << r.name;
  }
}

TEST(DisplayUnits, LengthsAndAreasByTheSettings) {
  TDat dat;
  DatScope scope(dat);
  dat.displayUnit = 0;
  EXPECT_FLOAT_EQ(ToDisplayLength(2540), 25.4f);
  dat.displayUnit = 1;
  EXPECT_FLOAT_EQ(ToDisplayLength(2540), 2.54f);

  // Lengths are hundredths of a millimetre, so 2540 is one inch. Unknown units return the value
  // unchanged with an empty name.
  const struct { int unit; float length, want; const char* name; } lengths[] = {
      {0, 2540, 1.0f, "英寸"}, {1, 2540, 1.0f / 12.0f, "英尺"}, {2, 2540, 25.4f, "毫米"},
      {3, 2540, 2.54f, "厘米"}, {4, 254000, 2.54f, "米"}, {7, 2540, 2540, ""}, {-1, 5, 5, ""},
  };
  for (const auto& r : lengths) {
    dat.lengthUnit = r.unit;
    EXPECT_NEAR(ToLengthUnit(r.length), r.want, 1e-5f * r.want) << r.unit;
    EXPECT_NEAR(ToLengthUnitDouble(r.length), r.want, 1e-6 * r.want) << r.unit;
    EXPECT_EQ(LengthUnitName(), r.name) << r.unit;
  }

  const struct { int unit; float area, want; const char* name; } areas[] = {
      {3, 100000000, 100.0f, "平方厘米"}, {2, 100000000, 10000.0f, "平方毫米"},
      {4, 100000000, 0.01f, "平方米"}, {0, 6451600, 1.0f, "平方英寸"},
      {1, 929030400, 1.0f, "平方英尺"}, {9, 123, 123, ""},
  };
  for (const auto& r : areas) {
    dat.areaUnit = r.unit;
    EXPECT_NEAR(ToAreaUnit(r.area), r.want, 1e-5f * r.want) << r.unit;
    EXPECT_EQ(AreaUnitName(), r.name) << r.unit;
  }
}

}  // namespace

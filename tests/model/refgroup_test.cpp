/*
 * Table test of how SetSizeFromScan sizes a scanned picture: from the header's pixels per metre
 * when both axes have one, then from the tracer's 300 dots per inch, then by dividing by the view
 * scale, and 0 by 0 when none of these is usable. The returned number tells which rule applied.
 */
#include "model/refgroup.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(PictureSize, RulesInOrderWithFallThroughOnBadValues) {
  struct Case {
    const char* name;
    TScanHeader header;
    TScanScale tracer;
    float scale;
    int rule;
    float width;
    float height;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {"pixels per metre", {1000, 500, 11811, 11811}, {1, 1, 300}, 2, 1, 8466.70f, 4233.35f},
      {"per-axis factors", {1000, 500, 11811, 11811}, {2, 0.5f, 0}, 2, 1, 16933.4f, 2116.68f},
      {"one axis missing", {1000, 500, 11811, 0}, {1, 1, 300}, 2, 2, 8466.67f, 4233.33f},
      {"negative resolution", {1000, 500, -11811, -11811}, {1, 1, 300}, 2, 2, 8466.67f, 4233.33f},
      {"top-down bitmap", {1000, -500, 0, 0}, {1, 1, 300}, 2, 2, 8466.67f, 4233.33f},
      {"view scale", {1000, 500, 0, 0}, {1, 1, 0}, 0.5f, 3, 2000, 1000},
      {"infinite factor", {1000, 500, 11811, 11811}, {inf, 1, 0}, 0.5f, 3, 2000, 1000},
      {"nothing to go by", {1000, 500, 0, 0}, {1, 1, 0}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // -1 is a size no case expects, so a result left unwritten fails even in the row that wants 0.
    float width = -1;
    float height = -1;
    EXPECT_EQ(SetSizeFromScan(c.header, width, height, c.scale, c.tracer), c.rule) << c.name;
    EXPECT_NEAR(width, c.width, 0.05f) << c.name;
    EXPECT_NEAR(height, c.height, 0.05f) << c.name;
  }
}

}  // namespace

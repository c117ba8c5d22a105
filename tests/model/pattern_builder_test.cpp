// The builder's parts must look like the program's own, or tests pass on data it never makes.
#include <gtest/gtest.h>

#include "model/outline.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/validate.h"

TEST(PatternBuilderOutline, ClosedBuildsTheOutlineAsTheProgramDoes) {
  TPattern pattern;
  PatternBuilder b(pattern);
  b.BasePoint({300, 200}).Line({{0, 0}, {1000, 0}}).Line({{1000, 0}, {1000, 500}}).Closed();
  TPart& part = b.CurrentPart();
  // The closing line was added and the polygon keeps its closing point.
  const std::vector<TPointF> want{{0, 0}, {1000, 0}, {1000, 500}, {0, 0}};
  EXPECT_EQ(part.outline, want);
  EXPECT_EQ(part.outward.size(), part.outline.size());
  EXPECT_NE(part.flags & kPartCcw, 0u);
  EXPECT_EQ(part.box.x1, 1000);
  EXPECT_EQ(part.box.y1, 500);
  // The base point stays where the test put it.
  EXPECT_EQ(part.basePoints->x, 300);
  EXPECT_EQ(part.basePoints->y, 200);

  // Rebuilding the outline the program's way changes nothing.
  const std::vector<TPointF> outline = part.outline, outward = part.outward;
  UpdateOutline(part);
  EXPECT_EQ(part.outline, outline);
  EXPECT_EQ(part.outward, outward);
  EXPECT_TRUE(PatternIsValid(pattern));
}

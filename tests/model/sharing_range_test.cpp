// Sharing codes when 本码参数 changes the range of a pattern that has sizes: they move with
// their sizes, a fix to the base size follows the base, and a change that would leave codes
// on the wrong sizes is told apart.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "geometry/sizegroups.h"
#include "model/basepoint.h"
#include "model/pattern.h"
#include "model/series.h"
#include "tests/support/pattern_builder.h"

namespace {

constexpr uint8_t M = kSizeGroupMark;

TEST(SharingRange, CodesFollowTheirSizesOrTheChangeIsToldApart) {
  TPattern p;
  PatternBuilder b(p);
  b.Sizes(200, 300, 10, 255).Part(0).BasePoint({0, 0}).BasePoint({500, 0});
  InitCount(p.series);
  ASSERT_EQ(p.series.count, 12);  // 255 is a size of its own
  TPart& part = b.CurrentPart();
  TBasePoint* fixed = part.basePoints;
  TBasePoint* grouped = fixed->next;
  Fix(p.series, *fixed);
  grouped->sharing = {1, 1 | M, 2, 2 | M, 3, 3 | M, 4, 4 | M, 5, 5 | M, 6, 6 | M};

  // Two sizes below: every code moves up two places, the fix stays on the base.
  TSizeSeries before;
  CopySeriesValues(p.series, before);
  p.series.smallest = 180;
  ASSERT_TRUE(SizeChangeKeepsSharing(p, before));
  ResizeSizeArrays(p, before);
  ASSERT_EQ(p.series.count, 14);
  EXPECT_EQ(BaseIndex(p.series), 8);
  for (int i = 0; i < 14; ++i) EXPECT_EQ((fixed->sharing[i] & M) != 0, i == 8) << i;
  EXPECT_EQ(std::vector<uint8_t>(grouped->sharing.begin() + 2, grouped->sharing.end()),
            (std::vector<uint8_t>{2, 2 | M, 3, 3 | M, 4, 4 | M, 5, 5 | M, 6, 6 | M, 7, 7 | M}));
  EXPECT_EQ(SizeGroupsValid(14, grouped->sharing), 1);

  // The base onto the grid: 255 is no size any more, so the sizes do not move as one run.
  CopySeriesValues(p.series, before);
  p.series.base = 250;
  EXPECT_FALSE(SizeChangeKeepsSharing(p, before)) << "the grouped codes would sit on other sizes";
  grouped->sharing.clear();
  EXPECT_TRUE(SizeChangeKeepsSharing(p, before)) << "a fix to the base follows the base";
  ResizeSizeArrays(p, before);
  ASSERT_EQ(p.series.count, 13);
  for (int i = 0; i < 13; ++i) EXPECT_EQ((fixed->sharing[i] & M) != 0, i == BaseIndex(p.series)) << i;
}

}  // namespace

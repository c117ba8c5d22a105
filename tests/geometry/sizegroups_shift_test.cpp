#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "geometry/sizegroups.h"

namespace {

using Table = std::vector<uint8_t>;
constexpr uint8_t M = kSizeGroupMark;

// Sizes added in front continue the first group's pattern backwards; sizes taken off the
// front go; every mark stays on its size and the runs are numbered again from 1.
TEST(SizeGroupsShift, MarksStayOnTheirSizes) {
  struct Row {
    const char* name;
    Table in;
    int below;
    Table want;
  } rows[] = {
      {"one group grows in front unmarked", {1, 1, 1 | M, 1, 1, 1}, 2, {1, 1, 1, 1, 1 | M, 1, 1, 1}},
      {"pairs marked last", {1, 1 | M, 2, 2 | M}, 2, {1, 1 | M, 2, 2 | M, 3, 3 | M}},
      {"singles", {1 | M, 2 | M}, 1, {1 | M, 2 | M, 3 | M}},
      {"mark first in a triple", {1 | M, 1, 1, 2 | M, 2, 2}, 3, {1 | M, 1, 1, 2 | M, 2, 2, 3 | M, 3, 3}},
      {"front sizes dropped", {1, 1 | M, 2, 2 | M, 3, 3 | M}, -3, {1 | M, 2, 2 | M}},
      {"nothing moves", {1, 1 | M}, 0, {1, 1 | M}},
      {"no table", {}, 2, {}},
  };
  for (const Row& r : rows) {
    Table t = r.in;
    ShiftSizeGroups(t, r.below);
    EXPECT_EQ(t, r.want) << r.name;
  }
}

}  // namespace

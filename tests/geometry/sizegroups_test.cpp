/*
 * Checks a table with one byte per size, holding a group number with kSizeGroupMark or'ed onto
 * marked sizes. Resizing changes the table at its end and shifting at its front; both edit it in
 * place, so each row's input is copied first and the whole result compared. Validation is checked
 * on tables of its own and on one that a resize has just produced.
 */
#include "geometry/sizegroups.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Table = std::vector<uint8_t>;
constexpr uint8_t M = kSizeGroupMark;

TEST(SizeGroupsResize, ContinuesTheLastGroupsPattern) {
  struct Row {
    const char* name;
    Table in;
    // When the last group is unfinished, the one before it sets the pattern: {1, 1 | M, 2} grown
    // to 5 completes group 2 as a marked pair, then starts group 3. A lone group has nothing to
    // repeat, so new sizes join it unmarked.
    int oldCount, newCount;
    Table want;
  } rows[] = {
      {"pairs marked last", {1, 1 | M, 2, 2 | M}, 4, 6, {1, 1 | M, 2, 2 | M, 3, 3 | M}},
      {"singles", {1 | M, 2 | M, 3 | M}, 3, 5, {1 | M, 2 | M, 3 | M, 4 | M, 5 | M}},
      {"unfinished group rewritten", {1, 1 | M, 2}, 3, 5, {1, 1 | M, 2, 2 | M, 3}},
      {"one group takes the new sizes", {1, 1 | M, 1}, 3, 5, {1, 1 | M, 1, 1, 1}},
      {"mark first in a triple", {1 | M, 1, 1, 2 | M, 2, 2}, 6, 9,
       {1 | M, 1, 1, 2 | M, 2, 2, 3 | M, 3, 3}},
      {"unmarked run", {1, 1, 2, 2}, 4, 6, {1, 1, 2, 2, 3, 3}},
      {"shrinking keeps the common part", {1, 1 | M, 2, 2 | M}, 4, 3, {1, 1 | M, 2}},
      {"no old table", {}, 0, 3, {1, 2, 3}},
      {"unchanged count", {1 | M, 5}, 2, 2, {1 | M, 5}},
  };
  for (const Row& r : rows) {
    Table t = r.in;
    ResizeSizeGroups(t, r.oldCount, r.newCount);
    EXPECT_EQ(t, r.want) << r.name;
  }

  Table t{1 | M, 2 | M};
  EXPECT_EQ(ResizeSizeGroups(t, 2, 4), 4);
  // The old count must follow the table, which the call above grew to 4.
  EXPECT_EQ(ResizeSizeGroups(t, 4, 0), 0);
  EXPECT_TRUE(t.empty());
}

TEST(SizeGroupsResize, GroupNumbersStayWithinSevenBits) {
  Table t{126 | M, 127 | M};
  ResizeSizeGroups(t, 2, 5);
  // Numbering goes from 127 back to 1, skipping 0, which the validity check rejects as a group
  // number.
  EXPECT_EQ(t, (Table{126 | M, 127 | M, 1 | M, 2 | M, 3 | M}));
  EXPECT_EQ(SizeGroupsValid(5, t), 1);
}

TEST(SizeGroupsValidity, EachGroupHasExactlyOneMark) {
  struct Row {
    const char* name;
    int count;
    Table table;
    int want;
  } rows[] = {
      {"valid", 5, {1, 1 | M, 2 | M, 3, 3 | M}, 1},
      {"two marks in a group", 2, {1 | M, 1 | M}, 0},
      {"group without a mark", 2, {1, 2 | M}, 0},
      {"group 0", 2, {0 | M, 1 | M}, 0},
      {"missing table", 3, {}, 0},
      {"shorter than the count", 3, {1 | M, 2 | M}, 0},
      {"count 0", 0, {}, 1},
      {"only the first count entries count", 1, {1 | M, 0}, 1},
  };
  for (const Row& r : rows) EXPECT_EQ(SizeGroupsValid(r.count, r.table), r.want) << r.name;
}

// Sizes added in front continue the first group's pattern backwards; sizes taken off the
// front go; every mark stays on its size and the runs are numbered again from 1.
TEST(SizeGroupsShift, MarksStayOnTheirSizes) {
  struct Row {
    const char* name;
    Table in;
    // Positive adds sizes in front, negative drops them: -3 leaves 2 | M, 3, 3 | M, renumbered to
    // 1 | M, 2, 2 | M.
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

/*
 * Exercises graded size series: a range of sizes on a fixed step, plus a base size that is
 * inserted when it lies off that grid. A range gives the count, the index of the base and the size
 * at each index; the count in turn fixes how long the per-size arrays must be and where the
 * current index may go. The tests follow that chain from counting through stepping, shifting the
 * range and building increments to labels, system defaults and clearing. Many of them start from
 * Set, which fills in a range and lets InitCount derive the rest.
 */
#include "model/series.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/sizesystems.h"

namespace {

// Sizes are whole numbers in tenths, so 235 can print as 23.5 and a step of 5 is a half size.
struct Range {
  int smallest, largest, step, base;
};

// A graded series over the range: count and current index set as grading sets them.
void Set(TSizeSeries& s, Range r) {
  s.smallest = r.smallest;
  s.largest = r.largest;
  s.step = r.step;
  s.base = r.base;
  // InitCount refuses a series that already has a count, so the count must be zeroed first for it
  // to be derived anew from the range.
  s.count = 0;
  InitCount(s);
}

// Reads as many sizes as the stored count says, so the count must be set before the call.
std::vector<int> Sizes(const TSizeSeries& s) {
  std::vector<int> out;
  for (int i = 0; i < s.count; ++i) out.push_back(SizeAt(s, i));
  return out;
}

TEST(SeriesIndex, SizesAndBaseIndexByRange) {
  struct Row {
    const char* name;
    Range range;
    std::vector<int> sizes;
    int baseIndex;
  };
  // From 200 to 300 by 10 there are 11 grid sizes. A base of 255 lies off the grid and is put
  // between 250 and 260, which makes 12 sizes with the base at index 6; a base of 250 would add
  // none.
  const Row rows[] = {
      {"base between grid sizes", {200, 300, 10, 255},
       {200, 210, 220, 230, 240, 250, 255, 260, 270, 280, 290, 300}, 6},
      {"base below the smallest", {200, 210, 10, 195}, {195, 200, 210}, 0},
      {"base above the largest", {200, 210, 10, 225}, {200, 210, 225}, 2},
      {"base on the grid", {200, 240, 10, 220}, {200, 210, 220, 230, 240}, 2},
      {"base equal to the largest", {200, 240, 10, 240}, {200, 210, 220, 230, 240}, 4},
      {"base equal to the smallest", {200, 220, 10, 200}, {200, 210, 220}, 0},
      {"half sizes", {225, 250, 5, 235}, {225, 230, 235, 240, 245, 250}, 2},
      // A whole-size step over a range made at half sizes: the largest lies off the grid.
      {"largest off the grid, base on it", {225, 250, 10, 250}, {225, 235, 245, 250}, 3},
      {"one size", {230, 230, 10, 230}, {230}, 0},
  };
  for (const Row& r : rows) {
    TSizeSeries s;
    Set(s, r.range);
    EXPECT_EQ(SizeCount(s), static_cast<int>(r.sizes.size())) << r.name;
    EXPECT_EQ(Sizes(s), r.sizes) << r.name;
    EXPECT_EQ(BaseIndex(s), r.baseIndex) << r.name;
    // InitCount starts the current index on the base, not on the smallest size.
    EXPECT_EQ(s.current, r.baseIndex) << r.name;
    EXPECT_TRUE(IsValid(s)) << r.name;
  }
}

TEST(SeriesIndex, DegenerateRangesAnswerWithoutDividing) {
  struct Row {
    const char* name;
    Range range;
    int storedCount;
  };
  // In the last row largest minus smallest does not fit in an int, so this range has to be refused
  // without relying on that difference in int arithmetic.
  const Row rows[] = {
      {"step 0", {200, 300, 0, 255}, 12},
      {"negative step", {200, 300, -10, 255}, 12},
      {"smallest above largest", {300, 200, 10, 255}, 3},
      {"extreme sizes", {INT32_MIN, INT32_MAX, 1, 0}, 5},
  };
  for (const Row& r : rows) {
    TSizeSeries s;
    s.smallest = r.range.smallest;
    s.largest = r.range.largest;
    s.step = r.range.step;
    s.base = r.range.base;
    // The count is stored by hand because these ranges cannot supply one, while the functions
    // below still have to answer for a series that carries a count.
    s.count = r.storedCount;
    EXPECT_FALSE(RangeValid(s)) << r.name;
    EXPECT_FALSE(IsValid(s)) << r.name;
    EXPECT_GE(SizeCount(s), 0) << r.name;
    // Even with an unusable range the base index must stay inside the stored count, so that it can
    // index an array of that length.
    const int b = BaseIndex(s);
    EXPECT_TRUE(b >= 0 && b < r.storedCount) << r.name;
    (void)SizeAt(s, 1);
    EXPECT_EQ(StepCurrent(s, 1), kStepNoSizes) << r.name;
    EXPECT_FALSE(BuildStepIncrements(s)) << r.name;
    EXPECT_TRUE(s.increments.empty()) << r.name;
  }
  TSizeSeries s;
  s.step = 0;
  s.base = 255;
  s.count = 3;
  EXPECT_EQ(SizeCount(s), 0);
  EXPECT_EQ(BaseIndex(s), 0);
  // At step 0 there is no grid to count along, and index 2 answers with the base itself.
  EXPECT_EQ(SizeAt(s, 2), 255);
}

TEST(SeriesIndex, StoredStateMustAgreeWithTheRange) {
  TSizeSeries s;
  Set(s, {200, 300, 10, 255});
  ASSERT_TRUE(IsValid(s));
  s.count = 11;  // a count that disagrees with the range
  EXPECT_FALSE(IsValid(s));
  // BaseIndex works from the range, so the wrong count of 11 leaves the answer at 6. Only a count
  // too small to hold it changes the result: with 5 sizes it is held to the last index, 4.
  EXPECT_EQ(BaseIndex(s), 6);
  s.count = 5;
  EXPECT_EQ(BaseIndex(s), 4);  // never past the stored count
  s.count = 12;
  s.current = 12;
  EXPECT_FALSE(IsValid(s));
  // The current index goes back into range first, so that the next check can fail only on the
  // array length, 11 entries against 12 sizes.
  s.current = 0;
  s.output.assign(11, 0);
  EXPECT_FALSE(IsValid(s));
  s.output.assign(12, 0);
  s.targets.assign(12, {});
  EXPECT_TRUE(IsValid(s));
  s.count = 0;  // not graded: no per-size arrays
  EXPECT_FALSE(IsValid(s));
}

// The step keeps its default here; with 200 to 300 and a base of 255, a count of 12 comes out only
// if that default is 10.
TEST(SeriesIndex, InitCountOnlyWhenNotGraded) {
  TSizeSeries s;
  s.smallest = 200;
  s.largest = 300;
  s.base = 255;
  EXPECT_TRUE(InitCount(s));
  EXPECT_EQ(s.count, 12);
  EXPECT_EQ(s.current, 6);
  s.current = 2;
  // The series now has a count, so the second call reports false and must not move the current
  // index back to the base.
  EXPECT_FALSE(InitCount(s));
  EXPECT_EQ(s.current, 2);
}

TEST(SeriesStep, StepCurrent) {
  struct Row {
    const char* name;
    Range range;
    int from, n;
    int code, to;
  };
  // In this range index 5 is 250, index 6 is the base 255 and index 7 is 260. A step counts grid
  // sizes, so a move that would end on the inserted base goes one place further: 5 + 1 gives 7.
  // Starting from the base, 6 + 2 gives 8.
  const Range mid{200, 300, 10, 255};   // base at index 6
  // The sizes are 195, 200 and 210. From 200 downwards only the base is left, which counts as
  // being at the first size; from 210 by -5 the index is clamped to 0 and then turned back to 1.
  const Range below{200, 210, 10, 195};  // base at index 0
  const Range above{200, 210, 10, 225};  // base at index 2
  const Row rows[] = {
      {"onto the base goes past it", mid, 5, 1, kStepMoved, 7},
      {"onto the base downwards goes past it", mid, 7, -1, kStepMoved, 5},
      {"from the base up is one grid size", mid, 6, 1, kStepMoved, 7},
      {"from the base down is one grid size", mid, 6, -1, kStepMoved, 5},
      {"on the grid", mid, 2, 2, kStepMoved, 4},
      {"two steps from the base", mid, 6, 2, kStepMoved, 8},
      {"clamped at the end", mid, 9, 100, kStepMoved, 11},
      {"clamped at the start", mid, 3, -100, kStepMoved, 0},
      {"at the first", mid, 0, -1, kStepAtFirst, 0},
      {"at the last", mid, 11, 1, kStepAtLast, 11},
      {"base below: only the base is lower", below, 1, -1, kStepAtFirst, 1},
      {"base below: clamp onto it turns back", below, 2, -5, kStepMoved, 1},
      {"base below: from the base", below, 0, 1, kStepMoved, 1},
      {"base above: only the base is higher", above, 1, 1, kStepAtLast, 1},
      {"base above: from the base", above, 2, -1, kStepMoved, 1},
      {"base on the grid is a size like any", {200, 240, 10, 220}, 1, 1, kStepMoved, 2},
  };
  for (const Row& r : rows) {
    TSizeSeries s;
    Set(s, r.range);
    // Set has put the current index on the base, so the row's starting point must be written after
    // it.
    s.current = r.from;
    EXPECT_EQ(StepCurrent(s, r.n), r.code) << r.name;
    EXPECT_EQ(s.current, r.to) << r.name;
  }
  TSizeSeries empty;
  EXPECT_EQ(StepCurrent(empty, 1), kStepNoSizes);
}

// Running past an end leads to the opposite end, whatever the overshoot, and not to a remainder:
// with 12 sizes 10 + 5 gives 0, where a modulo would give 3, and 2 - 7 gives 11 rather than 7.
TEST(SeriesStep, CycleCurrentWraps) {
  struct Row {
    int from, n, to;
  };
  const Row rows[] = {{11, 1, 0}, {0, -1, 11}, {3, 2, 5}, {10, 5, 0}, {2, -7, 11}};
  for (const Row& r : rows) {
    TSizeSeries s;
    Set(s, {200, 300, 10, 255});
    s.current = r.from;
    CycleCurrent(s, r.n);
    EXPECT_EQ(s.current, r.to) << r.from << " + " << r.n;
  }
  // With no sizes there is nothing to wrap around, so the current index stays as it was.
  TSizeSeries s;
  s.current = 4;
  CycleCurrent(s, 1);
  EXPECT_EQ(s.current, 4);
}

TEST(SeriesRange, Shifts) {
  struct Row {
    const char* name;
    int smallest, largest, step;
    bool largestShift;
    int n;
    bool force;
    int wantSmallest, wantLargest;
  };
  // The limits are 10 and 990, both allowed; a shift beyond them leaves the range as it was. A
  // long range slides instead of growing: 20 to 300 by 10 holds 29 sizes, and taking the smallest
  // to 10 would make 30, so the largest drops to 290 as well.
  const Row rows[] = {
      {"largest up", 200, 300, 10, true, 1, false, 200, 310},
      {"largest at 990 is undone", 200, 990, 10, true, 1, false, 200, 990},
      {"largest to 990 is kept", 900, 980, 10, true, 1, false, 900, 990},
      {"largest below the smallest is undone", 200, 220, 10, true, -3, false, 200, 220},
      {"largest onto the smallest is kept", 200, 220, 10, true, -2, false, 200, 200},
      {"largest forced moves both", 200, 300, 10, true, 2, true, 220, 320},
      {"largest over 30 sizes moves both", 100, 400, 10, true, 1, false, 110, 410},
      {"smallest down", 200, 300, 5, false, -2, false, 190, 300},
      {"smallest to 9 is undone", 19, 300, 10, false, -1, false, 19, 300},
      {"smallest to 10 is kept", 20, 290, 10, false, -1, false, 10, 290},
      {"smallest past 29 sizes moves both", 20, 300, 10, false, -1, false, 10, 290},
      {"smallest above the largest is undone", 290, 300, 10, false, 2, false, 290, 300},
      {"smallest forced moves both", 200, 300, 10, false, -1, true, 190, 290},
      {"smallest over 30 sizes moves both", 100, 400, 10, false, -1, false, 90, 390},
  };
  for (const Row& r : rows) {
    TSizeSeries s;
    s.smallest = r.smallest;
    s.largest = r.largest;
    s.step = r.step;
    s.base = r.smallest;
    if (r.largestShift) ShiftLargest(s, r.n, r.force);
    else ShiftSmallest(s, r.n, r.force);
    EXPECT_EQ(s.smallest, r.wantSmallest) << r.name;
    EXPECT_EQ(s.largest, r.wantLargest) << r.name;
  }
}

// Switching between half and whole sizes scales the length and width steps along with the size
// step, so the growth per whole size stays the same: 5 and 3.5 per half size become 10 and 7 per
// whole one.
TEST(SeriesRange, ToggleHalfSizes) {
  TSizeSeries s;
  s.smallest = 200;
  s.largest = 240;
  s.base = 220;
  s.step = 5;
  s.lengthStep = 5.0f;
  s.widthStep = 3.5f;
  ToggleHalfSizes(s);
  EXPECT_EQ(s.step, 10);
  EXPECT_FLOAT_EQ(s.lengthStep, 10.0f);
  EXPECT_FLOAT_EQ(s.widthStep, 7.0f);
  ToggleHalfSizes(s);
  EXPECT_EQ(s.step, 5);
  EXPECT_FLOAT_EQ(s.lengthStep, 5.0f);
  EXPECT_FLOAT_EQ(s.widthStep, 3.5f);

  // 16 whole sizes would make 31 half sizes: refused.
  s.step = 10;
  s.largest = 350;
  s.lengthStep = 10.0f;
  ToggleHalfSizes(s);
  EXPECT_EQ(s.step, 10);
  EXPECT_FLOAT_EQ(s.lengthStep, 10.0f);
  // 15 whole sizes make 29 half sizes, which is accepted. The refused call left the step at 10, so
  // this toggle goes to half sizes.
  s.largest = 340;  // 15 sizes
  ToggleHalfSizes(s);
  EXPECT_EQ(s.step, 5);
}

// Increments with length step 2 and width step 1, so a half step is (1, 0.5).
std::vector<TPointF> Increments(Range r) {
  TSizeSeries s;
  Set(s, r);
  s.lengthStep = 2.0f;
  s.widthStep = 1.0f;
  EXPECT_TRUE(BuildStepIncrements(s));
  return s.increments;
}

// Each entry is the growth between a size and its neighbour on the side of the base, and the
// base's own entry is zero. It is proportional to the distance: 250 to 255 is half a step, H, and
// a base of 180 below 200 is two steps away, {4, 2}.
TEST(SeriesIncrements, BuildStepIncrements) {
  const TPointF F{2, 1}, H{1, 0.5f}, Z{0, 0};
  struct Row {
    const char* name;
    Range range;
    std::vector<TPointF> want;
  };
  const Row rows[] = {
      {"base between grid sizes", {200, 300, 10, 255}, {F, F, F, F, F, H, Z, H, F, F, F, F}},
      {"base below the smallest", {200, 210, 10, 195}, {Z, H, F}},
      {"base further below", {200, 210, 10, 180}, {Z, {4, 2}, F}},
      {"base above the largest", {200, 210, 10, 215}, {F, H, Z}},
      {"base on the grid", {200, 240, 10, 220}, {F, F, Z, F, F}},
      {"half sizes, base below by two", {225, 235, 5, 215}, {Z, {4, 2}, F, F}},
      {"largest off the grid, base at it", {225, 250, 10, 250}, {F, F, H, Z}},
  };
  for (const Row& r : rows) {
    const std::vector<TPointF> got = Increments(r.range);
    // The loop below indexes the expected list by the length of the result, so a difference in
    // length has to stop the test here.
    ASSERT_EQ(got.size(), r.want.size()) << r.name;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_FLOAT_EQ(got[i].x, r.want[i].x) << r.name << " entry " << i;
      EXPECT_FLOAT_EQ(got[i].y, r.want[i].y) << r.name << " entry " << i;
    }
  }
}

TEST(SeriesIncrements, RefusesACountThatDisagreesWithTheRange) {
  TSizeSeries s;
  Set(s, {200, 300, 10, 255});
  s.count = 5;  // stale: the range has 12 sizes
  EXPECT_FALSE(BuildStepIncrements(s));
  EXPECT_TRUE(s.increments.empty());
  s.count = 0;
  EXPECT_FALSE(BuildStepIncrements(s));

  // An array of the wrong length is replaced, not written past.
  s.count = 12;
  s.increments.assign(3, TPointF{9, 9});
  ASSERT_TRUE(BuildStepIncrements(s));
  EXPECT_EQ(s.increments.size(), 12u);
  EXPECT_TRUE(IsValid(s));
}

// Sums run from the base outwards and are negative below it. Up to index 11 that is one half step
// and four full ones, 1 + 4 * 2 = 9 in length; down to index 0 it is one half and five full, -11.
TEST(SeriesIncrements, SumsAreSignedTotalsFromTheBase) {
  const std::vector<TPointF> inc = Increments({200, 300, 10, 255});  // base index 6
  struct Row {
    int size;
    TPointF want;
  };
  const Row rows[] = {
      {6, {0, 0}}, {7, {1, 0.5f}}, {11, {9, 4.5f}}, {5, {-1, -0.5f}}, {0, {-11, -5.5f}},
      {12, {0, 0}}, {-1, {0, 0}},  // outside the array
  };
  for (const Row& r : rows) {
    const TPointF got = SumIncrementPairs(inc, 6, r.size);
    EXPECT_FLOAT_EQ(got.x, r.want.x) << "size " << r.size;
    EXPECT_FLOAT_EQ(got.y, r.want.y) << "size " << r.size;
  }
  const std::vector<float> lengths{2, 2, 0, 2, 1};
  // From index 2 up to 4 adds the entries 2 and 1; down to 0 it adds 2 and 2 and turns the sign. A
  // base index outside the list, such as 7, gives 0.
  EXPECT_FLOAT_EQ(SumIncrements(lengths, 2, 4), 3.0f);
  EXPECT_FLOAT_EQ(SumIncrements(lengths, 2, 0), -4.0f);
  EXPECT_FLOAT_EQ(SumIncrements(lengths, 7, 0), 0.0f);

  TSizeSeries s;
  // 220 is at index 2 of this series, so the sum from the base must match the one taken from index
  // 2 above. An empty list sums to 0.
  Set(s, {200, 240, 10, 220});
  EXPECT_FLOAT_EQ(SumIncrementsFromBase(lengths, s, 4), 3.0f);
  EXPECT_FLOAT_EQ(SumIncrementsFromBase({}, s, 4), 0.0f);
}

TEST(SeriesLabels, FormatSize) {
  struct Row {
    uint32_t labelFlags;
    int to, from;
    const char* want;
  };
  // Flag 1 prints the plain number, 2 prints tenths and drops a zero tenth, and both 0 and 3 give
  // the form with a bar. Adding 0x80 appends #. A second size of 0, or one equal to the first,
  // prints a single size.
  const Row rows[] = {
      {1, 0, 235, "235"},        {2, 0, 235, "23.5"},      {2, 0, 240, "24"},
      {3, 0, 235, "23|"},        {0, 0, 235, "23|"},       {2, 250, 235, "23.5-25"},
      {2, 235, 235, "23.5"},     {0x82, 0, 235, "23.5#"},  {0x81, 240, 235, "235-240#"},
  };
  for (const Row& r : rows) {
    TSizeSeries s;
    s.labelFlags = r.labelFlags;
    // The upper size is passed first, although the label starts with the lower one: 250 and 235
    // give 23.5-25.
    EXPECT_EQ(FormatSizeLabel(s, r.to, r.from), r.want) << r.labelFlags << " " << r.from;
  }
}

TEST(SeriesLabels, SizedName) {
  struct Row {
    int system, base;
    uint32_t labelFlags;
    const char* nameTemplate;
    const char* want;
  };
  // Each ## in the template is replaced by the base size. A template without one, even with single
  // # signs, gets the size after a semicolon, and an empty template gives the size alone. In
  // systems 3 and 4 the size 140 prints as 1, while 135 in system 3 is still 13.5.
  const Row rows[] = {
      {0, 235, 1, "A##B", "A235B"},
      {0, 235, 1, "SHOE", "SHOE;235"},
      {0, 235, 1, "", "235"},
      {0, 235, 0x81, "", "235#"},
      {0, 235, 1, "##-##", "235-235"},
      {0, 235, 1, "#A#", "#A#;235"},
      {3, 140, 2, "", "1"},
      {4, 140, 2, "", "1"},
      {3, 135, 2, "", "13.5"},
      {0, 140, 2, "", "14"},
  };
  for (const Row& r : rows) {
    TSizeSeries s;
    s.system = r.system;
    s.base = r.base;
    s.labelFlags = r.labelFlags;
    s.nameTemplate = r.nameTemplate;
    EXPECT_EQ(SizedName(s), r.want) << r.nameTemplate << " " << r.base;
  }
}

TEST(SeriesDefaults, LoadSystemDefaultsAndComputeIncrements) {
  TSizeSeries s;
  s.flags = kSeriesComputed;
  s.system = 1;
  s.shoeClass = 1;
  ASSERT_TRUE(LoadSystemDefaults(s));
  EXPECT_EQ(s.fitting, 10);
  EXPECT_EQ(s.base, 280);
  EXPECT_EQ(s.smallest, 220);
  EXPECT_EQ(s.largest, 360);
  EXPECT_EQ(s.step, 10);
  const TSizeValues v = ChineseSizeValues(1, 10, 280, 10);
  EXPECT_EQ((TSizeValues{s.baseLength, s.baseGirth, s.lengthStep, s.widthStep}), v);
  // The first flag of the result stands for the base values and the second for the steps.
  EXPECT_EQ(IncrementsDiffer(s), (TSeriesDiff{false, false}));

  s.baseGirth += 1;
  EXPECT_EQ(IncrementsDiffer(s), (TSeriesDiff{true, false}));
  // The girth is restored before the width step is changed, so that each flag is seen to rise on
  // its own.
  s.baseGirth -= 1;
  s.widthStep = 0;
  EXPECT_EQ(IncrementsDiffer(s), (TSeriesDiff{false, true}));

  // System 5 has no rule: base values 0, its grade steps doubled at step 10.
  s.system = 5;
  s.shoeClass = 2;
  ASSERT_TRUE(LoadSystemDefaults(s));
  EXPECT_EQ(s.base, 105);
  EXPECT_EQ((TSizeValues{s.baseLength, s.baseGirth, s.lengthStep, s.widthStep}),
            JapaneseSizeValues(5));
}

TEST(SeriesDefaults, RefusalsLeaveTheSeries) {
  TSizeSeries s;
  // Recognisable values that a refused call must leave in place.
  s.baseLength = 1;
  s.lengthStep = 2;
  s.system = 0;
  EXPECT_FALSE(ComputeIncrements(s));  // not computed from the size system
  EXPECT_FLOAT_EQ(s.baseLength, 1.0f);

  s.flags = kSeriesComputed;
  s.system = 6;
  EXPECT_FALSE(ComputeIncrements(s));
  EXPECT_FLOAT_EQ(s.lengthStep, 2.0f);
  // System 6 has no values to compare with, so no difference is reported.
  EXPECT_EQ(IncrementsDiffer(s), (TSeriesDiff{false, false}));

  s.base = 123;
  // Each pair breaks one bound only: systems run from 0 to 5 and classes from 0 to 3. Class 4 of
  // system 0 needs its own check, because row system * 4 + class would otherwise land on the first
  // row of system 1.
  const std::pair<int, int> outside[] = {{6, 0}, {-1, 0}, {0, 4}, {0, -1}};
  for (auto [system, shoeClass] : outside) {
    s.system = system;
    s.shoeClass = shoeClass;
    EXPECT_FALSE(LoadSystemDefaults(s)) << system << "/" << shoeClass;
    EXPECT_EQ(s.base, 123);
  }
}

TEST(SeriesLife, ClearKeepsTheSystemAndRange) {
  TSizeSeries s;
  s.flags = 0x3F00FFu;  // version byte and every flag bit 16..21
  s.system = 2;
  s.shoeClass = 3;
  s.fitting = 25;
  s.base = 400;
  s.smallest = 380;
  s.largest = 460;
  s.step = 10;
  s.labelFlags = 0x82;
  s.count = 9;
  s.current = 3;
  s.increments.assign(9, {});
  s.output.assign(9, 1);
  s.targets.assign(9, {});
  s.baseLength = 250;
  s.lengthAdj = 3;
  s.widthAdj = -2;
  s.backupNumber = 17;
  s.nameTemplate = "X##";
  // Two linked entries, so that Clear meets a chain and not just a single name; the series is
  // their only holder.
  s.names = new TSizeName{1, "a", {}, new TSizeName{2, "b", {}, nullptr}};

  Clear(s);
  EXPECT_EQ(s.flags, 0x0300FFu);  // bits 18 to 21 cleared
  EXPECT_TRUE(s.increments.empty() && s.output.empty() && s.targets.empty());
  EXPECT_EQ(s.count, 0);
  EXPECT_EQ(s.current, 0);
  EXPECT_FLOAT_EQ(s.baseLength, 250.0f);  // computed from the size system: kept
  EXPECT_EQ(s.lengthAdj, 0);
  EXPECT_EQ(s.widthAdj, 0);
  EXPECT_EQ(s.backupNumber, -1);
  EXPECT_TRUE(s.nameTemplate.empty());
  EXPECT_EQ(s.names, nullptr);
  EXPECT_EQ(s.system, 2);
  EXPECT_EQ(s.shoeClass, 3);
  EXPECT_EQ(s.fitting, 25);
  EXPECT_EQ(s.base, 400);
  EXPECT_EQ(s.largest, 460);
  EXPECT_EQ(s.labelFlags, 0x82u);

  // Without the computed flag the base length does not come from the size system, so this time
  // Clear resets it to 0.
  s.flags = 0;
  s.baseLength = 250;
  Clear(s);
  EXPECT_FLOAT_EQ(s.baseLength, 0.0f);
}

}  // namespace

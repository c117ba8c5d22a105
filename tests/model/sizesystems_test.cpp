/*
 * Checks the rules that turn a size system, class, fitting, base size and step into a base length,
 * a base girth and the growth per step. SizeSystemValues picks the rule by system number and
 * refuses an unknown one; the French and British rules are also called directly, and a few rows of
 * the defaults table are spot-checked.
 */
#include "model/sizesystems.h"

#include <gtest/gtest.h>

namespace {

struct Row {
  const char* name;
  int system, shoeClass, fitting, base, step;
  TSizeValues want;
};

TEST(SizeSystems, WorkedExamples) {
  // The unified length adds 12 from 130 on, so 129 stays 129 while 130 becomes 142. Growth follows
  // the step: going from 5 to 10 doubles 5 and 3.5 to 10 and 7.
  const Row rows[] = {
      {"unified women 23.5", 0, 2, 15, 235, 5, {247.0f, 225.5f, 5.0f, 3.5f}},
      {"unified women step 10", 0, 2, 15, 235, 10, {247.0f, 225.5f, 10.0f, 7.0f}},
      {"unified below 13: no 12", 0, 0, 10, 129, 10, {129.0f, 129 * 0.9f + 11.5f, 10.0f, 7.0f}},
      {"unified at 13", 0, 0, 10, 130, 10, {142.0f, 130 * 0.9f + 11.5f, 10.0f, 7.0f}},
      {"chinese men 37", 1, 3, 25, 370, 10, {250.0f, 232.5f, 5.0f, 3.5f}},
      {"chinese men half sizes", 1, 3, 25, 370, 5, {250.0f, 232.5f, 2.5f, 1.75f}},
      {"american integer division", 4, 2, 10, 71, 5, {158.75f, 144.2f, 4.23f, 3.175f}},
      {"japanese", 5, 2, 15, 105, 10, {0, 0, 0, 0}},
  };
  for (const Row& r : rows) {
    TSizeValues v;
    ASSERT_TRUE(SizeSystemValues(r.system, r.shoeClass, r.fitting, r.base, r.step, v)) << r.name;
    EXPECT_FLOAT_EQ(v.baseLength, r.want.baseLength) << r.name;
    EXPECT_FLOAT_EQ(v.baseGirth, r.want.baseGirth) << r.name;
    EXPECT_FLOAT_EQ(v.lengthStep, r.want.lengthStep) << r.name;
    EXPECT_FLOAT_EQ(v.widthStep, r.want.widthStep) << r.name;
  }
}

TEST(SizeSystems, FrenchGirthCorrectionAboveSize16) {
  // g = (s - 160) * 0.4 + 105 + (f - 10); above 160 add (s - 170) / 50 + 1.
  EXPECT_FLOAT_EQ(FrenchSizeValues(10, 160, 10).baseGirth, 105.0f);
  // At 170 the correction is 0 / 50 + 1 = 1, at 220 it is 50 / 50 + 1 = 2.
  EXPECT_FLOAT_EQ(FrenchSizeValues(10, 170, 10).baseGirth, 109.0f + 1.0f);
  EXPECT_FLOAT_EQ(FrenchSizeValues(10, 220, 10).baseGirth, 129.0f + 2.0f);
  EXPECT_FLOAT_EQ(FrenchSizeValues(10, 150, 5).baseLength, 100.0f);
  EXPECT_FLOAT_EQ(FrenchSizeValues(10, 150, 5).lengthStep, 6.67f / 2);
}

TEST(SizeSystems, BritishRule) {
  // e = (s - 5) / 5; length (e + 25) * 25.4 / 6.
  TSizeValues v = BritishSizeValues(15, 55, 5);
  EXPECT_FLOAT_EQ(v.baseLength, (10.0 + 25) * 25.4 / 6);
  EXPECT_FLOAT_EQ(v.baseGirth, static_cast<float>(0.5 * (60.0 / 30 + 55.0 / 30) + 2.5 * 10 + 110.5) + 5);
  EXPECT_FLOAT_EQ(v.lengthStep, 4.23f);
}

TEST(SizeSystems, UnknownSystemIsRefused) {
  // Preset values show that a refusal leaves the output untouched.
  TSizeValues v{1, 2, 3, 4};
  EXPECT_FALSE(SizeSystemValues(6, 0, 10, 100, 10, v));
  EXPECT_FALSE(SizeSystemValues(-1, 0, 10, 100, 10, v));
  EXPECT_EQ(v, (TSizeValues{1, 2, 3, 4}));
}

TEST(SizeSystems, DefaultsTableRows) {
  // Row system*4 + class.
  EXPECT_EQ(kSizeDefaults[0 * 4 + 2].base, 235);
  EXPECT_EQ(kSizeDefaults[1 * 4 + 3].largest, 430);
  EXPECT_EQ(kSizeDefaults[5 * 4 + 0].step, 5);
}

}  // namespace

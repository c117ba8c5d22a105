/*
 * Turns a base size, class, fitting and step into the base length, base girth and per-size steps
 * of one of six size systems. SizeSystemValues picks the rule by system number; systems 0 and 1
 * share ClassRule, the others have formulas of their own, and each takes its steps from
 * kGradeSteps through Steps. The functions keep no state, so equal inputs give equal floats, which
 * the exact comparison in IncrementsDiffer relies on.
 */
#include "model/sizesystems.h"

// Sizes are given times ten: 235 is 23.5. Every rule computes in double, as the factors are
// single-precision constants widened, and rounds to float where a value is stored.

const std::array<TSizeDefaults, kSizeSystemCount * kShoeClassCount> kSizeDefaults = {{
    {10, 110, 90, 130, 10}, {10, 190, 160, 230, 10}, {15, 235, 225, 250, 5}, {25, 250, 240, 265, 5},
    {10, 120, 80, 160, 10}, {10, 280, 220, 360, 10}, {15, 370, 350, 400, 10}, {25, 400, 380, 430, 10},
    {10, 180, 160, 230, 10}, {10, 280, 240, 390, 10}, {15, 370, 340, 420, 10}, {25, 400, 380, 460, 10},
    {10, 30, 10, 60, 10},    {10, 110, 60, 135, 10},  {15, 170, 140, 210, 5},  {25, 190, 180, 260, 5},
    {10, 30, 10, 50, 10},    {10, 110, 60, 135, 10},  {15, 180, 150, 210, 5},  {25, 200, 180, 260, 5},
    {10, 50, 45, 55, 5},     {10, 80, 60, 105, 5},    {15, 105, 90, 115, 5},   {25, 120, 105, 130, 5},
}};

// One row per system. Whether a row is meant for step 5 or step 10 is decided by the doubleAt10
// argument each rule passes to Steps.
const std::array<TGradeStep, kSizeSystemCount> kGradeSteps = {{
    {5.0f, 3.5f}, {5.0f, 3.5f}, {6.67f, 4.5f}, {4.23f, 2.6f}, {4.23f, 3.175f}, {0.0f, 0.0f},
}};

namespace {

// Writing 0.7 as a double instead could change the last bit of a girth, and IncrementsDiffer would
// then report stored values as different.
constexpr double kFactorAdult = 0.7f;  // 0.699999988 widened
constexpr double kFactorChild = 0.9f;

// Girth of systems 0 and 1 at last length l, without the fitting term.
double Girth(double l, int shoeClass) {
  return (shoeClass == 2 || shoeClass == 3) ? l * kFactorAdult + 57.5 : l * kFactorChild + 11.5;
}

// Fitting 10 adds nothing; 15 adds 3.5 and 5 takes 3.5 away.
double FittingTerm(int fitting) { return (fitting - 10) * 7.0 / 10.0; }

// With doubleAt10 the row holds the values for step 5, without it those for step 10. System 0 at
// step 10 gives 10 and 7; system 1 at step 5 gives 2.5 and 1.75. Steps other than 5 and 10 take
// the row unchanged.
void Steps(TSizeValues& v, int system, int step, bool doubleAt10) {
  double l = kGradeSteps[system].length;
  double w = kGradeSteps[system].width;
  if (doubleAt10 && step == 10) {
    l *= 2;
    w *= 2;
  } else if (!doubleAt10 && step == 5) {
    l /= 2;
    w /= 2;
  }
  v.lengthStep = static_cast<float>(l);
  v.widthStep = static_cast<float>(w);
}

TSizeValues ClassRule(int system, int shoeClass, int fitting, int l0, bool doubleAt10, int step) {
  TSizeValues v;
  double length = l0;
  // From 130 up a length gains an allowance: 235 in class 2 gives 247, 250 in class 3 gives 265.
  // The girth below is taken from l0 without it.
  if (l0 >= 130) {
    length += 12.0;
    if (shoeClass == 3) length += 3.0;
  }
  v.baseLength = static_cast<float>(length);
  v.baseGirth = static_cast<float>(Girth(l0, shoeClass) + FittingTerm(fitting));
  Steps(v, system, step, doubleAt10);
  return v;
}

// The girth bracket shared by the British and American rules, stored as a float.
float HalfSizeBracket(double s, double e, double constant) {
  // For s = 170 and e = 33 this is 5.75 + 82.5 + 110.5 = 198.75. Rounding to float comes before
  // the callers add the fitting, so moving it can change the last bit.
  return static_cast<float>(0.5 * ((s + 5) / 30 + s / 30) + 2.5 * e + constant);
}

}  // namespace

TSizeValues UnifiedSizeValues(int shoeClass, int fitting, int baseSize, int step) {
  return ClassRule(0, shoeClass, fitting, baseSize, true, step);
}

TSizeValues ChineseSizeValues(int shoeClass, int fitting, int baseSize, int step) {
  // Converts to the length ClassRule expects: 370 becomes 235. The division is whole, so 375
  // becomes 237.
  return ClassRule(1, shoeClass, fitting, baseSize / 2 + 50, false, step);
}

TSizeValues FrenchSizeValues(int fitting, int baseSize, int step) {
  TSizeValues v;
  double s = static_cast<float>(baseSize);
  v.baseLength = static_cast<float>((s - 150) * 20 / 30 + 100);
  float g = static_cast<float>((s - 160) * 4 / 10 + 105 + (fitting - 10));
  double girth = g;
  // Size 370 with fitting 15 has 84 + 105 + 5 = 194 so far and gains 200 / 50 + 1 = 5, giving 199.
  // Size 160 and below gain nothing.
  if (baseSize > 160) girth += (s - 170) / 50 + 1;
  v.baseGirth = static_cast<float>(girth);
  Steps(v, 2, step, false);
  return v;
}

TSizeValues BritishSizeValues(int fitting, int baseSize, int step) {
  TSizeValues v;
  double s = static_cast<float>(baseSize);
  double e = (s - 5) / 5;
  // Base 170 gives e = 33 and 58 * 25.4 / 6, about 245.53.
  v.baseLength = static_cast<float>((e + 25) * 25.4 / 6);
  v.baseGirth = static_cast<float>(HalfSizeBracket(s, e, 110.5) + static_cast<double>(fitting - 10));
  Steps(v, 3, step, true);
  return v;
}

TSizeValues AmericanSizeValues(int fitting, int baseSize, int step) {
  TSizeValues v;
  double s = static_cast<float>(baseSize);
  // The inner division is on integers: 180 gives 340 / 5 = 68, then 119 * 25.4 / 12, about 251.88.
  v.baseLength = static_cast<float>(((2 * baseSize - 20) / 5 + 51) * 25.4 / 12);
  v.baseGirth = static_cast<float>(HalfSizeBracket(s, (baseSize - 5) / 5, 109.25) +
                                   static_cast<double>(fitting - 10));
  Steps(v, 4, step, true);
  return v;
}

TSizeValues JapaneseSizeValues(int step) {
  TSizeValues v;
  // The last row of kGradeSteps is zero, so both steps are 0 at any step; base length and girth
  // keep the defaults of TSizeValues.
  Steps(v, 5, step, true);
  return v;
}

bool SizeSystemValues(int system, int shoeClass, int fitting, int baseSize, int step, TSizeValues& out) {
  switch (system) {
    case 0: out = UnifiedSizeValues(shoeClass, fitting, baseSize, step); return true;
    case 1: out = ChineseSizeValues(shoeClass, fitting, baseSize, step); return true;
    case 2: out = FrenchSizeValues(fitting, baseSize, step); return true;
    case 3: out = BritishSizeValues(fitting, baseSize, step); return true;
    case 4: out = AmericanSizeValues(fitting, baseSize, step); return true;
    case 5: out = JapaneseSizeValues(step); return true;
    // Leaves out untouched, which IncrementsDiffer needs to report no difference for an unknown
    // system.
    default: return false;
  }
}

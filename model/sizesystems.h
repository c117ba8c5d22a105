// The six shoe-size systems: from shoe class, fitting, base size and step, each system's rule
// gives the last length and girth at the base size and the length and width steps from one
// size to the next (millimetres). Pure tables and rules.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kSizeSystemCount = 6;
inline constexpr int kShoeClassCount = 4;

// The four base parameters of a series, in the order of its fields.
struct TSizeValues {
  float baseLength = 0;
  float baseGirth = 0;
  float lengthStep = 0;
  float widthStep = 0;
  friend bool operator==(const TSizeValues&, const TSizeValues&) = default;
};

// Default series of one (system, class): fitting, base, smallest, largest, step (sizes x10).
struct TSizeDefaults {
  int32_t fitting;
  int32_t base;
  int32_t smallest;
  int32_t largest;
  int32_t step;
};

// Row system*4 + class.
extern const std::array<TSizeDefaults, kSizeSystemCount * kShoeClassCount> kSizeDefaults;

// Built-in length and width step of each system, in millimetres.
struct TGradeStep {
  float length;
  float width;
};
extern const std::array<TGradeStep, kSizeSystemCount> kGradeSteps;

TSizeValues UnifiedSizeValues(int shoeClass, int fitting, int baseSize, int step);
TSizeValues ChineseSizeValues(int shoeClass, int fitting, int baseSize, int step);
TSizeValues FrenchSizeValues(int fitting, int baseSize, int step);
TSizeValues BritishSizeValues(int fitting, int baseSize, int step);
TSizeValues AmericanSizeValues(int fitting, int baseSize, int step);
// System 5 has no rule: base length and girth 0, its grade steps doubled at step 10.
TSizeValues JapaneseSizeValues(int step);

// The rule of a system; false for a system outside 0..5 (values untouched).
bool SizeSystemValues(int system, int shoeClass, int fitting, int baseSize, int step, TSizeValues& out);

// The size series of a pattern: size-index arithmetic, the base parameters from the size
// system, range shifts, the per-size increment arrays, size labels and sized names.
//
// Sizes are held times 10 (235 means 23.5). The sizes of a series are indexed 0 to count-1
// in increasing order: the grid smallest, smallest+step, ... up to the largest, plus the
// base size as an entry of its own when it lies off that grid. Every per-size array of the
// pattern has exactly the series' size count entries.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "geometry/types.h"
#include "model/records.h"

// The most sizes a series may have. The range the program lets a pattern maker set (sizes
// 10 to 990, half sizes) has under 200; anything beyond is a damaged series.
inline constexpr int kMaxSizeCount = 1000;
// The most sizes the pattern maker may give a range (本码参数, the parameter panel): every
// change that would make more is refused or moves the other end along. A file may hold more.
inline constexpr int kMostSizes = 29;

// Label flags: bits 0-6 the style (1 plain, 2 half sizes ".5", other values half sizes "|"),
// bit 7 "#" after every label.
inline constexpr uint32_t kLabelStyleMask = 0x7Fu;
inline constexpr uint32_t kLabelHash = 0x80u;

// ---------------------------------------------------------------------------------------
// Validity

// True when the range can be indexed: step above 0, smallest not above largest, and at most
// kMaxSizeCount sizes.
bool RangeValid(const TSizeSeries& series);
// RangeValid, and the stored state agrees with the range: a count of 0 (not graded) or the
// size count, the current index inside 0..count-1 (0 for count 0), and the increments,
// output bytes and target pairs each empty or of count entries. Operations that index
// per-size arrays by the stored count use it before they write.
bool IsValid(const TSizeSeries& series);

// ---------------------------------------------------------------------------------------
// Life cycle and the base parameters

// Frees increments, output bytes and target pairs; clears flag bits 18 to 21; current index
// and count 0; the four base parameters 0 unless computed from the size system (0x10000);
// adjustments 0; backup number -1; empty template; frees the name list. System, class,
// fitting, sizes, step and label flags stay.
void Clear(TSizeSeries& series);
// Frees the name list.
void FreeNames(TSizeSeries& series);
// Copies the flags, sizes, base parameters, adjustments, label flags, backup number and name
// template; the per-size arrays and the name list stay as they are.
void CopySeriesValues(const TSizeSeries& from, TSizeSeries& to);
// Every value CopySeriesValues copies is equal in both.
bool SameSeriesValues(const TSizeSeries& a, const TSizeSeries& b);
// Fitting, base, smallest, largest and step from the default row system*4 + class, then
// ComputeIncrements. False (nothing changed) for a system or class outside the table.
bool LoadSystemDefaults(TSizeSeries& series);
// With flag 0x10000 set, sets the four base parameters from the size system's rule and
// returns true; false (nothing changed) without the flag or for a system outside 0..5.
bool ComputeIncrements(TSizeSeries& series);

// Which base parameters differ from those the size system gives.
struct TSeriesDiff {
  bool base = false;   // base length or base girth
  bool steps = false;  // length step or width step
  friend bool operator==(const TSeriesDiff&, const TSeriesDiff&) = default;
};
// Compares the four base parameters with what ComputeIncrements would set (as if flag
// 0x10000 were set); the series is not changed.
TSeriesDiff IncrementsDiffer(const TSizeSeries& series);
// True when the four base parameters (base length, base girth, length step, width step) are
// all exactly 0.
bool ParamsEmpty(const TSizeSeries& series);

// ---------------------------------------------------------------------------------------
// Range and step

// Step 5 becomes 10 with both step values doubled and the range put on the whole-size grid
// counted from the base (PutRangeOnBaseGrid); step 10 becomes 5 with both halved, unless
// the half sizes would be more than kMostSizes. Other steps are left. False when nothing
// changed.
bool ToggleHalfSizes(TSizeSeries& series);
// The smallest raised to the first size base + n*step at or above it, the largest lowered
// to the last one at or below it (never below the new smallest), so that the base lies on
// the range's grid; a smallest that would fall below 10 goes one step up. Base and step
// stay; nothing for a step of 0 or below.
void PutRangeOnBaseGrid(TSizeSeries& series);
// smallest += n*step; undone unless the new smallest is above 9 and not above the largest.
// When kept and (force or the size count is now above kMostSizes), the largest moves as
// well.
void ShiftSmallest(TSizeSeries& series, int n, bool force);
// largest += n*step; undone below the smallest or above 990. When kept and (force or the
// size count is now above kMostSizes), the smallest moves as well.
void ShiftLargest(TSizeSeries& series, int n, bool force);

// ---------------------------------------------------------------------------------------
// Size indices

// Grid sizes plus one for an off-grid base, from the sizes; 0 for a range that is not
// RangeValid apart from its count (step 0 or below, smallest above largest).
int SizeCount(const TSizeSeries& series);
// Index of the base size, by the stored count: 0 for a count of 0 or less, a step of 0 or
// below, or a base at or below the smallest; count-1 for a base at or above the largest;
// else the ceiling of (base - smallest) / step, never beyond count-1.
int BaseIndex(const TSizeSeries& series);
// Size at index i, by the stored count: 0 for a count of 0 or less; the base size at the
// base index (and for every index when the step is 0 or below); else the grid size, one
// entry later after an off-grid base.
int SizeAt(const TSizeSeries& series, int index);
// When the stored count is 0 and the range is RangeValid: count := SizeCount,
// current := BaseIndex, true. Else false, nothing changed.
bool InitCount(TSizeSeries& series);
// What InitCount gave taken back: count 0 and current as it was before (currentBefore).
void TakeBackCount(TSizeSeries& series, int32_t currentBefore);

// Results of StepCurrent.
inline constexpr int kStepMoved = 0;
inline constexpr int kStepAtFirst = 1;
inline constexpr int kStepAtLast = 2;
inline constexpr int kStepNoSizes = 3;
// Moves the current index by n (clamped to 0..count-1) and returns kStepMoved. A move that
// would land on an off-grid base goes one entry further in its direction; where there is no
// entry further it goes back one entry. A move that ends where it began is refused:
// kStepAtFirst for n < 0, kStepAtLast for n > 0 (also when already at that end).
// kStepNoSizes for a count of 0 or a range that cannot be indexed.
int StepCurrent(TSizeSeries& series, int n);
// current += n; below 0 it becomes count-1, at or above count 0. Nothing for count <= 0.
void CycleCurrent(TSizeSeries& series, int n);

// ---------------------------------------------------------------------------------------
// Increment arrays

// Fills the increments with one (length step, width step) pair per size and adjusts the
// entries around the base (the base entry is (0, 0); a neighbour at a part step gets its
// part of the pair). Entries below the base hold the increment to the next larger size,
// entries above it the increment from the next smaller one. The array is (re)allocated for
// the stored count when absent or of another length. False, nothing changed, when the
// stored count is 0 or disagrees with the range.
bool BuildStepIncrements(TSizeSeries& series);

// Signed total increment from the base index to the size index: for size >= base the sum
// of entries base..size, else entry base minus the sum of entries size..base-1. 0 when an
// index lies outside the array.
float SumIncrements(std::span<const float> values, int baseIndex, int sizeIndex);
TPointF SumIncrementPairs(std::span<const TPointF> pairs, int baseIndex, int sizeIndex);
// SumIncrements with the series' base index; 0 for an empty array.
float SumIncrementsFromBase(std::span<const float> values, const TSizeSeries& series,
                            int sizeIndex);

// ---------------------------------------------------------------------------------------
// Labels and names

// Style 1: the value. Other styles: value/10, then for a value not divisible by 10 ".5"
// (style 2) or "|" (any other style).
std::string FormatSize(const TSizeSeries& series, int value);
// The label of from; "from-to" when to > 0 and differs from from; then "#" with label bit 7.
std::string FormatSizeLabel(const TSizeSeries& series, int to, int from);
// The base size's label (systems 3 and 4 wrap a base above 10 to (base-10) mod 130 + 10) in
// place of every "##" of the name template; without "##", the template, ";" and the label,
// or the label alone for an empty template.
std::string SizedName(const TSizeSeries& series);

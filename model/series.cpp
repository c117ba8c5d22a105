/*
 * Works out which sizes a series has, how much each size adds to the base size, and how sizes read
 * as text. The range drives it: InitCount turns it into a stored count and current index,
 * BuildStepIncrements needs that count to fill one increment pair per size, and the Sum functions
 * add pairs up from the base. BaseIndex and SizeAt read the stored count while SizeCount works
 * from the range itself, so the two can disagree once the range, base or step changes. The range
 * functions leave the stored count as it is.
 */
#include "model/series.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <tuple>

#include "geometry/list.h"
#include "model/sizesystems.h"

namespace {

// Series flag bits 18 to 21: graded copies saved and held, reference groups and pictures
// saved.
constexpr uint32_t kSeriesClearedByClear = 0x3C0000u;

constexpr int32_t kLowestSmallest = 10;  // a smallest size must stay above 9
constexpr int32_t kHighestLargest = 990;

int32_t ClampToInt(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Number of grid sizes smallest, smallest+step, ... <= largest; 0 for an empty range.
int64_t GridCount(const TSizeSeries& s) {
  if (s.step <= 0 || s.smallest > s.largest) return 0;
  // Widened first, as the difference of two 32-bit sizes may not fit in 32 bits. 225 to 250 at
  // step 5 gives 25 / 5 + 1 = 6 sizes.
  return (static_cast<int64_t>(s.largest) - s.smallest) / s.step + 1;
}

bool BaseOffGrid(const TSizeSeries& s) {
  if (s.step <= 0) return false;
  // A base outside the range counts as off the grid even when it is whole steps away: with 230 to
  // 250 at step 10, base 220 becomes an entry of its own.
  return s.base < s.smallest || s.base > s.largest ||
         (static_cast<int64_t>(s.base) - s.smallest) % s.step != 0;
}

template <class T>
bool EmptyOrCount(const std::vector<T>& v, int count) {
  return v.empty() || v.size() == static_cast<std::size_t>(count);
}

// The step pair times the number of 5-size units in distance, halved at step 10.
TPointF PartStep(const TSizeSeries& s, int64_t distance) {
  // The integer division drops a remainder below 5. At step 10 a distance of 15 gives 3, halved to
  // 1.5 pairs; at step 5 it gives 3 pairs.
  float f = static_cast<float>(distance / 5);
  if (s.step == 10) f = f / 2.0f;
  return {s.lengthStep * f, s.widthStep * f};
}

TPointF Half(TPointF p) { return {p.x / 2.0f, p.y / 2.0f}; }

}  // namespace

// ---------------------------------------------------------------------------------------
// Validity

bool RangeValid(const TSizeSeries& s) {
  if (s.step <= 0 || s.smallest > s.largest) return false;
  return GridCount(s) + (BaseOffGrid(s) ? 1 : 0) <= kMaxSizeCount;
}

bool IsValid(const TSizeSeries& s) {
  if (!RangeValid(s)) return false;
  if (s.count != 0 && s.count != SizeCount(s)) return false;
  if (s.count == 0 ? s.current != 0 : (s.current < 0 || s.current >= s.count)) return false;
  return EmptyOrCount(s.increments, s.count) && EmptyOrCount(s.output, s.count) &&
         EmptyOrCount(s.targets, s.count);
}

// ---------------------------------------------------------------------------------------
// Life cycle and the base parameters

void FreeNames(TSizeSeries& s) { FreeList(s.names); }

namespace {

// The values of a series apart from its per-size arrays and its name list.
template <class S>
auto SeriesValues(S& s) {
  // Copying and comparing both go through this list, so a value added here joins both, and one
  // left out is neither copied nor compared.
  return std::tie(s.flags, s.system, s.shoeClass, s.fitting, s.base, s.smallest, s.largest, s.step, s.current,
                  s.count, s.baseLength, s.baseGirth, s.lengthStep, s.widthStep, s.lengthAdj, s.widthAdj,
                  s.labelFlags, s.backupNumber, s.nameTemplate);
}

}  // namespace

void CopySeriesValues(const TSizeSeries& from, TSizeSeries& to) { SeriesValues(to) = SeriesValues(from); }

bool SameSeriesValues(const TSizeSeries& a, const TSizeSeries& b) { return SeriesValues(a) == SeriesValues(b); }

void Clear(TSizeSeries& s) {
  // Swapping with an empty temporary lets go of the storage, where clear() would keep the
  // capacity.
  std::vector<TPointF>().swap(s.increments);
  std::vector<uint8_t>().swap(s.output);
  std::vector<TPointF>().swap(s.targets);
  s.flags &= ~kSeriesClearedByClear;
  s.current = 0;
  s.count = 0;
  // Computed parameters can stay because the system, class, fitting, base and step they come from
  // stay too.
  if ((s.flags & kSeriesComputed) == 0) {
    s.baseLength = 0;
    s.baseGirth = 0;
    s.lengthStep = 0;
    s.widthStep = 0;
  }
  s.lengthAdj = 0;
  s.widthAdj = 0;
  s.backupNumber = -1;
  s.nameTemplate.clear();
  FreeNames(s);
}

bool LoadSystemDefaults(TSizeSeries& s) {
  if (s.system < 0 || s.system >= kSizeSystemCount || s.shoeClass < 0 ||
      s.shoeClass >= kShoeClassCount)
    return false;
  // System 1 with class 2 gives row 1 * 4 + 2 = 6.
  const std::size_t row = static_cast<std::size_t>(s.system * kShoeClassCount + s.shoeClass);
  const TSizeDefaults& d = kSizeDefaults[row];
  s.fitting = d.fitting;
  s.base = d.base;
  s.smallest = d.smallest;
  s.largest = d.largest;
  s.step = d.step;
  // The result is not passed on: without the computed flag the four base parameters keep their
  // values and the load still succeeds.
  ComputeIncrements(s);
  return true;
}

namespace {

bool SystemValues(const TSizeSeries& s, TSizeValues& out) {
  return SizeSystemValues(s.system, s.shoeClass, s.fitting, s.base, s.step, out);
}

}  // namespace

bool ComputeIncrements(TSizeSeries& s) {
  if ((s.flags & kSeriesComputed) == 0) return false;
  TSizeValues v;
  if (!SystemValues(s, v)) return false;
  s.baseLength = v.baseLength;
  s.baseGirth = v.baseGirth;
  s.lengthStep = v.lengthStep;
  s.widthStep = v.widthStep;
  return true;
}

TSeriesDiff IncrementsDiffer(const TSizeSeries& s) {
  TSizeValues v{s.baseLength, s.baseGirth, s.lengthStep, s.widthStep};
  SystemValues(s, v);  // an unknown system leaves v as it is: nothing differs
  TSeriesDiff d;
  d.base = v.baseLength != s.baseLength || v.baseGirth != s.baseGirth;
  d.steps = v.lengthStep != s.lengthStep || v.widthStep != s.widthStep;
  return d;
}

bool ParamsEmpty(const TSizeSeries& s) {
  return s.baseLength == 0.0f && s.baseGirth == 0.0f && s.lengthStep == 0.0f && s.widthStep == 0.0f;
}

// ---------------------------------------------------------------------------------------
// Range and step

bool ToggleHalfSizes(TSizeSeries& s) {
  if (s.step == 5) {
    s.step = 10;
    s.lengthStep = s.lengthStep * 2.0f;
    s.widthStep = s.widthStep * 2.0f;
    // Must follow the change of step, which sets the grid. With base 235, the range 225 to 250
    // becomes 225 to 245.
    PutRangeOnBaseGrid(s);
    return true;
  }
  if (s.step != 10) return false;
  // Counted on a trial series, so that a refusal leaves the real one untouched. With the base on
  // the grid, 100 to 240 has 29 half sizes and passes; 100 to 250 has 31 and is refused.
  TSizeSeries halves;
  halves.smallest = s.smallest;
  halves.largest = s.largest;
  halves.base = s.base;
  halves.step = 5;
  if (SizeCount(halves) > kMostSizes) return false;
  s.step = 5;
  s.lengthStep = s.lengthStep / 2.0f;
  s.widthStep = s.widthStep / 2.0f;
  return true;
}

namespace {

// Floor and ceiling of a / b for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
// Plain division rounds towards zero, which is wrong for sizes below the base. FloorDiv(-7, 5) is
// -2 and CeilDiv(-7, 5) is -1.
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

}  // namespace

void PutRangeOnBaseGrid(TSizeSeries& s) {
  if (s.step <= 0) return;
  const int64_t base = s.base, step = s.step;
  int64_t smallest = base + CeilDiv(s.smallest - base, step) * step;
  // Raised by whole steps to stay on the base's grid: base 25 at step 10 with smallest 5 gives 15,
  // not 10.
  if (smallest < kLowestSmallest) smallest += CeilDiv(kLowestSmallest - smallest, step) * step;
  // A range that falls between two grid sizes keeps one size instead of turning empty: base 235 at
  // step 10 with 236 to 240 gives 245 to 245.
  const int64_t largest = std::max(smallest, base + FloorDiv(s.largest - base, step) * step);
  s.smallest = ClampToInt(smallest);
  s.largest = ClampToInt(largest);
}

void ShiftSmallest(TSizeSeries& s, int n, bool force) {
  const int64_t moved = static_cast<int64_t>(n) * s.step;
  const int64_t smallest = s.smallest + moved;
  if (smallest < kLowestSmallest || smallest > s.largest) return;
  s.smallest = static_cast<int32_t>(smallest);
  // The count is taken with the new smallest in place. With base 170, moving 100 to 240 at step 5
  // down one step would make 30 sizes, so the largest follows to 235 and 29 remain.
  if (force || SizeCount(s) > kMostSizes) s.largest = ClampToInt(s.largest + moved);
}

void ShiftLargest(TSizeSeries& s, int n, bool force) {
  const int64_t moved = static_cast<int64_t>(n) * s.step;
  const int64_t largest = s.largest + moved;
  if (largest < s.smallest || largest > kHighestLargest) return;
  s.largest = static_cast<int32_t>(largest);
  if (force || SizeCount(s) > kMostSizes) s.smallest = ClampToInt(s.smallest + moved);
}

// ---------------------------------------------------------------------------------------
// Size indices

int SizeCount(const TSizeSeries& s) {
  const int64_t grid = GridCount(s);
  // Without this an empty range would count 1, since the base is then always off the grid.
  if (grid == 0) return 0;
  return ClampToInt(grid + (BaseOffGrid(s) ? 1 : 0));
}

int BaseIndex(const TSizeSeries& s) {
  if (s.count <= 0 || s.step <= 0 || s.smallest >= s.base) return 0;
  if (s.base >= s.largest) return s.count - 1;
  const int64_t d = static_cast<int64_t>(s.base) - s.smallest;
  // Rounds up so that an off-grid base comes after the grid size below it: from 220 at step 10,
  // base 235 gives (15 + 9) / 10 = 2, after 220 and 230.
  const int64_t index = (d + s.step - 1) / s.step;
  return static_cast<int>(std::min<int64_t>(index, s.count - 1));
}

int SizeAt(const TSizeSeries& s, int index) {
  if (s.count <= 0) return 0;
  if (s.step <= 0) return s.base;
  const int b = BaseIndex(s);
  if (index == b) return s.base;
  int64_t i = index;
  // The base entry pushes later grid sizes back by one. In 220, 230, 235, 240 index 3 becomes grid
  // position 2, which is 240.
  if (index > b && BaseOffGrid(s)) i -= 1;
  return ClampToInt(s.smallest + i * s.step);
}

bool InitCount(TSizeSeries& s) {
  if (s.count != 0 || !RangeValid(s)) return false;
  s.count = SizeCount(s);
  // Needs the count set just before; with a count of 0 BaseIndex would give 0.
  s.current = BaseIndex(s);
  return true;
}

void TakeBackCount(TSizeSeries& s, int32_t currentBefore) {
  s.count = 0;
  s.current = currentBefore;
}

int StepCurrent(TSizeSeries& s, int n) {
  if (s.count <= 0 || !RangeValid(s)) return kStepNoSizes;
  const int last = s.count - 1;
  const int from = std::clamp(s.current, 0, last);
  if (from == 0 && n < 0) return kStepAtFirst;
  if (from == last && n > 0) return kStepAtLast;
  int to = static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(from) + n, 0, last));
  // Stepping runs over the grid: a move onto an off-grid base goes one entry further. A move
  // that starts at the base is a move to a grid size and is taken as it is.
  if (to != from && to == BaseIndex(s) && BaseOffGrid(s)) {
    // In 220, 230, 235, 240 a step up from 230 lands on 240. With the base as the last entry the
    // move turns back by one, which may be where it began. A move that changed the index needs two
    // entries or more, so entry 1 exists.
    if (n < 0) to = to > 0 ? to - 1 : 1;
    else to = to < last ? to + 1 : to - 1;
  }
  // Catches the turn back above. A step of 0 passes and stores the clamped index.
  if (to == from && n != 0) return n < 0 ? kStepAtFirst : kStepAtLast;
  s.current = to;
  return kStepMoved;
}

void CycleCurrent(TSizeSeries& s, int n) {
  if (s.count <= 0) return;
  // Overshoot is not carried round: with 5 sizes, 3 + 4 gives index 0, not 2.
  const int64_t c = static_cast<int64_t>(s.current) + n;
  if (c < 0) s.current = s.count - 1;
  else if (c >= s.count) s.current = 0;
  else s.current = static_cast<int32_t>(c);
}

// ---------------------------------------------------------------------------------------
// Increment arrays

bool BuildStepIncrements(TSizeSeries& s) {
  if (s.count <= 0 || !RangeValid(s) || s.count != SizeCount(s)) return false;
  const std::size_t count = static_cast<std::size_t>(s.count);
  const TPointF pair{s.lengthStep, s.widthStep};
  // Every entry starts as a full step; only those at and beside the base are changed below.
  s.increments.assign(count, pair);
  std::vector<TPointF>& inc = s.increments;
  const TPointF zero{0, 0};
  if (s.base < s.smallest) {
    inc[0] = zero;
    // Entry 1 exists because a base outside the range adds an entry to at least one grid size.
    // Base 225 below smallest 240 at step 10 puts 1.5 pairs here.
    inc[1] = PartStep(s, static_cast<int64_t>(s.smallest) - s.base);
  } else if (s.base > s.largest) {
    // Below the base an entry leads to the next larger size, so the gap goes in the entry of the
    // largest grid size, not in the base's own.
    inc[count - 2] = PartStep(s, static_cast<int64_t>(s.base) - s.largest);
    inc[count - 1] = zero;
  } else {
    const int64_t grid = (static_cast<int64_t>(s.base) - s.smallest) / s.step;
    const std::size_t e = static_cast<std::size_t>(grid);
    if (!BaseOffGrid(s)) {
      inc[e] = zero;
    } else {
      // Off the grid inside the range: the base sits between entries e and e+2. When the
      // largest is off the grid too, the base may follow the last grid size: no entry e+2.
      inc[e] = Half(inc[e]);
      inc[e + 1] = zero;
      if (e + 2 < count) inc[e + 2] = Half(inc[e + 2]);
    }
  }
  return true;
}

namespace {

// The float overloads must stand before SumFromBase: a template finds functions for built-in types
// only where it is defined.
float Add(float a, float b) { return a + b; }
float Sub(float a, float b) { return a - b; }
TPointF Add(TPointF a, TPointF b) { return {a.x + b.x, a.y + b.y}; }
TPointF Sub(TPointF a, TPointF b) { return {a.x - b.x, a.y - b.y}; }

template <class T>
T SumFromBase(std::span<const T> values, int b, int i, T zero) {
  const int n = static_cast<int>(std::min<std::size_t>(values.size(), INT_MAX));
  if (b < 0 || i < 0 || b >= n || i >= n) return zero;
  T sum = zero;
  if (i >= b) {
    for (int k = b; k <= i; ++k) sum = Add(sum, values[static_cast<std::size_t>(k)]);
    return sum;
  }
  for (int k = i; k < b; ++k) sum = Add(sum, values[static_cast<std::size_t>(k)]);
  // With entries 5, 2.5, 0, 2.5 and base index 2, index 0 gives 0 - 7.5 = -7.5 and index 3 gives
  // 2.5. A base entry other than 0 shifts every size by that amount.
  return Sub(values[static_cast<std::size_t>(b)], sum);
}

}  // namespace

float SumIncrements(std::span<const float> values, int baseIndex, int sizeIndex) {
  return SumFromBase<float>(values, baseIndex, sizeIndex, 0.0f);
}

TPointF SumIncrementPairs(std::span<const TPointF> pairs, int baseIndex, int sizeIndex) {
  return SumFromBase<TPointF>(pairs, baseIndex, sizeIndex, TPointF{0, 0});
}

float SumIncrementsFromBase(std::span<const float> values, const TSizeSeries& s, int sizeIndex) {
  if (values.empty()) return 0.0f;
  return SumIncrements(values, BaseIndex(s), sizeIndex);
}

// ---------------------------------------------------------------------------------------
// Labels and names

std::string FormatSize(const TSizeSeries& s, int value) {
  const uint32_t style = s.labelFlags & kLabelStyleMask;
  if (style == 1) return std::to_string(value);
  std::string text = std::to_string(value / 10);
  // 235 reads "235" in style 1, "23.5" in style 2 and "23|" in the others.
  if (value % 10 != 0) text += style == 2 ? ".5" : "|";
  return text;
}

std::string FormatSizeLabel(const TSizeSeries& s, int to, int from) {
  std::string text = FormatSize(s, from);
  if (to > 0 && to != from) text += "-" + FormatSize(s, to);
  if (s.labelFlags & kLabelHash) text += "#";
  return text;
}

std::string SizedName(const TSizeSeries& s) {
  int size = s.base;
  // Only the label wraps, the base stays: 140 is written as 10 and 150 as 20, while sizes up to
  // 139 are unchanged.
  if ((s.system == 3 || s.system == 4) && size > 10) size = (size - 10) % 130 + 10;
  const std::string label = FormatSizeLabel(s, 0, size);
  const std::string& t = s.nameTemplate;
  if (t.find("##") == std::string::npos) return t.empty() ? label : t + ";" + label;
  std::string name;
  for (std::size_t i = 0; i < t.size();) {
    // Inserted labels are not scanned again, so a "#" ending a label cannot pair with one from the
    // template. At the last character compare sees one character and does not match.
    if (t.compare(i, 2, "##") == 0) {
      name += label;
      i += 2;
    } else {
      name += t[i++];
    }
  }
  return name;
}

#include "geometry/sizegroups.h"

#include <algorithm>
#include <cstddef>

namespace {

inline uint8_t Group(uint8_t entry) { return entry & kSizeGroupNumber; }

// The group number after g; 7 bits only, so after 127 it starts again at 1 (adjacent groups
// still differ, and the mark bit is never touched).
inline uint8_t NextGroup(uint8_t g) { return g >= kSizeGroupNumber ? 1 : static_cast<uint8_t>(g + 1); }

}  // namespace

uint8_t ResizeSizeGroups(std::vector<uint8_t>& table, int oldCount, int newCount) {
  if (newCount <= 0) {
    std::vector<uint8_t>().swap(table);
    return 0;
  }
  const std::size_t n = static_cast<std::size_t>(newCount);
  std::size_t oldN = oldCount > 0 ? static_cast<std::size_t>(oldCount) : 0;
  oldN = std::min(oldN, table.size());
  if (oldN != 0 && oldN == n && table.size() == n) return Group(table[n - 1]);

  std::vector<uint8_t> fresh(n, 0);
  std::size_t copied = 0;
  if (oldN != 0) {
    copied = std::min(oldN, n);
    std::copy_n(table.begin(), copied, fresh.begin());
    const uint8_t g = Group(table[0]);
    const bool oneGroup =
        std::all_of(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(oldN),
                    [g](uint8_t e) { return Group(e) == g; });
    if (oneGroup) {
      std::fill(fresh.begin() + static_cast<std::ptrdiff_t>(copied), fresh.end(), g);
      table.swap(fresh);
      return g;
    }
  } else {
    fresh[0] = 1;
    copied = 1;
  }
  if (copied >= n) {
    const uint8_t last = Group(fresh[n - 1]);
    table.swap(fresh);
    return last;
  }

  // The last place p (from the end of the copied part) that continues the group before it.
  std::size_t p = copied - 1;
  while (p > 0 && Group(fresh[p]) != Group(fresh[p - 1])) --p;
  // The run of equal group numbers ending at p: its length and the mark's place counted
  // backward from p (1 for p itself, 0 for none).
  const uint8_t runGroup = Group(fresh[p]);
  std::size_t length = 1;
  while (length <= p && Group(fresh[p - length]) == runGroup) ++length;
  std::size_t mark = 0;
  for (std::size_t k = 0; k < length; ++k) {
    if (fresh[p - k] & kSizeGroupMark) {
      mark = k + 1;
      break;
    }
  }

  // Groups of the same length and mark place continue from p + 1.
  uint8_t g = runGroup;
  for (std::size_t i = p + 1; i < n;) {
    g = NextGroup(g);
    for (std::size_t k = 0; k < length && i < n; ++k, ++i) {
      fresh[i] = g;
      if (mark != 0 && k == length - mark) fresh[i] |= kSizeGroupMark;
    }
  }
  table.swap(fresh);
  return g;
}

int SizeGroupsValid(int count, std::span<const uint8_t> table) {
  if (count < 0) return 0;
  const std::size_t n = static_cast<std::size_t>(count);
  if (table.size() < n) return 0;
  std::size_t i = 0;
  while (i < n) {
    const uint8_t g = Group(table[i]);
    if (g == 0) return 0;
    int marks = 0;
    for (; i < n && Group(table[i]) == g; ++i)
      if (table[i] & kSizeGroupMark) ++marks;
    if (marks != 1) return 0;
  }
  return 1;
}

namespace {

// Runs numbered 1, 2, ... in order (after 127 again from 1), marks kept.
void RenumberRuns(std::vector<uint8_t>& table) {
  uint8_t g = 0, last = 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const uint8_t old = Group(table[i]);
    if (i == 0 || old != last) g = NextGroup(g);
    last = old;
    table[i] = static_cast<uint8_t>((table[i] & kSizeGroupMark) | g);
  }
}

}  // namespace

void ShiftSizeGroups(std::vector<uint8_t>& table, int below) {
  if (table.empty() || below == 0) return;
  if (below < 0) {
    const std::size_t drop = std::min(table.size(), static_cast<std::size_t>(-static_cast<long long>(below)));
    table.erase(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(drop));
  } else {
    const int n = static_cast<int>(std::min<std::size_t>(table.size(), kSizeGroupNumber * 256));
    std::reverse(table.begin(), table.end());
    ResizeSizeGroups(table, n, n + below);
    std::reverse(table.begin(), table.end());
  }
  RenumberRuns(table);
}

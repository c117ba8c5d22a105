// The layout benchmark's yardstick: a plain bottom-left placement of boxes on sheets, each
// sheet kept as a skyline (the heights of its columns of boxes from the left). A box goes on
// the first sheet that takes it, at the lowest and then leftmost place on that sheet's
// skyline, upright or turned by 90 degrees; a box that fits no sheet opens a new one, and a
// box larger than an empty sheet either way is left out.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

struct TBlBox {
  double w = 0, h = 0;
};

struct TBlResult {
  int sheets = 0;
  std::vector<int> sheetOf;  // per box, -1 when it was left out
};

namespace bottom_left {

// One level of a skyline: x .. x + w at height y.
struct TLevel {
  double x, y, w;
};

struct TSheet {
  std::vector<TLevel> levels;
  double freeArea;
};

// The lowest, then leftmost, place for a w x h box on the skyline; false when none.
inline bool FindPlace(const TSheet& s, double w, double h, double sheetW, double sheetH, std::size_t& at,
                      double& y) {
  bool found = false;
  double bestY = 0, bestX = 0;
  for (std::size_t i = 0; i < s.levels.size(); ++i) {
    const double x = s.levels[i].x;
    if (x + w > sheetW) break;
    double top = 0;
    for (std::size_t j = i; j < s.levels.size() && s.levels[j].x < x + w; ++j) top = std::max(top, s.levels[j].y);
    if (top + h > sheetH) continue;
    if (!found || top < bestY || (top == bestY && x < bestX)) {
      found = true;
      bestY = top;
      bestX = x;
      at = i;
    }
  }
  y = bestY;
  return found;
}

// Raises the skyline under the box put at level at, height y.
inline void Put(TSheet& s, std::size_t at, double y, double w, double h) {
  const double x = s.levels[at].x;
  const double right = x + w;
  std::vector<TLevel> next(s.levels.begin(), s.levels.begin() + static_cast<std::ptrdiff_t>(at));
  next.push_back({x, y + h, w});
  for (std::size_t j = at; j < s.levels.size(); ++j) {
    const TLevel& l = s.levels[j];
    const double end = l.x + l.w;
    if (end <= right) continue;
    const double from = std::max(l.x, right);
    next.push_back({from, l.y, end - from});
  }
  s.levels = std::move(next);
  s.freeArea -= w * h;
}

}  // namespace bottom_left

inline TBlResult PlaceBottomLeft(const std::vector<TBlBox>& boxes, double sheetW, double sheetH) {
  using namespace bottom_left;
  TBlResult r;
  std::vector<TSheet> sheets;
  const auto tryPlace = [&](TSheet& s, const TBlBox& b) {
    if (s.freeArea < b.w * b.h) return false;
    std::size_t at1 = 0, at2 = 0;
    double y1 = 0, y2 = 0;
    const bool upright = FindPlace(s, b.w, b.h, sheetW, sheetH, at1, y1);
    const bool turned = FindPlace(s, b.h, b.w, sheetW, sheetH, at2, y2);
    if (!upright && !turned) return false;
    const bool useTurned =
        turned && (!upright || y2 < y1 || (y2 == y1 && s.levels[at2].x < s.levels[at1].x));
    if (useTurned) Put(s, at2, y2, b.h, b.w);
    else Put(s, at1, y1, b.w, b.h);
    return true;
  };
  for (const TBlBox& b : boxes) {
    int placedOn = -1;
    for (std::size_t k = 0; k < sheets.size() && placedOn < 0; ++k)
      if (tryPlace(sheets[k], b)) placedOn = static_cast<int>(k);
    if (placedOn < 0) {
      TSheet fresh{{{0, 0, sheetW}}, sheetW * sheetH};
      if (tryPlace(fresh, b)) {
        sheets.push_back(std::move(fresh));
        placedOn = static_cast<int>(sheets.size()) - 1;
      }
    }
    r.sheetOf.push_back(placedOn);
  }
  r.sheets = static_cast<int>(sheets.size());
  return r;
}

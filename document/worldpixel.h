// The view's world-to-pixel mapping as an inline function, so that the painters' loops over
// thousands of points convert them without a call per point.
#pragma once

#include <cstdint>
#include <limits>
#include <span>

#include "geometry/measures.h"
#include "geometry/types.h"

inline int SaturateInt(int64_t v) {
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// a + b and a - b without overflow.
inline int AddPixels(int a, int b) { return SaturateInt(static_cast<int64_t>(a) + b); }
inline int SubPixels(int a, int b) { return SaturateInt(static_cast<int64_t>(a) - b); }

// (R(x s) + ox, oy - R(y s)), R rounding halves away from zero.
inline TPointI WorldPixel(TPointF p, float s, TPointI origin) {
  return {AddPixels(RoundHalfAway(p.x * s), origin.x), SubPixels(origin.y, RoundHalfAway(p.y * s))};
}

// The smallest and largest pixel coordinates of a run, each axis apart.
struct TPixelBounds {
  TPointI lo, hi;
};

// out[i] = WorldPixel(points[i], s, origin) for every point (out holds points.size()
// pixels); returns their bounds (lo above hi when there are none). Two points at a time
// (four with wide vectors, platform/draw.h) are converted in vector registers where nothing
// can saturate (every scaled coordinate and the origin below 2^30 in magnitude, none NaN):
// the rounding is then the same float addition of a half with the value's sign and
// truncation. A run with a value beyond that takes WorldPixel point by point.
TPixelBounds WorldPixels(std::span<const TPointF> points, float s, TPointI origin, TPointI* out);

// Measures of how far a line that keeps a stretch of an old line lies from the old course,
// by brute force (apart from the walk the stretch code uses to check itself).
#pragma once

#include <algorithm>
#include <span>
#include <vector>

#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/types.h"

// The distance of p from the polyline.
inline float OffCourse(TPointF p, std::span<const TPointF> course) {
  TPointF q = p;
  NearestOnPolyline(q, course);
  return Distance(p, q);
}

// The farthest that the polyline (its points and the middles of its segments) lies from the
// course.
inline float FarthestOff(std::span<const TPointF> points, std::span<const TPointF> course) {
  float off = 0.0f;
  for (std::size_t k = 0; k < points.size(); ++k) {
    off = std::max(off, OffCourse(points[k], course));
    if (k > 0) off = std::max(off, OffCourse(MidPoint(points[k - 1], points[k]), course));
  }
  return off;
}

// The farthest that the pieces lie from the course, or the course from the nearest piece:
// the pieces follow the course over its whole length and cover it.
inline float PiecesOff(const std::vector<std::vector<TPointF>>& pieces, std::span<const TPointF> course) {
  float off = 0.0f;
  for (const std::vector<TPointF>& piece : pieces) off = std::max(off, FarthestOff(piece, course));
  for (std::size_t k = 0; k < course.size(); ++k) {
    for (TPointF p : {course[k], k > 0 ? MidPoint(course[k - 1], course[k]) : course[k]}) {
      float nearest = 1e30f;
      for (const std::vector<TPointF>& piece : pieces) nearest = std::min(nearest, OffCourse(p, piece));
      off = std::max(off, nearest);
    }
  }
  return off;
}

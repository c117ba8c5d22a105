// Tolerance tests, distances, lengths, angles, side tests and rounding: the small measures
// every other geometry function builds on. No state, no allocation.
#pragma once

#include <span>

#include "geometry/types.h"

// Equality and comparison.
int PtEqual(TPointF a, TPointF b);      // both differences < 1e-8
int PtDiffer(TPointF a, TPointF b);     // either difference > 1e-8 (strict, so not !PtEqual)
// Three or more points whose last equals the first.
bool IsClosedPolyline(std::span<const TPointF> points);
int PtNear(float ax, float ay, float bx, float by);  // both differences < 0.01
int VerticesWithin(const TVertex& a, const TVertex& b, float d);
int AllFloatsEqual(std::span<const float> values);   // 1 also for 0 or 1 values
int RangesOverlap(float a, float b, float c, float d);  // a <= b and c <= d
void OrderDescending(float& p, float& q);
void ClampTo9990(float& v);
// The nearest int, halves away from zero; NaN gives 0.
inline int RoundHalfAway(float v) {
  // Values beyond the int range saturate rather than overflow.
  constexpr float kMax = 2147483520.0f;  // largest float below 2^31
  if (!(v == v)) return 0;
  if (v >= kMax) return 2147483647;
  if (v <= -kMax) return -2147483647 - 1;
  if (v > 0) return static_cast<int>(v + 0.5f);
  if (v < 0) return static_cast<int>(v - 0.5f);
  return 0;
}

// Float square root and arc tangent: every root and angle goes through them, so results are
// rounded to float after each step. SqrtF of a negative value is 0.
float SqrtF(float v);
float Atan2F(float y, float x);

// Distances and lengths.
float Distance(TPointF a, TPointF b);
float VertexDistance(const TVertex& a, const TVertex& b);
float PolylineLength(std::span<const TPointF> points);
float MeanVertexSpacing(std::span<const TVertex> vertices);
float PointLineDistance(TPointF a, TPointF p, TPointF b);
float SignedPointLineDistance(TPointF a, TPointF p, TPointF b);
// Foot of the perpendicular from p onto line a-b: 0 on the segment, 2 outside it,
// 1 (and the midpoint) for a null segment.
int ProjectOnSegment(TPointF a, TPointF p, TPointF b, TPointF& out);

// Midpoints and means. MeanPoint of no points is (0, 0).
TPointF MidPoint(TPointF a, TPointF b);
TPointF MeanPoint(std::span<const TPointF> points);

// Angles.
float SegmentAngle(TPointF a, TPointF b);  // (-pi, pi], 0 for a null segment
float VertexSegmentAngle(const TVertex& a, const TVertex& b);
float ScreenAngle(TPointI p, TPointI q);   // pixels, y down; 0 for equal points
float AngleBetween(TPointF a, TPointF b, TPointF c, TPointF d);  // 0 .. pi
// Unsigned angle between d - a and b - c; pi (a straight vertex) when either is zero.
float VectorAngle(TPointF a, TPointF b, TPointF c, TPointF d);

// Side tests.
int IsLeftOf(TPointF a, TPointF b, TPointF p);
int IsLeftOfPolylineAt(int& index, std::span<const TPointF> points, TPointF p);
int IsCcwAround(TPointF centre, TPointF a, TPointF b);
int IsCounterClockwise(std::span<const TPointF> points);
void PerpendicularLineABC(TPointF p, TPointF a, TPointF b, float& la, float& lb, float& lc);

// Gives NaN and infinity their fallback: a non-finite value becomes fallback.
inline float FiniteOr(float v, float fallback) {
  return (v - v == 0.0f) ? v : fallback;
}

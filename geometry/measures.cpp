/*
 * Measures points, segments and polylines in float, from tolerance tests and lengths up to angles
 * and the turning direction of a ring. Lengths are built on SqrtF, while side tests read the sign
 * of a cross product that is positive to the left with y up. Null segments and zero vectors get a
 * set result instead of a division by zero. The only state is the rotation, which each thread
 * keeps for itself.
 */
#include "geometry/measures.h"

#include <cmath>

TRotation& CurrentRotation() {
  static thread_local TRotation rotation;
  return rotation;
}

// The tolerance matters only close to 0: from about 0.125 upwards neighbouring floats lie more
// than 1e-8 apart, so there this is exact equality.
int PtEqual(TPointF a, TPointF b) {
  return std::fabs(b.x - a.x) < kEqualTol && std::fabs(b.y - a.y) < kEqualTol;
}

int PtDiffer(TPointF a, TPointF b) {
  return std::fabs(b.x - a.x) > kEqualTol || std::fabs(b.y - a.y) > kEqualTol;
}

bool IsClosedPolyline(std::span<const TPointF> points) {
  return points.size() >= 3 && PtEqual(points.front(), points.back()) != 0;
}

int PtNear(float ax, float ay, float bx, float by) {
  return std::fabs(bx - ax) < kNearTol && std::fabs(by - ay) < kNearTol;
}

int VerticesWithin(const TVertex& a, const TVertex& b, float d) {
  return VertexDistance(a, b) <= d;
}

int AllFloatsEqual(std::span<const float> values) {
  for (float v : values)
    if (v != values.front()) return 0;
  return 1;
}

int RangesOverlap(float a, float b, float c, float d) {
  return (c <= a && a <= d) || (c <= b && b <= d) || (a <= c && c <= b) || (a <= d && d <= b);
}

void OrderDescending(float& p, float& q) {
  if (p < q) {
    float t = p;
    p = q;
    q = t;
  }
}

void ClampTo9990(float& v) {
  if (v > 9990.0f) v = 9990.0f;
}

// NaN fails the comparison as well and gives 0, so Distance returns 0, not NaN, for a NaN
// coordinate.
float SqrtF(float v) { return v > 0.0f ? std::sqrt(v) : 0.0f; }

float Atan2F(float y, float x) { return std::atan2(y, x); }

float Distance(TPointF a, TPointF b) {
  float dx = b.x - a.x;
  float dy = b.y - a.y;
  return SqrtF(dx * dx + dy * dy);
}

float VertexDistance(const TVertex& a, const TVertex& b) { return Distance(a.Pt(), b.Pt()); }

float PolylineLength(std::span<const TPointF> points) {
  float sum = 0;
  for (std::size_t i = 1; i < points.size(); ++i) sum += Distance(points[i - 1], points[i]);
  return sum;
}

float MeanVertexSpacing(std::span<const TVertex> vertices) {
  if (vertices.size() < 2) return 0;
  float sum = 0;
  for (std::size_t i = 1; i < vertices.size(); ++i) sum += VertexDistance(vertices[i - 1], vertices[i]);
  return sum / static_cast<float>(vertices.size() - 1);
}

float SignedPointLineDistance(TPointF a, TPointF p, TPointF b) {
  float dx = b.x - a.x;
  float dy = b.y - a.y;
  if (dx == 0.0f && dy == 0.0f) return Distance(p, b);
  float cross = dx * (p.y - a.y) - dy * (p.x - a.x);
  float len = SqrtF(dx * dx + dy * dy);
  if (len == 0.0f) return Distance(p, b);  // underflowed length
  return FiniteOr(cross / len, Distance(p, b));
}

float PointLineDistance(TPointF a, TPointF p, TPointF b) {
  return std::fabs(SignedPointLineDistance(a, p, b));
}

int ProjectOnSegment(TPointF a, TPointF p, TPointF b, TPointF& out) {
  float dx = b.x - a.x;
  float dy = b.y - a.y;
  float len2 = dx * dx + dy * dy;
  // The squared length is tested, so a segment shorter than about 1e-4 already counts as null.
  if (len2 < kEqualTol) {
    out = MidPoint(a, b);
    return 1;
  }
  float t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
  out = {a.x + t * dx, a.y + t * dy};
  return (t >= 0.0f && t <= 1.0f) ? 0 : 2;
}

TPointF MidPoint(TPointF a, TPointF b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

TPointF MeanPoint(std::span<const TPointF> points) {
  if (points.empty()) return {};
  float sx = 0, sy = 0;
  for (const TPointF& p : points) {
    sx += p.x;
    sy += p.y;
  }
  float n = static_cast<float>(points.size());
  return {sx / n, sy / n};
}

float SegmentAngle(TPointF a, TPointF b) {
  if (!PtDiffer(a, b)) return 0;
  return Atan2F(b.y - a.y, b.x - a.x);
}

float VertexSegmentAngle(const TVertex& a, const TVertex& b) { return SegmentAngle(a.Pt(), b.Pt()); }

float ScreenAngle(TPointI p, TPointI q) {
  if (p == q) return 0;
  return Atan2F(static_cast<float>(p.y - q.y), static_cast<float>(q.x - p.x));
}

float AngleBetween(TPointF a, TPointF b, TPointF c, TPointF d) {
  float r = SegmentAngle(a, b) - SegmentAngle(c, d);
  // Both angles lie within -pi .. pi, so one turn is enough: 3 and -3 differ by 6, which becomes
  // about -0.28 and returns 0.28.
  if (r > kPi) r -= 2 * kPi;
  else if (r < -kPi) r += 2 * kPi;
  return std::fabs(r);
}

float VectorAngle(TPointF a, TPointF b, TPointF c, TPointF d) {
  float ux = d.x - a.x, uy = d.y - a.y;
  float vx = b.x - c.x, vy = b.y - c.y;
  float lu = SqrtF(ux * ux + uy * uy);
  float lv = SqrtF(vx * vx + vy * vy);
  float den = lu * lv;
  if (den == 0.0f) return kPi;
  float cosv = FiniteOr((ux * vx + uy * vy) / den, -1.0f);
  // Rounding can push the quotient just past 1, where acos would return NaN.
  if (cosv > 1.0f) cosv = 1.0f;
  if (cosv < -1.0f) cosv = -1.0f;
  return std::acos(cosv);
}

int IsLeftOf(TPointF a, TPointF b, TPointF p) {
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) > 0.0f;
}

// On entry index is signed as NearestOnPolyline returns it: i >= 1 means segment i - 1 → i, and -j
// means point j, which takes the segment after it or, at the last point, the one before. On return
// it is the segment's 0-based start: with 4 points, 2 becomes 1 and -3 becomes 2.
int IsLeftOfPolylineAt(int& index, std::span<const TPointF> points, TPointF p) {
  int n = static_cast<int>(points.size());
  if (n < 2) {
    index = 0;
    return 0;
  }
  int start;
  if (index >= 1) {
    start = index - 1;
  } else {
    int j = -index;
    start = (j >= n - 1) ? n - 2 : j;
  }
  if (start > n - 2) start = n - 2;
  if (start < 0) start = 0;
  index = start;
  return IsLeftOf(points[start], points[start + 1], p);
}

// True when a lies counter-clockwise from b, not b from a: around (0, 0), a = (0, 1) and b = (1,
// 0) give 1.
int IsCcwAround(TPointF centre, TPointF a, TPointF b) {
  return (b.x - centre.x) * (a.y - centre.y) - (b.y - centre.y) * (a.x - centre.x) > 0.0f;
}

int IsCounterClockwise(std::span<const TPointF> points) {
  int n = static_cast<int>(points.size());
  // A closed polygon repeats its first point at the end; its real ring has n - 1 points.
  if (n >= 2 && PtEqual(points.front(), points.back())) --n;
  if (n < 3) return 1;
  int top = 0;
  for (int i = 1; i < n; ++i)
    if (points[i].y > points[top].y) top = i;
  const TPointF& t = points[top];
  const TPointF& prev = points[top == 0 ? n - 1 : top - 1];
  const TPointF& next = points[top == n - 1 ? 0 : top + 1];
  if (prev.x >= t.x && next.x <= t.x) return 1;
  if (prev.x <= t.x && next.x >= t.x) return 0;
  // Here both neighbours lie strictly on the same side of the top point, so neither divisor is 0.
  // With top (0, 10), next (10, 9) and prev (5, 0) the slopes are 0.1 and 2, hence clockwise.
  float slopeNext = std::fabs(next.y - t.y) / (next.x - t.x);
  float slopePrev = std::fabs(prev.y - t.y) / (prev.x - t.x);
  return slopeNext < slopePrev ? 0 : 1;
}

// The direction a → b serves as the line's normal, so the line value is positive on b's side of p.
// Equal a and b give three zeros, a line that no segment strictly crosses.
void PerpendicularLineABC(TPointF p, TPointF a, TPointF b, float& la, float& lb, float& lc) {
  la = b.x - a.x;
  lb = b.y - a.y;
  lc = -(la * p.x + lb * p.y);
}

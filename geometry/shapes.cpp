#include "geometry/shapes.h"

#include <algorithm>
#include <cmath>

#include "geometry/arcs.h"
#include "geometry/intersect.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/offset.h"
#include "geometry/polygon.h"
#include "geometry/transform.h"

namespace {

bool Finite(TPointF p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Unit vector of a → b, or none when a–b is shorter than the equality tolerance allows.
bool UnitDirection(TPointF a, TPointF b, TPointF& u) {
  float dx = b.x - a.x, dy = b.y - a.y;
  float len2 = dx * dx + dy * dy;
  if (!(len2 >= kEqualTol) || !std::isfinite(len2)) return false;
  float len = SqrtF(len2);
  u = {dx / len, dy / len};
  return Finite(u);
}

// Direction of the polyline's segment ending at endIndex; when that segment is null, the
// nearest segment with a direction before it, then after it.
bool SegmentDirection(std::span<const TPointF> points, int endIndex, TPointF& u) {
  int n = static_cast<int>(points.size());
  if (n < 2) return false;
  endIndex = std::clamp(endIndex, 1, n - 1);
  for (int i = endIndex; i >= 1; --i)
    if (UnitDirection(points[i - 1], points[i], u)) return true;
  for (int i = endIndex + 1; i < n; ++i)
    if (UnitDirection(points[i - 1], points[i], u)) return true;
  return false;
}

TPointF RightNormal(TPointF u) { return {u.y, -u.x}; }

// A V notch found but not yet cut in: apex, the two sides and the end indexes of the
// segments the two rays hit (the point count when a ray missed).
struct TVNotch {
  TPointF side1, apex, side2;
  int hit1 = 0, hit2 = 0;
};

// True when the polyline's ends meet: within 0.01, or within the float steps of coordinates
// this far from the origin (graded outlines join their ends along separate float paths).
bool EndsMeet(std::span<const TPointF> points) {
  const TPointF a = points.front(), b = points.back();
  const float scale = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y)});
  const float tol = std::max(kNearTol, scale * 1e-6f);
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

// The V at the polyline point nearest p. With intoRing, on a closed outline the apex goes
// square into it at the foot, by its winding, wherever p lies: a position and an outline
// graded along different float paths lie a few float steps apart, on either side. Otherwise
// the apex goes toward p, or square into a closed outline (left of an open polyline) when p
// lies on it.
TVNotch FindVNotch(TPointF p, float angle, float depth, std::span<const TPointF> points, bool intoRing) {
  TVNotch v;
  int n = static_cast<int>(points.size());
  if (n < 2) {
    TPointF at = n == 1 ? points[0] : p;
    v.side1 = v.apex = v.side2 = at;
    v.hit1 = v.hit2 = n;
    return v;
  }
  TPointF foot = p;
  int index = NearestOnPolyline(foot, points);
  const bool closed = EndsMeet(points);
  TPointF dir{0, 0};
  if ((intoRing && closed) || !(Distance(p, foot) >= kNearTol) || !UnitDirection(foot, p, dir)) {
    int seg = index;
    IsLeftOfPolylineAt(seg, points, p);
    TPointF u;
    dir = {0, 0};
    if (SegmentDirection(points, seg + 1, u)) {
      bool inwardRight = closed && !IsCounterClockwise(points);
      dir = inwardRight ? RightNormal(u) : TPointF{-u.y, u.x};
    }
  }
  v.apex = {foot.x + depth * dir.x, foot.y + depth * dir.y};
  if (!Finite(v.apex)) v.apex = foot;
  v.side1 = foot;
  v.hit1 = RotatedRayHit(v.apex, v.side1, angle / 2, points);
  v.side2 = foot;
  v.hit2 = RotatedRayHit(v.apex, v.side2, -angle / 2, points);
  return v;
}

void CutVNotch(const TVNotch& v, std::vector<TPointF>& points) {
  int n = static_cast<int>(points.size());
  if (v.hit1 < n && v.hit2 < n) SpliceVNotch(v.apex, v.hit1, v.hit2, points, v.side1, v.side2);
}

}  // namespace

// V notches.

int RayHitsPolyline(TPointF target, TPointF& out, std::span<const TPointF> points,
                    TPointF origin) {
  int n = static_cast<int>(points.size());
  TPointF far{origin.x + 2 * (target.x - origin.x), origin.y + 2 * (target.y - origin.y)};
  for (int i = 1; i < n; ++i) {
    TPointF hit;
    if (IntersectSegments(origin, far, hit, points[i - 1], points[i])) {
      out = hit;
      return i;
    }
  }
  out = target;
  return n;
}

int RotatedRayHit(TPointF from, TPointF& to, float angle, std::span<const TPointF> points) {
  TPointF v{to.x - from.x, to.y - from.y};
  SetRotation(v, angle);
  return RayHitsPolyline({from.x + v.x, from.y + v.y}, to, points, from);
}

int MakeVNotch(TPointF p, std::array<TPointF, 3>& out, float angle, float depth,
               std::span<const TPointF> points) {
  TVNotch v = FindVNotch(p, angle, depth, points, true);
  out = {v.side1, v.apex, v.side2};
  return 3;
}

void InsertVNotch(TPointF p, float angle, float depth, std::vector<TPointF>& points) {
  CutVNotch(FindVNotch(p, angle, depth, points, true), points);
}

void SpliceVNotch(TPointF apex, int i1, int i2, std::vector<TPointF>& points, TPointF side1,
                  TPointF side2) {
  int n = static_cast<int>(points.size());
  if (n < 2 || i1 < 1 || i1 >= n || i2 < 1 || i2 >= n) return;
  // Polyline order: side 2 is the earlier hit, side 1 the later.
  bool swap = i1 < i2 ||
              (i1 == i2 && Distance(side1, points[i1]) > Distance(side2, points[i1]));
  if (swap) {
    std::swap(i1, i2);
    std::swap(side1, side2);
  }
  std::vector<TPointF> quad{apex, side2, {side1.x + side2.x - apex.x, side1.y + side2.y - apex.y},
                            side1, apex};
  std::vector<TPointF> result;
  result.reserve(points.size() + 4);
  if (WindingNumber(quad, points.front()) != 0 && WindingNumber(quad, points.back()) != 0) {
    // The notch swallows the seam: the outline restarts at the apex.
    result.push_back(apex);
    result.push_back(side2);
    result.insert(result.end(), points.begin() + i2, points.begin() + i1);
    result.push_back(side1);
    result.push_back(apex);
  } else {
    result.insert(result.end(), points.begin(), points.begin() + i2);
    result.push_back(side2);
    result.push_back(apex);
    result.push_back(side1);
    result.insert(result.end(), points.begin() + i1, points.end());
  }
  points.swap(result);
}

// Slots.

void SlotOutline(std::vector<TPointF>& points, float inner, float width, float notchAngle,
                 int oneSided, int notched) {
  if (points.size() < 2) return;
  std::vector<TPointF> first = points;
  std::vector<TPointF> second = points;
  if (oneSided) {
    float side = width >= 0 ? 1.0f : -1.0f;
    OffsetPolyline(first, side * std::fabs(inner), 1);
    OffsetPolyline(second, side * (std::fabs(inner) + std::fabs(width)), 1);
    if (notched && PolylineLength(first) > 0) {
      int index = 0;
      TPointF middle = MidLengthPoint(first, index);
      // Depth −100: the apex lies 100 beyond the outer side, away from the inner one
      // (toward the inner side's middle, whichever way the sides run).
      CutVNotch(FindVNotch(middle, notchAngle, -100, second, false), second);
    }
  } else {
    OffsetPolyline(first, -width / 2, 1);
    OffsetPolyline(second, width / 2, 1);
  }
  if (first.empty()) return;
  std::vector<TPointF> outline;
  outline.reserve(first.size() + second.size() + 1);
  outline.insert(outline.end(), first.begin(), first.end());
  outline.insert(outline.end(), second.rbegin(), second.rend());
  outline.push_back(first.front());
  points.swap(outline);
}

// Ticks.

int TickEnd(TPointF a, TPointF b, TPointF p, float length, TPointF& out) {
  TPointF u;
  if (!UnitDirection(a, b, u)) {
    out = p;
    return 0;
  }
  TPointF r = RightNormal(u);
  float h = length / 2;
  out = {p.x + h * r.x, p.y + h * r.y};
  if (!Finite(out)) {
    out = p;
    return 0;
  }
  return 1;
}

int PerpTick(TPointF p, TPointF a, TPointF b, float length, TPointF& leftEnd, TPointF& rightEnd) {
  int ok = TickEnd(a, b, p, -length, leftEnd);
  ok &= TickEnd(a, b, p, length, rightEnd);
  if (!ok) leftEnd = rightEnd = p;
  return ok;
}

int EndTick(TPointF a, TPointF b, float length, TPointF& leftEnd, TPointF& rightEnd) {
  return PerpTick(b, a, b, length, leftEnd, rightEnd);
}

void PerpTickAtLength(std::span<const TPointF> points, float at, float width, TPointF& point,
                      TPointF& tickEnd) {
  int index = 0;
  point = PointAtLength(points, at, index);
  tickEnd = point;
  TPointF u;
  if (!SegmentDirection(points, index, u)) return;
  TPointF r = RightNormal(u);
  TPointF end{point.x + width * r.x, point.y + width * r.y};
  if (Finite(end)) tickEnd = end;
}

int CutterTickAt(TPointF p, std::span<const TPointF> points, TPointF& foot, TPointF& tickEnd,
                 float& length) {
  foot = tickEnd = p;
  length = 0;
  if (points.empty()) return 0;
  foot = p;
  int index = NearestOnPolyline(foot, points);
  tickEnd = foot;
  if (points.size() < 2) return 0;
  int start = index;
  int left = IsLeftOfPolylineAt(start, points, p);
  length = PolylineLength(points.first(static_cast<std::size_t>(start) + 1)) +
           Distance(points[start], foot);
  TPointF u;
  if (SegmentDirection(points, start + 1, u)) {
    TPointF r = RightNormal(u);
    float d = left ? -250.0f : 250.0f;
    tickEnd = {foot.x + d * r.x, foot.y + d * r.y};
  }
  return left;
}

float TicksAlongPolyline(std::span<const TPointF> points, std::vector<TPointF>& out,
                         float tickLength, int n, std::vector<TPointF>& ticks) {
  std::vector<float> angles;
  float step = ResamplePolyline(points, out, angles, n);
  ticks.clear();
  if (n < 2) {
    out.clear();
    return 0;
  }
  ticks.reserve(out.size());
  for (std::size_t k = 0; k < out.size(); ++k) {
    float a = k < angles.size() ? angles[k] : 0.0f;
    TPointF p = out[k];
    TPointF ahead{p.x + std::cos(a), p.y + std::sin(a)};
    TPointF end;
    TickEnd(p, ahead, p, tickLength, end);
    ticks.push_back(end);
  }
  return step;
}

// Corners and polygons.

TPointF ProjectOnBisector(TPointF a, TPointF p, TPointF b) {
  TPointF m = MidPoint(a, b);
  TPointF n{-(b.y - a.y), b.x - a.x};
  float n2 = n.x * n.x + n.y * n.y;
  if (!(n2 >= kEqualTol)) return m;
  float t = FiniteOr(((p.x - m.x) * n.x + (p.y - m.y) * n.y) / n2, 0);
  return {m.x + t * n.x, m.y + t * n.y};
}

TPointF IsoscelesApex(TPointF a, TPointF guide, TPointF b) {
  // The line through the guide parallel to the base meets the bisector where the guide
  // projects onto it.
  return ProjectOnBisector(a, guide, b);
}

int ParallelogramCorner(TPointF a, TPointF b, TPointF c, TPointF& out) {
  float cross = (b.x - c.x) * (a.y - c.y) - (b.y - c.y) * (a.x - c.x);
  if (!(std::fabs(cross) >= kEqualTol)) return 0;
  TPointF d{a.x + b.x - c.x, a.y + b.y - c.y};
  if (!Finite(d)) return 0;
  out = d;
  return 1;
}

int TrapezoidCorner(TPointF& out, TPointF baseEnd, TPointF baseStart, TPointF top) {
  TPointF u;
  if (!UnitDirection(baseStart, baseEnd, u)) return 0;
  float cross = (baseEnd.x - baseStart.x) * (top.y - baseStart.y) -
                (baseEnd.y - baseStart.y) * (top.x - baseStart.x);
  if (!(std::fabs(cross) >= kEqualTol)) return 0;
  // Reflect the top point across the base's perpendicular bisector.
  TPointF m = MidPoint(baseStart, baseEnd);
  float t = (top.x - m.x) * u.x + (top.y - m.y) * u.y;
  TPointF d{top.x - 2 * t * u.x, top.y - 2 * t * u.y};
  if (!Finite(d)) return 0;
  out = d;
  return 1;
}

int TrapezoidTop(TPointF a, TPointF b, TPointF& nearA, TPointF& nearB, float topLength,
                 float height) {
  TPointF u;
  if (!UnitDirection(a, b, u)) return 0;
  TPointF r = RightNormal(u);
  TPointF m = MidPoint(a, b);
  TPointF c{m.x + height * r.x, m.y + height * r.y};
  float h = topLength / 2;
  TPointF pa{c.x - h * u.x, c.y - h * u.y};
  TPointF pb{c.x + h * u.x, c.y + h * u.y};
  if (!Finite(pa) || !Finite(pb)) return 0;
  nearA = pa;
  nearB = pb;
  return 1;
}

void RectAtCorner(std::vector<TPointF>& out, TPointF p, TPointF corner, float a, float b) {
  float w = corner.x > p.x ? -a : a;
  float h = corner.y > p.y ? -b : b;
  out = {{corner.x, corner.y},
         {corner.x + w, corner.y},
         {corner.x + w, corner.y + h},
         {corner.x, corner.y + h},
         {corner.x, corner.y}};
}

int RegularPolygon(TPointF first, TPointF centre, int n, std::vector<TPointF>& out) {
  out.clear();
  if (n < 1 || n > 65536) return 0;
  TPointF v{first.x - centre.x, first.y - centre.y};
  out.reserve(static_cast<std::size_t>(n) + 1);
  out.push_back(first);
  for (int k = 1; k < n; ++k) {
    float a = 2 * kPi * static_cast<float>(k) / static_cast<float>(n);
    float c = std::cos(a), s = std::sin(a);
    out.push_back({centre.x + (v.x * c - v.y * s), centre.y + (v.x * s + v.y * c)});
  }
  out.push_back(first);
  return n + 1;
}

int RoundStripOutline(TPointF a, float width, TPointF b, std::vector<TPointF>& out) {
  out.clear();
  TPointF u;
  if (!(width > 0) || !std::isfinite(width) || !PtDiffer(a, b) || !UnitDirection(a, b, u))
    return 0;
  TPointF r = RightNormal(u);
  float h = width / 2;
  TPointF as{a.x + width * r.x, a.y + width * r.y};
  TPointF bs{b.x + width * r.x, b.y + width * r.y};
  // Each end is a half circle about the middle of the strip's width, bulging outward.
  TPointF aTip{a.x + h * r.x - h * u.x, a.y + h * r.y - h * u.y};
  TPointF bTip{b.x + h * r.x + h * u.x, b.y + h * r.y + h * u.y};
  std::vector<TPointF> arc;
  out.push_back(bs);
  out.push_back(as);
  ArcThrough3Points(arc, 0, as, aTip, a);
  out.insert(out.end(), arc.begin() + 1, arc.end());
  out.push_back(b);
  ArcThrough3Points(arc, 0, b, bTip, bs);
  out.insert(out.end(), arc.begin() + 1, arc.end());
  return static_cast<int>(out.size());
}

// Sliding until clear.

namespace {

// Longest run of steps phase one takes; a copy that needs more is left where it came in.
constexpr int kMaxSlideSteps = 10000;
// Bisection stops when contact is bracketed within this distance.
constexpr float kSlideTolerance = 10;

struct TSlideSet {
  std::span<const std::span<const TPointF>> fixed;
  std::span<const std::span<TPointF>> moving;

  bool Crosses() const {
    for (auto f : fixed)
      for (auto m : moving)
        if (PolylineCrossesInside(f, m)) return true;
    return false;
  }
  void MoveAll(TPointF d) const {
    for (auto m : moving) MovePoints(m, d.x, d.y);
  }
};

// Number of steps of length stepLen after which no moving polygon can reach a fixed one.
int StepsToClear(const TSlideSet& set, float stepLen) {
  TBoxF fb{}, mb{};
  bool haveF = false, haveM = false;
  for (auto f : set.fixed) {
    if (f.empty()) continue;
    if (!haveF) BoundingBox(fb, f);
    else ExtendBox(fb, f);
    haveF = true;
  }
  for (auto m : set.moving) {
    if (m.empty()) continue;
    if (!haveM) BoundingBox(mb, m);
    else ExtendBox(mb, m);
    haveM = true;
  }
  if (!haveF || !haveM) return 1;
  float reach = Distance({fb.x0, fb.y0}, {fb.x1, fb.y1}) / 2 +
                Distance({mb.x0, mb.y0}, {mb.x1, mb.y1}) / 2 +
                Distance({(fb.x0 + fb.x1) / 2, (fb.y0 + fb.y1) / 2},
                         {(mb.x0 + mb.x1) / 2, (mb.y0 + mb.y1) / 2});
  float steps = reach / stepLen + 2;
  if (!(steps < static_cast<float>(kMaxSlideSteps))) return kMaxSlideSteps;
  return static_cast<int>(steps);
}

std::vector<std::vector<TPointF>> Snapshot(const TSlideSet& set) {
  std::vector<std::vector<TPointF>> copies;
  copies.reserve(set.moving.size());
  for (auto m : set.moving) copies.emplace_back(m.begin(), m.end());
  return copies;
}

// Puts the moving polygons at their snapshot moved by d.
void Restore(const TSlideSet& set, const std::vector<std::vector<TPointF>>& copies, TPointF d) {
  for (std::size_t i = 0; i < set.moving.size(); ++i) {
    std::copy(copies[i].begin(), copies[i].end(), set.moving[i].begin());
    if (d.x != 0 || d.y != 0) MovePoints(set.moving[i], d.x, d.y);
  }
}

int Slide(const TSlideSet& set, TPointF& offset) {
  const TPointF step = offset;
  const float stepLen = SqrtF(step.x * step.x + step.y * step.y);
  if (set.Crosses()) {
    if (!(stepLen > 0) || !std::isfinite(stepLen)) return 0;
    std::vector<std::vector<TPointF>> original = Snapshot(set);
    int limit = StepsToClear(set, stepLen);
    int k = 0;
    do {
      if (k == limit) {
        // Never got clear: put everything back as it came in.
        Restore(set, original, {0, 0});
        offset = step;
        return 0;
      }
      set.MoveAll(step);
      offset.x += step.x;
      offset.y += step.y;
      ++k;
    } while (set.Crosses());
  }

  // Back off toward contact by bisection. lo is a clear back-off, hi one assumed to cross.
  float total = SqrtF(offset.x * offset.x + offset.y * offset.y);
  if (!(total > 0) || !std::isfinite(total)) return 1;
  TPointF u{offset.x / total, offset.y / total};
  std::vector<std::vector<TPointF>> clear = Snapshot(set);
  auto placeAt = [&](float g) { Restore(set, clear, {-g * u.x, -g * u.y}); };
  float lo = 0, hi = total;
  for (int iter = 0; hi - lo >= kSlideTolerance && iter < 64; ++iter) {
    float g = (lo + hi) / 2;
    placeAt(g);
    if (set.Crosses()) hi = g;
    else lo = g;
  }
  // End at the last clear position, never at a crossing trial.
  placeAt(lo);
  offset.x -= lo * u.x;
  offset.y -= lo * u.y;
  return 1;
}

}  // namespace

int SlideUntilClear(std::span<const TPointF> fixed, std::span<TPointF> moving, TPointF& offset) {
  const std::span<const TPointF> f[] = {fixed};
  const std::span<TPointF> m[] = {moving};
  return Slide({f, m}, offset);
}

int SlideCopiesUntilClear(std::span<const TPointF> fixed1, std::span<const TPointF> fixed2,
                          std::span<const TPointF> fixed3, std::span<TPointF> moving1,
                          std::span<TPointF> moving2, std::span<TPointF> moving3,
                          TPointF& offset) {
  const std::span<const TPointF> f[] = {fixed1, fixed2, fixed3};
  const std::span<TPointF> m[] = {moving1, moving2, moving3};
  return Slide({f, m}, offset);
}

/*
 * Turns circles, arcs, ellipses and corner fillets into point lists, and tests whether outlines
 * are round. A three-point arc passes through CircleFrom3Points for its centre, ArcSweep for the
 * signed angle between the vectors from that centre, and ArcPolyline, which turns the start vector
 * in steps bounded by ArcSteps. Builders that know their end points write them over the computed
 * ones, because the trip through the centre rounds. Many tests are written negated so that NaN
 * takes the degenerate branch. The corner code shares one current rotation with the transform
 * helpers, so the order of its rotation calls matters.
 */
#include "geometry/arcs.h"

#include <cmath>

#include "geometry/intersect.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/polygon.h"
#include "geometry/shapes.h"
#include "geometry/transform.h"

namespace {

constexpr float kTwoPi = 2 * kPi;

// Direction of v from the origin, in [0, 2π).
float DirectionFull(TPointF v) {
  float a = Atan2F(v.y, v.x);
  if (a < 0) a += kTwoPi;
  // A tiny negative angle plus a full turn rounds to the full turn itself in float; folding it to
  // 0 keeps the range half-open, which ArcSweep's comparisons rely on.
  if (a >= kTwoPi) a = 0;
  return a;
}

bool Finite(TPointF p) { return std::isfinite(p.x) && std::isfinite(p.y); }

TPointF Relative(TPointF p, TPointF origin) { return {p.x - origin.x, p.y - origin.y}; }

// Arc length minus chord of one of n segments of a quarter circle, less the 0.5 target.
float QuarterChordError(float r, int n) {
  // The quarter arc is r·π/2 long and each segment spans (π/2)/n, so its chord is 2r·sin((π/4)/n).
  // For r = 100 and n = 3 that is 52.36 − 51.76 − 0.5, about 0.1, still too coarse; n = 4 gives
  // about −0.25.
  float q = r * kPi / 2;
  float nf = static_cast<float>(n);
  return q / nf - 2 * r * std::sin((kPi / 4) / nf) - 0.5f;
}

// Unit vector of v, or none when v has no usable length.
bool UnitOf(TPointF v, TPointF& u) {
  float len = SqrtF(v.x * v.x + v.y * v.y);
  // The negated test also turns away a NaN length, so the division below has a positive finite
  // divisor.
  if (!(len > 0) || !std::isfinite(len)) return false;
  u = {v.x / len, v.y / len};
  return Finite(u);
}

}  // namespace

float CircleFrom3Points(TPointF a, TPointF b, TPointF c, TPointF& centre) {
  // Work relative to a so that large coordinates do not swamp the squares.
  float bx = b.x - a.x, by = b.y - a.y;
  float cx = c.x - a.x, cy = c.y - a.y;
  float det = bx * cy - by * cx;
  // det is twice the signed area of the triangle, so near-collinear points end here, and NaN does
  // too.
  if (!(std::fabs(det) >= kEqualTol)) return 0;
  float b2 = bx * bx + by * by;
  float c2 = cx * cx + cy * cy;
  float d = 2 * det;
  // Solves the two perpendicular bisector equations by Cramer's rule. For a = (0,0), b = (2,0), c
  // = (0,2): det = 4, d = 8, b2 = c2 = 4, so the centre is (8/8, 8/8) = (1,1).
  TPointF rel{(cy * b2 - by * c2) / d, (bx * c2 - cx * b2) / d};
  TPointF m{a.x + rel.x, a.y + rel.y};
  if (!Finite(m)) return 0;
  float r = Distance(a, m);
  if (!std::isfinite(r)) return 0;
  centre = m;
  return r;
}

float ArcSweep(TPointF end, TPointF middle, TPointF start) {
  float S = DirectionFull(start);
  float M = DirectionFull(middle);
  float E = DirectionFull(end);
  // The cases sort by which of the three directions comes first. Rising S, M, E runs
  // counter-clockwise without crossing angle 0; the next test is the counter-clockwise arc that
  // crosses it. For S = 350°, M = 10°, E = 30° the second gives 360 − 320 = 40°. The last two are
  // the clockwise mirror cases: S = 90°, M = 45°, E = 0° gives −90°.
  if (S <= M && M <= E) return E - S;
  if ((S >= E && S <= M) || (M <= E && S >= E)) return kTwoPi - (S - E);
  if (M >= E && S >= M) return -(S - E);
  if ((S >= M && S <= E) || (S <= E && M >= E)) return -(kTwoPi - (E - S));
  // The four tests cover all six orders of three real angles, so only a NaN direction gets this
  // far.
  return -0.0f;
}

namespace {

// The arc's centre into c and its signed sweep; 0 when the points are collinear.
float SweepAndCentre(const TThreePointArc& arc, TPointF& c) {
  if (CircleFrom3Points(arc.start, arc.middle, arc.end, c) == 0) return 0;
  const float sweep = ArcSweep(Relative(arc.end, c), Relative(arc.middle, c), Relative(arc.start, c));
  return std::isfinite(sweep) ? sweep : 0.0f;
}

}  // namespace

bool PieceCircle(double sx, double sy, double mx, double my, double ex, double ey, TCircleD& circle) {
  // Relative to the start, so that large coordinates do not swamp the squares.
  const double bx = mx - sx, by = my - sy, cx = ex - sx, cy = ey - sy;
  const double chord = std::hypot(cx, cy);
  const double qx = cx / 2 - bx, qy = cy / 2 - by;  // from the middle to the ends' midpoint
  double ox = 0, oy = 0;
  if (std::hypot(qx, qy) > chord) {
    // On the line middle + t q, as far from the middle as from the start.
    const double along = -(qx * bx + qy * by);
    if (along == 0) return false;
    // Setting |b + t·q| equal to |t·q| and solving for t gives this quotient. With s = e = (0,0)
    // and m = (10,0), q is (−10,0), along is 100 and t is 0.5, so the centre is (5,0) and the
    // radius 5.
    const double t = (bx * bx + by * by) / (2 * along);
    ox = bx + t * qx;
    oy = by + t * qy;
  } else {
    const double det = 2 * (bx * cy - by * cx);
    if (det == 0) return false;
    const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    ox = (cy * b2 - by * c2) / det;
    oy = (bx * c2 - cx * b2) / det;
  }
  const double r = std::hypot(ox, oy);
  // NaN slips through the equality tests above and is stopped here, before circle is written.
  if (!std::isfinite(r) || !(r > 0)) return false;
  circle = {sx + ox, sy + oy, r};
  return true;
}

float ThreePointSweep(const TThreePointArc& arc) {
  TPointF c;
  return SweepAndCentre(arc, c);
}

std::vector<TThreePointArc> SplitArc(const TThreePointArc& arc, int parts) {
  TPointF c;
  // With fewer than two parts the centre is never computed, which is fine because the arc is
  // returned before c is used.
  const float sweep = parts < 2 ? 0.0f : SweepAndCentre(arc, c);
  if (sweep == 0) return {arc};
  const TPointF v = Relative(arc.start, c);
  // The point at a share of the sweep, turned from the start vector directly.
  auto at = [&](int half) {
    // The argument counts half parts: even values are the joints, odd ones the middles. With 2
    // parts and a sweep of π, at(1) is turned by π/4, at(2) by π/2 and at(3) by 3π/4.
    const float a = sweep * static_cast<float>(half) / static_cast<float>(2 * parts);
    const float cs = std::cos(a), sn = std::sin(a);
    return TPointF{c.x + (v.x * cs - v.y * sn), c.y + (v.x * sn + v.y * cs)};
  };
  std::vector<TThreePointArc> out;
  out.reserve(static_cast<std::size_t>(parts));
  TPointF from = arc.start;
  for (int k = 0; k < parts; ++k) {
    const TPointF to = k + 1 == parts ? arc.end : at(2 * k + 2);
    out.push_back({from, at(2 * k + 1), to});
    // Each piece starts on the very value the previous one ended on, so the joints match exactly.
    from = to;
  }
  return out;
}

float CentreArcSweep(float startAngle, float endAngle, bool clockwise) {
  float sweep = endAngle - startAngle;
  if (clockwise && sweep > 0.0f) {
    // From 0 to 3π/2 clockwise, rest is 3π/2 and the sweep becomes −π/2. A remainder of 0 would
    // give no arc, so it counts as one whole turn back.
    const float rest = std::fmod(sweep, kTwoPi);
    sweep = rest > 0.0f ? rest - kTwoPi : -kTwoPi;
  }
  return sweep;
}

int ArcSegmentCount(float radius) {
  if (!(radius > 0) || !std::isfinite(radius)) return 2;
  int lo = 1;
  int hi = 2;
  // Doubling brackets the answer: lo ends as a count that is too coarse (or the untested 1), hi as
  // one that is fine enough. The bisection keeps that rule. For radius 100, 2 is too coarse and 4
  // is enough; testing 3 moves lo up, and 4 is returned.
  while (QuarterChordError(radius, hi) > 0) {
    if (hi >= kMaxQuarterSegments) return kMaxQuarterSegments;
    lo = hi;
    hi = 2 * lo;
  }
  while (hi - lo > 1) {
    int mid = (lo + hi) / 2;
    float err = QuarterChordError(radius, mid);
    if (std::fabs(err) < 1e-9f) return mid;
    if (err > 0) lo = mid;
    else hi = mid;
  }
  return hi;
}

TPointF PointAtDistanceOnSegment(TPointF p, TPointF a, TPointF b, float d) {
  float dx = b.x - a.x, dy = b.y - a.y;
  float ex = a.x - p.x, ey = a.y - p.y;
  float qa = dx * dx + dy * dy;
  if (!(qa >= kEqualTol)) return a;
  // Coefficients of |a + t(b − a) − p|² = d² as a quadratic in t. With p = a = (0,0), b = (10,0),
  // d = 5: qa = 100, qb = 0, qc = −25, root = 100 and t = 0.5, the point (5,0).
  float qb = 2 * (ex * dx + ey * dy);
  float qc = ex * ex + ey * ey - d * d;
  float disc = qb * qb - 4 * qa * qc;
  float root = SqrtF(disc);  // 0 for a negative discriminant: the nearest approach
  float t = (-qb + root) / (2 * qa);
  // The smaller root is not checked against [0, 1], so the result may lie on the segment's
  // extension.
  if (!(t >= 0 && t <= 1)) t = (-qb - root) / (2 * qa);
  t = FiniteOr(t, 0);
  return {a.x + t * dx, a.y + t * dy};
}

int ArcSteps(float sweep, float radius, float step) {
  float turn = std::fabs(FiniteOr(sweep, 0));
  float nf;
  if (step > 0) {
    nf = turn * radius / step + 0.5f;
  } else {
    // This is half the angle of one ArcSegmentCount segment, so arcs get twice that density:
    // radius 100 has count 4, a step of π/16 and 32 segments in a full circle.
    float angularStep = (kPi / 4) / static_cast<float>(ArcSegmentCount(radius));
    nf = turn / angularStep + 0.5f;
  }
  if (!(nf >= 1)) return 1;  // also NaN
  // The limit must be applied before the cast, since converting a float beyond int's range is
  // undefined.
  if (nf >= static_cast<float>(kMaxArcSegments)) return kMaxArcSegments;
  return static_cast<int>(nf);
}

int ArcPolyline(TPointF centre, std::vector<TPointF>& out, float sweep, float radius, float step,
                TPointF start) {
  const int n = ArcSteps(sweep, radius, step);
  // n is at least 1, so the division is always defined. centre and start are copies and may have
  // come from out.
  float delta = FiniteOr(sweep, 0) / static_cast<float>(n);
  out.clear();
  out.reserve(static_cast<std::size_t>(n) + 1);
  out.push_back({centre.x + start.x, centre.y + start.y});
  // Each point from the start vector directly, so the radius does not drift along the arc.
  for (int k = 1; k <= n; ++k) {
    float a = delta * static_cast<float>(k);
    float c = std::cos(a), s = std::sin(a);
    out.push_back({centre.x + (start.x * c - start.y * s), centre.y + (start.x * s + start.y * c)});
  }
  return n + 1;
}

int ArcFromAngles(std::vector<TPointF>& out, TPointF centre, float radius, float startAngle,
                  float endAngle, float step) {
  TPointF v{radius, 0};
  SetRotation(v, startAngle);
  return ArcPolyline(centre, out, endAngle - startAngle, radius, step, v);
}

int ArcThrough3Points(std::vector<TPointF>& out, float step, TPointF start, TPointF middle,
                      TPointF end) {
  TPointF c;
  float r = CircleFrom3Points(start, middle, end, c);
  if (r == 0) {
    out.assign({start, PtDiffer(end, start) ? end : middle});
    // Callers get the point count, and here it is 2 without ArcPolyline having run.
    return 2;
  }
  TPointF vs{start.x - c.x, start.y - c.y};
  TPointF vm{middle.x - c.x, middle.y - c.y};
  TPointF ve{end.x - c.x, end.y - c.y};
  int n = ArcPolyline(c, out, ArcSweep(ve, vm, vs), r, step, vs);
  // The ends are the given points, not their round trip through the centre.
  out.front() = start;
  out.back() = end;
  return n;
}

int TwoPointArc(std::vector<TPointF>& out, TPointF start, TPointF end, TPointF& guide) {
  if (!PtDiffer(start, end)) {
    guide = start;
    out.assign({start, end});
    return 2;
  }
  TPointF m = MidPoint(start, end);
  // The guide only picks the centre's place along the bisector. The chord's midpoint then serves
  // as the arc's middle direction, and seen from a centre off the chord it lies on the shorter
  // side.
  TPointF c = ProjectOnBisector(start, guide, end);
  guide = c;
  TPointF vs{start.x - c.x, start.y - c.y};
  TPointF vm{m.x - c.x, m.y - c.y};
  TPointF ve{end.x - c.x, end.y - c.y};
  // Half the chord is passed as the radius and affects only the number of segments; the true
  // radius is the length of vs.
  int count = ArcPolyline(c, out, ArcSweep(ve, vm, vs), Distance(start, end) / 2, 0, vs);
  out.front() = start;
  out.back() = end;
  return count;
}

int EllipsePolygon(std::vector<TPointF>& out, float width, float height) {
  if (!(width >= 40) || !std::isfinite(width)) width = 40;
  if (!(height >= 40) || !std::isfinite(height)) height = 40;
  float rx = width / 2, ry = height / 2;
  int j = ArcSegmentCount(rx);
  // First quarter from (rx, 0) to (0, ry); the others are its mirror images, walked so that
  // the polygon runs counter-clockwise: (−x, y) backwards, (−x, −y), (x, −y) backwards.
  std::vector<TPointF> q(static_cast<std::size_t>(j) + 1);
  float stepAngle = (kPi / 2) / static_cast<float>(j);
  for (int k = 0; k <= j; ++k) {
    float a = stepAngle * static_cast<float>(k);
    q[k] = {rx * std::cos(a), ry * std::sin(a)};
  }
  // The axis points are set exactly, because cos of the float π/2 is not quite 0 and the mirrored
  // quarters would not meet cleanly.
  q[0] = {rx, 0};
  q[j] = {0, ry};
  out.clear();
  out.reserve(4 * static_cast<std::size_t>(j) + 1);
  for (int k = 0; k <= j; ++k) out.push_back(q[k]);
  // Each mirrored run leaves out the axis point it shares with the run before, giving (j + 1) + 3j
  // points. The smallest ellipse has radius 20 and j = 2, hence 9 points.
  for (int k = j - 1; k >= 0; --k) out.push_back({-q[k].x, q[k].y});
  for (int k = 1; k <= j; ++k) out.push_back({-q[k].x, -q[k].y});
  for (int k = j - 1; k >= 0; --k) out.push_back({q[k].x, -q[k].y});
  // The mirrored last point has y = −0, so copying the first closes the polygon bit for bit.
  out.back() = out.front();
  return 4 * j + 1;
}

int QuarterEllipse(std::vector<TPointF>& out, float a, float b) {
  float ra = std::fabs(a), rb = std::fabs(b);
  // Only |a| sets the density; a much larger |b| does not add points.
  int e = ArcSegmentCount(ra);
  float sx = a < 0 ? -1.0f : 1.0f;
  float sy = b < 0 ? -1.0f : 1.0f;
  float stepAngle = (kPi / 2) / static_cast<float>(e);
  // y is |b|·sin directly: the circle of radius |a| scaled by |b|/|a|, without dividing by a.
  out.clear();
  out.reserve(static_cast<std::size_t>(e) + 1);
  for (int k = 0; k <= e; ++k) {
    float ang = stepAngle * static_cast<float>(k);
    float c = k == e ? 0.0f : std::cos(ang);
    float s = k == 0 ? 0.0f : (k == e ? 1.0f : std::sin(ang));
    out.push_back({sx * (ra * c), sy * (rb * s)});
  }
  return e + 1;
}

int FilletTangents(TPointF& d1, TPointF& corner, TPointF& d2, float radius, TPointF s1, TPointF s2,
                   TPointF& centre, float& length) {
  corner = s1;
  TPointF u1, u2, bisector;
  bool ok = UnitOf({d1.x - s1.x, d1.y - s1.y}, u1) && UnitOf({d2.x - s2.x, d2.y - s2.y}, u2);
  // The corner's bisector; none when the lines run straight on.
  TPointF sum{u1.x + u2.x, u1.y + u2.y};
  // Opposite unit vectors cancel, so a straight run through the corner has a sum near zero and no
  // usable bisector.
  ok = ok && std::fabs(sum.x) + std::fabs(sum.y) > 1e-6f && UnitOf(sum, bisector);
  float half = ok ? AngleBetween(s1, d1, s2, d2) / 2 : 0.0f;
  float tanHalf = std::tan(half);
  float sinHalf = std::sin(half);
  // Lines that run the same way have no fillet: its tangent length would be infinite.
  ok = ok && tanHalf > kEqualTol && sinHalf > kEqualTol;
  float len = ok ? radius / tanHalf : 0.0f;
  float dist = ok ? radius / sinHalf : 0.0f;
  if (!ok || !std::isfinite(len) || !std::isfinite(dist)) {
    length = 0;
    d1 = d2 = centre = s1;
    return 0;
  }
  length = len;
  // For a right angle with radius 2, tan is 1 and sin about 0.707: the tangent points lie 2 along
  // each line and the centre 2.83 along the bisector, at (2,2) from the corner.
  d1 = {s1.x + u1.x * len, s1.y + u1.y * len};
  d2 = {s2.x + u2.x * len, s2.y + u2.y * len};
  centre = {corner.x + bisector.x * dist, corner.y + bisector.y * dist};
  return 1;
}

int CornerFilletPoints(TCornerFillet& f) {
  auto directionPoint = [](std::span<const TPointF> l) {
    return l.size() >= 3 ? MidPoint(l[1], l[2]) : l[1];
  };
  if (f.line1.size() < 2 || f.line2.size() < 2) {
    TPointF p = f.line1.empty() ? TPointF{} : f.line1[0];
    f.tangent1 = f.tangent2 = f.centre = p;
    f.length = 0;
    return 0;
  }
  TPointF d1 = directionPoint(f.line1);
  TPointF d2 = directionPoint(f.line2);
  TPointF corner;
  int r = FilletTangents(d1, corner, d2, f.radius, f.line1[0], f.line2[0], f.centre, f.length);
  int index = 0;
  // FilletTangents has moved d1 and d2 along straight directions. Those are dropped for points
  // measured along the lines themselves, which may bend within the tangent length.
  f.tangent1 = PointAtLength(f.line1, f.length, index);
  f.tangent2 = PointAtLength(f.line2, f.length, index);
  return r;
}

int NearestSegmentsCorner(std::span<const TPointF> line1, std::span<const TPointF> line2,
                          TPointF& corner, TPointF& foot1, TPointF p, TPointF& foot2) {
  if (line1.size() < 2 || line2.size() < 2) {
    foot1 = foot2 = corner = p;
    return 0;
  }
  foot1 = p;
  int i1 = NearestOnPolyline(foot1, line1);
  foot2 = p;
  int i2 = NearestOnPolyline(foot2, line2);
  IsLeftOfPolylineAt(i1, line1, p);
  IsLeftOfPolylineAt(i2, line2, p);
  if (IntersectLines(line1[i1], line1[i1 + 1], corner, line2[i2], line2[i2 + 1])) return 1;
  corner = MidPoint(foot1, foot2);
  return 0;
}

int CornerConicArc(TPointF t1, TPointF t2, TPointF corner, std::vector<TPointF>& out) {
  // The corner frame: corner at the origin, corner → t1 along +x.
  float angle = SegmentAngle(corner, t1);
  TPointF r1{t1.x - corner.x, t1.y - corner.y};
  TPointF r2{t2.x - corner.x, t2.y - corner.y};
  if (angle != 0) {
    // SetRotation turns r1 and leaves that rotation current, and RotateVector applies the same one
    // to r2, so this order must stay.
    SetRotation(r1, -angle);
    RotateVector(r2);
  }
  float a = r1.x;
  float e = r2.x, b = r2.y;
  if (!(a >= kEqualTol) || !(std::fabs(b) >= kEqualTol)) {
    // t2 on the line of corner–t1, or t1 on the corner: no corner to round.
    SetRotationToSegment(corner, t1);
    out.assign({t2, t1});
    return 2;
  }
  // The quarter runs from (−a,0) to (0,−b). The shift makes it (0,b) to (a,0), and the shear adds
  // e·y/b to x, moving the first point to (e,b), which is t2, and leaving t1 in place. The guard
  // above keeps b from being 0.
  int n = QuarterEllipse(out, -a, -b);
  for (TPointF& q : out) {
    q.x += a;
    q.y += b;
    q.x = FiniteOr(q.x + e * q.y / b, q.x);
  }
  SetRotationToSegment(corner, t1);
  // The rotation goes about the origin, so it has to come before the move to the corner.
  RotatePoints({0, 0}, out);
  MovePoints(out, corner.x, corner.y);
  return n;
}

int AllWithinCircle(std::span<const TPointF> points, float radius, float tolerance, float cx,
                    float cy) {
  for (const TPointF& p : points)
    if (!(std::fabs(Distance(p, {cx, cy}) - radius) <= tolerance)) return 0;
  return 1;
}

int IsSmallCircle(std::span<const TPointF> points, TPointF& centre, float& size, float maxSize,
                  float maxDistance) {
  if (points.empty()) return 0;
  TBoxF box;
  BoundingBox(box, points);
  centre = {(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
  size = ((box.x1 - box.x0) + (box.y1 - box.y0)) / 2;
  // centre and size are already written here, so a caller sees them even when the outline is
  // refused.
  if (size > maxSize) return 0;
  bool near = true;
  for (const TPointF& p : points)
    if (!(Distance(p, centre) <= maxDistance)) {
      near = false;
      break;
    }
  if (near) return 1;
  // Catches rings whose points lie beyond maxDistance: with size 300 and maxDistance 100, a point
  // at 130 fails the first test but is within 50 of radius 150.
  return AllWithinCircle(points, size / 2, 50, centre.x, centre.y);
}

#include "geometry/refine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "geometry/arcs.h"
#include "geometry/intersect.h"
#include "geometry/measures.h"

namespace {

// 9/16 (a + b) - 1/16 (am + bp) on one axis. Both weights are exact in float. Coordinates
// near the float range could overflow in the phantoms; the plain midpoint stands in then.
float FourPoint(float am, float a, float b, float bp) {
  float v = 0.5625f * (a + b) - 0.0625f * (am + bp);
  return FiniteOr(v, a / 2 + b / 2);
}

TPointF FourPoint(TPointF am, TPointF a, TPointF b, TPointF bp) {
  return {FourPoint(am.x, a.x, b.x, bp.x), FourPoint(am.y, a.y, b.y, bp.y)};
}

// The linear phantom beyond `end`, continuing the segment from `inner`.
TPointF Phantom(TPointF end, TPointF inner) {
  return {FiniteOr(2 * end.x - inner.x, end.x), FiniteOr(2 * end.y - inner.y, end.y)};
}

// The vertex angle at v[i]: pi at a straight vertex, small at a spike.
float AngleAt(std::span<const TVertex> v, int i) {
  return VectorAngle(v[i].Pt(), v[i + 1].Pt(), v[i].Pt(), v[i - 1].Pt());
}

// The tangency allowance between neighbouring pieces.
constexpr float kTangencyTol = 20;

// What the next candidate arc must join: nothing yet, a straight piece's line, or a circle.
struct TPrevPiece {
  enum Kind { kNone, kLine, kArc } kind = kNone;
  TPointF a, b;        // a straight piece's ends
  TPointF centre;      // an arc's circle
  float radius = 0;
};

bool JoinsTangentially(const TPrevPiece& prev, TPointF centre, float r) {
  switch (prev.kind) {
    case TPrevPiece::kNone:
      return true;
    case TPrevPiece::kLine:
      return std::fabs(PointLineDistance(prev.a, centre, prev.b) - r) <= kTangencyTol;
    case TPrevPiece::kArc: {
      const float d = Distance(prev.centre, centre);
      return std::fabs(d - std::fabs(prev.radius - r)) <= kTangencyTol ||
             std::fabs(d - (prev.radius + r)) <= kTangencyTol;
    }
  }
  return false;
}

// How far a straight piece may pass from a point it passes over: the tolerance a line's
// rendered points are simplified to, so that every corner of a drawn line ends a piece.
constexpr double kStraightTol = 1.0;

// Whether points[a..j] may be one straight piece: every point between lies within tol of
// the segment points[a] -> points[j] (of the point itself when the two coincide).
bool StraightFollows(std::span<const TPointF> points, int a, int j, double tol) {
  const double ax = points[a].x, ay = points[a].y;
  const double dx = points[j].x - ax, dy = points[j].y - ay;
  const double len2 = dx * dx + dy * dy;
  for (int i = a + 1; i < j; ++i) {
    const double px = points[i].x - ax, py = points[i].y - ay;
    const double t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0.0;
    const double ox = px - t * dx, oy = py - t * dy;
    if (!(ox * ox + oy * oy <= tol * tol)) return false;
  }
  return true;
}

// A candidate arc: its middle and circle.
struct TFitArc {
  TPointF middle;
  TCircleD circle;
};

// What ArcFollows finds of a candidate.
enum TArcTest { kArcRefused, kArcFits, kArcNoCircle };

// Whether points[a..b] may be one arc piece; out receives its middle (the crossing of the
// chord's perpendicular bisector) and its circle (PieceCircle, as the G-code writer takes
// it). The ends must differ; every point must lie within tol of the circle, and with
// segments the midpoint of every segment too, so that the arc stays within tol of the
// polyline between its points; the points must go one way round the centre, less than a
// turn; and the arc must join the previous piece tangentially. kArcNoCircle when the three
// points lie on a line (in float, as the first few of a dense arc can).
TArcTest ArcFollows(std::span<const TPointF> points, int a, int b, double tol, bool segments, const TPrevPiece& prev,
                    TFitArc& out) {
  const TPointF s = points[a], e = points[b];
  if (!PtDiffer(s, e)) return kArcRefused;
  const std::span<const TPointF> candidate = points.subspan(a, b - a + 1);
  const TPointF m = BisectorCrossing(candidate);
  if (!std::isfinite(m.x) || !std::isfinite(m.y)) return kArcRefused;
  TCircleD c;
  // The way round: the sign of the turn from the start through the middle to the end.
  const double turn = (static_cast<double>(m.x) - s.x) * (static_cast<double>(e.y) - s.y) -
                      (static_cast<double>(m.y) - s.y) * (static_cast<double>(e.x) - s.x);
  if (turn == 0 || !PieceCircle(s.x, s.y, m.x, m.y, e.x, e.y, c)) return kArcNoCircle;
  const double way = turn > 0 ? 1 : -1;
  // Radial vectors from the centre; the start's direction marks a whole turn.
  const double s0x = s.x - c.cx, s0y = s.y - c.cy;
  double px = s0x, py = s0y;
  bool pastHalf = false;
  // A step may go back by float noise only.
  const double back = -1e-3 * tol * c.r;
  for (std::size_t i = 1; i < candidate.size(); ++i) {
    const double qx = candidate[i].x - c.cx, qy = candidate[i].y - c.cy;
    if (!(std::fabs(std::sqrt(qx * qx + qy * qy) - c.r) <= tol)) return kArcRefused;
    if (segments && !(std::fabs(std::sqrt((px + qx) * (px + qx) + (py + qy) * (py + qy)) / 2 - c.r) <= tol))
      return kArcRefused;
    if (way * (px * qy - py * qx) < back) return kArcRefused;
    const double side = way * (s0x * qy - s0y * qx), ahead = s0x * qx + s0y * qy;
    if (!pastHalf && side < 0) {
      if (ahead > 0) return kArcRefused;  // behind the start
      pastHalf = true;
    } else if (pastHalf && side > 0 && ahead > 0) {
      return kArcRefused;  // round past the start again
    }
    px = qx;
    py = qy;
  }
  if (!JoinsTangentially(prev, {static_cast<float>(c.cx), static_cast<float>(c.cy)}, static_cast<float>(c.r)))
    return kArcRefused;
  out = {m, c};
  return kArcFits;
}

// The largest end in [good, last] for which fits holds, given that it holds at good: ends
// are tried at doubling distances and then halved between the last that fits and the first
// that does not, so that a stretch of m points costs O(m log m) tests of its points.
template <class Fits>
int FarthestEnd(int good, int last, Fits&& fits) {
  int bad = last + 1;
  for (int step = 1; good + step <= last; step *= 2) {
    if (!fits(good + step)) {
      bad = good + step;
      break;
    }
    good += step;
  }
  if (bad == last + 1 && good < last) {
    if (fits(last)) return last;
    bad = last;
  }
  while (bad - good > 1) {
    const int mid = good + (bad - good) / 2;
    if (fits(mid)) good = mid;
    else bad = mid;
  }
  return good;
}

}  // namespace

int SubdivideFourPoint(std::vector<TVertex>& vertices, int first, int last, int rounds) {
  const int count = static_cast<int>(vertices.size());
  if (rounds < 1 || first < 0 || last >= count || last <= first) return 0;
  const int64_t segments = last - first;
  // The range grows to segments * 2^rounds; refuse before anything overflows.
  int64_t grown = segments;
  for (int r = 0; r < rounds; ++r) {
    grown *= 2;
    if (count - segments + grown > kMaxRefinedVertices) return 0;
  }
  const bool atStart = first == 0;
  const bool atEnd = last == count - 1;
  const TPointF before = atStart ? TPointF{} : vertices[first - 1].Pt();
  const TPointF after = atEnd ? TPointF{} : vertices[last + 1].Pt();

  std::vector<TVertex> cur(vertices.begin() + first, vertices.begin() + last + 1);
  std::vector<TVertex> next;
  for (int r = 0; r < rounds; ++r) {
    const int m = static_cast<int>(cur.size());  // points, m - 1 segments
    // The phantoms follow the current end segments, so the spacing stays even.
    const TPointF am = atStart ? Phantom(cur[0].Pt(), cur[1].Pt()) : before;
    const TPointF bp = atEnd ? Phantom(cur[m - 1].Pt(), cur[m - 2].Pt()) : after;
    next.assign(static_cast<std::size_t>(2 * m - 1), TVertex{});
    for (int i = 0; i < m; ++i) next[2 * i] = cur[i];
    for (int i = 0; i + 1 < m; ++i) {
      TPointF a0 = i == 0 ? am : cur[i - 1].Pt();
      TPointF b1 = i + 2 == m ? bp : cur[i + 2].Pt();
      next[2 * i + 1] = MakeVertex(FourPoint(a0, cur[i].Pt(), cur[i + 1].Pt(), b1));
    }
    cur.swap(next);
  }
  const int added = static_cast<int>(cur.size()) - (last - first + 1);
  vertices.insert(vertices.begin() + last, static_cast<std::size_t>(added), TVertex{});
  std::copy(cur.begin(), cur.end(), vertices.begin() + first);
  return added;
}

int SubdivideRange(int& first, int& last, int rounds, std::vector<TVertex>& vertices) {
  if (rounds <= 0) return 0;
  if (first > last) std::swap(first, last);
  const bool whole = first == last;
  const int f = whole ? 0 : first;
  const int l = whole ? static_cast<int>(vertices.size()) - 1 : last;
  const int added = SubdivideFourPoint(vertices, f, l, rounds);
  if (added <= 0) return 0;
  first = f;
  last = l + added;
  return 1;
}

TPointF SubdivisionMidpoint(std::span<const TVertex> vertices, int index) {
  const int count = static_cast<int>(vertices.size());
  if (count == 0) return {};
  if (count == 1) return vertices[0].Pt();
  index = std::clamp(index, 1, count - 1);
  const TPointF a = vertices[index - 1].Pt();
  const TPointF b = vertices[index].Pt();
  const float len = Distance(a, b);

  // An outer neighbour keeps its direction but takes the middle segment's length; a
  // missing or zero-length neighbour segment gives the linear phantom instead.
  auto outer = [len](TPointF end, TPointF inner, const TVertex* neighbour) {
    if (neighbour != nullptr) {
      const TPointF n = neighbour->Pt();
      const float nlen = Distance(end, n);
      if (nlen > 0.0f) {
        const float s = len / nlen;
        TPointF p{end.x + (n.x - end.x) * s, end.y + (n.y - end.y) * s};
        if (p.x - p.x == 0.0f && p.y - p.y == 0.0f) return p;
      }
    }
    return Phantom(end, inner);
  };
  const TPointF left = outer(a, b, index >= 2 ? &vertices[index - 2] : nullptr);
  const TPointF right = outer(b, a, index + 1 < count ? &vertices[index + 1] : nullptr);
  return FourPoint(left, a, b, right);
}

float SharpestVertex(std::span<const TVertex> vertices, int first, int last, int& index) {
  const int count = static_cast<int>(vertices.size());
  if (first > last) std::swap(first, last);
  first = std::max(first, 0);
  last = std::min(last, count - 1);
  index = std::clamp(first, 0, std::max(count - 1, 0));
  float best = kPi;
  bool found = false;
  for (int i = first + 1; i <= last - 1; ++i) {
    const float a = AngleAt(vertices, i);
    if (!found || a < best) {
      best = a;
      index = i;
      found = true;
    }
  }
  return best;
}

int FairVertexRange(std::span<TVertex> vertices, int first, int last, float limit) {
  const int count = static_cast<int>(vertices.size());
  if (first > last) std::swap(first, last);
  first = std::max(first, 0);
  last = std::min(last, count - 1);
  const int inner = last - first - 1;
  if (inner < 1) return 1;

  // Angles of the inner vertices, kept up to date as vertices move: a move changes only
  // the moved vertex and its two neighbours.
  std::vector<float> angle(static_cast<std::size_t>(count), kPi);
  float sum = 0;
  for (int i = first + 1; i < last; ++i) {
    angle[i] = AngleAt(vertices, i);
    sum += angle[i];
  }
  float threshold = sum / static_cast<float>(inner);
  if (limit < threshold) threshold = limit;

  // Rounding can hold the sharpest angle just below the threshold for ever; the step cap
  // bounds the work on such ranges.
  const int64_t maxSteps = static_cast<int64_t>(inner) * kFairStepsPerVertex;
  for (int64_t step = 0; step < maxSteps; ++step) {
    int sharpest = -1;
    float best = kPi;
    for (int i = first + 1; i < last; ++i) {
      if (angle[i] < best) {
        best = angle[i];
        sharpest = i;
      }
    }
    if (sharpest < 0 || best > threshold) break;
    TVertex& v = vertices[sharpest];
    const TPointF m = MidPoint(vertices[sharpest - 1].Pt(), vertices[sharpest + 1].Pt());
    const float nx = v.x + (m.x - v.x) / 8;
    const float ny = v.y + (m.y - v.y) / 8;
    if (nx - nx != 0.0f || ny - ny != 0.0f) break;  // coordinates at the float range's edge
    v.x = nx;
    v.y = ny;
    for (int i = std::max(sharpest - 1, first + 1); i <= std::min(sharpest + 1, last - 1); ++i)
      angle[i] = AngleAt(vertices, i);
  }
  return 1;
}

int IsNearlyStraight(std::span<const TPointF> points, float tolerance) {
  const int count = static_cast<int>(points.size());
  if (count == 0) return 0;
  const TPointF a = points.front();
  const TPointF b = points.back();
  if (a.x == b.x && a.y == b.y) return 0;
  int off = 0;
  for (int j = 1; j < count - 2; j += 2)
    if (PointLineDistance(a, points[j], b) >= tolerance) ++off;
  return off <= count / 20;
}

int ReduceToMidpoints(std::span<TPointF> points, float tolerance) {
  const int n = static_cast<int>(points.size());
  if (n < 3) return 0;
  int written = 0;
  int i = 2;
  while (true) {
    const TPointF m1 = MidPoint(points[i - 2], points[i - 1]);
    const TPointF m2 = MidPoint(points[i - 1], points[i]);
    // written <= i - 2 always, so nothing still to be read has been overwritten.
    points[written++] = m1;
    int k = i + 1;
    while (k < n && PointLineDistance(m1, points[k], m2) <= tolerance) ++k;
    if (k >= n) break;
    i = k;
  }
  return written;
}

void ReduceToMidpoints(std::vector<TPointF>& points, float tolerance) {
  points.resize(static_cast<std::size_t>(ReduceToMidpoints(std::span<TPointF>(points), tolerance)));
}

namespace {

// Four floats and four ints in the compiler's vector extension (GCC and Clang).
using TF4 = float __attribute__((vector_size(16)));
using TI4 = int32_t __attribute__((vector_size(16)));

// |cross| of the four points from p on against the chord from a with direction (dx, dy):
// the numerator of SignedPointLineDistance, without its sign.
inline TF4 AbsCross4(const TPointF* p, TF4 ax, TF4 ay, TF4 dx, TF4 dy) {
  TF4 v0, v1;
  std::memcpy(&v0, p, sizeof v0);
  std::memcpy(&v1, p + 2, sizeof v1);
  const TF4 xs = __builtin_shufflevector(v0, v1, 0, 2, 4, 6);
  const TF4 ys = __builtin_shufflevector(v0, v1, 1, 3, 5, 7);
  const TI4 noSign = {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
  return reinterpret_cast<TF4>(reinterpret_cast<TI4>(dx * (ys - ay) - dy * (xs - ax)) & noSign);
}

inline TF4 Splat(float v) { return TF4{v, v, v, v}; }

// Bit j set where lane j of a comparison is true.
inline int LaneMask(TI4 v) {
#if defined(__SSE__)
  return __builtin_ia32_movmskps(reinterpret_cast<TF4>(v));
#else
  return (v[0] & 1) | (v[1] & 2) | (v[2] & 4) | (v[3] & 8);
#endif
}

// The first index in [from, to) whose distance from the chord a-b exceeds bestDist and every
// distance before it, as PointLineDistance(a, points[i], b) gives it; bestDist becomes that
// distance. 0 when none does. len is the chord's length as SqrtF gives it.
//
// Division by the positive length is monotone, so the largest distance is the largest
// |cross| divided once; only points whose |cross| is at least half of that can round to the
// same distance, and only those are divided to find the first. A range with a non-finite
// value, or whose largest distance is too small for that argument to hold, is scanned point
// by point as SignedPointLineDistance does it. Ranges of four or more points are taken four
// at a time, the last four overlapping the ones before (the maximum and the first match do
// not change when a value is seen twice).
inline int FarthestFromChord(const TPointF* points, int from, int to, TPointF a, TPointF b,
                             float len, float& bestDist) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  int best = 0;
  auto scan = [&] {
    for (int i = from; i < to; ++i) {
      const TPointF p = points[i];
      const float d = len == 0.0f  // null or underflowed chord
                          ? Distance(p, b)
                          : std::fabs(FiniteOr((dx * (p.y - a.y) - dy * (p.x - a.x)) / len,
                                               Distance(p, b)));
      if (d > bestDist) {
        bestDist = d;
        best = i;
      }
    }
    return best;
  };
  const int n = to - from;
  if (len == 0.0f || n < 4) return scan();
  const TF4 ax = Splat(a.x), ay = Splat(a.y), vdx = Splat(dx), vdy = Splat(dy);
  // The largest |cross| per lane, and c - c summed per lane: 0 unless a value is not
  // finite (then NaN).
  TF4 top4 = {}, check4 = {};
  for (int k = from;; k += 4) {
    if (k > to - 4) k = to - 4;
    const TF4 c = AbsCross4(points + k, ax, ay, vdx, vdy);
    check4 += c - c;
    top4 = c > top4 ? c : top4;
    if (k == to - 4) break;
  }
  float top = 0, check = 0;
  for (int j = 0; j < 4; ++j) {
    top = top4[j] > top ? top4[j] : top;
    check += check4[j];
  }
  const float q = top / len;
  // Below 1e-30 halving might not be exact; a non-finite value takes its fallback.
  if (!(check == 0.0f) || !(q - q == 0.0f) || q < 1e-30f) return scan();
  if (!(q > bestDist)) return 0;
  const TF4 vtop = Splat(top), vlen = Splat(len), vq = Splat(q);
  for (int k = from;; k += 4) {
    if (k > to - 4) k = to - 4;
    const TF4 c = AbsCross4(points + k, ax, ay, vdx, vdy);
    const TI4 hit = (c * 2.0f >= vtop) & (c / vlen == vq);
    if ((hit[0] | hit[1] | hit[2] | hit[3]) != 0) {
      int j = 0;
      while (hit[j] == 0) ++j;
      bestDist = q;
      return k + j;
    }
  }
}

// MaxDeviationPoint without the index checks.
inline int DeviationPoint(const TPointF* points, int start, int end, int splitChords,
                          float maxChord, float tolerance) {
  const int middle = start + (end - start) / 2;
  const TPointF a = points[start];
  const TPointF b = points[end];
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  if (!(std::fabs(dx) > kEqualTol || std::fabs(dy) > kEqualTol)) return middle;  // !PtDiffer
  const float len = dx * dx + dy * dy > 0.0f ? std::sqrt(dx * dx + dy * dy) : 0.0f;  // SqrtF
  float bestDist = tolerance;
  const int best = FarthestFromChord(points, start + 1, end, a, b, len, bestDist);
  if (best != 0) return best;
  if (splitChords && len > maxChord) return middle;  // len is Distance(a, b)
  return 0;
}

// The points of one simplification as separate x and y arrays, padded by four zeros so that
// every four-wide load inside the array is in bounds, with room for the crosses of one chord.
struct TSimplifyScratch {
  std::vector<float> xs, ys, crosses;
  std::vector<int> next;  // kept indices as a linked list; -1 ends it
};

// Coordinates no larger than this keep every cross product and squared length finite.
constexpr float kPlainRange = 1e15f;

// DeviationPoint's answer for the chord s-e of points held apart in xs and ys, or -1 where
// only DeviationPoint can tell. The points must be finite and within kPlainRange, the
// tolerance and the chord limit finite. Every |cross| is computed as DeviationPoint computes
// it and stored; the tests against the tolerance and the chord limit compare squares in
// double, which decides them without a square root or a division unless the two sides lie
// within 1e-5 of each other. The first point whose distance equals the largest one is among
// those whose |cross| is within 2^-20 of the largest (equal quotients of normal numbers lie
// within 2^-22 of each other); when the first of those is the largest itself, it is the one.
inline int SplitAlongChord(const float* xs, const float* ys, float* crosses, int s, int e,
                           int splitChords, float maxChord, float tolerance) {
  const int middle = s + (e - s) / 2;
  const float ax = xs[s], ay = ys[s];
  const float dx = xs[e] - ax, dy = ys[e] - ay;
  if (!(std::fabs(dx) > kEqualTol || std::fabs(dy) > kEqualTol)) return middle;  // !PtDiffer
  const float square = dx * dx + dy * dy;
  if (!(square >= 1e-30f)) return -1;
  const int from = s + 1, n = e - from;
  const TF4 ax4 = Splat(ax), ay4 = Splat(ay), dx4 = Splat(dx), dy4 = Splat(dy);
  const TI4 noSign = {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
  TF4 top4 = {};
  auto chunk = [&](int k, TI4 keep) {
    TF4 x, y;
    std::memcpy(&x, xs + from + k, sizeof x);
    std::memcpy(&y, ys + from + k, sizeof y);
    const TF4 c = reinterpret_cast<TF4>(
        reinterpret_cast<TI4>(dx4 * (y - ay4) - dy4 * (x - ax4)) & keep);
    std::memcpy(crosses + k, &c, sizeof c);
    top4 = c > top4 ? c : top4;
  };
  if (n < 4) {
    const TI4 lane = {0, 1, 2, 3};
    chunk(0, noSign & (lane < n));  // lanes past the chord's end count as 0
  } else {
    // Four at a time, the last four overlapping the ones before.
    for (int k = 0; k < n - 4; k += 4) chunk(k, noSign);
    chunk(n - 4, noSign);
  }
  const float top01 = top4[0] > top4[1] ? top4[0] : top4[1];
  const float top23 = top4[2] > top4[3] ? top4[2] : top4[3];
  const float top = top23 > top01 ? top23 : top01;
  const double square2 = square;
  bool beyond;  // the largest distance exceeds the tolerance
  if (top == 0.0f) {
    beyond = tolerance < 0.0f;
  } else if (!(top >= 1e-10f)) {
    return -1;
  } else if (!(tolerance > 0.0f)) {
    beyond = true;
  } else {
    const double top2 = static_cast<double>(top) * top;
    const double bound = static_cast<double>(tolerance) * tolerance * square2;
    if (top2 > bound * (1 + 1e-5)) beyond = true;
    else if (top2 < bound * (1 - 1e-5)) beyond = false;
    else beyond = top / std::sqrt(square) > tolerance;
  }
  if (!beyond) {
    if (!splitChords) return 0;
    if (!(maxChord > 0.0f)) return middle;
    const double limit = static_cast<double>(maxChord) * maxChord;
    if (square2 > limit * (1 + 1e-5)) return middle;
    if (square2 < limit * (1 - 1e-5)) return 0;
    return std::sqrt(square) > maxChord ? middle : 0;
  }
  if (top == 0.0f) return from;  // every distance 0, above a negative tolerance
  const float low = top * (1.0f - 0x1p-20f);
  const TF4 low4 = Splat(low);
  int first = 0;
  for (;; first += 4) {
    TF4 c;
    std::memcpy(&c, crosses + first, sizeof c);
    const int hits = LaneMask(c >= low4);
    if (hits != 0) {
      first += __builtin_ctz(static_cast<unsigned>(hits));
      break;
    }
  }
  if (crosses[first] == top) return from + first;
  const float len = std::sqrt(square);
  const float q = top / len;
  for (int i = first; i < n; ++i)
    if (crosses[i] >= low && crosses[i] / len == q) return from + i;
  return -1;
}

}  // namespace

int MaxDeviationPoint(std::span<const TPointF> points, int start, int end, int splitChords,
                      float maxChord, float tolerance) {
  if (start < 0 || end >= static_cast<int>(points.size()) || end <= start + 1) return 0;
  return DeviationPoint(points.data(), start, end, splitChords, maxChord, tolerance);
}

int SimplifyPolyline(std::span<TPointF> points, int splitChords, float maxChord, float tolerance) {
  const int count = static_cast<int>(points.size());
  if (count < 3) return count;
  thread_local TSimplifyScratch scratch;  // kept between calls: no allocation per curve
  std::vector<int>& next = scratch.next;
  next.assign(static_cast<std::size_t>(count), -1);
  next[0] = count - 1;
  // The split search on separate coordinate arrays where its conditions hold.
  bool plain = tolerance - tolerance == 0.0f && maxChord - maxChord == 0.0f;
  if (plain) {
    scratch.xs.resize(static_cast<std::size_t>(count) + 4);
    scratch.ys.resize(static_cast<std::size_t>(count) + 4);
    scratch.crosses.resize(static_cast<std::size_t>(count) + 4);
    float* xs = scratch.xs.data();
    float* ys = scratch.ys.data();
    int outside = 0;  // NaN and infinities fail the range test too
    for (int i = 0; i < count; ++i) {
      xs[i] = points[i].x;
      ys[i] = points[i].y;
      outside |= static_cast<int>(!(std::fabs(xs[i]) <= kPlainRange)) |
                 static_cast<int>(!(std::fabs(ys[i]) <= kPlainRange));
    }
    for (int i = count; i < count + 4; ++i) xs[i] = ys[i] = 0;
    plain = outside == 0;
  }
  const float* xs = scratch.xs.data();
  const float* ys = scratch.ys.data();
  float* crosses = scratch.crosses.data();
  int s = 0;
  while (s >= 0 && next[s] >= 0) {
    const int e = next[s];
    int d = 0;
    if (e > s + 1) {
      d = plain ? SplitAlongChord(xs, ys, crosses, s, e, splitChords, maxChord, tolerance) : -1;
      if (d < 0) d = DeviationPoint(points.data(), s, e, splitChords, maxChord, tolerance);
    }
    if (d > 0) {
      // d lies strictly between s and e, so every split shortens the chord.
      next[d] = e;
      next[s] = d;
    } else {
      s = e;
    }
  }
  int kept = 0;
  for (int i = 0; i >= 0; i = next[i]) points[kept++] = points[i];
  return kept;
}

int SimplifyPolyline(std::vector<TPointF>& points, int splitChords, float maxChord, float tolerance) {
  const int kept = SimplifyPolyline(std::span<TPointF>(points), splitChords, maxChord, tolerance);
  points.resize(static_cast<std::size_t>(kept));
  return kept;
}

std::vector<TThreePointArc> FitArcsAndLines(std::span<const TPointF> points, float tolerance, TFitOf of) {
  const int n = static_cast<int>(points.size());
  std::vector<TThreePointArc> pieces;
  if (n < 2) return pieces;
  const double tol = tolerance;
  const double straightTol = std::min(tol, kStraightTol);
  TPrevPiece prev;
  TFitArc arc;
  int a = 0;
  while (a < n - 1) {
    // The longest straight piece from a (one segment at least) and the longest arc of four
    // points or more; the arc is taken when it reaches farther.
    const int line = FarthestEnd(a + 1, n - 1, [&](int j) { return StraightFollows(points, a, j, straightTol); });
    int end = -1;
    if (n >= 5 && a + 3 <= n - 1) {
      auto test = [&](int b) { return ArcFollows(points, a, b, tol, of == TFitOf::kPolylineSegments, prev, arc); };
      // Candidates whose three points lie on a line are passed over, farther each time,
      // while the points are straight that far.
      int from = a + 3;
      TArcTest first = test(from);
      for (int step = 1; first == kArcNoCircle && from <= line && a + 3 + step <= n - 1; step *= 2)
        first = test(from = a + 3 + step);
      if (first == kArcFits) {
        end = FarthestEnd(from, n - 1, [&](int b) { return test(b) == kArcFits; });
        test(end);  // arc holds the circle of the end found
      }
    }
    if (end > line) {
      pieces.push_back({points[a], arc.middle, points[end]});
      prev.kind = TPrevPiece::kArc;
      prev.centre = {static_cast<float>(arc.circle.cx), static_cast<float>(arc.circle.cy)};
      prev.radius = static_cast<float>(arc.circle.r);
    } else {
      end = line;
      pieces.push_back({points[a], points[a], points[end]});
      prev.kind = TPrevPiece::kLine;
      prev.a = points[a];
      prev.b = points[end];
    }
    a = end;
  }
  return pieces;
}

// Stretches of lines: control points fitted to the old course near the ends of a stretch.
//
// Outline of the spline fit (FitSpline):
//   1. locate each end of the stretch in a span of the old control points (Locate);
//   2. the stretch's control points are the old ones between the ends, the ends pinned on the
//      old course; the control points next to each end are free (FirstStretch);
//   3. the free control points are fitted by least squares to the old course (FitCluster);
//   4. the rendered curve is measured against the old course over its whole length; where it
//      is off, the control points of the span worst off are freed, or, when they are free
//      already, a point is added to that span (Refine), and the fit runs again.
#include "model/stretch.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/arcs.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/smooth.h"

namespace {

// Samples per span of the curves the fit measures: the error of a cubic between ten samples
// of it is a small part of what it is at them.
constexpr int kFitSamples = 10;
// Spans a control point of each spline type moves (before, after): a uniform B-spline span
// stands on four control points, one of type 0 on six (each point is corrected from its
// neighbours); the interpolating spline of type 2 moves everywhere, each span about a
// quarter as much as the one after, so four spans take that below what is measured.
struct Reach {
  int before;
  int after;
  int pad;  // control points evaluated beyond the reach, so that the window's own ends do not count
};
Reach ReachOf(int type) {
  if (type == 0) return {3, 2, 6};
  if (type == 1) return {2, 1, 6};
  return {4, 3, 12};
}
// Fit rounds (each a refit after freeing or adding control points) before the best found is
// kept; and least-squares steps of one fit.
constexpr int kRounds = 24;
constexpr int kSteps = 40;
// Ends of a stretch this near (0.01 mm) to the course's ends are the course's ends.
constexpr float kAtEnd = 0.5f;
// A cut this near the start of its span (as a part of the span) takes the span's start
// control point out: the fit gets the whole span to turn in.
constexpr float kNearSpanStart = 0.15f;
// The farthest (0.01 mm) the best fit may lie from the old course: what is measured between
// two rendered courses then stays within 0.1 mm.
constexpr float kStretchRefused = 2.0f * kStretchHold;
// A node of a stretch this near (0.01 mm) to a cut end crowds it: two nodes almost on each
// other there.
constexpr float kNearCutEnd = 100.0f;
// A fitted point this far (0.01 mm) from every part of the old course is searched no further.
constexpr float kSearchMargin = 2000.0f;

struct Spot {
  int span = 0;      // old span (control point span .. span + 1)
  float u = 0.0f;    // where in the span, 0 .. 1 by samples
};

// The smoother's curve of w by type, a fixed count of samples per span (none of the shared
// smoother's state is touched).
void Dense(std::span<const TVertex> w, int type, std::vector<TPointF>& out) {
  TSmooth s = Smoother();
  s.curveType = type;
  s.samples = kFitSamples;
  std::vector<TVertex> copy(w.begin(), w.end());
  s.EvalCurve(out, copy);
}

// The curve as Regenerate renders it.
void Render(std::span<const TVertex> w, int type, std::vector<TPointF>& out) {
  TSmooth s = Smoother();
  std::vector<TVertex> copy(w.begin(), w.end());
  s.CurveFromRange(copy, type, out);
}

TPointF Foot(TPointF a, TPointF b, TPointF p, float& t) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float len2 = dx * dx + dy * dy;
  t = len2 > 0.0f ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0f, 1.0f) : 0.0f;
  return {a.x + t * dx, a.y + t * dy};
}

// The segment of pts (k: from point k to k + 1) nearest to p among segments lo .. hi - 1.
int NearestSegment(std::span<const TPointF> pts, TPointF p, std::size_t lo, std::size_t hi, float& t, float& d) {
  int best = static_cast<int>(lo);
  d = std::numeric_limits<float>::max();
  t = 0.0f;
  for (std::size_t k = lo; k + 1 < pts.size() && k < hi; ++k) {
    float tk = 0.0f;
    const float dk = Distance(p, Foot(pts[k], pts[k + 1], p, tk));
    if (dk < d) {
      d = dk;
      best = static_cast<int>(k);
      t = tk;
    }
  }
  return best;
}

// Where p (on the curve) lies in the spans of the dense curve, looked for about arc length
// `near` of it.
Spot Locate(std::span<const TPointF> dense, TPointF p, float near) {
  std::vector<float> cum(dense.size(), 0.0f);
  for (std::size_t k = 1; k < dense.size(); ++k) cum[k] = cum[k - 1] + Distance(dense[k - 1], dense[k]);
  const float window = 0.02f * cum.back() + 500.0f;
  std::size_t lo = 0, hi = dense.size();
  while (lo + 1 < dense.size() && cum[lo + 1] < near - window) ++lo;
  while (hi > lo + 2 && cum[hi - 2] > near + window) --hi;
  float t = 0.0f, d = 0.0f;
  const int k = NearestSegment(dense, p, lo, hi, t, d);
  Spot s;
  s.span = k / kFitSamples;
  s.u = (static_cast<float>(k % kFitSamples) + t) / static_cast<float>(kFitSamples);
  return s;
}

// The matched walk of a along b (see CourseDeviation); worst receives the point of a worst off.
float WalkOff(std::span<const TPointF> a, std::span<const TPointF> b, TPointF& worst) {
  float off = 0.0f;
  std::size_t j = 0;
  for (TPointF p : a) {
    float t = 0.0f;
    // The nearest segment from where the walk stands, ahead by at most twice the distance to
    // where it stands (and a little more): farther on, the course has run away from p.
    float best = std::numeric_limits<float>::max();
    std::size_t at = j;
    const float reach = 2.0f * Distance(p, b[j]) + 200.0f;
    float walked = 0.0f;
    for (std::size_t k = j; k + 1 < b.size(); ++k) {
      const float d = Distance(p, Foot(b[k], b[k + 1], p, t));
      if (d < best) {
        best = d;
        at = k;
      }
      walked += Distance(b[k], b[k + 1]);
      if (walked > reach) break;
    }
    j = at;
    if (best > off) {
      off = best;
      worst = p;
    }
  }
  return off;
}

// ---------------------------------------------------------------------------------------
// The fit

struct Fitter {
  int type = 0;
  Reach reach;
  std::span<const TPointF> ref;  // the old course of the stretch
  std::vector<float> refArc;      // arc length of each of its points
  std::vector<TVertex> w;         // the stretch's control points
  std::vector<bool> free;         // w[i] is fitted

  bool Freeable(int i) const {
    return i > 0 && i + 1 < static_cast<int>(w.size()) && !w[static_cast<std::size_t>(i)].IsCorner();
  }

  // Fits the free control points lo .. hi (inclusive, at least one free) by least squares
  // to the old course: Gauss-Newton on each sample's distance from the course along the
  // course's normal at its foot, damped (Levenberg-Marquardt).
  void FitCluster(int lo, int hi);
  // Fits every cluster of free control points.
  void FitAll();
  // Frees or adds control points at the span of w nearest to p; false when nothing is left
  // to free or add.
  bool Refine(TPointF p, int& added);
};

void Fitter::FitCluster(int lo, int hi) {
  const int last = static_cast<int>(w.size()) - 1;
  const int ea = std::max(0, lo - reach.pad), eb = std::min(last, hi + reach.pad);
  const int sa = std::max(ea, lo - reach.before), sb = std::min(eb, hi + reach.after + 1);  // spans sa .. sb - 1
  std::vector<int> params;
  for (int i = lo; i <= hi; ++i)
    if (free[static_cast<std::size_t>(i)]) params.push_back(i);
  const std::size_t np = params.size() * 2;
  if (np == 0) return;

  std::vector<TPointF> dense;
  // The samples of spans sa .. sb - 1 of w's window ea .. eb.
  auto samples = [&](std::vector<TPointF>& out) {
    Dense(std::span<const TVertex>(w).subspan(static_cast<std::size_t>(ea), static_cast<std::size_t>(eb - ea + 1)),
          type, dense);
    out.clear();
    const std::size_t first = static_cast<std::size_t>(sa - ea) * kFitSamples;
    const std::size_t end = static_cast<std::size_t>(sb - ea) * kFitSamples;
    for (std::size_t k = first; k <= end && k < dense.size(); ++k) out.push_back(dense[k]);
  };
  // Each sample is measured from its foot on the course along the course's normal there, and,
  // weakly, along the course from the place as far along the course's stretch as the sample
  // is along the fitted curve's: nothing then runs back along the course or bunches on it.
  struct CourseFoot {
    TPointF at;
    TPointF normal;
    TPointF place;
    TPointF along;
  };
  std::vector<TPointF> q, qd;
  std::vector<CourseFoot> feet;
  auto pointAt = [&](float s, TPointF& tangent) {
    const auto it = std::upper_bound(refArc.begin(), refArc.end(), s);
    std::size_t k = static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(it - refArc.begin(), 1, static_cast<std::ptrdiff_t>(ref.size()) - 1));
    const TPointF a = ref[k - 1], b = ref[k];
    const float len = refArc[k] - refArc[k - 1];
    const float t = len > 0.0f ? std::clamp((s - refArc[k - 1]) / len, 0.0f, 1.0f) : 0.0f;
    tangent = len > 0.0f ? TPointF{(b.x - a.x) / len, (b.y - a.y) / len} : TPointF{0.0f, 0.0f};
    return TPointF{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
  };
  // The feet of the samples on the course, searched among the course's points near them.
  auto findFeet = [&]() {
    feet.clear();
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (TPointF p : q) {
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    std::size_t first = ref.size(), end = 0;
    for (std::size_t k = 0; k < ref.size(); ++k) {
      const TPointF r = ref[k];
      if (r.x < x0 - kSearchMargin || r.x > x1 + kSearchMargin || r.y < y0 - kSearchMargin || r.y > y1 + kSearchMargin)
        continue;
      first = std::min(first, k);
      end = k + 1;
    }
    if (first > 0) --first;
    end = std::min(ref.size(), end + 1);
    if (first >= end) first = 0, end = ref.size();
    std::vector<float> arcs;
    // The first sample's foot among all the course's segments near the samples, each next one
    // near the foot before it (the samples run along the course).
    std::size_t previous = first;
    bool started = false;
    for (TPointF p : q) {
      float t = 0.0f, d = 0.0f;
      const std::size_t lo = started ? std::max(first, previous > 4 ? previous - 4 : 0) : first;
      const std::size_t hi = started ? std::min(end, previous + 16) : end;
      const std::size_t k = static_cast<std::size_t>(NearestSegment(ref, p, lo, hi, t, d));
      previous = k;
      started = true;
      const TPointF a = ref[k], b = ref[std::min(k + 1, ref.size() - 1)];
      const float len = Distance(a, b);
      CourseFoot foot{Foot(a, b, p, t), {0.0f, 0.0f}, {}, {}};
      if (len > 0.0f) foot.normal = {-(b.y - a.y) / len, (b.x - a.x) / len};
      arcs.push_back(refArc[k] + t * len);
      feet.push_back(foot);
    }
    // The places: the stretch between the first and the last sample's feet, shared out by
    // the fitted curve's own lengths.
    float walked = 0.0f, total = 0.0f;
    for (std::size_t k = 1; k < q.size(); ++k) total += Distance(q[k - 1], q[k]);
    for (std::size_t k = 0; k < q.size(); ++k) {
      if (k > 0) walked += Distance(q[k - 1], q[k]);
      const float share = total > 0.0f ? walked / total : 0.0f;
      feet[k].place = pointAt(arcs.front() + share * (arcs.back() - arcs.front()), feet[k].along);
    }
  };
  // Along the course a sample is held this much less firmly than across it.
  constexpr double kAlongWeight = 0.03;
  auto residuals = [&](const std::vector<TPointF>& pts, std::vector<double>& r) {
    r.resize(pts.size() * 2);
    for (std::size_t k = 0; k < pts.size(); ++k) {
      const CourseFoot& f = feet[k];
      r[2 * k] = f.normal.x * (static_cast<double>(pts[k].x) - f.at.x) + f.normal.y * (static_cast<double>(pts[k].y) - f.at.y);
      r[2 * k + 1] = kAlongWeight * (f.along.x * (static_cast<double>(pts[k].x) - f.place.x) +
                                     f.along.y * (static_cast<double>(pts[k].y) - f.place.y));
    }
  };
  auto cost = [](const std::vector<double>& r) {
    double c = 0.0;
    for (double v : r) c += v * v;
    return c;
  };
  auto coordinate = [&](std::size_t p) -> float& {
    TVertex& v = w[static_cast<std::size_t>(params[p / 2])];
    return p % 2 == 0 ? v.x : v.y;
  };

  samples(q);
  findFeet();
  std::vector<double> r, rd;
  residuals(q, r);
  double current = cost(r);
  double lambda = 1e-3;
  std::vector<double> jac, a(np * np), g(np), delta(np);
  constexpr float kStep = 4.0f;  // finite difference: the curve is linear (0, 1) or near it (2) in its points
  // How the samples move with each coordinate: fixed for the B-splines, which are linear in
  // their points; taken anew now and then for type 2, which is nearly so.
  std::vector<TPointF> moves;
  auto takeMoves = [&]() {
    moves.assign(q.size() * np, TPointF{});
    for (std::size_t p = 0; p < np; ++p) {
      float& c = coordinate(p);
      const float keep = c;
      c = keep + kStep;
      samples(qd);
      c = keep;
      if (qd.size() != q.size()) return false;
      for (std::size_t k = 0; k < q.size(); ++k)
        moves[k * np + p] = {(qd[k].x - q[k].x) / kStep, (qd[k].y - q[k].y) / kStep};
    }
    return true;
  };
  if (!takeMoves()) return;
  for (int step = 0; step < kSteps; ++step) {
    const std::size_t m = r.size();
    if (type == 2 && step > 0 && step % 4 == 0 && !takeMoves()) return;
    jac.assign(m * np, 0.0);
    for (std::size_t k = 0; k < q.size(); ++k) {
      const CourseFoot& f = feet[k];
      for (std::size_t p = 0; p < np; ++p) {
        const TPointF d = moves[k * np + p];
        jac[2 * k * np + p] = f.normal.x * d.x + f.normal.y * d.y;
        jac[(2 * k + 1) * np + p] = kAlongWeight * (f.along.x * d.x + f.along.y * d.y);
      }
    }
    std::fill(a.begin(), a.end(), 0.0);
    std::fill(g.begin(), g.end(), 0.0);
    // A sample moves with the few control points about its span only (a B-spline's are
    // exactly those): the products of the others are left out.
    std::vector<std::size_t> moving;
    moving.reserve(np);
    for (std::size_t k = 0; k < m; ++k) {
      const double* row = &jac[k * np];
      moving.clear();
      for (std::size_t i = 0; i < np; ++i)
        if (row[i] != 0.0) moving.push_back(i);
      for (std::size_t x = 0; x < moving.size(); ++x) {
        const std::size_t i = moving[x];
        g[i] += row[i] * r[k];
        for (std::size_t y = x; y < moving.size(); ++y) a[i * np + moving[y]] += row[i] * row[moving[y]];
      }
    }
    for (std::size_t i = 0; i < np; ++i)
      for (std::size_t j = 0; j < i; ++j) a[i * np + j] = a[j * np + i];
    bool improved = false;
    for (int tries = 0; tries < 8 && !improved; ++tries) {
      // (A + lambda diag(A)) delta = -g by Gaussian elimination with partial pivots.
      std::vector<double> s = a, b(g.begin(), g.end());
      for (std::size_t i = 0; i < np; ++i) {
        s[i * np + i] += lambda * a[i * np + i] + 1e-9;
        b[i] = -b[i];
      }
      bool singular = false;
      for (std::size_t c = 0; c < np && !singular; ++c) {
        std::size_t pivot = c;
        for (std::size_t i = c + 1; i < np; ++i)
          if (std::fabs(s[i * np + c]) > std::fabs(s[pivot * np + c])) pivot = i;
        if (!(std::fabs(s[pivot * np + c]) > 0.0)) {
          singular = true;
          break;
        }
        if (pivot != c) {
          for (std::size_t j = 0; j < np; ++j) std::swap(s[c * np + j], s[pivot * np + j]);
          std::swap(b[c], b[pivot]);
        }
        for (std::size_t i = c + 1; i < np; ++i) {
          const double f = s[i * np + c] / s[c * np + c];
          for (std::size_t j = c; j < np; ++j) s[i * np + j] -= f * s[c * np + j];
          b[i] -= f * b[c];
        }
      }
      if (singular) {
        lambda *= 10.0;
        continue;
      }
      for (std::size_t i = np; i-- > 0;) {
        double v = b[i];
        for (std::size_t j = i + 1; j < np; ++j) v -= s[i * np + j] * delta[j];
        delta[i] = v / s[i * np + i];
      }
      std::vector<float> kept(np);
      bool finite = true;
      for (std::size_t p = 0; p < np; ++p) {
        kept[p] = coordinate(p);
        const float moved = static_cast<float>(kept[p] + delta[p]);
        finite = finite && std::isfinite(moved);
        coordinate(p) = finite ? moved : kept[p];
      }
      if (finite) {
        samples(qd);
        if (qd.size() == q.size()) {
          std::swap(q, qd);
          findFeet();
          residuals(q, rd);
          const double next = cost(rd);
          if (next < current) {
            improved = true;
            const bool flat = current - next < 1e-3 * current;
            current = next;
            std::swap(r, rd);
            lambda = std::max(lambda / 3.0, 1e-9);
            if (flat) return;
            break;
          }
          std::swap(q, qd);
        }
      }
      for (std::size_t p = 0; p < np; ++p) coordinate(p) = kept[p];
      findFeet();
      lambda *= 4.0;
    }
    if (!improved) return;
    double worst = 0.0;
    for (double v : r) worst = std::max(worst, std::fabs(v));
    if (worst < kStretchHold / 3.0) return;
  }
}

void Fitter::FitAll() {
  const int n = static_cast<int>(w.size());
  // Free control points farther apart than the reaches of both make separate fits.
  const int apart = reach.before + reach.after + 2 * reach.pad;
  int lo = -1, hi = -1;
  for (int i = 0; i < n; ++i) {
    if (!free[static_cast<std::size_t>(i)]) continue;
    if (lo >= 0 && i - hi > apart) {
      FitCluster(lo, hi);
      lo = -1;
    }
    if (lo < 0) lo = i;
    hi = i;
  }
  if (lo >= 0) FitCluster(lo, hi);
}

bool Fitter::Refine(TPointF p, int& added) {
  std::vector<TPointF> dense;
  Dense(w, type, dense);
  float t = 0.0f, d = 0.0f;
  const int k = NearestSegment(dense, p, 0, dense.size(), t, d);
  const int span = std::min(k / kFitSamples, static_cast<int>(w.size()) - 2);
  // Its control points and, failing them, their neighbours.
  for (int ring : {0, 1}) {
    bool freed = false;
    for (int i : {span - ring, span + 1 + ring}) {
      if (Freeable(i) && !free[static_cast<std::size_t>(i)]) {
        free[static_cast<std::size_t>(i)] = true;
        freed = true;
      }
    }
    if (freed) return true;
  }
  // A point in the middle of the span, on the old course.
  if (added >= 4 * kRounds) return false;
  TPointF mid = dense[static_cast<std::size_t>(span) * kFitSamples + kFitSamples / 2];
  const int at = NearestSegment(ref, mid, 0, ref.size(), t, d);
  mid = Foot(ref[static_cast<std::size_t>(at)], ref[std::min(static_cast<std::size_t>(at) + 1, ref.size() - 1)], mid, t);
  w.insert(w.begin() + span + 1, MakeVertex(mid));
  free.insert(free.begin() + span + 1, true);
  ++added;
  return true;
}

// Type 2 skips a point that repeats its predecessor within 0.01; so does the fit, that its
// spans are the renderer's.
std::vector<TVertex> WithoutRepeats(std::span<const TVertex> v) {
  std::vector<TVertex> out;
  for (const TVertex& p : v) {
    if (!out.empty() && PtNear(p.x, p.y, out.back().x, out.back().y)) {
      out.back().flags |= p.flags & kVertexCorner;
      if (&p == &v.back()) out.back() = p;
      continue;
    }
    out.push_back(p);
  }
  return out;
}

std::vector<TVertex> FitSpline(std::span<const TVertex> vertices, int type, std::span<const TPointF> course,
                               float from, float to) {
  const float length = PolylineLength(course);
  const std::vector<TVertex> v = type == 2 ? WithoutRepeats(vertices) : std::vector<TVertex>(vertices.begin(), vertices.end());
  const int n = static_cast<int>(v.size());
  const bool closed = n > 2 && PtNear(v.front().x, v.front().y, v.back().x, v.back().y);
  const bool head = from > kAtEnd, tail = to < length - kAtEnd;
  if (n < 2 || (!head && !tail)) return v;

  std::vector<TPointF> ref;
  if (SubPolyline(from, to, ref, course) < 2) return {};
  std::vector<TPointF> dense;
  Dense(v, type, dense);
  if (dense.size() != static_cast<std::size_t>(n - 1) * kFitSamples + 1) return {};
  const float scale = PolylineLength(dense) / std::max(length, 1.0f);

  // The stretch: the old control points between its ends, the ends on the old course.
  Fitter f;
  f.type = type;
  f.reach = ReachOf(type);
  f.ref = ref;
  f.refArc.assign(ref.size(), 0.0f);
  for (std::size_t k = 1; k < ref.size(); ++k) f.refArc[k] = f.refArc[k - 1] + Distance(ref[k - 1], ref[k]);
  int first = 0, last = n - 1;  // old control points kept
  TVertex start = v.front(), end = v.back();
  if (head) {
    const Spot s = Locate(dense, ref.front(), from * scale);
    first = s.span + 1;
    // A cut near the end of its span leaves the fit that whole next span.
    if (1.0f - s.u < kNearSpanStart && first < n - 1 && !v[static_cast<std::size_t>(first)].IsCorner()) ++first;
    start = MakeVertex(ref.front());
  }
  if (tail) {
    const Spot s = Locate(dense, ref.back(), to * scale);
    last = s.span;
    if (s.u < kNearSpanStart && last > 0 && !v[static_cast<std::size_t>(last)].IsCorner()) --last;
    end = MakeVertex(ref.back());
  }
  // A closed B-spline does not pass its first control point: an open piece of it starts (or
  // ends) on the old course's own end instead.
  if (closed && !head) start = MakeVertex(ref.front(), start.flags & ~kVertexCorner);
  if (closed && !tail) end = MakeVertex(ref.back(), end.flags & ~kVertexCorner);
  f.w.push_back(start);
  for (int i = head ? first : 1; i <= (tail ? last : n - 2); ++i) f.w.push_back(v[static_cast<std::size_t>(i)]);
  f.w.push_back(end);
  // A kept control point on an end of the stretch gives way to that end.
  if (f.w.size() > 2 && head && PtNear(f.w[0].x, f.w[0].y, f.w[1].x, f.w[1].y)) f.w.erase(f.w.begin() + 1);
  if (f.w.size() > 2 && tail && PtNear(f.w.back().x, f.w.back().y, f.w[f.w.size() - 2].x, f.w[f.w.size() - 2].y))
    f.w.erase(f.w.end() - 2);
  if (head) f.w.front().flags &= ~kVertexCorner;
  if (tail) f.w.back().flags &= ~kVertexCorner;
  const int m = static_cast<int>(f.w.size());
  f.free.assign(static_cast<std::size_t>(m), false);
  // The three control points next to each end of the stretch, or next to the ends of a
  // closed line's course, whose closing no longer holds.
  for (int k = 1; k <= 3; ++k) {
    if ((head || closed) && f.Freeable(k)) f.free[static_cast<std::size_t>(k)] = true;
    if ((tail || closed) && f.Freeable(m - 1 - k)) f.free[static_cast<std::size_t>(m - 1 - k)] = true;
  }

  std::vector<TVertex> best;
  float bestOff = std::numeric_limits<float>::max();
  std::vector<TPointF> rendered;
  int added = 0;
  for (int round = 0; round < kRounds; ++round) {
    // The plain stretch first: where it holds already, nothing is moved.
    if (round > 0) f.FitAll();
    Render(f.w, type, rendered);
    TPointF worst{}, worstBack{};
    const float off = WalkOff(rendered, ref, worst);
    const float back = WalkOff(ref, rendered, worstBack);
    const float both = std::max(off, back);
    if (both < bestOff) {
      bestOff = both;
      best = f.w;
    }
    if (both <= kStretchHold) break;
    if (!f.Refine(off >= back ? worst : worstBack, added)) break;
  }
  // A fitted node next to a cut end, nearer it than kNearCutEnd, crowds the end (a pick
  // there may take the wrong one): it goes where a fit without it holds the course as well.
  for (const bool atHead : {true, false}) {
    if (!(atHead ? head : tail) || best.size() < 4 || !(bestOff <= kStretchHold)) continue;
    const std::size_t k = atHead ? 1 : best.size() - 2;
    const TVertex& end = atHead ? best.front() : best.back();
    if (best[k].IsCorner() || !(Distance(best[k].Pt(), end.Pt()) < kNearCutEnd)) continue;
    // A node as drawn stays.
    if (std::any_of(v.begin(), v.end(), [&](const TVertex& o) { return o.x == best[k].x && o.y == best[k].y; })) continue;
    Fitter g = f;
    g.w = best;
    g.w.erase(g.w.begin() + static_cast<std::ptrdiff_t>(k));
    const int count = static_cast<int>(g.w.size());
    g.free.assign(g.w.size(), false);
    for (int j = 1; j <= 3; ++j) {
      const int i = atHead ? j : count - 1 - j;
      if (g.Freeable(i)) g.free[static_cast<std::size_t>(i)] = true;
    }
    g.FitAll();
    Render(g.w, type, rendered);
    TPointF worst{};
    const float both = std::max(WalkOff(rendered, ref, worst), WalkOff(ref, rendered, worst));
    if (both <= kStretchHold) {
      best = std::move(g.w);
      bestOff = both;
    }
  }
  // A fit that cannot hold the course (a line of many metres, one that turns back over
  // itself) gives no stretch rather than a piece off the course.
  if (!(bestOff <= kStretchRefused)) return {};
  for (TVertex& p : best) p.flags &= ~kVertexSampleMask;
  return best;
}

// ---------------------------------------------------------------------------------------
// Arcs and straight lines

// The point of the course halfway between arc lengths a and b, put on the circle through the
// three control points of an arc (type 3) when they make one.
TPointF ArcPointBetween(std::span<const TVertex> arc, std::span<const TPointF> course, float a, float b) {
  int index = 0;
  const TPointF p = PointAtLength(course, (a + b) / 2, index);
  TPointF centre;
  const float r = CircleFrom3Points(arc[0].Pt(), arc[1].Pt(), arc[2].Pt(), centre);
  const float d = Distance(p, centre);
  if (!(r > 0.0f) || !(d > 0.0f)) return p;
  return {centre.x + (p.x - centre.x) * r / d, centre.y + (p.y - centre.y) * r / d};
}

// The angle of x about an arc about a centre (type 5), from its start the way it runs, or NaN
// outside its sweep.
float AngleOnCentreArc(std::span<const TVertex> v, TPointF x) {
  const TPointF centre = v[0].Pt();
  const float start = v[2].x;
  const float sweep = CentreArcSweep(start, v[2].y, v[0].IsCorner());
  constexpr float kTurn = 2 * kPi;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  if (!(std::fabs(sweep) > 0.0f) || !(std::fabs(sweep) <= kTurn)) return nan;
  float t = std::fmod(std::atan2(x.y - centre.y, x.x - centre.x) - start, kTurn);
  if (sweep > 0.0f && t < 0.0f) t += kTurn;
  if (sweep < 0.0f && t > 0.0f) t -= kTurn;
  if (!(std::fabs(t) <= std::fabs(sweep))) return nan;
  return t;
}

// The control points of straight segments between arc lengths from and to of the course,
// measured along the control points (the course may hold fewer points where they line up).
std::vector<TVertex> StraightStretch(std::span<const TVertex> v, std::span<const TPointF> course, float from, float to) {
  std::vector<float> cum(v.size(), 0.0f);
  for (std::size_t k = 1; k < v.size(); ++k) cum[k] = cum[k - 1] + VertexDistance(v[k - 1], v[k]);
  const float length = PolylineLength(course);
  const float scale = length > 0.0f ? cum.back() / length : 1.0f;
  const float a = from * scale, b = to * scale;
  auto at = [&](float s) {
    std::size_t k = 1;
    while (k + 1 < v.size() && cum[k] < s) ++k;
    const float span = cum[k] - cum[k - 1];
    const float t = span > 0.0f ? std::clamp((s - cum[k - 1]) / span, 0.0f, 1.0f) : 0.0f;
    return TPointF{v[k - 1].x + t * (v[k].x - v[k - 1].x), v[k - 1].y + t * (v[k].y - v[k - 1].y)};
  };
  // A control point this near an end (0.01 mm) is that end.
  constexpr float kSame = 0.01f;
  std::vector<TVertex> out{MakeVertex(at(a))};
  for (std::size_t k = 0; k < v.size(); ++k)
    if (cum[k] > a + kSame && cum[k] < b - kSame) out.push_back(v[k]);
  out.push_back(MakeVertex(at(b)));
  return out;
}

thread_local unsigned refusedStretches = 0;

// The spline stretches fitted last, with what each was fitted from: a tool that tries a
// split before it makes it (拆分, 截角) asks for the same stretches again, and a fit of a long
// line takes long. Exact equality of every input only.
struct MadeStretch {
  std::vector<TVertex> vertices;
  int type = 0;
  std::vector<TPointF> course;
  float from = 0.0f;
  float to = 0.0f;
  std::vector<TVertex> stretch;
};
constexpr std::size_t kMadeStretches = 8;

bool SameVertices(std::span<const TVertex> a, std::span<const TVertex> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TVertex& p, const TVertex& q) {
    return p.x == q.x && p.y == q.y && p.flags == q.flags;
  });
}

std::vector<TVertex> FitSplineOnce(std::span<const TVertex> vertices, int type, std::span<const TPointF> course,
                                   float from, float to) {
  thread_local std::vector<MadeStretch> made;
  thread_local std::size_t next = 0;
  for (const MadeStretch& m : made) {
    if (m.type == type && m.from == from && m.to == to && SameVertices(m.vertices, vertices) &&
        std::equal(m.course.begin(), m.course.end(), course.begin(), course.end())) {
      if (m.stretch.empty()) ++refusedStretches;
      return m.stretch;
    }
  }
  std::vector<TVertex> stretch = FitSpline(vertices, type, course, from, to);
  if (stretch.empty()) ++refusedStretches;
  MadeStretch m{{vertices.begin(), vertices.end()}, type, {course.begin(), course.end()}, from, to, stretch};
  if (made.size() < kMadeStretches) made.push_back(std::move(m));
  else made[next] = std::move(m);
  next = (next + 1) % kMadeStretches;
  return stretch;
}

}  // namespace

unsigned RefusedStretches() { return refusedStretches; }

bool KeepsCourse(std::span<const TPointF> made, std::span<const TPointF> course) {
  if (CourseDeviation(made, course) <= kStretchRefused) return true;
  ++refusedStretches;
  return false;
}

std::vector<TVertex> CourseStretch(std::span<const TVertex> vertices, uint32_t type,
                                   std::span<const TPointF> course, float from, float to) {
  if (vertices.size() < 2 || course.size() < 2) return {};
  const float length = PolylineLength(course);
  from = std::clamp(FiniteOr(from, 0.0f), 0.0f, length);
  to = std::clamp(FiniteOr(to, length), 0.0f, length);
  if (from > to) std::swap(from, to);
  if (!(to > from)) return {};
  if (from <= kAtEnd && to >= length - kAtEnd) return {vertices.begin(), vertices.end()};
  int index = 0;
  const TPointF a = PointAtLength(course, from, index), b = PointAtLength(course, to, index);
  const bool threePoints = vertices.size() == 3;
  if (type <= 2) return FitSplineOnce(vertices, static_cast<int>(type), course, from, to);
  if (type == 3 && threePoints)
    return {MakeVertex(a), MakeVertex(ArcPointBetween(vertices, course, from, to)), MakeVertex(b)};
  if (type == 5 && threePoints) {
    // The centre and the radius stay; the angles are those of the stretch's ends.
    const float start = vertices[2].x;
    std::vector<TVertex> out(vertices.begin(), vertices.end());
    if (from > kAtEnd) {
      const float t = AngleOnCentreArc(vertices, a);
      if (std::isnan(t)) return {};
      out[2].x = start + t;
    }
    if (to < length - kAtEnd) {
      const float t = AngleOnCentreArc(vertices, b);
      if (std::isnan(t)) return {};
      out[2].y = start + t;
    }
    return out;
  }
  return StraightStretch(vertices, course, from, to);
}

std::vector<TPointF> LineCourse(const TLine& line) {
  if (!line.points.empty() && ((line.flags & kLineSelfSymmetric) != 0 || line.points.size() >= 2)) return line.points;
  std::vector<TPointF> course;
  Render(line.vertices, static_cast<int>(line.CurveType()), course);
  return course;
}

int LineStretchBetween(const TLine& line, TPointF p1, TPointF p2, std::vector<TVertex>& out) {
  const std::vector<TPointF> course = LineCourse(line);
  TPointF a = p1, b = p2;
  float from = ArcLengthAtNearest(a, course), to = ArcLengthAtNearest(b, course);
  if (from > to) {
    std::swap(from, to);
    std::swap(p1, p2);
  }
  out = CourseStretch(line.vertices, line.CurveType(), course, from, to);
  if (out.size() < 2) {
    out.clear();
    return 0;
  }
  // The ends where they were given, as a piece that reaches past the course asks.
  if (line.CurveType() != 5) {
    out.front() = MakeVertex(p1, out.front().flags);
    out.back() = MakeVertex(p2, out.back().flags);
  }
  return static_cast<int>(out.size());
}

float CourseDeviation(std::span<const TPointF> a, std::span<const TPointF> b) {
  if (a.size() < 2 || b.size() < 2) return 0.0f;
  TPointF worst;
  return std::max(WalkOff(a, b, worst), WalkOff(b, a, worst));
}

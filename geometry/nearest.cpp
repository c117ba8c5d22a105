#include "geometry/nearest.h"

#include <cmath>
#include <limits>
#include <utility>

#include "geometry/arcs.h"
#include "geometry/chain.h"
#include "geometry/measures.h"
#include "geometry/offset.h"
#include "geometry/transform.h"

namespace {

bool Finite(TPointF p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Arc length from the first point to each point, accumulated in point order as
// PolylineLength does.
std::vector<float> CumulativeLengths(std::span<const TPointF> points) {
  std::vector<float> cum(points.size(), 0.0f);
  for (std::size_t i = 1; i < points.size(); ++i)
    cum[i] = cum[i - 1] + Distance(points[i - 1], points[i]);
  return cum;
}

// The point that lies back (a distance) before b on the segment a → b of length seg; beyond a
// for back > seg. Exact at both ends; a null segment gives a.
TPointF PointBackFrom(TPointF a, TPointF b, float seg, float back) {
  if (back == 0) return b;
  if (seg == 0 || back == seg) return a;
  float t = back / seg;
  return {b.x + (a.x - b.x) * t, b.y + (a.y - b.y) * t};
}

// The point at distance ahead after a on a → b (PointBackFrom from the other end).
TPointF PointAheadOf(TPointF a, TPointF b, float seg, float ahead) {
  return PointBackFrom(b, a, seg, ahead);
}

// Arc length of the point q that lies at the signed index idx.
float LengthAtIndex(std::span<const TPointF> points, const std::vector<float>& cum, int idx,
                    TPointF q) {
  if (idx >= 1) {
    std::size_t s = static_cast<std::size_t>(idx - 1);
    return cum[s] + Distance(points[s], q);
  }
  return cum[static_cast<std::size_t>(-idx)];
}

// Distance from p to its foot on segment s → s + 1 when the foot lies on it, else fallback.
float FootDistanceOr(std::span<const TVertex> v, std::size_t s, TPointF p, float fallback,
                     bool* on = nullptr) {
  TPointF foot;
  bool inside = ProjectOnSegment(v[s].Pt(), p, v[s + 1].Pt(), foot) == 0;
  if (on != nullptr) *on = inside;
  return inside ? Distance(p, foot) : fallback;
}

// Cuts length cut (> 0) from the start of points: the point at that length becomes the first
// point and the points before it go. A cut beyond the end leaves the last point alone.
void CutFromStart(std::vector<TPointF>& points, float cut) {
  int index;
  TPointF first = PointAtLength(points, cut, index);
  std::vector<TPointF> kept;
  kept.reserve(points.size() - static_cast<std::size_t>(index) + 1);
  kept.push_back(first);
  for (std::size_t i = static_cast<std::size_t>(index); i < points.size(); ++i)
    if (!PtEqual(points[i], kept.back())) kept.push_back(points[i]);
  points.swap(kept);
}

void ExtendOrTrimStart(std::vector<TPointF>& points, float by) {
  if (points.size() < 2 || !(by != 0) || !std::isfinite(by)) return;
  if (by > 0) {
    TPointF p = PointBeyond(points[0], points[1], by);
    // A null first segment gives no direction to extend along.
    if (PtDiffer(p, points[0])) points.insert(points.begin(), p);
  } else {
    CutFromStart(points, -by);
  }
}

}  // namespace

int NearestVertexIndex(std::span<const TVertex> vertices, TPointF p) {
  int best = 0;
  float bestD = std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    float d = Distance(p, vertices[i].Pt());
    if (d < bestD) {
      bestD = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

int NearestVertexIndexChecked(std::span<const TVertex> vertices, TPointF p) {
  if (vertices.empty()) return -1;
  return NearestVertexIndex(vertices, p);
}

int NearestOnPolyline(TPointF& p, std::span<const TPointF> points) {
  if (points.empty()) return 0;
  int best = 0;
  TPointF bestPt = points[0];
  float bestD = std::numeric_limits<float>::infinity();
  TPointF foot;
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (ProjectOnSegment(points[i - 1], p, points[i], foot) != 0) continue;
    float d = Distance(p, foot);
    if (d < bestD) {
      bestD = d;
      best = static_cast<int>(i);
      bestPt = foot;
    }
  }
  for (std::size_t j = 0; j < points.size(); ++j) {
    float d = Distance(p, points[j]);
    if (d < bestD) {
      bestD = d;
      best = -static_cast<int>(j);
      bestPt = points[j];
    }
  }
  p = bestPt;
  return best;
}

bool NearestLiesInFirstHalf(std::span<const TPointF> points, TPointF p) {
  if (points.size() < 2) return false;
  return ArcLengthAtNearest(p, points) < PolylineLength(points) / 2.0f;
}

float ArcLengthAtNearest(TPointF& p, std::span<const TPointF> points) {
  if (points.empty()) return 0;
  std::vector<float> cum = CumulativeLengths(points);
  TPointF bestPt = points[0];
  float bestD = Distance(p, points[0]);
  float bestLen = 0;
  for (std::size_t j = 1; j < points.size(); ++j) {
    float d = Distance(p, points[j]);
    if (bestD - d > kNearTol) {
      bestD = d;
      bestPt = points[j];
      bestLen = cum[j];
    }
  }
  TPointF foot;
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (ProjectOnSegment(points[i - 1], p, points[i], foot) != 0) continue;
    float d = Distance(p, foot);
    if (bestD - d > kNearTol) {
      bestD = d;
      bestPt = foot;
      bestLen = cum[i - 1] + Distance(points[i - 1], foot);
    }
  }
  p = bestPt;
  return bestLen;
}

float PerpendicularFoot(std::span<const TPointF> points, int& side, TPointF p, TPointF& a,
                        TPointF& b) {
  side = 0;
  a = p;
  b = p;
  std::size_t n = points.size();
  if (n == 0) return 0;
  TPointF q = p;
  int idx = NearestOnPolyline(q, points);
  std::vector<float> cum = CumulativeLengths(points);
  float length = LengthAtIndex(points, cum, idx, q);
  b = q;
  if (n < 2) return length;
  int segIndex = idx;
  side = IsLeftOfPolylineAt(segIndex, points, p);
  bool atFirst = PtEqual(q, points[0]);
  bool atLast = PtEqual(q, points[n - 1]);
  if (!atFirst && !atLast) return length;
  // At an end the pair is measured square to the end segment, at the signed distance from p
  // to that end (negative on the left).
  float toFirst = Distance(p, points[0]);
  float toLast = Distance(p, points[n - 1]);
  if (toLast < toFirst) {
    a = points[n - 1];
    b = PerpendicularOffsetPoint(points[n - 2], points[n - 1], 2, side ? -toLast : toLast);
  } else {
    b = points[0];
    a = PerpendicularOffsetPoint(points[0], points[1], 0, side ? -toFirst : toFirst);
  }
  return length;
}

TPointF PointAtLength(std::span<const TPointF> points, float length, int& index) {
  std::size_t n = points.size();
  if (n == 0) {
    index = 0;
    return {};
  }
  if (n == 1) {
    index = 0;
    return points[0];
  }
  if (!(length > -std::numeric_limits<float>::infinity())) {  // NaN or −inf: the start
    index = 1;
    return points[0];
  }
  float acc = 0;
  for (std::size_t i = 1; i < n; ++i) {
    float seg = Distance(points[i - 1], points[i]);
    acc += seg;
    if (acc >= length) {
      index = static_cast<int>(i);
      TPointF r = PointBackFrom(points[i - 1], points[i], seg, acc - length);
      return Finite(r) ? r : points[0];  // a huge negative length cannot overflow
    }
  }
  index = static_cast<int>(n - 1);
  return points[n - 1];
}

int PointAtLengthFrom(TPointF& out, std::span<const TPointF> points, int fromEnd, float length) {
  std::size_t n = points.size();
  if (n == 0) return 0;
  if (n == 1) {
    out = points[0];
    return 0;
  }
  if (std::isnan(length)) length = 0;
  float acc = 0;
  if (fromEnd == 0) {
    for (std::size_t i = 1; i < n; ++i) {
      float seg = Distance(points[i - 1], points[i]);
      acc += seg;
      if (acc < length) continue;
      SetRotationToSegment(points[i - 1], points[i]);
      TPointF v{length - (acc - seg), 0};
      if (seg == 0 || !std::isfinite(v.x)) {
        out = points[i - 1];
      } else {
        RotateVector(v);
        out = {points[i - 1].x + v.x, points[i - 1].y + v.y};
      }
      return static_cast<int>(i);
    }
    out = points[n - 1];
    return static_cast<int>(n - 1);
  }
  for (std::size_t i = n - 1; i >= 1; --i) {
    float seg = Distance(points[i - 1], points[i]);
    acc += seg;
    if (acc < length) continue;
    TPointF r = PointAheadOf(points[i], points[i - 1], seg, length - (acc - seg));
    out = Finite(r) ? r : points[n - 1];
    return static_cast<int>(i);
  }
  out = points[0];
  return 1;
}

TPointF MidLengthPoint(std::span<const TPointF> points, int& index) {
  index = 0;
  float length = PolylineLength(points);
  if (!(length > 0) || !std::isfinite(length)) return {};
  float half = length / 2;
  float acc = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    float seg = Distance(points[i - 1], points[i]);
    acc += seg;
    if (acc > half) {
      index = static_cast<int>(i);
      return PointBackFrom(points[i - 1], points[i], seg, acc - half);
    }
  }
  index = static_cast<int>(points.size() - 1);
  return points.back();
}

TPointF PointBeyond(TPointF p, TPointF q, float d) {
  if (PtEqual(p, q)) return p;
  float len = Distance(q, p);
  if (!(len > 0)) return p;
  float s = d / len;
  TPointF r{p.x + (p.x - q.x) * s, p.y + (p.y - q.y) * s};
  return Finite(r) ? r : p;
}

void MatchSegmentLength(TPointF a1, TPointF a2, TPointF& b1, TPointF b2) {
  float lb = Distance(b1, b2);
  if (!(lb > 0)) return;  // no direction to move along
  float s = Distance(a1, a2) / lb;
  TPointF r{b2.x + (b1.x - b2.x) * s, b2.y + (b1.y - b2.y) * s};
  if (Finite(r)) b1 = r;
}

int SubPolyline(float from, float to, std::vector<TPointF>& out, std::span<const TPointF> points) {
  out.clear();
  if (points.size() < 2) return 0;
  if (to < from) std::swap(from, to);
  int i1, i2;
  TPointF p1 = PointAtLength(points, from, i1);
  TPointF p2 = PointAtLength(points, to, i2);
  out.push_back(p1);
  for (int k = i1; k < i2; ++k) {
    TPointF q = points[static_cast<std::size_t>(k)];
    if (!PtEqual(q, p1) && !PtEqual(q, p2)) out.push_back(q);
  }
  out.push_back(p2);
  return static_cast<int>(out.size());
}

int WrappedSubPolyline(float from, float to, std::vector<TPointF>& out, std::span<const TPointF> points) {
  std::vector<TPointF> head;
  SubPolyline(from, PolylineLength(points), out, points);
  SubPolyline(0.0f, to, head, points);
  // The line's start point ends the first part already.
  const auto rest = out.empty() || head.empty() ? head.begin() : head.begin() + 1;
  out.insert(out.end(), rest, head.end());
  return static_cast<int>(out.size());
}

TPolyline* SplitByFractions(std::span<const TPointF> points, float a, float b, float c, float d) {
  float length = PolylineLength(points);
  std::vector<TPointF> part;
  TPolyline* first = NewPolyline();
  if (b > a) {
    SubPolyline(a * length, b * length, part, points);
    first->points = std::move(part);
  }
  SubPolyline(b * length, c * length, part, points);
  TPolyline* second = NewPolyline(std::move(part));
  TPolyline* third = NewPolyline();
  if (c < d) {
    SubPolyline(c * length, d * length, part, points);
    third->points = std::move(part);
  }
  first->next = second;
  second->next = third;
  return first;
}

void ExtendTrimEnds(std::vector<TPointF>& points, float start, float end) {
  ExtendOrTrimStart(points, start);
  if (points.size() < 2 || !(end != 0) || !std::isfinite(end)) return;
  std::vector<TPointF> reversed(points.rbegin(), points.rend());
  ExtendOrTrimStart(reversed, end);
  points.assign(reversed.rbegin(), reversed.rend());
}

int VertexInsertIndex(std::span<const TVertex> vertices, TPointF p) {
  std::size_t n = vertices.size();
  if (n < 2) return static_cast<int>(n);
  std::size_t e = static_cast<std::size_t>(NearestVertexIndex(vertices, p));
  float dv = Distance(p, vertices[e].Pt());
  if (e > 0 && e < n - 1) {
    float before = FootDistanceOr(vertices, e - 1, p, dv);
    float after = FootDistanceOr(vertices, e, p, dv);
    return static_cast<int>(after > before ? e : e + 1);
  }
  bool closed = PtEqual(vertices[0].Pt(), vertices[n - 1].Pt());
  if (e == n - 1) {
    if (!closed) return static_cast<int>(n - 1);
    bool onFirst;
    float first = FootDistanceOr(vertices, 0, p, dv, &onFirst);
    float last = FootDistanceOr(vertices, n - 2, p, dv);
    return onFirst && first <= last ? 1 : static_cast<int>(n - 1);
  }
  if (!closed) return 1;
  bool onLast;
  float last = FootDistanceOr(vertices, n - 2, p, dv, &onLast);
  float first = FootDistanceOr(vertices, 0, p, dv);
  return onLast && last < first ? static_cast<int>(n - 1) : 1;
}

int SubVertexArray(std::span<const TVertex> vertices, std::vector<TVertex>& out, TPointF p1,
                   TPointF p2) {
  out.clear();
  int n = static_cast<int>(vertices.size());
  if (n < 2) return 0;
  int i1 = VertexInsertIndex(vertices, p1);
  int i2 = VertexInsertIndex(vertices, p2);
  // Order the two by position; within one segment by the distance from its start.
  if (i1 > i2 || (i1 == i2 && Distance(vertices[i1 - 1].Pt(), p2) <
                                  Distance(vertices[i1 - 1].Pt(), p1))) {
    std::swap(i1, i2);
    std::swap(p1, p2);
  }
  int s = i1 - 1;
  if (i1 < n && PtEqual(vertices[i1].Pt(), p1)) s = i1;
  int e = i2;
  if (PtEqual(vertices[i2 - 1].Pt(), p2)) e = i2 - 1;
  if (e - s < 1) return 0;
  out.assign(vertices.begin() + s, vertices.begin() + e + 1);
  out.front() = MakeVertex(p1);
  out.back() = MakeVertex(p2);
  return static_cast<int>(out.size());
}

float ResamplePolyline(std::span<const TPointF> points, std::vector<TPointF>& out,
                       std::vector<float>& angles, int& n) {
  out.clear();
  angles.clear();
  std::size_t m = points.size();
  if (n < 2 || m < 2) {
    n = 0;
    return 0;
  }
  std::vector<float> cum = CumulativeLengths(points);
  float length = cum[m - 1];
  float step = FiniteOr(length / static_cast<float>(n - 1), 0);
  out.reserve(static_cast<std::size_t>(n));
  angles.reserve(static_cast<std::size_t>(n));
  std::size_t seg = 1;  // segment seg − 1 → seg holds the current point
  for (int k = 0; k < n; ++k) {
    TPointF q;
    if (k == n - 1) {
      seg = m - 1;
      q = points[m - 1];
    } else {
      float at = static_cast<float>(k) * step;
      while (seg < m - 1 && cum[seg] < at) ++seg;
      float back = cum[seg] - at;
      q = PointBackFrom(points[seg - 1], points[seg], Distance(points[seg - 1], points[seg]),
                        back > 0 ? back : 0);
    }
    out.push_back(q);
    angles.push_back(SetRotationToSegment(points[seg - 1], points[seg]));
  }
  return step;
}

float PointRow(std::vector<TPointF>& out, std::span<const TPointF> points, float spacing,
               float second) {
  out.clear();
  if (!(spacing > 100) || points.empty()) return 0;
  std::size_t m = points.size();
  if (m == 1) {
    out.push_back(points[0]);
    return 0;
  }
  std::vector<float> cum = CumulativeLengths(points);
  float length = cum[m - 1];
  if (!std::isfinite(length)) return 0;
  // A chord of spacing spans at least that much path, so the row has at most
  // length / spacing + 1 points; the bound also stops a walk that float rounding stalls.
  float maxSteps = length / spacing + 2;
  if (maxSteps > 1e7f) return 0;
  int index;
  TPointF c = points[0];
  float at = 0;          // path length of c
  std::size_t seg = 1;   // c lies on segment seg − 1 → seg
  for (int steps = 0;; ++steps) {
    out.push_back(c);
    if (second > 0) out.push_back(PointAtLength(points, at + second, index));
    std::size_t j = seg;
    while (j < m && Distance(c, points[j]) < spacing) ++j;
    if (j == m || static_cast<float>(steps) > maxSteps) break;
    TPointF a = (j == seg) ? c : points[j - 1];
    TPointF next = PointAtDistanceOnSegment(c, a, points[j], spacing);
    if (!Finite(next)) break;
    at = cum[j - 1] + Distance(points[j - 1], next);
    c = next;
    seg = j;
  }
  if (!PtEqual(c, points[m - 1])) out.push_back(points[m - 1]);
  float left = length - at;
  return left > 0 ? left : 0;
}

TPolyline* DashPolyline(std::span<const TPointF> points, float dash, float gap) {
  std::size_t m = points.size();
  if (m < 2) return nullptr;
  float length = PolylineLength(points);
  if (!(gap > 0)) gap = 0;
  // A dash of no length or a pattern too fine for the line's length cannot be cut: the line
  // stays whole rather than vanish or grow into millions of pieces.
  constexpr float kMaxBoundaries = 1e6f;
  if (!(dash > 0) || !std::isfinite(dash) || !std::isfinite(gap) || !std::isfinite(length) ||
      2 * length / (dash + gap) > kMaxBoundaries)
    return NewPolyline(std::vector<TPointF>(points.begin(), points.end()));

  TPolyline* head = nullptr;
  TPolyline** tail = &head;  // appending at the tail keeps long dash runs linear
  auto append = [&tail](std::vector<TPointF> pts) {
    *tail = NewPolyline(std::move(pts));
    tail = &(*tail)->next;
  };
  std::vector<TPointF> run{points[0]};
  bool inDash = true;
  float remaining = dash;  // length left to the next boundary
  int boundaries = 0;
  auto add = [&run](TPointF q) {
    if (run.empty() || !PtEqual(run.back(), q)) run.push_back(q);
  };
  for (std::size_t i = 1; i < m; ++i) {
    float seg = Distance(points[i - 1], points[i]);
    float walked = 0;  // along this segment
    bool last = (i == m - 1);
    // A boundary falls where the walk reaches the length; one exactly at the polyline's
    // end is no boundary, the final node ends there anyway.
    while (seg - walked > remaining || (!last && seg - walked == remaining)) {
      if (++boundaries > static_cast<int>(kMaxBoundaries)) {
        FreeChain(head);
        return NewPolyline(std::vector<TPointF>(points.begin(), points.end()));
      }
      walked += remaining;
      TPointF b = PointAheadOf(points[i - 1], points[i], seg, walked);
      add(b);
      if (inDash) append(std::move(run));
      run.clear();
      run.push_back(b);
      inDash = !inDash;
      remaining = inDash ? dash : gap;
    }
    remaining -= seg - walked;
    add(points[i]);
  }
  append(std::move(run));
  return head;
}

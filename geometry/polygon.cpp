#include "geometry/polygon.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "geometry/measures.h"
#include "geometry/transform.h"

namespace {

bool Finite(TPointF p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Twice the signed area of (a, b, p) in double: for float input of the sizes a pattern
// holds the differences and products are exact, so the sign is exact.
double Cross(TPointF a, TPointF b, TPointF p) {
  return (static_cast<double>(b.x) - a.x) * (static_cast<double>(p.y) - a.y) -
         (static_cast<double>(b.y) - a.y) * (static_cast<double>(p.x) - a.x);
}

// Length-weighted sums of one polyline's segment midpoints.
void AddSegmentMoments(std::span<const TPointF> pts, float& sx, float& sy, float& total) {
  for (std::size_t k = 1; k < pts.size(); ++k) {
    const float len = Distance(pts[k - 1], pts[k]);
    const TPointF m = MidPoint(pts[k - 1], pts[k]);
    sx += m.x * len;
    sy += m.y * len;
    total += len;
  }
}

// No point of pts lies strictly on the wrong side of a -> b (side 1: right, side 0: left).
bool AllOnSide(std::span<const TPointF> pts, TPointF a, TPointF b, int side) {
  for (const TPointF& q : pts) {
    const double s = Cross(a, b, q);
    if (side == 1 ? s < 0 : s > 0) return false;
  }
  return true;
}

// Every pair that ConvexHullEdge may answer with lies on one edge of the convex hull, ordered
// along it: counter-clockwise for side 1, clockwise for side 0. The hull is found once
// (monotone chain, collinear boundary points kept), so the search costs about n log n plus
// the pairs on each hull edge instead of n^3.
class HullPairs {
 public:
  explicit HullPairs(std::span<const TPointF> pts) {
    const int n = static_cast<int>(pts.size());
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) order[k] = k;
    std::sort(order.begin(), order.end(), [&](int a, int b) {
      const TPointF p = pts[a], q = pts[b];
      if (p.x != q.x) return p.x < q.x;
      if (p.y != q.y) return p.y < q.y;
      return a < b;
    });
    // Distinct positions, each with its point indices (ascending).
    posOf_.assign(static_cast<std::size_t>(n), -1);
    for (int k = 0; k < n; ++k) {
      const int idx = order[k];
      if (k == 0 || !(pts[order[k - 1]] == pts[idx])) {
        positions_.push_back(pts[idx]);
        firstIndex_.push_back(static_cast<int>(members_.size()));
      }
      members_.push_back(idx);
      posOf_[idx] = static_cast<int>(positions_.size()) - 1;
    }
    firstIndex_.push_back(static_cast<int>(members_.size()));
    BuildEdges();
  }

  // Appends to out every index j > i that forms a candidate pair with point i.
  void Candidates(int i, int side, std::vector<int>& out) const {
    const int pos = posOf_[i];
    for (const Membership& m : memberships_[pos]) {
      const std::vector<int>& edge = edges_[m.edge];
      const int r = m.rank;
      const auto take = [&](int from, int to) {
        for (int k = from; k < to; ++k) {
          const int q = edge[k];
          for (int t = firstIndex_[q]; t < firstIndex_[q + 1]; ++t) {
            if (members_[t] > i) out.push_back(members_[t]);
          }
        }
      };
      if (collinear_) {
        take(0, r);
        take(r + 1, static_cast<int>(edge.size()));
      } else if (side == 1) {
        take(r + 1, static_cast<int>(edge.size()));
      } else {
        take(0, r);
      }
    }
  }

  bool OnBoundary(int i) const { return !memberships_.empty() && !memberships_[posOf_[i]].empty(); }

 private:
  struct Membership {
    int edge;
    int rank;
  };

  void BuildEdges() {
    const int m = static_cast<int>(positions_.size());
    memberships_.assign(static_cast<std::size_t>(m), {});
    if (m < 2) return;
    const auto cross = [&](int a, int b, int c) {
      return Cross(positions_[a], positions_[b], positions_[c]);
    };
    // Boundary, counter-clockwise, collinear points kept.
    std::vector<int> hull;
    for (int k = 0; k < m; ++k) {
      while (hull.size() >= 2 && cross(hull[hull.size() - 2], hull.back(), k) < 0) hull.pop_back();
      hull.push_back(k);
    }
    const std::size_t lower = hull.size();
    for (int k = m - 2; k >= 0; --k) {
      while (hull.size() > lower && cross(hull[hull.size() - 2], hull.back(), k) < 0) hull.pop_back();
      hull.push_back(k);
    }
    hull.pop_back();  // the first position again
    const int b = static_cast<int>(hull.size());
    std::vector<int> corners;
    for (int k = 0; k < b; ++k) {
      if (cross(hull[(k + b - 1) % b], hull[k], hull[(k + 1) % b]) > 0) corners.push_back(k);
    }
    if (corners.size() < 3) {
      // All points on one line: any two distinct positions, in either order.
      collinear_ = true;
      std::vector<int> line(static_cast<std::size_t>(m));
      for (int k = 0; k < m; ++k) line[k] = k;
      AddEdge(line);
      return;
    }
    for (std::size_t c = 0; c < corners.size(); ++c) {
      const int from = corners[c];
      const int to = corners[(c + 1) % corners.size()];
      std::vector<int> edge;
      for (int k = from;; k = (k + 1) % b) {
        edge.push_back(hull[k]);
        if (k == to) break;
      }
      AddEdge(edge);
    }
  }

  void AddEdge(const std::vector<int>& edge) {
    const int e = static_cast<int>(edges_.size());
    edges_.push_back(edge);
    for (int r = 0; r < static_cast<int>(edge.size()); ++r) memberships_[edge[r]].push_back({e, r});
  }

  std::vector<TPointF> positions_;
  std::vector<int> firstIndex_;  // members_ of position q: [firstIndex_[q], firstIndex_[q + 1])
  std::vector<int> members_;
  std::vector<int> posOf_;
  std::vector<std::vector<int>> edges_;  // positions along each hull edge, counter-clockwise
  std::vector<std::vector<Membership>> memberships_;
  bool collinear_ = false;
};

// Area by scan lines y = yStart + 10·k while below the polygon's highest y.
float ScanArea(std::span<const TPointF> pts, float yStart) {
  const std::size_t n = pts.size();
  if (n < 2 || pts[0].x != pts[n - 1].x || pts[0].y != pts[n - 1].y) return 0;
  float lo = pts[0].y, hi = pts[0].y;
  for (const TPointF& q : pts) {
    if (!Finite(q)) return 0;
    lo = std::min(lo, q.y);
    hi = std::max(hi, q.y);
  }
  if (!std::isfinite(yStart) || !(yStart < hi)) return 0;
  // More lines than float steps of 10 can tell apart: refused rather than scanned for ever.
  if ((static_cast<double>(hi) - yStart) / 10.0 > static_cast<double>(1 << 24)) return 0;
  // Lines below the lowest y meet no edge; start just below it.
  long long k = 0;
  if (yStart < lo) {
    k = std::max(0LL, static_cast<long long>(std::floor((static_cast<double>(lo) - yStart) / 10.0)) - 1);
  }

  std::vector<float> xs;
  double area = 0;
  for (;; ++k) {
    const float y = yStart + 10.0f * static_cast<float>(k);
    if (!(y < hi)) break;
    xs.clear();
    for (std::size_t e = 1; e < n; ++e) {
      const TPointF a = pts[e - 1], b = pts[e];
      // Lower end included, upper end excluded: a vertex on the line counts once, and a
      // horizontal edge not at all, so the crossings pair up as inside spans.
      const bool crosses = (a.y <= y && y < b.y) || (b.y <= y && y < a.y);
      if (crosses) xs.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
    }
    std::sort(xs.begin(), xs.end());
    for (std::size_t c = 1; c < xs.size(); c += 2) area += (static_cast<double>(xs[c]) - xs[c - 1]) * 10.0;
  }
  return static_cast<float>(area);
}

bool InBox(TPointF p, const TBoxF& box) {
  return p.x >= box.x0 && p.x <= box.x1 && p.y >= box.y0 && p.y <= box.y1;
}

}  // namespace

void PolylineCentroid(std::span<const TPointF> points, TPointF& out) {
  float sx = 0, sy = 0, total = 0;
  AddSegmentMoments(points, sx, sy, total);
  const TPointF fallback = MeanPoint(points);
  if (!(total > 0)) {
    out = fallback;
    return;
  }
  out = {FiniteOr(sx / total, fallback.x), FiniteOr(sy / total, fallback.y)};
}

void ChainCentroid(TPointF& out, const TPolyline* chain) {
  float sx = 0, sy = 0, total = 0;
  double mx = 0, my = 0;
  std::size_t count = 0;
  for (const TPolyline* n = chain; n != nullptr; n = n->next) {
    AddSegmentMoments(n->points, sx, sy, total);
    for (const TPointF& q : n->points) {
      mx += q.x;
      my += q.y;
    }
    count += n->points.size();
  }
  // A chain of zero length falls back to the mean of its points, (0, 0) for none.
  const TPointF fallback =
      count == 0 ? TPointF{} : TPointF{static_cast<float>(mx / count), static_cast<float>(my / count)};
  if (!(total > 0)) {
    out = {FiniteOr(fallback.x, 0), FiniteOr(fallback.y, 0)};
    return;
  }
  out = {FiniteOr(sx / total, fallback.x), FiniteOr(sy / total, fallback.y)};
}

void ConvexHullEdge(std::span<const TPointF> points, int side, int& i, int& j) {
  i = -1;
  j = -1;
  const int n = static_cast<int>(points.size());
  if (n < 2) return;
  for (const TPointF& q : points) {
    if (!Finite(q)) return;  // no order, no sides
  }
  side = side != 0 ? 1 : 0;
  TPointF centroid;
  PolylineCentroid(points, centroid);
  const HullPairs hull(points);
  std::vector<int> cand;
  for (int a = 0; a < n; ++a) {
    if (!hull.OnBoundary(a)) continue;
    cand.clear();
    hull.Candidates(a, side, cand);
    std::sort(cand.begin(), cand.end());
    cand.erase(std::unique(cand.begin(), cand.end()), cand.end());
    for (int b : cand) {
      if (a == 0 && b == n - 1) continue;
      TPointF foot;
      if (ProjectOnSegment(points[a], centroid, points[b], foot) != 0) continue;
      if (!AllOnSide(points, points[a], points[b], side)) continue;
      i = a;
      j = b;
      return;
    }
  }
}

void HullEdgeAngles(THullEdgeAngles& angles, std::span<const TPointF> points) {
  if (points.empty()) {
    angles.chord[0] = angles.chord[1] = 0;
    return;
  }
  angles.chord[0] = SegmentAngle(points.front(), points.back());
  angles.chord[1] = SegmentAngle(points.back(), points.front());
  int i, j;
  ConvexHullEdge(points, angles.side, i, j);
  if (i < 0) ConvexHullEdge(points, angles.side != 0 ? 0 : 1, i, j);
  if (i < 0) return;
  angles.hull[0] = SegmentAngle(points[i], points[j]);
  angles.hull[1] = SegmentAngle(points[j], points[i]);
}

int Quadrant(TPointF v) {
  if (v.x > 0 && v.y >= 0) return 0;
  if (v.x <= 0 && v.y > 0) return 1;
  if (v.x < 0 && v.y <= 0) return 2;
  if (v.x >= 0 && v.y < 0) return 3;
  return -1;
}

int WindingNumber(std::span<const TPointF> points, TPointF p) {
  if (points.empty()) return 0;
  int sum = 0;
  TPointF a{points[0].x - p.x, points[0].y - p.y};
  int q1 = Quadrant(a);
  if (q1 < 0) return 8;
  for (std::size_t k = 1; k < points.size(); ++k) {
    const TPointF b{points[k].x - p.x, points[k].y - p.y};
    const int q2 = Quadrant(b);
    if (q2 < 0) return 8;
    int step = q2 - q1;
    if (step >= 3) step -= 4;
    else if (step < -2) step += 4;
    if (step == 2 || step == -2) {
      if (b.x == a.x) return 8;
      const float c = (b.x * a.y - a.x * b.y) / (b.x - a.x);
      if (((q2 == 0 || q2 == 2) && c < 0) || ((q2 == 1 || q2 == 3) && c > 0)) step = -step;
    }
    sum += step;
    a = b;
    q1 = q2;
  }
  return sum;
}

int AnyPointInside(std::span<const TPointF> polygon, std::span<const TPointF> points) {
  for (const TPointF& q : points) {
    if (WindingNumber(polygon, q) != 0) return 1;
  }
  if (points.size() == 2 && WindingNumber(polygon, MidPoint(points[0], points[1])) != 0) return 1;
  return 0;
}

float PolygonAreaScan(std::span<const TPointF> points) {
  if (points.empty()) return 0;
  float lo = points[0].y;
  for (const TPointF& q : points) lo = std::min(lo, q.y);
  return ScanArea(points, lo + 10.0f);
}

float PolygonAreaAboveY(std::span<const TPointF> points, float y0) { return ScanArea(points, y0); }

void BoundingBox(TBoxF& box, std::span<const TPointF> points) {
  if (points.empty()) {
    box = {};
    return;
  }
  box = {points[0].x, points[0].y, points[0].x, points[0].y};
  ExtendBox(box, points.subspan(1));
}

void ExtendBox(TBoxF& box, std::span<const TPointF> points) {
  for (const TPointF& q : points) {
    box.x0 = std::min(box.x0, q.x);
    box.y0 = std::min(box.y0, q.y);
    box.x1 = std::max(box.x1, q.x);
    box.y1 = std::max(box.y1, q.y);
  }
}

void ChainBoundingBox(const TPolyline* chain, TBoxF& box) {
  bool started = false;
  for (const TPolyline* n = chain; n != nullptr; n = n->next) {
    for (const TPointF& q : n->points) {
      if (!started) {
        box = {q.x, q.y, q.x, q.y};
        started = true;
        continue;
      }
      // A stray (0, 0) point is a placeholder, not a position.
      if (q.x == 0 && q.y == 0) continue;
      ExtendBox(box, std::span<const TPointF>(&q, 1));
    }
  }
}

void RotatedBoundingBox(TRotatedBox& box, std::span<const TPointF> points) {
  const float angle = box.angle;
  box = TRotatedBox{};
  box.angle = angle;
  if (points.empty()) return;
  const bool turn = angle != 0 && std::isfinite(angle);
  TPointF unit{1, 0};
  if (turn) SetRotation(unit, -angle);
  float minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (std::size_t k = 0; k < points.size(); ++k) {
    TPointF q = points[k];
    if (turn) RotateVector(q);
    if (k == 0 || q.x < minX) {
      minX = q.x;
      box.leftmost = points[k];
    }
    if (k == 0 || q.x > maxX) {
      maxX = q.x;
      box.rightmost = points[k];
    }
    if (k == 0 || q.y < minY) minY = q.y;
    if (k == 0 || q.y > maxY) maxY = q.y;
  }
  box.width = maxX - minX;
  box.height = maxY - minY;
  box.corners[0] = {minX, minY};
  box.corners[1] = {minX, maxY};
  box.corners[2] = {maxX, maxY};
  box.corners[3] = {maxX, minY};
  box.centre = {(minX + maxX) / 2, (minY + maxY) / 2};
  if (turn) {
    SetRotation(unit, angle);
    for (TPointF& c : box.corners) RotateVector(c);
    RotateVector(box.centre);
  }
}

int OutCode(TPointF p, const TBoxF& box) {
  int code = 0;
  if (p.x < box.x0) code = 1;
  else if (p.x > box.x1) code = 4;
  if (p.y < box.y0) code |= 2;
  else if (p.y > box.y1) code |= 8;
  return code;
}

int ClipSegmentToRect(const TBoxF& box, TPointF& a, TPointF& b) {
  int ca = OutCode(a, box), cb = OutCode(b, box);
  // Each step puts one end on a box edge and clears that bit for good; an inverted box
  // would flip bits back and forth, so the steps are bounded and an endless clip is refused.
  for (int step = 0; step < 8; ++step) {
    if ((ca | cb) == 0) return 1;
    if ((ca & cb) != 0) return 0;
    const bool first = ca != 0;
    const int code = first ? ca : cb;
    TPointF q;
    // The other end lies on the inner side of the chosen edge, so no divisor is 0.
    if (code & 1) q = {box.x0, a.y + (b.y - a.y) * (box.x0 - a.x) / (b.x - a.x)};
    else if (code & 2) q = {a.x + (b.x - a.x) * (box.y0 - a.y) / (b.y - a.y), box.y0};
    else if (code & 4) q = {box.x1, a.y + (b.y - a.y) * (box.x1 - a.x) / (b.x - a.x)};
    else q = {a.x + (b.x - a.x) * (box.y1 - a.y) / (b.y - a.y), box.y1};
    if (!Finite(q)) return 0;
    if (first) {
      a = q;
      ca = OutCode(a, box);
    } else {
      b = q;
      cb = OutCode(b, box);
    }
  }
  return 0;
}

int PolylineHitsRect(const TBoxF& box, std::span<const TPointF> points, int& index) {
  const TPointF centre{(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
  for (std::size_t k = 1; k < points.size(); ++k) {
    const TPointF p0 = points[k - 1], p1 = points[k];
    const int i = static_cast<int>(k);
    if ((p0.x < box.x0 && p1.x < box.x0) || (p0.x > box.x1 && p1.x > box.x1) ||
        (p0.y < box.y0 && p1.y < box.y0) || (p0.y > box.y1 && p1.y > box.y1)) {
      continue;
    }
    if (InBox(p0, box)) {
      index = i - 1;
      return i;
    }
    if (InBox(p1, box)) {
      index = i;
      return i;
    }
    bool touches = p0.x == p1.x || p0.y == p1.y;
    if (!touches) {
      // Run with increasing x (swap the ends) and increasing y (reflect about the box's
      // horizontal centre line, which maps the box onto itself).
      TPointF a = p0, b = p1;
      if (a.x > b.x) std::swap(a, b);
      if (a.y > b.y) {
        a.y = 2 * centre.y - a.y;
        b.y = 2 * centre.y - b.y;
      }
      if (a.x < box.x0) {
        a.y = a.y + (b.y - a.y) * (box.x0 - a.x) / (b.x - a.x);
        a.x = box.x0;
      }
      if (a.y < box.y0) {
        a.x = a.x + (b.x - a.x) * (box.y0 - a.y) / (b.y - a.y);
        a.y = box.y0;
      }
      touches = a.x <= box.x1 && a.y <= box.y1;
    }
    if (touches) {
      index = Distance(p1, centre) > Distance(p0, centre) ? i - 1 : i;
      return i;
    }
  }
  return 0;
}

TPolyline* ChainHitsRect(TPolyline* chain, const TBoxF& box) {
  for (TPolyline* n = chain; n != nullptr; n = n->next) {
    int index = 0;
    if (PolylineHitsRect(box, n->points, index) != 0) return n;
  }
  return nullptr;
}

int BoxInsidePolygon(std::span<const TPointF> polygon, const TBoxF& box) {
  if (polygon.size() < 4) return 0;
  for (const TPointF c : {TPointF{box.x0, box.y0}, TPointF{box.x1, box.y0}, TPointF{box.x1, box.y1},
                          TPointF{box.x0, box.y1}})
    if (WindingNumber(polygon, c) == 0) return 0;
  for (std::size_t i = 1; i < polygon.size(); ++i) {
    TPointF a = polygon[i - 1], b = polygon[i];
    if (ClipSegmentToRect(box, a, b) != 0) return 0;
  }
  return 1;
}

TPointF PlaceBoxInside(std::span<const TPointF> polygon, const TBoxF& box) {
  // A grid this fine puts a label within a 64th of the outline's size of its best place.
  constexpr int kSteps = 64;
  if (polygon.size() < 4 || BoxInsidePolygon(polygon, box)) return {0, 0};
  TBoxF area;
  BoundingBox(area, polygon);
  const double cx = (static_cast<double>(box.x0) + box.x1) / 2, cy = (static_cast<double>(box.y0) + box.y1) / 2;
  const double stepX = (static_cast<double>(area.x1) - area.x0) / kSteps;
  const double stepY = (static_cast<double>(area.y1) - area.y0) / kSteps;
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(stepX) || !std::isfinite(stepY)) return {0, 0};
  std::vector<TPointF> offsets;
  offsets.reserve((kSteps + 1) * (kSteps + 1));
  for (int i = 0; i <= kSteps; ++i)
    for (int j = 0; j <= kSteps; ++j)
      offsets.push_back({static_cast<float>(area.x0 + stepX * i - cx), static_cast<float>(area.y0 + stepY * j - cy)});
  auto length2 = [](TPointF d) { return static_cast<double>(d.x) * d.x + static_cast<double>(d.y) * d.y; };
  std::stable_sort(offsets.begin(), offsets.end(), [&](TPointF a, TPointF b) { return length2(a) < length2(b); });
  const bool fitsSomewhere = box.x1 - box.x0 < area.x1 - area.x0 && box.y1 - box.y0 < area.y1 - area.y0;
  const bool centreInside =
      WindingNumber(polygon, {static_cast<float>(cx), static_cast<float>(cy)}) != 0;
  TPointF fallback{0, 0};
  bool haveFallback = centreInside;
  for (const TPointF d : offsets) {
    // A box whose centre lies off the polygon does not fit: one winding number rules it out.
    if (WindingNumber(polygon, {static_cast<float>(cx + d.x), static_cast<float>(cy + d.y)}) == 0) continue;
    if (!haveFallback) {
      fallback = d;
      haveFallback = true;
    }
    if (!fitsSomewhere) break;
    if (BoxInsidePolygon(polygon, {box.x0 + d.x, box.y0 + d.y, box.x1 + d.x, box.y1 + d.y})) return d;
  }
  return fallback;
}

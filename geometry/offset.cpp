#include "geometry/offset.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "geometry/intersect.h"
#include "geometry/measures.h"

namespace {

// Twice the signed area of a polygon (shoelace, in double), positive counter-clockwise.
double SignedArea(std::span<const TPointF> points) {
  double sum = 0;
  for (std::size_t k = 1; k < points.size(); ++k) {
    sum += static_cast<double>(points[k - 1].x) * points[k].y -
           static_cast<double>(points[k].x) * points[k - 1].y;
  }
  return std::isfinite(sum) ? sum : 0.0;
}

// Whether some edge of an offset polyline runs the way its source edge ran (the two arrays
// of one size, edge k from point k-1 to point k).
bool AnyEdgeRunsForward(std::span<const TPointF> source, std::span<const TPointF> offset) {
  for (std::size_t k = 1; k < source.size() && k < offset.size(); ++k) {
    const double dot = (static_cast<double>(source[k].x) - source[k - 1].x) *
                           (static_cast<double>(offset[k].x) - offset[k - 1].x) +
                       (static_cast<double>(source[k].y) - source[k - 1].y) *
                           (static_cast<double>(offset[k].y) - offset[k - 1].y);
    if (dot > 0) return true;
  }
  return false;
}

constexpr double kNullLength = 1e-8;

// Unit right normal of from -> to in double; false for a segment shorter than 1e-8.
bool RightNormal(TPointF from, TPointF to, double& nx, double& ny) {
  const double dx = static_cast<double>(to.x) - from.x;
  const double dy = static_cast<double>(to.y) - from.y;
  const double len = std::sqrt(dx * dx + dy * dy);
  if (!(len >= kNullLength) || !std::isfinite(len)) return false;
  nx = dy / len;
  ny = -dx / len;
  return true;
}

// p + d·n rounded to float; p itself when the sum is not finite.
TPointF Shifted(TPointF p, double nx, double ny, double d) {
  const TPointF q{static_cast<float>(p.x + d * nx), static_cast<float>(p.y + d * ny)};
  if (!std::isfinite(q.x) || !std::isfinite(q.y)) return p;
  return q;
}

// End points of an open polyline are shifted along their end segment. A run of equal points
// at the end has no direction, so the segment reaches to the first point that differs.
TPointF ShiftOpenStart(const std::vector<TPointF>& pts, float d) {
  for (std::size_t k = 1; k < pts.size(); ++k) {
    double nx, ny;
    if (RightNormal(pts[0], pts[k], nx, ny)) return Shifted(pts[0], nx, ny, d);
  }
  return pts[0];
}

TPointF ShiftOpenEnd(const std::vector<TPointF>& pts, float d) {
  const std::size_t last = pts.size() - 1;
  for (std::size_t k = last; k-- > 0;) {
    double nx, ny;
    if (RightNormal(pts[k], pts[last], nx, ny)) return Shifted(pts[last], nx, ny, d);
  }
  return pts[last];
}

// Signed area of the triangle (a, b, p), doubled, in double: exact in sign for float input
// of the sizes a pattern holds.
double Cross(TPointF a, TPointF b, TPointF p) {
  return (static_cast<double>(b.x) - a.x) * (static_cast<double>(p.y) - a.y) -
         (static_cast<double>(b.y) - a.y) * (static_cast<double>(p.x) - a.x);
}

bool StrictlySameSide(double s1, double s2) { return (s1 > 0 && s2 > 0) || (s1 < 0 && s2 < 0); }

// Segments a1–a2 and b1–b2 touch when neither has both ends strictly on one side of the
// other's line and their boxes overlap; the box test keeps collinear segments that lie
// apart on one line from counting as touching.
bool SegmentsTouch(TPointF a1, TPointF a2, TPointF b1, TPointF b2) {
  if (!SegBoxesOverlap(a1, a2, b1, b2)) return false;
  if (StrictlySameSide(Cross(a1, a2, b1), Cross(a1, a2, b2))) return false;
  return !StrictlySameSide(Cross(b1, b2, a1), Cross(b1, b2, a2));
}

// Loop removal keeps every point at its first index (its id) while it scans: dropped points
// are unlinked, not moved, so segment numbers keep their order as ids. The segment ending
// at point k (from the alive point before it) is named by k.

// Buckets of segments by the grid cells their boxes cover. Two segments whose boxes overlap
// (touching included) share a cell, because cells are a monotone function of the
// coordinates; so a search through the cells of one segment's box misses no segment that
// can touch it. A segment whose geometry changed is listed again under its new cells; its
// old listings only add candidates that the touch test turns down.
class SegmentGrid {
 public:
  // Lists the segments ending at ids 1 .. last of a fresh (all alive) array.
  void Build(const std::vector<TPointF>& p, int last) {
    float x0 = p[0].x, y0 = p[0].y, x1 = p[0].x, y1 = p[0].y;
    double length = 0;
    for (int k = 1; k <= last; ++k) {
      x0 = std::min(x0, p[k].x);
      y0 = std::min(y0, p[k].y);
      x1 = std::max(x1, p[k].x);
      y1 = std::max(y1, p[k].y);
      length += Distance(p[k - 1], p[k]);
    }
    const double w = static_cast<double>(x1) - x0, h = static_cast<double>(y1) - y0;
    // Cells twice the mean segment length, so that a segment covers a few cells and a cell
    // holds a few segments; never more cells than segments in all.
    const double cell = std::max(2 * length / last, std::sqrt(w * h / last));
    gx_ = gy_ = 1;
    if (cell > 0 && std::isfinite(cell) && std::isfinite(w) && std::isfinite(h)) {
      gx_ = static_cast<int>(std::clamp(std::ceil(w / cell), 1.0, 4096.0));
      gy_ = static_cast<int>(std::clamp(std::ceil(h / cell), 1.0, 4096.0));
    }
    ox_ = x0;
    oy_ = y0;
    sx_ = gx_ > 1 ? gx_ / w : 0;
    sy_ = gy_ > 1 ? gy_ / h : 0;
    const std::size_t cells = static_cast<std::size_t>(gx_) * gy_;
    // Counting sort by cell: counts, then running ends, then filled from the back so that
    // start_[c] ends at the cell's first listing and each cell lists ascending ids.
    start_.assign(cells + 1, 0);
    for (int k = 1; k <= last; ++k) ForEachCell(p[k - 1], p[k], [&](std::size_t c) { ++start_[c]; });
    for (std::size_t c = 1; c < cells; ++c) start_[c] += start_[c - 1];
    start_[cells] = start_[cells - 1];
    items_.resize(static_cast<std::size_t>(start_[cells]));
    for (int k = last; k >= 1; --k) {
      ForEachCell(p[k - 1], p[k], [&](std::size_t c) { items_[static_cast<std::size_t>(--start_[c])] = k; });
    }
    extraHead_.assign(cells, -1);
    extraId_.clear();
    extraNext_.clear();
  }

  // Lists segment k again under the cells of its new box a–b.
  void Add(TPointF a, TPointF b, int k) {
    ForEachCell(a, b, [&](std::size_t c) {
      extraId_.push_back(k);
      extraNext_.push_back(extraHead_[c]);
      extraHead_[c] = static_cast<int>(extraId_.size()) - 1;
    });
  }

  // Calls f(k) for the segments listed in the cells of a–b. The first listings of a cell
  // come from the highest id down, and stop there when f returns false; the later listings
  // of the cell are all visited.
  template <class F>
  void ForEachNear(TPointF a, TPointF b, F&& f) const {
    ForEachCell(a, b, [&](std::size_t c) {
      for (int t = start_[c + 1]; t-- > start_[c];) {
        if (!f(items_[static_cast<std::size_t>(t)])) break;
      }
      for (int e = extraHead_[c]; e >= 0; e = extraNext_[static_cast<std::size_t>(e)]) {
        f(extraId_[static_cast<std::size_t>(e)]);
      }
    });
  }

 private:
  template <class F>
  void ForEachCell(TPointF a, TPointF b, F&& f) const {
    const int cx0 = Cell(std::min(a.x, b.x), ox_, sx_, gx_);
    const int cx1 = Cell(std::max(a.x, b.x), ox_, sx_, gx_);
    const int cy0 = Cell(std::min(a.y, b.y), oy_, sy_, gy_);
    const int cy1 = Cell(std::max(a.y, b.y), oy_, sy_, gy_);
    for (int cy = cy0; cy <= cy1; ++cy) {
      for (int cx = cx0; cx <= cx1; ++cx) f(static_cast<std::size_t>(cy) * gx_ + cx);
    }
  }

  static int Cell(float v, double origin, double scale, int g) {
    const double c = (v - origin) * scale;
    if (!(c >= 0)) return 0;  // also NaN
    if (c >= g - 1) return g - 1;
    return static_cast<int>(c);
  }

  int gx_ = 1, gy_ = 1;
  double ox_ = 0, oy_ = 0, sx_ = 0, sy_ = 0;
  std::vector<int> start_;  // cell c lists items_[start_[c] .. start_[c + 1]), ascending
  std::vector<int> items_;
  // Later listings: per cell a linked list through extraNext_.
  std::vector<int> extraHead_;
  std::vector<int> extraId_;
  std::vector<int> extraNext_;
};

TPointF Interpolate(TPointF before2, TPointF before, TPointF after, TPointF after2) {
  return {0.5625f * (before.x + after.x) - 0.0625f * (before2.x + after2.x),
          0.5625f * (before.y + after.y) - 0.0625f * (before2.y + after2.y)};
}

class LoopCutter {
 public:
  LoopCutter(std::vector<TPointF>& points, bool closed) : p_(points), closed_(closed) { Reset(); }

  // For each segment i in order, the last later segment c that touches it (not its
  // neighbour, and not the seam partner of segment 1) makes a loop: cut it out and scan
  // again from the start.
  void Run() {
    int i = next_[0];
    while (i >= 0) {
      const int c = LastTouch(i);
      if (c < 0) {
        i = next_[i];
        continue;
      }
      if (closed_ && SeamPartShorter(i, c)) {
        CutAcrossSeam(i, c);
        i = next_[0];
        continue;
      }
      CutBetween(i, c);
      // The scan starts over. Segments before i touched none of the later segments they
      // were tested with, so only the two new segments, ending at i and at c, can give
      // them a loop.
      const int j = FirstTouchBefore(i, c);
      if (j >= 0) i = j;
    }
    Compact();
  }

 private:
  void Reset() {
    const int n = static_cast<int>(p_.size());
    last_ = n - 1;
    next_.resize(static_cast<std::size_t>(n));
    prev_.resize(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
      next_[k] = k + 1 < n ? k + 1 : -1;
      prev_[k] = k - 1;
    }
    alive_.assign(static_cast<std::size_t>(n), 1);
    grid_.Build(p_, last_);
  }

  // The highest segment after i's neighbour that touches segment i; segment 1 and the last
  // segment meet at the seam of a closed outline and are never a loop. -1 when none.
  int LastTouch(int i) const {
    const int lo = next_[i];  // segments above it are no neighbours of i
    if (lo < 0) return -1;
    const int hi = prev_[i] == 0 ? last_ - 1 : last_;
    const TPointF a1 = p_[prev_[i]], a2 = p_[i];
    int best = -1;
    grid_.ForEachNear(a1, a2, [&](int k) {
      if (k <= best || k <= lo) return false;  // what follows in the cell is lower still
      if (k > hi || !alive_[k]) return true;
      if (SegmentsTouch(a1, a2, p_[prev_[k]], p_[k])) best = k;
      return best != k;
    });
    return best;
  }

  // After a cut at i, the first segment before i that touches one of the new segments
  // (ending at i and at c), or -1.
  int FirstTouchBefore(int i, int c) const {
    int first = -1;
    const auto look = [&](int end, bool seamRule) {
      const TPointF a1 = p_[prev_[end]], a2 = p_[end];
      grid_.ForEachNear(a1, a2, [&](int k) {
        if (k >= i || (first >= 0 && k >= first) || !alive_[k]) return true;
        if (end == i && next_[k] == i) return true;            // neighbour of segment i
        if (seamRule && prev_[k] == 0 && c == last_) return true;  // seam partners
        if (SegmentsTouch(a1, a2, p_[prev_[k]], p_[k])) first = k;
        return true;
      });
    };
    look(i, false);
    look(c, true);
    return first;
  }

  // A crossing of segments i and c splits a closed outline into the part between them
  // (points i .. before c) and the part across the seam (points c .. last, then after the
  // first point up to before i). Both are walked in step, so the cost follows the shorter.
  bool SeamPartShorter(int i, int c) const {
    struct Walk {
      int at;
      int stop;
      double length = 0;
      bool done = false;
    };
    Walk inner{i, prev_[c]};
    Walk outer{c, prev_[i] == 0 ? last_ : prev_[i]};
    const auto step = [&](Walk& w) {
      if (w.at == w.stop) {
        w.done = true;
        return;
      }
      // The last point is the first point again: go on to the point after the first.
      const int to = w.at == last_ ? next_[0] : next_[w.at];
      w.length += Distance(p_[w.at], p_[to]);
      w.at = to;
    };
    while (!inner.done && !outer.done) {
      step(inner);
      step(outer);
    }
    if (outer.done) {
      while (!inner.done && !(inner.length > outer.length)) step(inner);
      return outer.length < inner.length;
    }
    while (!outer.done && outer.length < inner.length) step(outer);
    return outer.length < inner.length;
  }

  // Unlinks the points after i up to before c and puts the joint between the point before
  // i and c in place of point i.
  void CutBetween(int i, int c) {
    const int before = prev_[i];
    const TPointF before2 = before == 0 ? p_[0] : p_[prev_[before]];
    const TPointF after2 = c == last_ ? p_[c] : p_[next_[c]];
    p_[i] = Interpolate(before2, p_[before], p_[c], after2);
    for (int k = next_[i]; k != c; k = next_[k]) alive_[k] = 0;
    next_[i] = c;
    prev_[c] = i;
    grid_.Add(p_[before], p_[i], i);
    grid_.Add(p_[i], p_[c], c);
  }

  // Keeps points i .. before c of a closed outline and closes them with the joint between
  // the point before c and i, which becomes the new seam.
  void CutAcrossSeam(int i, int c) {
    const int cm1 = prev_[c];
    const TPointF j = Interpolate(p_[prev_[cm1]], p_[cm1], p_[i], p_[next_[i]]);
    std::vector<TPointF> kept{j};
    for (int k = i; k != c; k = next_[k]) kept.push_back(p_[k]);
    kept.push_back(j);
    p_.swap(kept);
    Reset();
  }

  void Compact() {
    std::size_t n = 0;
    for (int k = 0; k >= 0; k = next_[k]) p_[n++] = p_[k];
    p_.resize(n);
  }

  std::vector<TPointF>& p_;
  bool closed_;
  int last_ = 0;
  std::vector<int> next_, prev_;
  std::vector<unsigned char> alive_;
  SegmentGrid grid_;
};

}  // namespace

int OffsetSegment(TPointF a, TPointF& outA, TPointF& outB, TPointF b, float d) {
  double nx, ny;
  if (!RightNormal(a, b, nx, ny)) {
    outA = a;
    outB = b;
    return 0;
  }
  // The left normal is minus the right one.
  outA = Shifted(a, -nx, -ny, d);
  outB = Shifted(b, -nx, -ny, d);
  return 1;
}

TPointF OffsetCorner(TPointF p, TPointF prev, TPointF next, float d1, float d2) {
  double n1x, n1y, n2x, n2y;
  const bool has1 = RightNormal(prev, p, n1x, n1y);
  const bool has2 = RightNormal(p, next, n2x, n2y);
  if (!has1 && !has2) return prev;
  if (!has1) return Shifted(p, n2x, n2y, d2);
  if (!has2) return Shifted(p, n1x, n1y, d1);
  // Shifted edges: a + t·u1 (through p shifted by d1) and b + s·u2; u = (-n.y, n.x).
  const double ax = p.x + d1 * n1x, ay = p.y + d1 * n1y;
  const double bx = p.x + d2 * n2x, by = p.y + d2 * n2y;
  const double u1x = -n1y, u1y = n1x, u2x = -n2y, u2y = n2x;
  const TPointF mid{static_cast<float>((ax + bx) / 2), static_cast<float>((ay + by) / 2)};
  const double det = u1x * u2y - u1y * u2x;
  if (std::fabs(det) < 1e-8) return std::isfinite(mid.x) && std::isfinite(mid.y) ? mid : p;
  const double t = ((bx - ax) * u2y - (by - ay) * u2x) / det;
  const TPointF q{static_cast<float>(ax + t * u1x), static_cast<float>(ay + t * u1y)};
  if (std::isfinite(q.x) && std::isfinite(q.y)) return q;
  return std::isfinite(mid.x) && std::isfinite(mid.y) ? mid : p;
}

void OffsetPolylineVar(std::span<const float> distances, std::vector<TPointF>& points,
                       int removeLoops) {
  const std::size_t n = points.size();
  if (n < 2 || distances.size() < n) return;
  const bool closed = PtEqual(points[0], points[n - 1]) != 0;
  const bool checkInset = closed && removeLoops != 0;
  const std::vector<TPointF> source = checkInset ? points : std::vector<TPointF>();
  TPointF first, lastPt;
  if (closed) {
    first = OffsetCorner(points[0], points[n - 2], points[1], distances[0], distances[0]);
    lastPt = first;
  } else {
    first = ShiftOpenStart(points, distances[0]);
    lastPt = ShiftOpenEnd(points, distances[n - 1]);
  }
  TPointF prev = points[0];  // the unshifted neighbour, saved before it is overwritten
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const TPointF here = points[i];
    points[i] = OffsetCorner(here, prev, points[i + 1], distances[i], distances[i]);
    prev = here;
  }
  points[0] = first;
  points[n - 1] = lastPt;
  if (removeLoops == 0) return;
  // An inset deeper than a closed outline can take turns it inside out without a loop to
  // cut: a square's edges pass each other and close a smaller square turned through its
  // centre (every edge running backwards), a thin strip closes one of the other orientation.
  // Nothing is left of such an outline.
  const bool consumed = checkInset && !AnyEdgeRunsForward(source, points);
  RemoveOffsetLoops(points);
  if (checkInset) {
    const double before = SignedArea(source);
    const double after = SignedArea(points);
    if (consumed || (before != 0 && (after == 0 || (after < 0) != (before < 0)))) points.clear();
  }
}

void OffsetPolylineSteps(std::span<const float> arriving, std::span<const float> leaving,
                         std::vector<TPointF>& points, int removeLoops) {
  const std::size_t n = points.size();
  if (n < 2 || arriving.size() < n || leaving.size() < n) return;
  if (PtEqual(points[0], points[n - 1]) != 0) {
    OffsetPolylineVar(leaving, points, removeLoops);
    return;
  }
  std::vector<TPointF> out;
  out.reserve(n + 1);
  out.push_back(ShiftOpenStart(points, leaving[0]));
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const TPointF p = points[i];
    const float in = arriving[i], on = leaving[i];
    const TPointF q = OffsetCorner(p, points[i - 1], points[i + 1], in, on);
    double n1x, n1y, n2x, n2y;
    // The shifted edges cross within twice the larger distance of the vertex at a corner;
    // where the line runs on nearly straight their crossing lies far off along them.
    const double reach = 2.0 * std::max(std::fabs(in), std::fabs(on));
    if (in != on && RightNormal(points[i - 1], p, n1x, n1y) && RightNormal(p, points[i + 1], n2x, n2y) &&
        (std::fabs(n1x * n2y - n1y * n2x) < kNullLength || !(Distance(q, p) <= reach))) {
      out.push_back(Shifted(p, n1x, n1y, in));
      out.push_back(Shifted(p, n2x, n2y, on));
    } else {
      out.push_back(q);
    }
  }
  out.push_back(ShiftOpenEnd(points, arriving[n - 1]));
  points = std::move(out);
  if (removeLoops != 0) RemoveOffsetLoops(points);
}

void OffsetPolyline(std::vector<TPointF>& points, float d, int removeLoops) {
  const std::vector<float> distances(points.size(), d);
  OffsetPolylineVar(distances, points, removeLoops);
}

namespace {

// The control points shifted to pts (one per vertex) become the vertices: loops cut, the
// corner bit kept on the corners found again, other flags 0.
void TakeShiftedVertices(std::vector<TVertex>& vertices, std::vector<TPointF>& pts) {
  // The shifted corner vertices, sorted, to find the corners again after loops are cut.
  std::vector<TPointF> corners;
  for (std::size_t k = 0; k < vertices.size(); ++k) {
    if (vertices[k].IsCorner()) corners.push_back(pts[k]);
  }
  const auto less = [](TPointF a, TPointF b) { return a.x < b.x || (a.x == b.x && a.y < b.y); };
  std::sort(corners.begin(), corners.end(), less);
  const std::size_t shiftedCount = pts.size();
  RemoveOffsetLoops(pts);

  std::vector<TVertex> result(pts.size());
  const bool noneRemoved = pts.size() == shiftedCount;
  for (std::size_t k = 0; k < pts.size(); ++k) {
    bool corner;
    if (noneRemoved) {
      corner = vertices[k].IsCorner();
    } else {
      const auto it = std::lower_bound(corners.begin(), corners.end(), pts[k], less);
      corner = it != corners.end() && it->x == pts[k].x && it->y == pts[k].y;
    }
    result[k] = MakeVertex(pts[k], corner ? kVertexCorner : 0u);
  }
  vertices.swap(result);
}

}  // namespace

void OffsetVertexCurve(std::vector<TVertex>& vertices, float d) {
  std::vector<TPointF> pts(vertices.size());
  for (std::size_t k = 0; k < vertices.size(); ++k) pts[k] = vertices[k].Pt();
  OffsetPolyline(pts, d, 0);
  TakeShiftedVertices(vertices, pts);
}

void OffsetVertexCurve(std::vector<TVertex>& vertices, float d, int curveType) {
  std::vector<TPointF> pts(vertices.size());
  for (std::size_t k = 0; k < vertices.size(); ++k) pts[k] = vertices[k].Pt();
  OffsetPolyline(pts, d, 0);
  const std::size_t n = pts.size();
  if ((curveType == 0 || curveType == 2) && n >= 3) {
    // The curve runs through (or close by) its smooth nodes with the tangent of the two
    // chords' bisector: such a node moves the spacing along the bisector, not to where the
    // shifted chords meet (farther by 1 / cos of half the turn there).
    const bool closed = PtEqual(pts.front(), pts.back()) != 0;
    const float reach = std::fabs(d);
    for (std::size_t k = 0; k < n; ++k) {
      if (vertices[k].IsCorner() || (!closed && (k == 0 || k + 1 == n))) continue;
      const TPointF v = vertices[k].Pt();
      const float moved = Distance(v, pts[k]);
      if (!(moved > reach)) continue;
      const float f = reach / moved;
      pts[k] = {v.x + (pts[k].x - v.x) * f, v.y + (pts[k].y - v.y) * f};
    }
  }
  TakeShiftedVertices(vertices, pts);
}

void RemoveOffsetLoops(std::vector<TPointF>& points) {
  if (points.size() < 4) return;  // no two segments that are not neighbours
  LoopCutter cutter(points, PtEqual(points.front(), points.back()) != 0);
  cutter.Run();
  points.shrink_to_fit();
}

TPointF OffsetFootPoint(TPointF a, TPointF b, TPointF p, float d) {
  double nx, ny;
  if (!RightNormal(a, b, nx, ny)) return p;
  const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
  const double t = ((p.x - static_cast<double>(a.x)) * dx + (p.y - static_cast<double>(a.y)) * dy) /
                   (dx * dx + dy * dy);
  const TPointF q{static_cast<float>(a.x + t * dx + d * nx),
                  static_cast<float>(a.y + t * dy + d * ny)};
  if (!std::isfinite(q.x) || !std::isfinite(q.y)) return p;
  return q;
}

TPointF PerpendicularOffsetPoint(TPointF a, TPointF b, int mode, float d) {
  const TPointF base = mode == 0 ? a : mode == 2 ? b : MidPoint(a, b);
  double nx, ny;
  // Left of b -> a is right of a -> b.
  if (!RightNormal(a, b, nx, ny)) return base;
  return Shifted(base, nx, ny, d);
}

// Splitting and cutting lines: curves on their course (model/stretch.h), straight lines on
// their control points.
#include "model/split.h"

#include <algorithm>
#include <vector>

#include "geometry/intersect.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/smooth.h"
#include "model/line.h"
#include "model/stretch.h"

namespace {

// A new line with line's attributes holding vertices, linked directly after line.
TLine* LinkSecondHalf(TLine& line, std::vector<TVertex> vertices) {
  TLine* second = CloneAttributes(line);
  second->vertices = std::move(vertices);
  second->next = line.next;
  line.next = second;
  return second;
}

// The rendered course of the line as it stands: its points may be stale while a tool works
// on its control points. A self-symmetric line renders what its points hold.
std::vector<TPointF> CourseOf(const TLine& line) {
  if ((line.flags & kLineSelfSymmetric) != 0) return LineCourse(line);
  TLine bare;
  bare.vertices = line.vertices;
  bare.SetCurveType(line.CurveType());
  return LineCourse(bare);
}

// Whether the line's halves are made from its course (splines and arcs) rather than by
// dividing its control points.
bool SplitsOnCourse(const TLine& line) {
  const uint32_t type = line.CurveType();
  return type <= 2 || ((type == 3 || type == 5) && line.vertices.size() == 3);
}

// Splits the line at arc length s of its course, at p there: each half is its stretch of the
// old course (CourseStretch), the halves meeting at p (an arc about a centre meets at the
// angle of p). False, the line unchanged, when no two halves result.
bool SplitOnCourse(TLine& line, TLine*& second, std::span<const TPointF> course, float s, TPointF p) {
  const uint32_t type = line.CurveType();
  const float length = PolylineLength(course);
  std::vector<TVertex> first = CourseStretch(line.vertices, type, course, 0.0f, s);
  std::vector<TVertex> rest = CourseStretch(line.vertices, type, course, s, length);
  if (first.size() < 2 || rest.size() < 2) return false;
  if (type != 5) {
    first.back() = MakeVertex(p);
    rest.front() = MakeVertex(p);
  }
  line.vertices = std::move(first);
  second = LinkSecondHalf(line, std::move(rest));
  return true;
}

// Whether the halves of the line divided at control point index, each rendered on its own,
// lie within kStretchHold of the old course's stretches on either side of arc length s.
bool DivisionHolds(const TLine& line, int index, std::span<const TPointF> course, float s) {
  const std::vector<TVertex>& v = line.vertices;
  const float length = PolylineLength(course);
  const std::vector<TVertex> halves[2] = {{v.begin(), v.begin() + index + 1}, {v.begin() + index, v.end()}};
  for (int h = 0; h < 2; ++h) {
    TLine half;
    half.vertices = halves[h];
    half.SetCurveType(line.CurveType());
    std::vector<TPointF> stretch;
    if (SubPolyline(h == 0 ? 0.0f : s, h == 0 ? s : length, stretch, course) < 2) return false;
    if (!(CourseDeviation(LineCourse(half), stretch) <= kStretchHold)) return false;
  }
  return true;
}

// Whether every control point lies within the point tolerance of the first: a line of one
// point, which no division may leave.
bool AtOnePlace(std::span<const TVertex> v) {
  const TSmooth& smooth = Smoother();
  return std::all_of(v.begin(), v.end(), [&](const TVertex& p) { return smooth.PointsNear(p.Pt(), v.front().Pt()) != 0; });
}

}  // namespace

TLine* SplitLineAtVertex(TLine& line, int index) {
  const int n = static_cast<int>(line.vertices.size());
  if (index <= 0 || index >= n - 1) return nullptr;
  // A node among repeated control points at an end of the line (or a line that all lies at
  // one place) has nothing on one side of it.
  const std::span<const TVertex> v(line.vertices);
  if (AtOnePlace(v.first(static_cast<std::size_t>(index) + 1)) || AtOnePlace(v.subspan(static_cast<std::size_t>(index))))
    return nullptr;
  if (SplitsOnCourse(line)) {
    const std::vector<TPointF> course = CourseOf(line);
    TPointF at = line.vertices[static_cast<std::size_t>(index)].Pt();
    const float s = course.size() >= 2 ? ArcLengthAtNearest(at, course) : 0.0f;
    const TSmooth& smooth = Smoother();
    if (course.size() >= 2 && !smooth.PointsNear(at, course.front()) && !smooth.PointsNear(at, course.back()) &&
        !DivisionHolds(line, index, course, s)) {
      TLine* second = nullptr;
      if (SplitOnCourse(line, second, course, s, at)) {
        line.flags |= kLineChanged;
        return second;
      }
    }
  }
  return SplitAt(index, line);
}

void SplitLineAtPoint(TLine*& line, TLine*& second, int index, TPointF p) {
  second = nullptr;
  if (line == nullptr) return;
  std::vector<TVertex>& v = line->vertices;
  const int n = static_cast<int>(v.size());
  // Index 0 has no control point before it; an index past the last has none at it.
  if (index <= 0 || index >= n) return;
  const TSmooth& smooth = Smoother();
  const int i = index;
  if (SplitsOnCourse(*line)) {
    const std::vector<TPointF> course = CourseOf(*line);
    // A closed line starts and ends at the start of its course: split there, it is not
    // divided, and its control points stay as they are (a closed B-spline does not pass its
    // first one).
    if (course.size() > 2 && PtEqual(v.front().Pt(), v.back().Pt()) && PtEqual(course.front(), course.back()) &&
        smooth.PointsNear(p, course.front())) {
      second = line;
      line = nullptr;
      return;
    }
    if (course.size() >= 2 && !smooth.PointsNear(p, course.front()) && !smooth.PointsNear(p, course.back())) {
      TPointF at = p;
      const float s = ArcLengthAtNearest(at, course);
      if (SplitOnCourse(*line, second, course, s, p)) return;
    }
  }

  if (smooth.PointsNear(p, v[i].Pt())) {
    v[i] = MakeVertex(p);
    if (i == n - 1) return;  // the line now ends at p
    second = LinkSecondHalf(*line, {v.begin() + i, v.end()});
    v.resize(i + 1);
  } else if (smooth.PointsNear(p, v[i - 1].Pt())) {
    v[i - 1] = MakeVertex(p);
    if (i == 1) {  // the line now starts at p: nothing before it
      second = line;
      line = nullptr;
      return;
    }
    second = LinkSecondHalf(*line, {v.begin() + (i - 1), v.end()});
    v.resize(i);
  } else {
    std::vector<TVertex> rest{MakeVertex(p)};
    rest.insert(rest.end(), v.begin() + i, v.end());
    second = LinkSecondHalf(*line, std::move(rest));
    v.resize(i);
    v.push_back(MakeVertex(p));
  }
}

bool CutLineBySegment(TPointF a, TPointF b, TLine& line) {
  if (line.flags & (kLineAuxiliary | kLineFixedLength)) return false;
  const std::vector<TPointF>& pts = line.points;
  const size_t count = pts.size();
  if (count < 2) return false;
  for (size_t k = 1; k < count; ++k) {
    TPointF x;
    if (!IntersectSegments(a, b, x, pts[k - 1], pts[k])) continue;
    // Touching the line's own ends does not cut it.
    if (k == 1 && PtEqual(x, pts.front())) continue;
    if (k == count - 1 && PtEqual(x, pts.back())) continue;

    // Not within the point tolerance of the course's own ends, where no second half would
    // be left: often the point this piece was just cut at, met again through rounding. The
    // segment may still cross further on.
    if (Smoother().PointsNear(x, pts.front()) || Smoother().PointsNear(x, pts.back())) continue;
    const std::vector<TPointF> course = pts;
    const float along = PolylineLength(std::span(pts).first(k)) + Distance(pts[k - 1], x);
    TLine* second = nullptr;
    if (!SplitOnCourse(line, second, course, along, x)) continue;
    Regenerate(line);
    Regenerate(*second);
    return true;
  }
  return false;
}

bool CutLinesByPolyline(std::span<const TPointF> points, TLine& line) {
  // The lines after it are set aside, so that only the line's own pieces are cut, and linked
  // again after the last piece on every way out (memory running out part way too).
  struct TSetAside {
    TLine& line;
    TLine* rest;
    ~TSetAside() {
      TLine* last = &line;
      while (last->next != nullptr) last = last->next;
      last->next = rest;
    }
  } const aside{line, line.next};
  line.next = nullptr;
  // Each cut is a crossing of a segment with the curve; a regenerated piece may cross again
  // where the old curve did not, so a bound keeps such input from cutting without end.
  std::size_t budget = (line.points.size() + line.vertices.size() + 4) * points.size();
  for (size_t j = 1; j < points.size(); ++j) {
    // A piece split off is linked right after the one cut, so the walk visits it as well.
    for (TLine* piece = &line; piece != nullptr && budget > 0; piece = piece->next)
      if (CutLineBySegment(points[j - 1], points[j], *piece)) --budget;
  }
  return line.next != nullptr;
}

// Splitting and cutting lines on their control points.
#include "model/split.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/arcs.h"
#include "geometry/intersect.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/smooth.h"
#include "model/line.h"

namespace {

// A new line with line's attributes holding vertices, linked directly after line.
TLine* LinkSecondHalf(TLine& line, std::vector<TVertex> vertices) {
  TLine* second = CloneAttributes(line);
  second->vertices = std::move(vertices);
  second->next = line.next;
  line.next = second;
  return second;
}

// Arc length along the polyline of its point nearest to p, looked for at or after `from`.
float PositionAfter(std::span<const TPointF> pts, TPointF p, float from) {
  float best = -1.0f, at = from, walked = 0.0f;
  for (std::size_t k = 1; k < pts.size(); ++k) {
    const TPointF a = pts[k - 1], b = pts[k];
    const float len = Distance(a, b);
    if (walked + len < from || !(len > 0.0f)) {
      walked += FiniteOr(len, 0.0f);
      continue;
    }
    const float least = std::max(0.0f, (from - walked) / len);
    const float foot = ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / (len * len);
    const float t = std::clamp(FiniteOr(foot, least), least, 1.0f);
    const float d = Distance(p, {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
    if (best < 0.0f || d < best) {
      best = d;
      at = walked + t * len;
    }
    walked += len;
  }
  return at;
}

// The control-point index at which a point of the rendered curve at arc length s belongs:
// the first vertex that the curve passes (nearest, walking on from the vertex before) after
// s. The nearest control point alone misplaces a crossing near the line's start, such as a
// second crossing of the segment that cut the piece off.
int CurveInsertIndex(const TLine& line, float s) {
  const std::size_t n = line.vertices.size();
  float at = 0.0f;
  for (std::size_t i = 1; i + 1 < n; ++i) {
    at = PositionAfter(line.points, line.vertices[i].Pt(), at);
    if (at > s) return static_cast<int>(i);
  }
  return static_cast<int>(n) - 1;
}

// A spline half is made to follow the old course up to the cut: the stretch between the cut
// and the control point nearest to it is divided by points of the course into equal spans,
// at least this many and none longer than 10 mm. Two spans leave a curve of type 0 or 2
// up to 0.15 mm away from its old course near the cut; four keep every spline type within
// 0.11 mm there (a spline on points of even spacing runs closest to them).
constexpr int kCourseSpans = 4;
constexpr float kCourseSpan = 1000.0f;
// A control point nearer to the cut than this part of the span before it makes way for the
// course points: a spline with so short a last span would turn in it, past the cut and back,
// or leave the cut in the direction of a control point beside its course.
constexpr float kMakeWay = 1.0f / 3.0f;
// A course within this of its chord is straight: the smoother's tolerance for its curves.
constexpr float kStraight = 1.0f;

// A half of a spline (types 0 to 2) cut at arc length s of its old course: v runs up to the
// cut (from it when toCut is false); its control points near the cut are made to follow the
// old course there.
void FollowCourseToCut(std::vector<TVertex>& v, std::span<const TPointF> course, float s, bool toCut) {
  if (v.size() < 2) return;
  // Worked on from the cut backward: the cut last, the course walked away from it.
  std::vector<TPointF> away(course.begin(), course.end());
  float cut = s;
  if (toCut) {
    std::reverse(away.begin(), away.end());
    cut = PolylineLength(course) - s;
  } else {
    std::reverse(v.begin(), v.end());
  }
  auto done = [&] {
    if (!toCut) std::reverse(v.begin(), v.end());
  };
  // The arc length from the cut to v[k], walking the control points back from the cut.
  auto fromCut = [&](std::size_t k) {
    float at = cut;
    for (std::size_t j = v.size() - 1; j-- > k;) at = PositionAfter(away, v[j].Pt(), at);
    return at - cut;
  };
  std::size_t nearest = v.size() - 2;
  // Where the course runs straight from the control point beyond the nearest one to the
  // cut, the half runs straight there too, as it is.
  std::vector<TPointF> stretch;
  SubPolyline(cut, cut + fromCut(nearest > 0 ? nearest - 1 : nearest), stretch, away);
  if (std::all_of(stretch.begin(), stretch.end(), [&stretch](TPointF p) {
        return PointLineDistance(stretch.front(), p, stretch.back()) <= kStraight;
      })) {
    done();
    return;
  }
  if (nearest > 0 && !v[nearest].IsCorner()) {
    if (VertexDistance(v[nearest], v.back()) < VertexDistance(v[nearest - 1], v[nearest]) * kMakeWay) {
      v.erase(v.begin() + static_cast<std::ptrdiff_t>(nearest));
      --nearest;
    }
  }
  const float gap = fromCut(nearest);
  const int spans = std::max(kCourseSpans, static_cast<int>(std::ceil(gap / kCourseSpan)));
  if (!(gap / static_cast<float>(spans) >= Smoother().pointTolerance)) {  // no room
    done();
    return;
  }
  std::vector<TVertex> added;  // toward the cut
  const float span = gap / static_cast<float>(spans);
  for (int j = spans - 1; j >= 1; --j) {
    int index = 0;
    added.push_back(MakeVertex(PointAtLength(away, cut + span * static_cast<float>(j), index)));
  }
  v.insert(v.begin() + static_cast<std::ptrdiff_t>(nearest) + 1, added.begin(), added.end());
  done();
}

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

// An arc about a centre (type 5: the centre, the radius as the second point's x, the start
// and end angles as the third point's x and y; clockwise when the centre is a corner) cut
// where its course passes x: the halves keep the centre and the radius and meet at the
// angle of x. False, the line unchanged, when x lies outside the arc's sweep.
bool CutArcAboutCentre(TLine& line, TPointF x) {
  std::vector<TVertex>& v = line.vertices;
  const TPointF centre = v[0].Pt();
  const float start = v[2].x;
  const float sweep = CentreArcSweep(start, v[2].y, v[0].IsCorner());
  constexpr float kTurn = 2 * kPi;
  if (!(std::fabs(sweep) > 0.0f) || !(std::fabs(sweep) <= kTurn)) return false;
  // The angle of x from the start, the way the arc runs.
  float t = std::fmod(std::atan2(x.y - centre.y, x.x - centre.x) - start, kTurn);
  if (sweep > 0.0f && t < 0.0f) t += kTurn;
  if (sweep < 0.0f && t > 0.0f) t -= kTurn;
  if (!(std::fabs(t) > 0.0f) || !(std::fabs(t) < std::fabs(sweep))) return false;
  std::vector<TVertex> rest = v;
  v[2].y = start + t;
  rest[2].x = start + t;
  LinkSecondHalf(line, std::move(rest));
  return true;
}

}  // namespace

void SplitLineAtPoint(TLine*& line, TLine*& second, int index, TPointF p) {
  second = nullptr;
  if (line == nullptr) return;
  std::vector<TVertex>& v = line->vertices;
  const int n = static_cast<int>(v.size());
  // Index 0 has no control point before it; an index past the last has none at it.
  if (index <= 0 || index >= n) return;
  const TSmooth& smooth = Smoother();
  const int i = index;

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

    const uint32_t type = line.CurveType();
    const bool threePoints = line.vertices.size() == 3;
    if (type == 5 && threePoints) {
      // An arc about a centre has no control points on its course: it is cut by its angles.
      if (!CutArcAboutCentre(line, x)) continue;
      Regenerate(line);
      Regenerate(*line.next);
      return true;
    }
    // A split that leaves one half only would still move an end control point; keep the
    // line as it was so that "not cut" means unchanged.
    const std::vector<TVertex> before = line.vertices;
    const std::vector<TPointF> course = pts;
    TLine* first = &line;
    TLine* second = nullptr;
    const float along = PolylineLength(std::span(pts).first(k)) + Distance(pts[k - 1], x);
    const int index = type <= 4 ? CurveInsertIndex(line, along) : VertexInsertIndex(line.vertices, x);
    SplitLineAtPoint(first, second, index, x);
    if (first != nullptr && second != nullptr) {
      // Each half follows the old course up to the cut, where it ends.
      if (type <= 2) {
        FollowCourseToCut(first->vertices, course, along, true);
        FollowCourseToCut(second->vertices, course, along, false);
      } else if (type == 3 && threePoints) {
        // Each half an arc on the old circle, three points as before.
        const float length = PolylineLength(course);
        first->vertices = {before[0], MakeVertex(ArcPointBetween(before, course, 0.0f, along)), MakeVertex(x)};
        second->vertices = {MakeVertex(x), MakeVertex(ArcPointBetween(before, course, along, length)), before[2]};
      }
      Regenerate(*first);
      Regenerate(*second);
      return true;
    }
    line.vertices = before;
    // The crossing lies at an end within the point tolerance, often the point this piece
    // was just cut at, met again through rounding: the segment may still cross further on.
  }
  return false;
}

bool CutLinesByPolyline(std::span<const TPointF> points, TLine& line) {
  TLine* rest = line.next;  // set aside: only the line's own pieces are cut
  line.next = nullptr;
  // Each cut is a crossing of a segment with the curve; a regenerated piece may cross again
  // where the old curve did not, so a bound keeps such input from cutting without end.
  std::size_t budget = (line.points.size() + line.vertices.size() + 4) * points.size();
  for (size_t j = 1; j < points.size(); ++j) {
    // A piece split off is linked right after the one cut, so the walk visits it as well.
    for (TLine* piece = &line; piece != nullptr && budget > 0; piece = piece->next)
      if (CutLineBySegment(points[j - 1], points[j], *piece)) --budget;
  }
  const bool cut = line.next != nullptr;
  TLine* last = &line;
  while (last->next != nullptr) last = last->next;
  last->next = rest;
  return cut;
}

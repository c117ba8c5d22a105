#include "model/pointrow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "geometry/chain.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/offset.h"
#include "geometry/smooth.h"
#include "geometry/transform.h"
#include "model/elements.h"
#include "model/line.h"
#include "model/stitchmark.h"

namespace {

// Stores an angle as the current rotation (also 0), cosine and sine computed in double.
void StoreAngle(float angle) {
  CurrentRotation() = {static_cast<float>(std::cos(static_cast<double>(angle))),
                       static_cast<float>(std::sin(static_cast<double>(angle)))};
}

int ClampCount(int64_t n) {
  return static_cast<int>(std::clamp<int64_t>(n, 0, kRowMaxCount));
}

// The path of by-count and by-spacing rows: the reference line's rendered points, offset by
// minus the side offset (loops removed), ends extended or trimmed.
std::vector<TPointF> PreparePath(const TPointRow& row) {
  if (row.line == nullptr) return {};
  std::vector<TPointF> path = row.line->points;
  if (row.sideOffset != 0) OffsetPolyline(path, -row.sideOffset, 1);
  ExtendTrimEnds(path, row.startExt, row.endExt);
  return path;
}

// Drops the first and/or last point by the row's flags when more than two points remain;
// directions (when present) shrink alike.
void DropEnds(TPointRow& row) {
  if (row.points.size() <= 2) return;
  const bool hasDirections = row.directions.size() == row.points.size();
  if (row.flags & kRowDropLast) {
    row.points.pop_back();
    if (hasDirections) row.directions.pop_back();
  }
  if (row.flags & kRowDropFirst) {
    row.points.erase(row.points.begin());
    if (hasDirections) row.directions.erase(row.directions.begin());
  }
}

// Direction from point i to its neighbour: towards the next point, or for the last point
// the direction it was reached in; 0 for a single point.
float DirectionAt(std::span<const TPointF> points, std::size_t i) {
  if (points.size() < 2) return 0;
  if (i + 1 < points.size()) return SegmentAngle(points[i], points[i + 1]);
  return SegmentAngle(points[i - 1], points[i]);
}

// Arc length of the point of the polyline nearest to p (foot on a segment or a vertex).
float ArcLengthOfFoot(TPointF p, std::span<const TPointF> points) {
  const int index = NearestOnPolyline(p, points);
  if (points.empty()) return 0;
  float length = 0;
  if (index >= 1 && static_cast<std::size_t>(index) < points.size()) {
    for (int i = 1; i < index; ++i) length += Distance(points[i - 1], points[i]);
    return length + Distance(points[index - 1], p);
  }
  const int vertex = std::min<int>(-index, static_cast<int>(points.size()) - 1);
  for (int i = 1; i <= vertex; ++i) length += Distance(points[i - 1], points[i]);
  return length;
}

// Points at the given arc lengths along a polyline; directions (when wanted) are the
// directions of the segments the points lie on.
void PlaceAtLengths(TPointRow& row, std::span<const TPointF> path,
                    std::span<const float> lengths, bool withDirections) {
  row.points.clear();
  row.directions.clear();
  row.points.reserve(lengths.size());
  for (float s : lengths) {
    int index = 0;
    row.points.push_back(PointAtLength(path, s, index));
    if (withDirections) {
      float angle = 0;
      if (index >= 1 && static_cast<std::size_t>(index) < path.size())
        angle = SegmentAngle(path[index - 1], path[index]);
      row.directions.push_back(angle);
    }
  }
}

// Arc lengths along the base line for the first positions of a node row kept from one end:
// its control points, from the second when the starting point is dropped, projected on the
// base line's offset (seam) copy, or on its rendered points when it has none.
std::vector<float> BaseNodeLengths(const TLine& base, bool fromEnd, bool dropStart, int t) {
  std::vector<TPointF> target = base.offset.size() >= 2 ? base.offset : base.points;
  std::vector<TPointF> nodes;
  nodes.reserve(base.vertices.size());
  for (const TVertex& v : base.vertices) nodes.push_back(v.Pt());
  if (fromEnd) {
    ReversePoints(target);
    ReversePoints(nodes);
  }
  std::vector<float> lengths;
  for (std::size_t i = dropStart ? 1 : 0; i < nodes.size() && static_cast<int>(lengths.size()) < t; ++i)
    lengths.push_back(ArcLengthOfFoot(nodes[i], target));
  return lengths;
}

// Lays the row out on row.line (the graded line) keeping the base size's positions from one
// end; base is the base-size line (for node rows).
void LayoutKeepingEnd(TPointRow& row, const TLine& base, int n) {
  const bool fromEnd = (row.flags & kRowKeepFromOtherEnd) != 0;
  const bool dropStart = (row.flags & (fromEnd ? kRowDropLast : kRowDropFirst)) != 0;
  const int arrangement = RowArrangement(row);
  std::vector<TPointF> path = row.line->points;
  if (fromEnd) ReversePoints(path);
  const float total = PolylineLength(path);
  const int t = ClampCount(row.requested);

  std::vector<float> lengths;
  if (arrangement == kRowAtNodes) {
    lengths = BaseNodeLengths(base, fromEnd, dropStart, t);
  } else {
    const float s = row.spacing;
    float position = dropStart ? s : 0.0f;
    for (int i = 0; i < t; ++i, position += s) lengths.push_back(position);
  }
  if (static_cast<int>(lengths.size()) > n) lengths.resize(n);
  const int kept = static_cast<int>(lengths.size());
  if (n > kept) {
    const float p = kept > 0 ? lengths.back() : 0.0f;
    const float step = FiniteOr((total - p) / static_cast<float>(n - kept + 1), 0.0f);
    for (int j = 1; j <= n - kept; ++j) lengths.push_back(p + step * static_cast<float>(j));
  }
  PlaceAtLengths(row, path, lengths, arrangement == kRowByCount);
  if (fromEnd) {
    ReversePoints(row.points);
    std::reverse(row.directions.begin(), row.directions.end());
    for (float& a : row.directions) a = SegmentAngle({0, 0}, {-std::cos(a), -std::sin(a)});
  }
  BuildSecondRow(row);
}

// Node rows whose count the count rule changed: the graded line's nodes are redistributed
// around the row's node index e, adding points next to it or removing them around it.
void RedistributeNodes(TPointRow& row, int n) {
  const TLine& line = *row.line;
  const int f = static_cast<int>(line.vertices.size());
  const int e = row.nodeIndex;
  // The node index comes from the file: anything but an inner node keeps the row at the
  // nodes, as does an unchanged count. At a graded size the row starts from every node,
  // none dropped and none offset, whether or not the count changed.
  if (n == f || e <= 0 || e >= f - 1 || line.points.size() < 2) {
    row.points.clear();
    row.directions.clear();
    row.points.reserve(line.vertices.size());
    for (const TVertex& v : line.vertices) row.points.push_back(v.Pt());
    BuildSecondRow(row);
    return;
  }
  const std::span<const TPointF> path(line.points);
  const float total = PolylineLength(path);
  std::vector<float> r(f);
  for (int i = 0; i < f; ++i) {
    r[i] = total > 0 ? ArcLengthOfFoot(line.vertices[i].Pt(), path) / total
                     : static_cast<float>(i) / static_cast<float>(f - 1);
  }
  const int k = n - f;
  // Room is made around e by scaling the other positions towards the ends; a factor that
  // would flip or blow up (many points removed from a long stretch) leaves them in place.
  const float denominator = (r[e + 1] - r[e - 1]) * static_cast<float>(k) / 2.0f + 1.0f;
  const float m = denominator > 1e-3f ? FiniteOr(1.0f / denominator, 1.0f) : 1.0f;
  for (int i = 0; i < f; ++i) {
    if (i < e) r[i] = r[i] * m;
    else if (i > e) r[i] = 1.0f - m * (1.0f - r[i]);
  }

  std::vector<float> fractions;
  fractions.reserve(n);
  if (k >= 1) {
    fractions.assign(r.begin(), r.begin() + e);
    const float step = (r[e + 1] - r[e - 1]) / static_cast<float>(k + 2);
    for (int j = 1; j <= k + 1; ++j) {
      const bool middle = (k % 2 == 0) && j - 1 == k / 2;
      fractions.push_back(middle ? r[e] : r[e - 1] + step * static_cast<float>(j));
    }
    fractions.insert(fractions.end(), r.begin() + e + 1, r.end());
  } else {
    // h nodes go on each side of e (and e itself for an odd removal). A side with fewer
    // nodes than h gives its share to the other side so that the indices stay in range and
    // exactly n positions result.
    const int removed = -k;
    const int h = removed / 2;
    const bool keepE = removed % 2 == 0;
    int before = std::min(h, e);
    int after = 2 * h - before;
    if (after > f - 1 - e) {
      after = f - 1 - e;
      before = 2 * h - after;
    }
    fractions.assign(r.begin(), r.begin() + (e - before));
    if (keepE) fractions.push_back(r[e]);
    fractions.insert(fractions.end(), r.begin() + e + after + 1, r.end());
  }
  std::vector<float> lengths;
  lengths.reserve(fractions.size());
  for (float q : fractions) lengths.push_back(std::clamp(q, 0.0f, 1.0f) * total);
  PlaceAtLengths(row, path, lengths, false);
  BuildSecondRow(row);
}

// Sets the output mode in the low nibble of an element's flags.
uint32_t WithMode(uint32_t flags, uint32_t mode) { return (flags & ~kElemOutputMask) | mode; }

void AddMotif(TMotif*& head, const TPolyline* shape, TPointF at, float angle, bool rotate,
              uint32_t mode, TBasePoint* basePoint) {
  TMotif* motif = NewMotif(head);
  motif->flags = WithMode(motif->flags, mode);
  motif->x = at.x;
  motif->y = at.y;
  motif->basePoint = basePoint;
  motif->chain = CopyChain(shape);
  MoveChain(motif->chain, at);
  if (rotate) RotateChain(motif->chain, at, angle);
}

// A new line behind tail (or starting a list when tail is nullptr) with the given rendered
// points, the style's attributes and the output mode, its control points simplified from the
// points and its curve regenerated.
TLine* NewShapeLine(TLine*& tail, std::vector<TPointF> points, bool cut, const TRowLineStyle& style) {
  TLine* line = nullptr;
  if (tail == nullptr) {
    TLine* head = nullptr;
    line = NewLine(head, kLineNewColour);
  } else {
    line = NewLine(tail->next, kLineNewColour);
  }
  tail = line;
  uint32_t flags = line->flags;
  flags = (flags & ~kLineWidthMask) | ((static_cast<uint32_t>(style.width) & 0xFu) << kLineWidthShift);
  flags = (flags & ~kLineStyleMask) | ((static_cast<uint32_t>(style.style) & 0x3u) << kLineStyleShift);
  flags = (flags & ~kLineCurveMask) | ((static_cast<uint32_t>(style.curveType) & 0xFu) << kLineCurveShift);
  flags = (flags & ~kLineOutputMask) | (cut ? kOutFullCut : kOutPen);
  line->flags = flags;
  Smoother().Simplify(points);
  line->vertices.clear();
  line->vertices.reserve(points.size());
  for (TPointF p : points) line->vertices.push_back(MakeVertex(p, 0));
  line->points = std::move(points);
  Regenerate(*line);
  return line;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Layout

void Layout(TPointRow& row) {
  switch (RowArrangement(row)) {
    case kRowByCount: LayoutByCount(row, row.requested); break;
    case kRowBySpacing: LayoutBySpacing(row); break;
    case kRowAtNodes: LayoutAtNodes(row); break;
    default: break;
  }
}

void LayoutByCount(TPointRow& row, int count) {
  const std::vector<TPointF> path = PreparePath(row);
  int n = ClampCount(count);
  std::vector<TPointF> out;
  std::vector<float> angles;
  row.spacing = FiniteOr(ResamplePolyline(path, out, angles, n), 0.0f);
  if (n <= 0) {
    out.clear();
    angles.clear();
  }
  row.points = std::move(out);
  row.directions = std::move(angles);
  if (row.directions.size() != row.points.size()) row.directions.resize(row.points.size(), 0.0f);
  DropEnds(row);
  BuildSecondRow(row);
}

void LayoutByCount(TPointRow& row) { LayoutByCount(row, static_cast<int>(row.points.size())); }

void LayoutBySpacing(TPointRow& row) {
  const std::vector<TPointF> path = PreparePath(row);
  row.directions.clear();
  std::vector<TPointF> out;
  PointRow(out, path, row.spacing, row.pairDist);
  row.points = std::move(out);
  row.requested = static_cast<int32_t>(row.points.size());
  DropEnds(row);
  BuildSecondRow(row);
}

void LayoutAtNodes(TPointRow& row) {
  row.points.clear();
  row.directions.clear();
  const int total = row.line ? static_cast<int>(row.line->vertices.size()) : 0;
  const int first = (row.flags & kRowDropFirst) ? 1 : 0;
  const int count = total - first - ((row.flags & kRowDropLast) ? 1 : 0);
  row.requested = std::max(count, 0);
  if (count > 0) {
    row.points.reserve(count);
    for (int j = 0; j < count; ++j) row.points.push_back(row.line->vertices[first + j].Pt());
    row.directions.assign(count, 0.0f);
    for (int j = 0; j + 1 < count; ++j) {
      const TPointF a = row.points[j];
      const TPointF b = row.points[j + 1];
      if (std::fabs(b.x - a.x) > 1e-8f || std::fabs(b.y - a.y) > 1e-8f)
        row.directions[j] = Atan2F(b.y - a.y, b.x - a.x);
    }
    if (row.sideOffset != 0) OffsetPolyline(row.points, -row.sideOffset, 0);
  }
  BuildSecondRow(row);
}

void BuildSecondRow(TPointRow& row) {
  row.second.clear();
  if (row.points.empty() || row.secondDist == 0) return;
  row.second = row.points;
  OffsetPolyline(row.second, -row.secondDist, 0);
}

// ---------------------------------------------------------------------------------------
// Grading

int GradedRowCount(int count, int sizeOffset, int interval, int change) {
  if (interval == 0 || change == 0) return count;
  const int64_t d = sizeOffset;
  const int64_t i = interval;
  int64_t n = 0;
  if (i > 0) n = d >= 0 ? d / i : d / (i + 1) - 1;
  else n = d > 0 ? d / (1 - i) + 1 : -(d / i);
  const int64_t result = static_cast<int64_t>(count) + static_cast<int64_t>(change) * n;
  return static_cast<int>(std::clamp<int64_t>(result, 2, std::numeric_limits<int32_t>::max()));
}

bool GradeToSize(int sizeOffset, TPointRow& row, int sizeIndex) {
  if (row.line == nullptr || sizeIndex < 0) return false;
  TLine* graded = row.line;
  for (int i = 0; i <= sizeIndex && graded != nullptr; ++i) graded = graded->graded;
  if (graded == nullptr) return false;

  TLine* const base = row.line;
  row.line = graded;
  const int arrangement = RowArrangement(row);
  if (row.flags & kRowKeepSpacing) {
    const int n = ClampCount(GradedRowCount(row.requested, sizeOffset, row.sizeInterval, row.countChange));
    LayoutKeepingEnd(row, *base, n);
  } else if (arrangement == kRowByCount) {
    LayoutByCount(row, GradedRowCount(row.requested, sizeOffset, row.sizeInterval, row.countChange));
  } else if (arrangement == kRowBySpacing) {
    LayoutBySpacing(row);
  } else if (arrangement == kRowAtNodes) {
    const int f = static_cast<int>(graded->vertices.size());
    RedistributeNodes(row, ClampCount(GradedRowCount(f, sizeOffset, row.sizeInterval, row.countChange)));
  }
  row.line = base;
  return true;
}

// ---------------------------------------------------------------------------------------
// Converting a row

int MakeMarks(TPointRow& row, TDZ*& stitchMarks, TMotif*& motifs, bool stitchCut, bool motifCut) {
  TBasePoint* basePoint = row.line ? row.line->basePoint : nullptr;
  int made = 0;
  if (row.shape == nullptr) {
    for (const auto* points : {&row.points, &row.second}) {
      for (TPointF p : *points) {
        NewStitchMarkAt(stitchMarks, p, basePoint, stitchCut, row.diameter);
        ++made;
      }
    }
    return made;
  }
  const uint32_t mode = motifCut ? kOutHalfCut : kOutPen;
  const std::span<const TPointF> points(row.points);
  switch (RowArrangement(row)) {
    case kRowBySpacing: {
      const std::size_t step = row.pairDist > 0 ? 2 : 1;
      for (std::size_t i = 0; i < points.size(); i += step, ++made)
        AddMotif(motifs, row.shape, points[i], DirectionAt(points, i), true, mode, basePoint);
      break;
    }
    case kRowAtNodes:
      for (std::size_t i = 0; i < points.size(); i += 2, ++made)
        AddMotif(motifs, row.shape, points[i], DirectionAt(points, i), true, mode, basePoint);
      break;
    case kRowByCount: {
      const bool turned = row.directions.size() == points.size();
      for (std::size_t i = 0; i < points.size(); ++i, ++made)
        AddMotif(motifs, row.shape, points[i], turned ? row.directions[i] : 0.0f, turned, mode, basePoint);
      for (std::size_t i = 0; i < row.second.size(); ++i, ++made) {
        const bool has = turned && i < row.directions.size();
        AddMotif(motifs, row.shape, row.second[i], has ? row.directions[i] : 0.0f, has, mode, basePoint);
      }
      break;
    }
    default: break;
  }
  return made;
}

int MakeLines(TLine*& lines, TBasePoint* basePoint, TPointRow& row, bool cut, const TRowLineStyle& style) {
  TLine* tail = lines;
  while (tail != nullptr && tail->next != nullptr) tail = tail->next;
  TLine* const before = tail;

  TLine* first = nullptr;
  auto keepFirst = [&first](TLine* made) {
    if (first == nullptr) first = made;
  };
  const int count = static_cast<int>(row.points.size());
  const int secondCount = static_cast<int>(row.second.size());
  if (row.shape != nullptr) {
    if (RowArrangement(row) == kRowAtNodes) {
      keepFirst(PlaceShapeLinesOnSegments(count, row.points, tail, row.shape, cut, style));
    } else {
      keepFirst(PlaceShapeLinesAtPoints(row.points, tail, count, row.shape, row.directions, cut, style));
      keepFirst(PlaceShapeLinesAtPoints(row.second, tail, secondCount, row.shape, row.directions, cut, style));
    }
  } else {
    std::vector<TPointF> circle;
    NeedleCircle(circle, cut ? kOutFullCut : kOutPen, row.diameter);
    TPolyline* shape = NewPolyline(std::move(circle));
    keepFirst(PlaceShapeLinesAtPoints(row.points, tail, count, shape, {}, cut, style));
    keepFirst(PlaceShapeLinesAtPoints(row.second, tail, secondCount, shape, {}, cut, style));
    FreeChain(shape);
  }
  if (before == nullptr) lines = first;
  int made = 0;
  for (TLine* line = first; line != nullptr; line = line->next, ++made) line->basePoint = basePoint;
  return made;
}

TLine* PlaceShapeLinesAtPoints(std::span<const TPointF> points, TLine*& tail, int count,
                               const TPolyline* shape, std::span<const float> directions,
                               bool cut, const TRowLineStyle& style) {
  TLine* first = nullptr;
  const int n = std::clamp<int>(count, 0, static_cast<int>(points.size()));
  for (int i = 0; i < n; ++i) {
    const TPointF at = points[i];
    const bool turned = static_cast<std::size_t>(i) < directions.size();
    if (turned) StoreAngle(directions[i]);
    for (const TPolyline* node = shape; node != nullptr; node = node->next) {
      if (node->points.empty()) continue;
      std::vector<TPointF> copy = node->points;
      MovePoints(copy, at.x, at.y);
      if (turned) RotatePoints(at, copy);
      TLine* line = NewShapeLine(tail, std::move(copy), cut, style);
      if (first == nullptr) first = line;
    }
  }
  return first;
}

TLine* PlaceShapeLinesOnSegments(int count, std::span<const TPointF> points, TLine*& tail,
                                 const TPolyline* shape, bool cut, const TRowLineStyle& style) {
  TLine* first = nullptr;
  const int n = std::clamp<int>(count, 0, static_cast<int>(points.size()));
  for (int pair = 0; pair + 1 < n; pair += 2) {
    const TPointF a = points[pair];
    const TPointF b = points[pair + 1];
    for (const TPolyline* node = shape; node != nullptr; node = node->next) {
      if (node->points.empty()) continue;
      std::vector<TPointF> copy = node->points;
      MovePoints(copy, a.x, a.y);
      SetRotationToSegment(a, b);
      RotatePoints(a, copy);
      TLine* line = NewShapeLine(tail, std::move(copy), cut, style);
      if (first == nullptr) first = line;
    }
  }
  return first;
}

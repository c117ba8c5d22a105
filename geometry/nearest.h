// Nearest points and positions along polylines: nearest vertex and point, the point at an
// arc length, stretches between two lengths, and walks at a fixed spacing.
//
// Lengths are arc lengths from the first point. A signed index names a segment or a
// vertex: i >= 1 is the segment from point i − 1 to point i, −j <= 0 is vertex j.
// Functions that build arrays return or fill std::vector; chains are owned by the caller
// and freed with FreeChain (chain.h).
#pragma once

#include <span>
#include <vector>

#include "geometry/types.h"

// Nearest vertex and nearest point.

// Index of the vertex nearest to p, the first of equal distances; 0 for no vertices.
int NearestVertexIndex(std::span<const TVertex> vertices, TPointF p);
// The same, but −1 for no vertices.
int NearestVertexIndexChecked(std::span<const TVertex> vertices, TPointF p);
// Moves p onto the nearest point of the polyline and returns the signed index of where it
// lies. Segment feet are tried first, so a foot beats a vertex at the same distance.
// No points: p unchanged, 0.
int NearestOnPolyline(TPointF& p, std::span<const TPointF> points);
// Moves p onto the nearest point (vertices first, then feet, a later candidate winning only
// when nearer by more than 0.01) and returns its arc length. No points: p unchanged, 0.
float ArcLengthAtNearest(TPointF& p, std::span<const TPointF> points);
// True when the point of the polyline nearest to p lies in its first half by arc length.
// Fewer than two points: false.
bool NearestLiesInFirstHalf(std::span<const TPointF> points, TPointF p);
// Arc length of the point of the polyline nearest to p; side = 1 when p lies left of the
// polyline there. Usually b = the nearest point and a = p; when the nearest point is an end
// vertex, the pair is measured square to the end segment instead (a = last point and b
// offset from it, or b = first point and a offset from it). No points: 0, a = b = p.
float PerpendicularFoot(std::span<const TPointF> points, int& side, TPointF p, TPointF& a,
                        TPointF& b);

// Positions by length.

// The point at an arc length; index receives the end index of its segment. Beyond the end:
// the last point, index count − 1; length 0: the first point, index 1; a negative length
// extrapolates back along the first segment (NaN and −inf give the first point). One point:
// that point, index 0; none: (0, 0).
TPointF PointAtLength(std::span<const TPointF> points, float length, int& index);
// The point at a length from the start (fromEnd 0) or from the end (fromEnd 1); returns the
// segment's end index (from the end: the index just after the point). Sets the current
// rotation to the segment found when measuring from the start. No points: 0, out unchanged.
int PointAtLengthFrom(TPointF& out, std::span<const TPointF> points, int fromEnd, float length);
// The point at half the length (first segment whose accumulated length exceeds the half);
// index receives its end index. (0, 0) for a polyline of zero length.
TPointF MidLengthPoint(std::span<const TPointF> points, int& index);
// The point at distance d beyond p on the line from q through p; p when p equals q.
TPointF PointBeyond(TPointF p, TPointF q, float d);
// Moves b1 along the line from b2 so that |b1 − b2| becomes |a2 − a1|; b1 unchanged when
// b1 equals b2.
void MatchSegmentLength(TPointF a1, TPointF a2, TPointF& b1, TPointF b2);

// Stretches of a polyline.

// out = the stretch from arc length from to arc length to (swapped when to < from), exact
// ends and the polyline's own points between them. Returns its count; 0 and an empty out
// when fewer than two points result.
int SubPolyline(float from, float to, std::vector<TPointF>& out, std::span<const TPointF> points);
// out = the stretch of a closed polyline from arc length from on over its closing point to
// arc length to (from > to): its end, then on from its start. Returns its count.
int WrappedSubPolyline(float from, float to, std::vector<TPointF>& out, std::span<const TPointF> points);

// A drag's end going along a closed polyline: the times it went over the closing point,
// forward counting up and back down.
struct TClosingCrossings {
  int count = 0;
  // The end moved from previous to end on a line of that length: a move of more than half
  // the length went over the closing point, not half round the line.
  void Follow(float previous, float end, float length) {
    if (previous - end > length / 2) ++count;
    else if (end - previous > length / 2) --count;
  }
  // The drag from start to end went once round or more, or back past its start: the whole
  // line.
  bool Round(float start, float end) const {
    return count >= 2 || count <= -2 || (count == 1 && end >= start) || (count == -1 && end <= start);
  }
  // Over the closing point once: the stretch runs on over it.
  bool Wraps(float start, float end) const { return count != 0 && !Round(start, end); }
};

// A chain of exactly three nodes: the stretches a·L..b·L, b·L..c·L and c·L..d·L. The first
// stays empty unless b > a, the third unless c < d.
TPolyline* SplitByFractions(std::span<const TPointF> points, float a, float b, float c, float d);
// start > 0 adds a first point start beyond the first point; start < 0 cuts |start| away
// from the start. end works the same at the last point. A cut longer than the polyline
// leaves a single point.
void ExtendTrimEnds(std::vector<TPointF>& points, float start, float end);
// out = the stretch of a control-point array between the positions of p1 and p2, with its
// first and last entries replaced by p1 and p2 (flags 0). Returns the count, 0 and an empty
// out when nothing lies between.
int SubVertexArray(std::span<const TVertex> vertices, std::vector<TVertex>& out, TPointF p1,
                   TPointF p2);
// The index before which p belongs in a control-point array; the count for fewer than two
// vertices.
int VertexInsertIndex(std::span<const TVertex> vertices, TPointF p);

// Walking along a polyline.

// out = n points at equal arc-length steps from the first to the last point, angles = the
// direction of the segment each lies on. n below 2 (or no points) sets n to 0 and returns
// 0 (fewer than two points likewise). Returns the step. Sets the current rotation as it goes.
float ResamplePolyline(std::span<const TPointF> points, std::vector<TPointF>& out,
                       std::vector<float>& angles, int& n);
// out = a row of points at chord spacing along the polyline, opened and closed by its first
// and last points, each row point followed by a second point at path length second further
// on when second > 0. Spacing 100 or less: out empty, 0. Returns the path length left
// between the last row point and the polyline's end.
float PointRow(std::vector<TPointF>& out, std::span<const TPointF> points, float spacing,
               float second);
// Cuts the polyline into dashes of length dash separated by gaps of length gap, starting
// with a dash; the stretch after the last boundary always becomes a final node. nullptr for
// fewer than two points. A negative gap counts as 0; a dash of no length, or a pattern of
// more than a million boundaries, leaves the line whole as one node.
TPolyline* DashPolyline(std::span<const TPointF> points, float dash, float gap);

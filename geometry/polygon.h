// Polygons, areas and boxes: centroids, hull edges, inside tests, scan areas, bounding
// boxes, outcodes, clipping and rectangle hits.
//
// A polygon is a closed point array (last point equal to the first) unless a function says
// otherwise; y points up, so counter-clockwise is the positive orientation.
#pragma once

#include <cstdint>
#include <span>

#include "geometry/types.h"

// Centroids and hull.

// Length-weighted centroid: the sum of each segment's midpoint times its length over the
// total length. A polyline of zero length gives the mean of its points ((0, 0) for none).
void PolylineCentroid(std::span<const TPointF> points, TPointF& out);
// The same over every node of a chain (nodes with fewer than two points add nothing).
void ChainCentroid(TPointF& out, const TPolyline* chain);

// The first pair i < j (i ascending, then j) such that no point lies strictly on the wrong
// side of the line Pi -> Pj (side 1: all left of or on it; side 0: all right of or on it),
// (i, j) is not (0, count - 1), and the polyline's centroid projects onto the segment
// Pi–Pj itself. i = j = -1 when there is none (also when a point is not finite).
void ConvexHullEdge(std::span<const TPointF> points, int side, int& i, int& j);

// chord: direction angles of first -> last and last -> first. hull: of Pi -> Pj and
// Pj -> Pi for the pair ConvexHullEdge finds with side, or else with the other side; left
// unchanged when neither finds one.
struct THullEdgeAngles {
  float chord[2] = {0, 0};
  float hull[2] = {0, 0};
  int side = 1;
};
void HullEdgeAngles(THullEdgeAngles& angles, std::span<const TPointF> points);

// Inside tests.

// 0 for x > 0 and y >= 0; 1 for x <= 0 and y > 0; 2 for x < 0 and y <= 0; 3 for x >= 0 and
// y < 0; -1 for the zero vector.
int Quadrant(TPointF v);
// Winding number around p in quarter turns: 4 per counter-clockwise turn, -4 per clockwise
// turn, 0 outside; 8 when p lies on a vertex, or on a vertical edge (both ends at p's x, in
// opposite quadrants). A point on any other edge is counted by its quadrants like any point:
// on the bottom edge of an axis-aligned square it gives 0, on the top edge +-4. The closing
// edge must be part of the array.
int WindingNumber(std::span<const TPointF> points, TPointF p);
// 1 when any of points has a winding number other than 0 in polygon (8 counts as inside);
// for exactly two points neither inside, their midpoint is tested too.
int AnyPointInside(std::span<const TPointF> polygon, std::span<const TPointF> points);

// 1 when the box lies wholly inside the polygon: its four corners inside (a winding number
// other than 0) and no edge of the polygon touching it. 0 for fewer than four points.
int BoxInsidePolygon(std::span<const TPointF> polygon, const TBoxF& box);
// The offset nearest (0, 0) by which the box comes to lie wholly inside the polygon
// (BoxInsidePolygon), (0, 0) when it does already. The offsets tried put the box's centre
// on a grid of 64 steps over the polygon's box. Where the box fits nowhere, the nearest of
// them that puts its centre inside the polygon, (0, 0) when it is inside already or none
// does; (0, 0) also for fewer than four points or a value that is not finite.
TPointF PlaceBoxInside(std::span<const TPointF> polygon, const TBoxF& box);

// Areas by horizontal scan lines 10 units apart, each span width times 10 summed. An edge
// crosses a scan line when the line lies in its y range with the lower end included and the
// upper end excluded, so horizontal edges never count and a vertex on a line counts once.
// 0 when the first and last point are not exactly equal, for non-finite coordinates, and
// for a height of more than 2^24 lines.

// Scan lines from the lowest y + 10 while below the highest y.
float PolygonAreaScan(std::span<const TPointF> points);
// Scan lines from y0 itself while below the highest y: the part of the polygon above y0.
float PolygonAreaAboveY(std::span<const TPointF> points, float y0);

// Boxes and clipping.

// Box of the points; all four values 0 for no points.
void BoundingBox(TBoxF& box, std::span<const TPointF> points);
// Grows box to include the points.
void ExtendBox(TBoxF& box, std::span<const TPointF> points);
// Starts box at the first point of the chain and grows it by every later point that is not
// exactly (0, 0). A chain without points leaves box unchanged.
void ChainBoundingBox(const TPolyline* chain, TBoxF& box);

// Flag bit of an output path that marks it hidden.
inline constexpr uint32_t kOutNodeHidden = 0x20000000u;
// Grows box by the points of every node of an output path list that is not hidden. Node is
// any record with a range of TPointF `points`, an unsigned `flags` word and a `next` pointer.
template <class Node>
void ExtendBoxByNodes(const Node* nodes, TBoxF& box) {
  for (const Node* n = nodes; n != nullptr; n = n->next) {
    if ((n->flags & kOutNodeHidden) == 0) ExtendBox(box, std::span<const TPointF>(n->points));
  }
}

// Box of points measured in the frame turned by angle.
struct TRotatedBox {
  float angle = 0;          // input: the angle of the measuring frame
  TPointF leftmost;         // smallest x in the frame, in pattern coordinates
  TPointF rightmost;        // largest x in the frame, in pattern coordinates
  float width = 0;
  float height = 0;
  TPointF corners[4];       // (min x, min y), (min x, max y), (max x, max y), (max x, min y)
  TPointF centre;           // middle of the extents
};
// Fills box for the points: rotated by -angle about the origin before comparing (ties keep
// the first point), extents turned back by +angle. An angle of 0 leaves the current rotation
// untouched; otherwise it is left at +angle. No points: every field but angle is 0.
void RotatedBoundingBox(TRotatedBox& box, std::span<const TPointF> points);

// 1 when x < x0, else 4 when x > x1; plus 2 when y < y0, else 8 when y > y1.
int OutCode(TPointF p, const TBoxF& box);
// Clips a–b in place to the box (outcode method, edges in the order left, bottom, right,
// top), keeping the ends in their order. 1 when part of it is visible, 0 when it lies wholly
// outside (the ends may then be partly clipped).
int ClipSegmentToRect(const TBoxF& box, TPointF& a, TPointF& b);
// The first segment that touches the box: returns its end index i and writes to index the
// end inside the box (i - 1 first), else the end nearer the box centre. 0 when none.
int PolylineHitsRect(const TBoxF& box, std::span<const TPointF> points, int& index);
// The first node whose polyline touches the box, or nullptr.
TPolyline* ChainHitsRect(TPolyline* chain, const TBoxF& box);

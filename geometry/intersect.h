// Intersections of lines and segments, and crossing searches over polylines.
//
// A line is given by two points or by coefficients (a, b, c) of a·x + b·y + c = 0, never
// normalised. Parallel lines, null segments and determinants are judged against kEqualTol.
// Side tests compare the sign of products of unnormalised line values with 0, so they are
// exact in sign far from the line and may go either way within float rounding of it.
//
// The intersection functions return 1 and write the point to out on success, 0 otherwise
// and leave out unchanged.
#pragma once

#include <span>
#include <vector>

#include "geometry/types.h"

// Line and segment intersections.

// Meeting point of a1·x + b1·y + c1 = 0 and a2·x + b2·y + c2 = 0 (Cramer's rule);
// 0 when |a1·b2 − b1·a2| < 1e-8.
int SolveLines2x2(TPointF& out, float a1, float b1, float c1, float a2, float b2, float c2);
// Meeting point of the infinite line through p and q with a·x + b·y + c = 0; 0 when the
// determinant (p.x − q.x)·a − (q.y − p.y)·b is below 1e-8 in magnitude.
int IntersectLineABC(TPointF p, TPointF q, TPointF& out, float a, float b, float c);
// Meeting point of the infinite lines a1–a2 and b1–b2.
int IntersectLines(TPointF a1, TPointF a2, TPointF& out, TPointF b1, TPointF b2);
// 1 when the bounding boxes of the segments a1–a2 and b1–b2 overlap, touching included.
int SegBoxesOverlap(TPointF a1, TPointF a2, TPointF b1, TPointF b2);
// Crossing point of the segments a1–a2 and b1–b2. Touching at an end or an interior point
// counts; collinear (overlapping) segments do not cross.
int IntersectSegments(TPointF a1, TPointF a2, TPointF& out, TPointF b1, TPointF b2);
// Crossing of segment p–q with a·x + b·y + c = 0 when p and q lie strictly on opposite
// sides; an end point on the line does not count.
int SegmentCrossesLine(TPointF p, TPointF q, TPointF& out, float a, float b, float c);
// Meeting point of the line through c and b with the line through d and a; the midpoint of
// c and d when they are parallel.
TPointF LinesMeetOrMidpoint(TPointF a, TPointF b, TPointF c, TPointF d);

// Crossings with polylines.

// First crossing (IntersectSegments), segments of p in order and for each the segments of
// q in order: out and 1; 0 when none.
int FirstCrossingPoint(TPointF& out, std::span<const TPointF> p, std::span<const TPointF> q);
// 1 when any segment of p crosses any segment of q.
int PolylinesIntersect(std::span<const TPointF> p, std::span<const TPointF> q);
// 1 when segment a–b crosses a segment of poly, not counting a crossing on the first
// segment that equals poly's first point, or on the last segment that equals its last.
int SegmentCrossesPolyline(TPointF a, TPointF b, std::span<const TPointF> poly);
// 1 when any segment of p passes SegmentCrossesPolyline against q.
int PolylineCrossesInside(std::span<const TPointF> p, std::span<const TPointF> q);
// Appends to out the crossing point of every segment whose ends lie strictly on opposite
// sides of the line a·x + b·y + c = 0, in point order.
void PolylineLineCrossings(std::span<const TPointF> points, float a, float b, float c,
                           std::vector<TPointF>& out);
// First strict crossing with the line, scanning from the start; index receives the end
// index of that segment. None: (0, 0) and index = count.
TPointF FirstLineCrossing(int& index, float a, float b, float c, std::span<const TPointF> points);
// The same scanning from the end; index receives the end index of the crossing segment.
// None: (0, 0) and index 0.
TPointF LastLineCrossing(std::span<const TPointF> points, int& index, float a, float b, float c);
// First crossing, in point order, with the perpendicular bisector of the chord (first to
// last point). Without a crossing: the point at half the polyline's length, the first point
// for a polyline of zero length, (0, 0) for no points.
TPointF BisectorCrossing(std::span<const TPointF> points);

// Cutting polylines at crossings.

// Cuts points back to its first crossing with fixed: at a crossing on the segment i − 1 → i,
// points becomes the crossing followed by points i .. n − 1, or i + 1 .. n − 1 when the
// crossing lies within 50 of point i. Unchanged without a crossing.
void TrimStartAtCrossing(std::span<const TPointF> fixed, std::vector<TPointF>& points);
// Splits node at its first crossing with cutter (whose end segments count as extended by 3
// units; the caller's cutter is not changed). Crossings within 0.01 of the node's own first
// or last point are ignored. At a crossing on segment i − 1 → i, a new node inserted after
// node holds the crossing and points i .. end (i + 1 .. end when the crossing is point i);
// node keeps points 0 .. i − 1 and the crossing. Returns 1, or 0 when nothing was split
// (also for a null node).
int SplitPolylineAtCrossing(TPolyline* node, std::span<const TPointF> cutter);

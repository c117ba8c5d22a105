// Parallel offsets of segments, polylines and control-point curves, and removal of the
// self-intersection loops that an inward offset of a tight curve produces.
//
// Sides: OffsetSegment, OffsetFootPoint and PerpendicularOffsetPoint shift to the LEFT of the
// direction they name for a positive distance; the polyline offsets (OffsetCorner,
// OffsetPolyline, OffsetPolylineVar, OffsetVertexCurve) shift to the RIGHT of the polyline's
// direction for a positive distance (y up). Negative distances shift to the other side.
// A segment shorter than 1e-8 has no direction and is not shifted.
#pragma once

#include <span>
#include <vector>

#include "geometry/types.h"

// Copies a–b shifted by d times its left unit normal into outA, outB and returns 1; for a
// segment shorter than 1e-8 returns 0 with the unshifted copy.
int OffsetSegment(TPointF a, TPointF& outA, TPointF& outB, TPointF b, float d);

// Corner of the offset outline at p: the edge prev -> p shifted right by d1 meets the edge
// p -> next shifted right by d2 (in double). Parallel edges: the midpoint of the two shifted
// ends at p. One null edge: the other edge's shifted end at p; both null: prev.
TPointF OffsetCorner(TPointF p, TPointF prev, TPointF next, float d1, float d2);

// Offsets a polyline in place, right of its direction by distances[i] at vertex i, with
// mitred corners; a closed polyline gets one seam corner at its first and last point. Then,
// when removeLoops is not 0, RemoveOffsetLoops; a closed polyline whose offset then runs the
// other way round (or encloses nothing) was consumed by the inset and becomes empty. Fewer
// than two points, or fewer distances than points: unchanged.
void OffsetPolylineVar(std::span<const float> distances, std::vector<TPointF>& points,
                       int removeLoops);
// OffsetPolylineVar with two distances at each vertex: the edge arriving at vertex i is
// shifted by arriving[i] there, the edge leaving it by leaving[i] (the start takes leaving[0],
// the end arriving[n - 1]). Where the two differ at an inner vertex the shifted edges meet
// at their crossing when it lies within twice the larger distance of the vertex; otherwise
// (edges running on nearly straight) the offset steps across at the vertex, from the one
// shifted end to the other, and has one point more. A closed polyline is offset by the
// leaving distances (OffsetPolylineVar). Fewer than two points, or fewer distances than
// points: unchanged.
void OffsetPolylineSteps(std::span<const float> arriving, std::span<const float> leaving,
                         std::vector<TPointF>& points, int removeLoops);
// OffsetPolylineVar with d at every vertex.
void OffsetPolyline(std::vector<TPointF>& points, float d, int removeLoops);

// Offsets a control-point curve right by d, removes its loops and replaces the array: flag
// words become 0 except the corner bit, kept per vertex when no point was removed, else on
// every result point that equals a shifted corner vertex exactly.
void OffsetVertexCurve(std::vector<TVertex>& vertices, float d);
// As above for the control points of a curve of that type. A spline that runs through its
// control points (type 2) or close by them (type 0) moves each smooth node d along the
// bisector of its chords, so that the curve keeps the spacing at its nodes as between them;
// corners, open ends and other types shift as above.
void OffsetVertexCurve(std::vector<TVertex>& vertices, float d, int curveType);

// Cuts the self-intersection loops out of a polyline: where segment i - 1 -> i touches a
// later, non-adjacent segment, the points between are dropped and point i is replaced by a
// four-point interpolation of its new neighbours. On a closed polyline the first and last
// segments (which meet at the seam) are never a loop, and of the two parts a crossing
// divides the outline into, the shorter one is cut out, even when it contains the seam.
void RemoveOffsetLoops(std::vector<TPointF>& points);

// Foot of the perpendicular through p onto the segment a–b shifted right of a -> b by d
// (left of b -> a). Callers use it where the foot lies strictly inside the shifted segment;
// elsewhere the result is the foot on the shifted segment's infinite line. A segment shorter
// than 1e-8 gives p.
TPointF OffsetFootPoint(TPointF a, TPointF b, TPointF p, float d);

// The point at perpendicular distance d from a base point of a–b (a for mode 0, b for
// mode 2, the midpoint otherwise), left of b -> a for d > 0. A segment shorter than 1e-8
// gives the base point.
TPointF PerpendicularOffsetPoint(TPointF a, TPointF b, int mode, float d);

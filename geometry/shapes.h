// Small shapes built from a few clicked points: V notches cut into an outline, slot outlines
// along a line, ticks across a line, corners of triangles, parallelograms and trapezoids,
// rectangles, regular polygons, strips with half-circle ends, and sliding one outline until
// it no longer crosses another (knife layout).
//
// Sides follow the kernel's convention (y up; left is counter-clockwise of the named
// direction). Functions that replace a polyline take it as std::vector and swap in the
// result; functions that build one fill out and return its count.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "geometry/types.h"

// V notches.

// Tests the segment origin → origin + 2·(target − origin) against the polyline's segments in
// order: at the first crossing out receives it and the result is that segment's end index.
// Without a crossing out = target and the result is the point count (1 for one point).
int RayHitsPolyline(TPointF target, TPointF& out, std::span<const TPointF> points,
                    TPointF origin);
// The direction from → to rotated by angle (SetRotation), then RayHitsPolyline with that
// rotated target; to receives the hit.
int RotatedRayHit(TPointF from, TPointF& to, float angle, std::span<const TPointF> points);
// The V (side 1, apex, side 2) at the polyline point nearest p: the apex at depth from that
// foot, the sides where the ray from the apex through the foot, turned by +angle/2 and
// −angle/2, meets the polyline. On a closed outline (its ends meet) the apex goes square into
// it (left of a counter-clockwise one, right of a clockwise one) whichever side p lies on;
// on an open polyline toward p, or square to the left when p lies on it (within 0.01).
// Returns 3; fewer than two points give the V collapsed on the foot (or on p).
int MakeVNotch(TPointF p, std::array<TPointF, 3>& out, float angle, float depth,
               std::span<const TPointF> points);
// The same notch cut into the polyline when both rays meet it (SpliceVNotch); otherwise the
// polyline stays.
void InsertVNotch(TPointF p, float angle, float depth, std::vector<TPointF>& points);
// Replaces the stretch between the hits on segments ending at i1 and i2 by the V. The hits
// are first put in polyline order (side 1 the later one). When the polyline's first and last
// point both lie in the quadrilateral apex, side 2, side 1 + side 2 − apex, side 1, the notch
// swallows the seam of a closed outline, which is rebuilt as apex, side 2, the points between
// the hits, side 1, apex; otherwise: the points before the first hit, side 2, apex, side 1,
// the points from the second hit on. Indexes outside 1 .. count − 1 leave the polyline.
void SpliceVNotch(TPointF apex, int i1, int i2, std::vector<TPointF>& points, TPointF side1,
                  TPointF side2);

// Slots.

// Replaces a polyline by the closed outline of a slot along it. One-sided: offsets (with loop
// removal) by |inner| and by |inner| + |width|, right of the polyline for width >= 0 and left
// for width < 0; notched cuts a V of depth −100 and the notch angle into the outer side at
// the point nearest the inner side's middle. Centred: offsets by −width/2 and +width/2. The
// outline is the first side, the second reversed, and the first side's first point. Fewer
// than two points: unchanged.
void SlotOutline(std::vector<TPointF>& points, float inner, float width, float notchAngle,
                 int oneSided, int notched);

// Ticks.

// out = the point length/2 from p on the perpendicular to a–b through p, right of a → b for a
// positive length. 0 (out = p) when a–b has no direction.
int TickEnd(TPointF a, TPointF b, TPointF p, float length, TPointF& out);
// Both ends of a tick of the given length centred on p, perpendicular to a–b; leftEnd lies
// left of a → b. 0 (both ends p) when a–b has no direction.
int PerpTick(TPointF p, TPointF a, TPointF b, float length, TPointF& leftEnd, TPointF& rightEnd);
// The same tick centred on b.
int EndTick(TPointF a, TPointF b, float length, TPointF& leftEnd, TPointF& rightEnd);
// point = the polyline point at arc length at; tickEnd = the point width from it square to
// the polyline there, right of its direction for a positive width (tickEnd = point when the
// polyline has no direction).
void PerpTickAtLength(std::span<const TPointF> points, float at, float width, TPointF& point,
                      TPointF& tickEnd);
// foot = the polyline point nearest p, length = its arc length, tickEnd = 250 from the foot
// square to the polyline toward p's side. Returns 1 when p lies left of the polyline there.
// No points: foot = tickEnd = p, length 0, result 0.
int CutterTickAt(TPointF p, std::span<const TPointF> points, TPointF& foot, TPointF& tickEnd,
                 float& length);
// out = n points at equal arc-length steps from the first to the last point; ticks = the
// TickEnd of each with tickLength. Returns the step; n below 2: both empty, 0. Sets the
// current rotation as it walks.
float TicksAlongPolyline(std::span<const TPointF> points, std::vector<TPointF>& out,
                         float tickLength, int n, std::vector<TPointF>& ticks);

// Corners and polygons.

// Projection of p onto the perpendicular bisector of a–b (the midpoint for a null a–b).
TPointF ProjectOnBisector(TPointF a, TPointF p, TPointF b);
// Apex of the isosceles triangle on a–b: the bisector of the base meets the line through
// guide parallel to the base (the midpoint for a null base).
TPointF IsoscelesApex(TPointF a, TPointF guide, TPointF b);
// out = a + b − c, the fourth corner opposite c; 0 when a, b and c are collinear.
int ParallelogramCorner(TPointF a, TPointF b, TPointF c, TPointF& out);
// out = the fourth corner of the isosceles trapezoid on the base: top reflected across the
// base's perpendicular bisector. 0 for a null base or a top on the base line.
int TrapezoidCorner(TPointF& out, TPointF baseEnd, TPointF baseStart, TPointF top);
// The two top corners of the isosceles trapezoid on a–b: the base shifted height to the right
// of a → b and made topLength long about its middle; nearA on a's side. 0 for a null base.
int TrapezoidTop(TPointF a, TPointF b, TPointF& nearA, TPointF& nearB, float topLength,
                 float height);
// out = the closed five-point rectangle of sides a and b at corner, reaching toward p.
void RectAtCorner(std::vector<TPointF>& out, TPointF p, TPointF corner, float a, float b);
// out = the closed regular polygon of n corners from first about centre (counter-clockwise),
// first repeated at the end; returns n + 1. n below 1 or above 65536: empty, 0.
int RegularPolygon(TPointF first, TPointF centre, int n, std::vector<TPointF>& out);
// out = the closed outline of a strip of the given width right of a → b with half-circle
// ends. 0 (out empty) for a width <= 0 or a null segment.
int RoundStripOutline(TPointF a, float width, TPointF b, std::vector<TPointF>& out);

// Sliding until clear.

// moving (already placed at offset) is stepped by the incoming offset until no segment of
// fixed crosses it, then backed off along the total offset by bisection to within 10 of
// contact, ending at the last clear position; offset goes out holding the total movement.
// Returns 1; 0 when it cannot get clear (a zero step, or still crossing after the step
// limit), with moving and offset as they came in.
int SlideUntilClear(std::span<const TPointF> fixed, std::span<TPointF> moving, TPointF& offset);
// The same for three copies moved together against three fixed polygons; any of the nine
// fixed-moving pairs crossing counts.
int SlideCopiesUntilClear(std::span<const TPointF> fixed1, std::span<const TPointF> fixed2,
                          std::span<const TPointF> fixed3, std::span<TPointF> moving1,
                          std::span<TPointF> moving2, std::span<TPointF> moving3,
                          TPointF& offset);

// Splitting a line of a part in two at a point, and cutting lines by a segment or a drawn
// polyline. The halves share the split point as a control point; the second half is a new
// line with the first one's attributes, linked directly after it.
#pragma once

#include <span>

#include "geometry/types.h"
#include "model/records.h"

// Splits `line` beside control point index (as VertexInsertIndex gives it) at p. On return
// line holds the first half (nullptr when none) and second the second half (nullptr when
// none; the whole line when p is near the first point). Index <= 0 or beyond the last
// control point changes nothing (second = nullptr). A spline or an arc of three points
// away from its course's ends is split where its course passes nearest to p, each half its
// stretch of the old course (model/stretch.h); a closed one split at the start of its course
// is left whole (second = the line). Rendered points are not rebuilt.
void SplitLineAtPoint(TLine*& line, TLine*& second, int index, TPointF p);
// Splits `line` at control point index (0 < index < count-1) into line and a new second half
// linked after it, which it returns; nullptr, nothing changed, otherwise. A line whose halves
// divided at the node still run on its course (straight lines, an interpolating spline that
// holds) keeps that division; a spline whose node lies off its course, or whose halves would
// leave it, and an arc of three points are split where the course passes nearest to the node,
// each half its stretch of the old course, the halves meeting there. Marks line changed.
// Nullptr, nothing changed, too when either half would be a line of one point: its control
// points all within the point tolerance of one place (repeats at the line's end, a line
// smaller than the tolerance).
TLine* SplitLineAtVertex(TLine& line, int index);
// Cuts the line at the first place where segment a-b crosses its rendered points (not at the
// line's own first or last point, nor within the point tolerance of them, where no second
// half would be left), each half its stretch of the old course (model/stretch.h).
// Auxiliary and fixed-length lines are never cut. True when the line was divided in two;
// both halves are then regenerated.
bool CutLineBySegment(TPointF a, TPointF b, TLine& line);
// Cuts the line, and every piece split from it, by each segment of the polyline in turn; the
// pieces stay linked after the line, before what followed it. True when it was divided.
bool CutLinesByPolyline(std::span<const TPointF> points, TLine& line);

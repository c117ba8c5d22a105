// A stretch of a line: the control points, in the line's own curve type, of the part of its
// rendered course between two places on it. Every tool that cuts, trims or splits a line
// keeps its pieces through these, so each piece lies where the line lay.
//
// Splines (curve types 0 to 2) keep the control points whose spans lie wholly away from the
// ends of the stretch as they are; the control points near an end are fitted by least squares
// to the old course (the end pinned on it), and points are added there until the piece's
// rendered curve lies within kStretchHold of the old course over its whole length. Arcs
// (types 3 and 5 of three points) stay arcs on the old circle; every other line keeps its
// control points between the ends, as straight segments do.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "geometry/types.h"
#include "model/records.h"

// How far (0.01 mm) a fitted piece may lie from the old course. The rendered courses are
// simplified within 0.01 mm, so what is measured between two of them stays within 0.06 mm,
// and a piece cut again and again keeps within 0.1 mm of the first course.
inline constexpr float kStretchHold = 4.0f;

// The control points of the stretch of a line of these control points and curve type between
// arc lengths from and to (put in order) of its rendered course (the smoother's curve of the
// control points, as Regenerate gives it). The stretch runs the way the line runs. The whole
// course gives the control points as they are; fewer than two control points or an empty
// stretch give none, and so does a spline stretch that no fit keeps on the course (a line
// of many metres, one that turns back over itself): RefusedStretches counts those.
std::vector<TVertex> CourseStretch(std::span<const TVertex> vertices, uint32_t type,
                                   std::span<const TPointF> course, float from, float to);
// How many spline stretches this thread was refused because no fit kept them on the old
// course: a tool whose cut was not made compares it before and after to say why.
unsigned RefusedStretches();
// Whether a line a tool made anew to follow a course (its rendered points, made) keeps it as
// a stretch must: within the farthest a fit may lie, either way. One that does not counts
// as a refused stretch (RefusedStretches), so the tool refuses the edit as for a fit.
bool KeepsCourse(std::span<const TPointF> made, std::span<const TPointF> course);
// The line's rendered course: its points, or the smoother's curve of its control points when
// it holds none.
std::vector<TPointF> LineCourse(const TLine& line);
// out = the stretch of the line between the places of its rendered course nearest to p1 and
// p2, in the line's direction, its ends moved onto p1 and p2 (an arc about a centre keeps its
// centre and radius). Returns the count; 0 and an empty out when nothing lies between.
int LineStretchBetween(const TLine& line, TPointF p1, TPointF p2, std::vector<TVertex>& out);

// The larger of the two ways of measuring how far two courses lie apart: each point of one
// against the other, walked in order (a course that turns back on the other is as far off as
// the turn). Fewer than two points in either: 0.
float CourseDeviation(std::span<const TPointF> a, std::span<const TPointF> b);

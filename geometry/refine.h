// Refinement, fairing, simplification and arc fitting of control-point arrays and polylines:
// four-point subdivision, moving sharp vertices toward their neighbours, corner search,
// straightness test, reduction to segment midpoints, maximum-deviation simplification and
// the splitting of a polyline into circular arcs and straight pieces for the cutting table.
//
// A vertex range is a first and a last index into a control-point array. Functions that
// change the point count of an array either take a std::vector and resize it, or take a
// span, work in place and return the new count (the points beyond it are left as they are).
#pragma once

#include <span>
#include <vector>

#include "geometry/types.h"

// Refines the vertices first..last (the whole array when first equals last) by
// SubdivideFourPoint. The indices are put in order first; last then moves by the number of
// vertices added (first becomes 0 when the whole array was taken). Returns 1 when vertices
// were added, 0 when rounds <= 0 (nothing changes) or nothing was added.
int SubdivideRange(int& first, int& last, int rounds, std::vector<TVertex>& vertices);

// Inserts a vertex in the middle of every segment of first..last, rounds times over, by the
// four-point rule 9/16 (A + B) - 1/16 (A- + B+), with linear phantom neighbours at the
// array's ends. New vertices have flag word 0; the vertices after the range move up.
// Returns the number added (segments * (2^rounds - 1)); 0 when the range is empty or out of
// the array, rounds < 1, or the result would exceed kMaxRefinedVertices.
int SubdivideFourPoint(std::vector<TVertex>& vertices, int first, int last, int rounds);

// The largest array SubdivideFourPoint will build.
inline constexpr int kMaxRefinedVertices = 1 << 20;

// The four-point midpoint of the segment vertices[index - 1] -> vertices[index], with the
// outer neighbours first brought to the middle segment's length (a missing or zero-length
// neighbour segment is replaced by the linear phantom). An index outside 1..size-1 is taken
// as the nearest segment; one vertex gives that vertex, none gives (0, 0).
TPointF SubdivisionMidpoint(std::span<const TVertex> vertices, int index);

// Fairs the vertices strictly inside first..last: repeatedly moves the sharpest of them one
// eighth of the way toward the midpoint of its neighbours while its angle is at most the
// threshold (the mean inner vertex angle, or limit when that is smaller). Stops after
// kFairStepsPerVertex steps per inner vertex at the latest. Returns 1.
int FairVertexRange(std::span<TVertex> vertices, int first, int last, float limit);

inline constexpr int kFairStepsPerVertex = 64;

// The smallest vertex angle (VectorAngle: pi straight, small at a spike) among the vertices
// first + 1 .. last - 1; index receives its position, the first of equal angles winning.
// Without an inner vertex: pi, and index = first (clamped into the array).
float SharpestVertex(std::span<const TVertex> vertices, int first, int last, int& index);

// 1 when at most size/20 of the sampled points (odd indices below size - 2) lie at
// tolerance or farther from the line through the first and last point; 0 when those two
// points are exactly equal or there are no points.
int IsNearlyStraight(std::span<const TPointF> points, float tolerance);

// Rewrites the points in place as a shorter sequence of segment midpoints: each output
// midpoint starts a run of following points that lie within the tolerance of its line.
// Returns the number written; fewer than 3 points give 0.
int ReduceToMidpoints(std::span<TPointF> points, float tolerance);
// The same on a vector, which is resized to the result.
void ReduceToMidpoints(std::vector<TPointF>& points, float tolerance);

// Removes points in place by the maximum-deviation rule (MaxDeviationPoint decides each
// chord); the first and last point are always kept. Returns the new count.
int SimplifyPolyline(std::span<TPointF> points, int splitChords, float maxChord, float tolerance);
// The same on a vector, which is resized to the result.
int SimplifyPolyline(std::vector<TPointF>& points, int splitChords, float maxChord, float tolerance);

// The split index for the chord points[start] -> points[end]: 0 when end <= start + 1 (or
// out of the array); the middle index when the chord's ends coincide; else the point
// strictly between that lies farthest beyond the tolerance from the chord line (first of
// equal maxima); else, with splitChords set and the chord longer than maxChord, the middle
// index; else 0.
int MaxDeviationPoint(std::span<const TPointF> points, int start, int end, int splitChords,
                      float maxChord, float tolerance);

// What the points of an arc fit stand for: points on a curve that the segments between them
// only approximate (a rendered arc's points lie on the arc, its chords inside it), or a
// polyline whose segments are the line itself (a straight-type line), which an arc must
// follow between the points too.
enum class TFitOf { kCurvePoints, kPolylineSegments };

// Splits a polyline into TThreePointArc pieces that run end to end from the first point to
// the last, each from one of its points to a later one, so that every point the pieces pass
// over lies within tolerance of them:
// - an arc (middle = the crossing of its chord's perpendicular bisector) over four points or
//   more, where every point lies within tolerance of its circle (PieceCircle) and, for
//   kPolylineSegments, every segment's midpoint too; the points go one way round by less
//   than a turn and the arc joins the piece before tangentially (within 20); arcs only in
//   polylines of five points or more;
// - else a straight piece (middle = start) over the points that lie within 1 unit (or the
//   tolerance when smaller) of its chord, at least one segment, so that every corner of a
//   drawn line ends a piece.
// From each piece's end the farther reaching of the two is taken. Each is searched by
// doubling and halving its end, so the fit takes O(n log n) point tests. Fewer than two
// points give none.
std::vector<TThreePointArc> FitArcsAndLines(std::span<const TPointF> points, float tolerance,
                                            TFitOf of = TFitOf::kCurvePoints);

// Arcs, circles and ellipses: circles through three points, sweeps, arc polylines given in
// several ways (centre and angles, three points, two points and a guide), ellipses, corner
// fillets and corner arcs, and the circle tests of traced outlines.
//
// Every arc builder fills out (replacing what it held) and returns the number of points.
// Sweeps are signed angles in radians, positive counter-clockwise. Segment counts are
// bounded (kMaxQuarterSegments per quarter circle, kMaxArcSegments per arc), so no radius,
// sweep or step can make an arc allocate without limit.
#pragma once

#include <span>
#include <vector>

#include "geometry/types.h"

// Highest segment count per quarter circle that ArcSegmentCount gives (reached only near a
// radius of 3e9, far beyond any pattern).
inline constexpr int kMaxQuarterSegments = 4096;
// Highest segment count of one arc polyline (a full circle at the quarter limit is 32768).
inline constexpr int kMaxArcSegments = 65536;

// Circle and sweep.

// Radius of the circle through a, b and c (the distance from a to its centre), centre
// written; 0 and centre unchanged when the points are collinear (cross product < 1e-8).
float CircleFrom3Points(TPointF a, TPointF b, TPointF c, TPointF& centre);
// A circle in double: centre and radius.
struct TCircleD {
  double cx = 0, cy = 0, r = 0;
};
// The circle of an arc piece given by its start s, its middle m (the arc's middle, on the
// perpendicular bisector of its chord, as the arc fitter gives it) and its end e, in double.
// The circle through the three points, except where the ends lie nearer each other than
// the middle lies to their midpoint (an arc past about 254 degrees, nearly or wholly
// closed): there the ends tell the centre's place badly, so it is taken on the line from the
// middle through the ends' midpoint, as far from the middle as from the start; with s = e
// that is the circle over the diameter s-m. false (circle unchanged) when the points give
// no circle: collinear, the middle on the start, or not finite.
bool PieceCircle(double sx, double sy, double mx, double my, double ex, double ey, TCircleD& circle);
// Signed sweep of the arc that leaves the direction of start, passes the direction of middle
// and ends at the direction of end (all vectors from the centre).
float ArcSweep(TPointF end, TPointF middle, TPointF start);
// Signed sweep of a three-point arc from its start through its middle to its end; 0 when the
// points are collinear.
float ThreePointSweep(const TThreePointArc& arc);
// The three-point arc cut into parts arcs of equal sweep, in order, each with its middle at
// half its sweep; the first starts exactly at the arc's start and the last ends exactly at
// its end. Collinear points, or parts below 2, give the arc alone.
std::vector<TThreePointArc> SplitArc(const TThreePointArc& arc, int parts);
// The sweep of a centre arc from its start angle to its end angle: end − start, except that
// a clockwise arc whose difference is positive runs clockwise to the same end (a difference
// of a whole number of turns being one whole turn).
float CentreArcSweep(float startAngle, float endAngle, bool clockwise);
// Segments per quarter circle for which arc minus chord of one segment is about 0.5 units;
// 2 to kMaxQuarterSegments (2 for a non-finite or non-positive radius).
int ArcSegmentCount(float radius);
// The point a + t·(b − a) at distance d from p: the larger root t when it lies in [0, 1],
// else the smaller. Without a real root the nearest approach (t at the vertex of the
// quadratic) is taken; a null segment gives a.
TPointF PointAtDistanceOnSegment(TPointF p, TPointF a, TPointF b, float d);

// Arc polylines.

// The segments n of an arc polyline of the sweep and radius: with step 0 (or below), the
// segment rule of the radius at angular steps of (π/4)/ArcSegmentCount(radius); with a step
// length, |sweep|·radius/step; rounded, 1 to kMaxArcSegments.
int ArcSteps(float sweep, float radius, float step);
// out = centre + v_k for k = 0..n, v_0 = start and v_k = v_0 rotated by k·sweep/n, n =
// ArcSteps(sweep, radius, step). The radius only sets n. Returns n + 1. The current
// rotation is not touched.
int ArcPolyline(TPointF centre, std::vector<TPointF>& out, float sweep, float radius, float step,
                TPointF start);
// The arc about centre from startAngle to endAngle (sweep = end − start, any sign or size).
// Sets the current rotation to the start angle when it is not 0.
int ArcFromAngles(std::vector<TPointF>& out, TPointF centre, float radius, float startAngle,
                  float endAngle, float step);
// The arc from start through middle to end, first point exactly start and last exactly end.
// Collinear points give two points: start and end, or start and middle when end does not
// differ from start.
int ArcThrough3Points(std::vector<TPointF>& out, float step, TPointF start, TPointF middle,
                      TPointF end);
// The arc from start to end about the guide projected onto the chord's perpendicular
// bisector (guide receives that centre), the shorter way, first point exactly start and last
// exactly end. Equal ends give the two points start and end, and guide receives start.
int TwoPointArc(std::vector<TPointF>& out, TPointF start, TPointF end, TPointF& guide);
// Closed counter-clockwise polygon of the axis-aligned ellipse centred on the origin, from
// (width/2, 0) back to it; width and height below 40 (or not finite) count as 40.
// Returns 4j + 1, j = ArcSegmentCount(width/2).
int EllipsePolygon(std::vector<TPointF>& out, float width, float height);
// The quarter ellipse from (a, 0) to (0, b), either sign; e + 1 points, e =
// ArcSegmentCount(|a|). a = 0 gives the straight run from (0, 0) to (0, b).
int QuarterEllipse(std::vector<TPointF>& out, float a, float b);

// Corners and fillets.

// Fillet of a radius between the lines from the common corner s1 (= s2) toward d1 and d2:
// corner = s1; length = the tangent length radius / tan(θ/2), θ the angle between the
// directions; d1 and d2 become the tangent points at that length toward them; centre lies on
// the corner's bisector at radius / sin(θ/2). Returns 1. When there is no fillet (a null
// direction, lines that run the same way or straight on) it returns 0 with length 0 and
// d1, d2 and centre on the corner.
int FilletTangents(TPointF& d1, TPointF& corner, TPointF& d2, float radius, TPointF s1, TPointF s2,
                   TPointF& centre, float& length);

// The fillet between the first segments of two lines that start at a common corner.
struct TCornerFillet {
  std::span<const TPointF> line1;  // input
  std::span<const TPointF> line2;  // input
  float radius = 0;                // input
  TPointF tangent1;                // on line1, at arc length `length`
  TPointF tangent2;                // on line2, at arc length `length`
  TPointF centre;
  float length = 0;                // tangent length
};
// Direction points: each line's second point, or the midpoint of its second and third when it
// has three or more; FilletTangents gives the length; the tangent points are placed on the
// lines themselves at that arc length. Returns FilletTangents' result; lines of fewer than
// two points give 0 with everything on the first line's first point (or (0, 0)).
int CornerFilletPoints(TCornerFillet& fillet);
// foot1 and foot2 = p's nearest points on line1 and line2; corner = the meeting point of the
// two segments' infinite lines. Returns 1; 0 when the segments are parallel (corner is then
// the midpoint of the feet) or a line has fewer than two points (feet and corner p).
int NearestSegmentsCorner(std::span<const TPointF> line1, std::span<const TPointF> line2,
                          TPointF& corner, TPointF& foot1, TPointF p, TPointF& foot2);
// out = a curve from t2 to t1 tangent to corner–t2 and corner–t1 there: a quarter ellipse
// sheared into the corner frame. Leaves the current rotation at the direction of corner → t1.
// When t2 lies on the line corner–t1 (or t1 on the corner) the curve is the segment t2, t1.
int CornerConicArc(TPointF t1, TPointF t2, TPointF corner, std::vector<TPointF>& out);

// Circle tests.

// 1 when every point's distance to (cx, cy) is within tolerance of radius.
int AllWithinCircle(std::span<const TPointF> points, float radius, float tolerance, float cx,
                    float cy);
// Whether a traced outline is a stitch-mark circle: centre = its box centre, size = the mean
// of the box's width and height; 1 when size <= maxSize and every point lies within
// maxDistance of the centre or within 50 of the radius size/2. No points: 0.
int IsSmallCircle(std::span<const TPointF> points, TPointF& centre, float& size, float maxSize,
                  float maxDistance);

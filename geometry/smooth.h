// Curve smoothing: the shared smoother that turns a line's control points into its visible
// polyline by curve type, decides the sample count of every segment, and offers the
// simplification, arc fitting and point-tolerance tests the curve tools use.
//
// Curve types:
//   0  uniform cubic B-spline on pre-corrected control points (runs close to the points)
//   1  uniform cubic B-spline on the points as control points
//   2  C2 cubic spline through the points, chord-length parameters, as Bezier segments
//   3  circular arc through exactly three points (start, a point on the arc, end)
//   4  straight segments between the points
//   5  arc from three control points: the centre (its corner bit marks a clockwise arc),
//      the radius in the second point's x, the start and end angle in the third's x and y
// Types 0 to 2 break into separate runs at corner vertices (kVertexCorner); consecutive runs
// share their corner point. Any other type, and types 3 and 5 with other than three points,
// give straight segments.
//
// The sample count of the segment from vertex i - 1 to vertex i is kept in the low 16 bits
// of vertex i's flag word; vertex 0 carries none.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "geometry/bytes.h"
#include "geometry/types.h"

// Largest sample count of one segment: what the flag word can hold.
inline constexpr int kMaxSegmentSamples = static_cast<int>(kVertexSampleMask);
// Largest point count of one evaluated curve. Segments past this budget get no samples, so
// a curve of absurd lengths cannot allocate without limit.
inline constexpr int kMaxCurvePoints = 1 << 22;

// Size of the smoother's block in the settings file.
inline constexpr int kSmoothBlockSize = 20;

class TSmooth {
 public:
  // Form used by the next evaluation (0 to 5); set by the caller before each evaluation.
  int32_t curveType = 2;
  // 0 or less: per-segment counts chosen by segment length; above 0: that fixed count for
  // every segment. After an evaluation it holds the count of the last segment, so every
  // caller sets it before evaluating.
  int32_t samples = 0;
  // The five tolerances of the settings file.
  float pointTolerance = 50.0f;     // two points this close count as the same point
  int32_t maxChord = 20;            // mm; used times 100
  int32_t deviation = 1;            // mm; used times 100
  float arcTolerance = 12.0f;       // largest distance of a point from a fitted circle
  float collinearTolerance = 1.0f;  // a three-point piece this flat counts as straight

  // Puts the five tolerances back to their defaults (curve type and samples stay).
  void SetDefaults();

  // out = the curve of the control points by curveType; returns its point count. Types 0 to
  // 2 first write every segment's sample count into the vertices (SetSegmentSamples) and
  // give that total; type 2 takes points that repeat their predecessor within 0.01 once and
  // skips their segments, so it may give fewer. The curve of an open run (types 0 to 2) and
  // of type 3 starts and ends exactly on its end vertices. One vertex gives that one point;
  // no vertices give none. Non-finite results (overflowing coordinates) never leave it.
  int EvalCurve(std::vector<TPointF>& out, std::span<TVertex> vertices);

  // curveType := type and samples := 0, evaluates, then simplifies the result with chord
  // splitting, maximum chord 2000 and tolerance 1.0. Returns the count of out.
  int CurveFromRange(std::span<TVertex> vertices, int type, std::vector<TPointF>& out);

  // Simplifies in place with chord splitting, maximum chord maxChord * 100 and tolerance
  // deviation * 100.
  void Simplify(std::vector<TPointF>& points) const;

  // out = a simplified (as Simplify) copy of the points as control points with flags 0;
  // returns its count. No points: 0 and out empty.
  int SimplifyToVertices(std::span<const TPointF> points, std::vector<TVertex>& out) const;

  // Replaces the control points first .. last - 1 by the points of arcs and lines fitted to
  // the curve (type 1) of first..last, each piece sampled at step; vertex last and those
  // after it stay. first and last are put in order; last becomes first + the number of new
  // points. Returns 1 when it did; 0 (nothing changed) when first equals last, an index is
  // outside the array, step is below 100 or no piece was fitted.
  int FitArcsToRange(std::vector<TVertex>& vertices, int& first, int& last, float step);

  // 1 when the two points are at most pointTolerance apart.
  int VerticesNear(const TVertex& a, const TVertex& b) const;
  int PointsNear(TPointF a, TPointF b) const;

  // 1 when the piece's start and end coincide exactly, or its middle lies closer than
  // collinearTolerance to the line through start and end.
  int Collinear(const TThreePointArc& piece) const;

  // The 20-byte settings block: point tolerance (f32), maximum chord (i32), deviation (i32),
  // arc tolerance (f32), collinearity tolerance (f32). A field the reader cannot reach, or a
  // tolerance that is not a finite number, keeps its value. Read returns r.ok().
  bool Read(ByteReader& r);
  void Write(ByteWriter& w) const;
};

// Writes the sample count of every segment into the vertices and returns the total point
// count of the curve (the sum of the counts plus 1; 1 for fewer than two vertices). With
// smooth.samples <= 0 a segment of length L gets the integer part of L / 100 + 0.5, at least
// 15, and smooth.samples follows each count; otherwise every segment gets smooth.samples.
// Counts are bounded by kMaxSegmentSamples and the total by kMaxCurvePoints.
int SetSegmentSamples(TSmooth& smooth, std::span<TVertex> vertices);

// out = the arc about the centre from the start vector's direction to the end vector's,
// passing the middle vector's (sweep by ArcSweep), sampled with step length 50 (the radius
// sets the count), its last point exactly centre + end vector, then simplified into control
// points by the shared smoother (SimplifyToVertices). Returns the vertex count.
int RoundArcVertices(std::vector<TVertex>& out, TPointF endVector, TPointF middleVector,
                     float radius, TPointF startVector, TPointF centre);

// The shared smoother. It belongs to the user-interface thread.
TSmooth& Smoother();
// Makes s the shared smoother (nullptr: the built-in one) and returns the one it replaces.
// The document installs its own; tests use SmootherScope.
TSmooth* InstallSmoother(TSmooth* s);

// Installs a fresh smoother of its own for its lifetime and puts the previous one back.
class SmootherScope {
 public:
  SmootherScope() : previous_(InstallSmoother(&smooth_)) {}
  ~SmootherScope() { InstallSmoother(previous_); }
  SmootherScope(const SmootherScope&) = delete;
  SmootherScope& operator=(const SmootherScope&) = delete;
  TSmooth& get() { return smooth_; }

 private:
  TSmooth smooth_;
  TSmooth* previous_;
};

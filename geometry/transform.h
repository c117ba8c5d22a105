// In-place transforms of point arrays, control-point arrays and chains: move, rotate,
// mirror, scale, reverse. Nothing allocates; a TVertex transform changes x and y only and
// keeps the flag word.
//
// Rotations go through the shared current rotation (CurrentRotation(), types.h): a caller
// sets it once and rotates as many arrays as it needs by the same angle. A point p rotated
// about a centre c becomes
//   x' = c.x + (p.x - c.x)·cos - (p.y - c.y)·sin,  y' = c.y + (p.x - c.x)·sin + (p.y - c.y)·cos
// in float arithmetic (counter-clockwise, y up).
#pragma once

#include <span>

#include "geometry/types.h"

// Setting the current rotation. Cosine and sine are computed in double and stored as floats.
// SetRotation: for an angle other than exactly 0, stores the angle as the current rotation
// and rotates v about the origin by it; an angle of 0 leaves v and the rotation unchanged.
void SetRotation(TPointF& v, float angle);
void SetRotationOnVertex(TVertex& vertex, float angle);  // the same, x and y of the vertex
// Stores the direction angle of a -> b (0 when the points do not differ) as the current
// rotation, also when it is 0; returns the angle.
float SetRotationToSegment(TPointF a, TPointF b);
// Stores the angle (also 0) as the current rotation and rotates every node about centre.
void RotateChain(TPolyline* chain, TPointF centre, float angle);

// Move by (dx, dy); the chain forms add v, or subtract it (MoveChainBack).
void MovePoints(std::span<TPointF> points, float dx, float dy);
void MoveVertices(std::span<TVertex> vertices, float dx, float dy);
void MoveChain(TPolyline* chain, TPointF v);
void MoveChainBack(TPolyline* chain, TPointF v);

// Rotate about a centre by the current rotation (RotateVector: about the origin).
void RotatePoints(TPointF centre, std::span<TPointF> points);
void RotatePoint(TPointF centre, TPointF& p);
void RotateVector(TPointF& v);
void RotateVertices(TPointF centre, std::span<TVertex> vertices);

// Quarter turn counter-clockwise: (x, y) -> (c.x - (y - c.y), c.y + (x - c.x)).
void RotatePoints90(TPointF centre, std::span<TPointF> points);
void RotateVertices90(TPointF centre, std::span<TVertex> vertices);
// Half turn: (x, y) -> (2·c.x - x, 2·c.y - y).
void RotatePoints180(TPointF centre, std::span<TPointF> points);

// Mirror about an axis through p: flag 0 (and the X form) about the vertical line
// (x -> 2·p.x - x), flag 1 (and the Y form) about the horizontal line (y -> 2·p.y - y).
void MirrorPoints(TPointF p, std::span<TPointF> points, int flag);
void MirrorVertices(TPointF p, std::span<TVertex> vertices, int flag);
void MirrorChainX(TPointF p, TPolyline* chain);
void MirrorChainY(TPolyline* chain, TPointF p);

// Mirror about the line through a and b. Leaves the current rotation at the direction angle
// of b -> a. For a == b the mirror line is horizontal through b. A point on the line (its
// mirror within rounding of it) keeps its exact coordinates.
void MirrorVerticesLine(std::span<TVertex> vertices, TPointF a, TPointF b);
void MirrorChainLine(TPointF a, TPointF b, TPolyline* chain);

// Scale about a centre: x -> c.x + (x - c.x)·f.x, y -> c.y + (y - c.y)·f.y.
void ScalePoints(TPointF centre, TPointF factors, std::span<TPointF> points);
void ScaleVertices(TPointF centre, TPointF factors, std::span<TVertex> vertices);
void ScaleChain(TPointF centre, TPointF factors, TPolyline* chain);
// Scale and place: every point p -> (x + (p.x - origin.x)·f.x, y + (p.y - origin.y)·f.y).
void ScaleChainTo(TPolyline* chain, TPointF origin, TPointF factors, float x, float y);

// Reverse the order (entries keep their flag words).
void ReversePoints(std::span<TPointF> points);
void ReverseVertices(std::span<TVertex> vertices);

// Maps a control-point curve onto the chord a -> b: its first vertex lands on a and its last
// on b; along the chord it is scaled by |a - b| / (its own chord length), across it by factor
// (0: the same as along). A closed curve (its own chord shorter than 1e-8) has no direction
// to map; it is moved so that its first vertex lands on a, unscaled and unrotated. A single
// vertex is moved onto a. Leaves the current rotation at the direction angle of b -> a; the
// two fallbacks leave it unchanged.
void FitVerticesToChord(std::span<TVertex> vertices, TPointF a, TPointF b, float factor);

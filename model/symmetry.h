// Symmetry elements (mirrored stitch marks, motifs and slot lines), symmetry lines (mirrored
// stretches of a line or seam allowance) and the folded copies of piece elements.
//
// Every mirror here is one construction: with a and b on the mirror line and t the angle
// from b to a, rotate about b by -t, replace y by 2 b.y - y, rotate back by +t. The axis of
// a symmetry element or line runs from its axis line's first control point (b) to its last
// (a); a piece's fold line from the first working point of its fold segment (b) to the
// last (a). The current rotation is left at +t, or at -t where noted.
#pragma once

#include <span>
#include <vector>

#include "geometry/types.h"
#include "model/records.h"

// Mirrors the points in place about the line through b and a (the construction above).
void MirrorAboutAxis(std::span<TPointF> points, TPointF a, TPointF b);
// The same for every polyline of a chain.
void MirrorChainAboutAxis(TPolyline* chain, TPointF a, TPointF b);

// The ends of a symmetry element's or line's axis: b the first and a the last control point
// of the axis line. False (a, b unchanged) when there is no axis line or it has no control
// points.
bool AxisEnds(const TLine* axis, TPointF& a, TPointF& b);

// ---------------------------------------------------------------------------------------
// Symmetry elements

// Rebuilds position and mirrored chain from the master: a stitch mark gives its position
// and circle outline, a motif its anchor and shape, a slot line its polygon (the position
// is then kept). Another kind, a missing master or a missing axis: nothing.
void Rebuild(TSymElem& elem);

// Rebuilds the element for size index k against the axis line's graded copy k (and, for
// stitch marks and motifs, the master's graded copy k moved from the master's own outline
// or shape). False when a graded copy is missing or the kind is not 1, 4 or 11; the axis is
// set back whatever the result, and the element is left as it was on failure.
bool GradeToSize(int k, TSymElem& elem);

// A copy of the element's mirrored chain mirrored about the line from b to a; the element
// is unchanged. nullptr when the element has no chain.
TPolyline* MirroredChain(TPointF a, TPointF b, const TSymElem& elem);

// ---------------------------------------------------------------------------------------
// Symmetry lines

// Polyline := the master's stretch between from * L and to * L (L the master polyline's
// length; a seam allowance's polyline or a line's rendered points), mirrored about the axis.
// Fractions are clamped to 0..1. Another master kind, or no axis: the polyline is left.
void Rebuild(TSymLine& line);

// Rebuilds the symmetry line for size index k against the axis line's graded copy k (and,
// for a line master, that line's graded copy k). False when a copy is missing or the master
// is neither kind 9 nor 20; axis and master are set back whatever the result.
bool GradeToSize(TSymLine& line, int k);

// ---------------------------------------------------------------------------------------
// Slots and piece elements

// A one-polyline chain with a copy of the slot polygon mirrored about the line from b to a;
// nullptr when the slot has no polygon.
TPolyline* MirroredPolygon(const TSlot& slot, TPointF a, TPointF b);

// Frees the piece element's folded chain; when it has a fold segment with working points,
// the chain becomes the element mirrored about the fold line: a stitch mark's outline, a
// motif's shape, a slot polygon or a symmetry element's chain. Point rows and other kinds
// get no chain.
void BuildMirror(TPieceElem& elem);

// Folds the piece element for size index k: a stitch mark's graded copy k gets a needle
// circle of the stitch mark's own diameter (mode of the piece element), a motif's graded
// copy k a copy of the motif's shape at its anchor; the element is folded with the copy and
// pointed back at the original. Slots and symmetry elements: BuildMirror. A missing graded
// copy leaves the piece element unchanged.
void MirrorForSize(int k, TPieceElem& elem);

// Stitch marks (needle holes drawn and cut as circles) and motifs (shapes at an anchor):
// creation, circle outlines, diameters, conversion into each other, mirrors, scaling and
// graded copies.
//
// A stitch mark's circle is EllipsePolygon of its diameter (never below 40) moved to its
// position. Graded copies of both kinds are chained from the base record through `graded`,
// copy k for size index k; their visibility is bit 28 of each record.
#pragma once

#include <vector>

#include "geometry/types.h"
#include "model/line.h"
#include "model/records.h"

// ---------------------------------------------------------------------------------------
// Stitch marks

// NewStitchMark, then output mode 3 (cut) or 1 (pen), position, diameter and base point;
// the outline is built.
TDZ* NewStitchMarkAt(TDZ*& head, TPointF p, TBasePoint* basePoint, bool cut, float diameter);
// Outline := the circle of the diameter (at least 40) at the position.
void BuildOutline(TDZ& mark);
// BuildOutline for every stitch mark of the list.
void RebuildCirclesAll(TDZ* list);
// Sets the diameter and rebuilds the outline and the guide of every rule of fixDists that
// drives the mark. False, nothing changed, when the diameter is the current one (or is not
// a finite number).
bool SetDiameter(TFixDist* fixDists, TDZ& mark, float diameter);
// Every mark of the list whose diameter differs gets this one and a new outline; true when
// any did. A diameter that is not a finite number changes nothing.
bool SetDiameterAll(TDZ* list, float diameter);
// The needle-hole polygon centred on the origin for output: diameter 0 gives the single
// point (0, 0); otherwise the diameter is raised to 40 for mode 1 (pen) and to 150 for the
// cuts (modes 2 to 4). Returns the count.
int NeedleCircle(std::vector<TPointF>& out, int mode, float diameter);
// A new, unlinked motif with the mark's output mode, a copy of shape moved by
// (mark position - reference), anchored at the mark's position, with its base point and
// axis line.
TMotif* ToMotif(TPointF reference, const TDZ& mark, const TPolyline* shape);
// Mirrors the position about the line through b and a.
void MirrorAboutLine(TPointF a, TDZ& mark, TPointF b);
// A one-polyline chain: a copy of the outline mirrored about the line from b to a; the mark
// is unchanged. The caller owns the chain (nullptr for a mark without outline).
TPolyline* MirroredOutline(const TDZ& mark, TPointF a, TPointF b);
// count graded copies (position and flags plus 0x100000, diameter 0, no outline, no base
// point), copy i's position moved by grade for size i; chained through graded and next.
// nullptr when the mark has no base point or count <= 0. The caller owns the copies.
TDZ* MakeGraded(const TDZ& mark, int count, const TGradePoint& grade);
// Visibility by display code: -1 the mark shown and its copies hidden; -2 the mark hidden
// and every copy shown; -3 all hidden; k >= 0 only copy k shown.
void ShowGradedSize(TDZ& mark, int code);

// ---------------------------------------------------------------------------------------
// Motifs

// NewMotif, then output mode 2 (cut) or 1 (pen), anchor, shape (taken over) and base point.
TMotif* NewMotifAt(TMotif*& head, TPointF p, TBasePoint* basePoint, bool cut, TPolyline* shape);
// A new, unlinked stitch mark with the motif's output mode, at its anchor, of the diameter,
// with its base point and axis line; the outline is built.
TDZ* ToStitchMark(const TMotif& motif, float diameter);
// Mirrors the anchor and the shape about the line through b and a.
void MirrorAboutLine(TPointF a, TMotif& motif, TPointF b);
// A copy of shape mirrored about the line from b to a; the caller owns it.
TPolyline* MirroredShape(TPointF a, TPointF b, const TPolyline* shape);
// Scales the anchor and the shape about centre by factors in the frame turned by angle.
void ScaleAbout(TMotif& motif, TPointF centre, float angle, TPointF factors);
// As MakeGraded for stitch marks: each copy has an unchanged copy of the shape, the anchor
// moved by grade for its size, flags plus 0x100000 and no base point.
TMotif* MakeGraded(const TMotif& motif, int count, const TGradePoint& grade);
// As ShowGradedSize for stitch marks.
void ShowGradedSize(TMotif& motif, int code);

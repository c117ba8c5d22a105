// Line-bound features: seam allowances, slot lines, marks, notches and chamfers. Each is
// built on a source polyline (a line, a seam allowance, a symmetry line or a piece segment)
// and rebuilt from it whenever the source changes.
//
// A source is read through its reference kind: 9 the seam allowance's offset polyline, 10 the
// symmetry line's polyline, 20 the line's rendered points, 30 the piece segment's cut points
// (chamfers take a segment's working points); any other kind gives no points.
#pragma once

#include <span>
#include <vector>

#include "geometry/types.h"
#include "model/records.h"

// ---------------------------------------------------------------------------------------
// Seam allowances

// Points := the source line's stretch from..to (fractions of its length), offset by widths
// that the controls set at their nearest vertices and that are interpolated by arc length
// between them (0 outside the first and last set vertex), loops removed. Two successive
// controls at one position on an inner vertex make a step there: the earlier width up to
// it, the later one from it, the seam turning the corner where the two widths' edges meet
// (OffsetPolylineSteps). No source line or a stretch of fewer than two points: no points.
void Rebuild(TSeamAllow& allowance);
// True when the allowance has at most one control or all control widths are equal.
bool IsUniform(const TSeamAllow& allowance);

// ---------------------------------------------------------------------------------------
// Slot lines

// Polygon := the slot outline around the source's stretch from..to (inner distance the
// offset, width the depth, notch angle the angle, one-sided flag 0x20000, notched 0x40000).
void Rebuild(TSlot& slot);
// Mirrored polygon := the polygon reflected about the fold segment (first to last working
// point); empty without a fold segment.
void BuildMirror(TSlot& slot);
// The slot rebuilt for size index k: on a line's graded copy k (source set back after),
// plainly for seam allowance and symmetry line sources. False when a line has no copy k or
// the source is of another kind.
bool GradeToSize(TSlot& slot, int k);

// ---------------------------------------------------------------------------------------
// Marks

// Reads both lines' polylines by their kinds and runs BuildOnLines with them.
void Rebuild(TMark& mark);
// The mark stands at the last crossing of `second` found walking `first` from the point at
// fraction of its length, toward the side where `second` lies: a tick of the mark's width
// across the crossing Q with apex W at depth back along the walk; points := T1, W, T2. No
// crossing: no points.
void BuildOnLines(std::span<const TPointF> first, TMark& mark, std::span<const TPointF> second);
// Splices the mark's V into the outline where both arms (apex W through T1 and through T2,
// each extended to twice its length) cross it. True when it was cut in; the outline stays
// otherwise (also for a mark of fewer than three points).
bool CutIntoOutline(const TMark& mark, std::vector<TPointF>& outline);

// ---------------------------------------------------------------------------------------
// Notches

// A new notch of the part at p: output mode 3 with cut, else 1; depth and angle stored; its
// V made on the part's outline polygon (MakeVNotch).
TNotch* NewNotchAt(TPointF p, TPart& part, bool cut, float depth, float angle);
// The V of the notch made again on the outline.
void Rebuild(TNotch& notch, std::span<const TPointF> outline);

// ---------------------------------------------------------------------------------------
// Chamfers

// The arc joining the two lines' starts (their ends with flags 0x20000 / 0x40000): a fillet
// of the radius where they meet within 0.01, else a half circle bridging the two ends. Sets
// the tangent points, centre and middle; points := the arc, last point exactly the second
// end. A line without points leaves the chamfer without points.
void Rebuild(TChamfer& chamfer);

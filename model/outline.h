// A part's derived outline (polygon, box, outward copy, orientation bit, outline tool nibble
// and the mirrored half of a symmetry axis), the small lookups over a part's lists, the
// base-point operations, the size label and the whole-part transforms.
//
// Orientation: bit 16 of the part's flags is set when the outline runs counter-clockwise
// (y up). OffsetPolyline shifts to the right of a polyline's direction, so the outward copy
// of a counter-clockwise outline is the +100 offset and that of a clockwise one -100.
//
// Whole-part transforms change control points and positions only; the caller rebuilds the
// part afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "geometry/polygon.h"
#include "geometry/types.h"
#include "model/records.h"

// Rebuilds a base point's glyph after its origin, axis or index changed. The glyph builder
// belongs to the base-point operations; an empty function leaves the glyph as it is.
using TBaseGlyph = std::function<void(TBasePoint& basePoint)>;

// ---------------------------------------------------------------------------------------
// Outline

// Outline polygon := the outline lines' rendered points joined in list order; box, bit 16
// (counter-clockwise) and outward copy (100 outside, same count) from it; the main base
// point moved to the outline's lowest point along its axis, its glyph rebuilt by rebuildGlyph
// or, without one, by BuildGlyph when the point moved. Nothing changes when the lines give no
// points.
void UpdateOutline(TPart& part, const TBaseGlyph& rebuildGlyph = {});
// Outline for output: per outline line its offset points when the offset lies outside
// (negative distance on a clockwise part, positive on a counter-clockwise one), else its
// rendered points; closed; box and outward copy from it.
void BuildSeamOutline(TPart& part);
// The same outline at size index k, built into out without changing the part: each outline
// line's graded copy k and, where the seam lies outside, that copy offset by the line's seam
// width; a line without copy k is taken itself. k < 0: the lines themselves, as
// BuildSeamOutline builds it.
void SeamOutlineAtSize(const TPart& part, int k, std::vector<TPointF>& out);
// The axis line's offset slot := the other outline lines (in ring order after the axis)
// reflected about the axis chord, followed by the axis's first control point. axis nullptr:
// the first outline line with bit 17. Nothing without an axis or with a null chord.
void BuildMirrorHalf(TLine* axis, TPart& part);
// Makes an outline line the symmetry axis (mode 2, bit 17, mirrored half built) or clears it
// (mode 3, bit 17 cleared, offset freed); any other outline axis is cleared.
void ToggleSymmetryAxis(TLine* line, TPart& part);
// Outline tool (bits 8-11) := 3 lowered to the smallest output mode of the non-axis outline
// lines (OutlineToolOf).
void UpdateOutlineTool(TPart& part);
uint32_t OutlineToolOf(const TPart& part);
// Winding number of p about the outward copy is not 0; a copy that does not close (outline
// lines whose ends miss) is taken with its closing edge.
bool ContainsPoint(const TPart& part, TPointF p);
// The same for the outline the part has at size index k: its outline lines' graded copies
// of that size joined (a line without that copy taken itself), with the outward copy's
// 1 mm; k < 0 is ContainsPoint.
bool ContainsPointAtSize(const TPart& part, int k, TPointF p);
// p lies inside the outline of a visible, selected part of the list that does not hold line
// among its outline lines.
bool PointInSelectedPart(const TPart* parts, TPointF p, const TLine* line);
// Extends box by everything the part shows.
void ExtendBox(const TPart& part, TBoxF& box);
// box.width and height := the largest rotated extents (in box.angle) of any selected outline
// or inner line; 0 when none is selected.
void SelectedLinesBox(TRotatedBox& box, const TPart& part);

// ---------------------------------------------------------------------------------------
// Lookups: the first match in list order (outline lines before inner lines), or nullptr.

TLine* FirstUnsmoothedLine(const TPart& part);  // without bit 24
TLine* FindLengthLine(const TPart& part);       // line type 1
TLine* FindWidthLine(const TPart& part);        // line type 2
// Master line of the first fixed-distance rule driving element; for a rule on a line only
// when position lies within its first..fourth fractions (inclusive), anywhere for one left
// out of grading.
TLine* FindFixDistMaster(const TPart& part, const void* element, float position);
// Base point of the first shared segment on line whose first..fourth fractions hold position.
TBasePoint* FindSharedBlend(const TPart& part, const TLine* line, float position);
// Some outline or inner line has line as its front-symmetry axis.
bool IsFrontSymAxis(const TPart& part, const TLine* line);
// The symmetric line of master line whose fractions differ from a and b by less than 0.01.
TSymLine* FindSymLine(const TPart& part, const TLine* line, float a, float b);
// Mean stitch-mark diameter; 0 without stitch marks.
float MeanNeedleDiameter(const TPart& part);
// Total rendered length of the selected outline and inner lines.
float SelectedLineLength(const TPart& part);
// Largest own index of the base points; -1 without base points.
int MaxBasePointIndex(const TPart& part);
TBasePoint* FindBasePoint(const TPart& part, int index);
// "" when nothing uses the base point; else "(lines,stitch marks,motifs,descendant base
// points,shared segments)".
std::string BaseRefCountText(const TBasePoint* basePoint, const TPart& part);

// ---------------------------------------------------------------------------------------
// Base points

// Every line, stitch mark and motif using basePoint, and every child of it, gets its parent
// instead (done before the base point is deleted).
void RebaseOnParent(TBasePoint* basePoint, TPart& part);
// Every outline and inner line, stitch mark and motif gets the main base point (the first).
void BindToMainBase(TPart& part);
// Main base point's origin := size label position + (0, -300) turned by its axis angle.
void PlaceBaseBelowLabel(TPart& part, const TBaseGlyph& rebuildGlyph = {});
// Own indices 0, 1, 2 ... in list order; a changed one has its glyph rebuilt.
void RenumberBasePoints(TPart& part, const TBaseGlyph& rebuildGlyph = {});

// ---------------------------------------------------------------------------------------
// Size label

// A new size label at the head of the part's list: character size `size`, colour by layer,
// output mode `mode`, at the length-weighted centroid of the outline, laid out from text.
TSizeLabel* CreateSizeLabel(TPointF size, TPart& part, const std::string& text, uint32_t mode);
// Every size label gets character size `size` and is laid out again from text (no slant),
// placed at its position and turned by its angle.
void ResizeSizeLabels(TPart& part, const std::string& text, TPointF size);

// ---------------------------------------------------------------------------------------
// Whole-part transforms

// Stored offset += v; graded and outline lines moved; then MoveContents.
void Move(TPointF v, TPart& part);
// Inner lines, stitch marks, labels, notches, motifs, texts and base points moved.
void MoveContents(TPointF v, TPart& part);
// Graded copy k of each outline and inner line, stitch mark and motif moved by vectors[k].
void OffsetGradedCopies(TPart& part, std::span<const TPointF> vectors);
// Sets the current rotation to angle; graded and outline lines turned; then RotateContents.
void Rotate(TPointF centre, TPart& part, float angle);
void RotateContents(TPointF centre, TPart& part, float angle);
// Toggles bit 16; mirrors about the vertical (flag 0) or horizontal (flag 1) line through p.
void Mirror(int flag, TPart& part, TPointF p);
// A quarter turn counter-clockwise about p.
void Rotate90(TPointF p, TPart& part);

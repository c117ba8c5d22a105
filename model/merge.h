// Part-level operations on a part's selection, chains of its contents, joining lines,
// dissolving a chamfer, merging one part into another and copying a whole part.
//
// Selection is bit 31 and hiding bit 28 of each record's flags; visible means bit 28 clear.
// The transforms of the selection change defining data only; the caller rebuilds afterwards
// (RebuildSelected or Rebuild).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "geometry/types.h"
#include "model/records.h"

// ---------------------------------------------------------------------------------------
// Selection and visibility (true when anything changed)

// Set bit 31 on every inner line, stitch mark, motif, text or base point that has neither
// bit 28 nor bit 31.
bool SelectLines(TPart& part);
bool SelectStitchMarks(TPart& part);
bool SelectMotifs(TPart& part);
bool SelectTexts(TPart& part);
bool SelectBasePoints(TPart& part);
bool SelectAll(TPart& part);  // all five, in that order
// Clears bit 31 of the part and of every graded line, outline and inner line, graded stitch
// mark, stitch mark, graded motif, motif, text and base point.
bool ClearSelection(TPart& part);
// A selected inner line (filter 0x10000), stitch mark (1), motif (8) or text (0x10).
bool AnySelected(const TPart& part, uint32_t filter);
// Every unselected inner line, stitch mark, motif and text hidden (hide) or shown.
bool SetUnselectedHidden(TPart& part, bool hide);
// Every selected, visible inner line, stitch mark, motif and text hidden and deselected.
bool HideSelected(TPart& part);

// ---------------------------------------------------------------------------------------
// Transforming the selection

// Inner lines, stitch marks, motifs and base points by their list operations; text anchors.
void MoveSelected(TPointF v, TPart& part);
// Sets the current rotation to angle; inner lines, stitch marks, motifs, text anchors and
// base points (origin and axis angle) rotated about centre.
void RotateSelected(TPointF centre, TPart& part, float angle);
// Quarter turn counter-clockwise: inner lines, stitch marks, motifs; texts and base points
// turned with angle + pi/2 (wrapped below 2 pi).
void RotateSelected90(TPointF centre, TPart& part);
// About the vertical (flag 0) or horizontal (flag 1) line through p: inner lines (offset
// negated), stitch marks, motifs, texts and base points (angles as MirrorAll).
void MirrorSelected(TPointF p, TPart& part, int flag);

// Scales one point about origin in the frame turned by angle (the base-point scaling).
using TScalePoint = std::function<void(TPointF origin, float angle, TPointF factors, TPointF& p)>;
// The plain rule: p taken into the frame turned by angle about origin, scaled, turned back.
void ScalePointInFrame(TPointF origin, float angle, TPointF factors, TPointF& p);
// Every selected (or, with all, every) outline and inner line scaled about the base
// (ScaleAboutBase) and propagated; every such stitch mark's centre scaled (scalePoint,
// ScalePointInFrame when empty) and its circle rebuilt; every such motif scaled.
void ScaleSelected(TPart& part, TPointF origin, float angle, TPointF factors, TPiece*& pieces,
                   bool all, const TScalePoint& scalePoint = {});
// Whether every control point of the lines ScaleSelected would scale stays within the
// pattern file's range (VerticesFit) once scaled: beyond it the lines cannot be saved, and
// curves through such points are sampled into millions of points.
bool ScaleStaysInRange(const TPart& part, TPointF origin, float angle, TPointF factors, bool all);
// Propagates every selected inner line and rebuilds the circle of every selected stitch
// mark and the layout of every selected text. Base-point glyphs are left to the base-point
// code (rebuildBasePoint, when given, is called for each selected base point).
void RebuildSelected(TPiece*& pieces, TPart& part, const TSizeSeries& series,
                     const std::function<void(TBasePoint&)>& rebuildBasePoint = {});
// Width and height of the box around the selected inner lines' rendered points, the
// selected stitch marks' centres and the selected motifs' anchors; (0, 0) for none.
TPointF SelectionSize(const TPart& part);

// ---------------------------------------------------------------------------------------
// Copies and conversions

// Copies of the selected inner lines, stitch marks, motifs and texts appended to their
// lists, each line's copy with copies of what stands on it by position (CopyLineRecords);
// the copies become the selection.
void DuplicateSelected(TPart& part);
// count copies of each selected inner line, stitch mark, motif and text, copy i moved by
// (i distance, 0), each line's copy with copies of what stands on it by position, as
// DuplicateSelected gives them; the copies keep the selected bit.
void CopySelectedInRow(TPart& part, float distance, int count);
// Each selected stitch mark becomes a motif of the shape placed at the mark (the mark and
// what depends on it removed). Nothing without a shape.
void StitchMarksToMotifs(TPart& part, const TPolyline* shape, TPointF reference,
                         TPiece*& pieces);
// Each selected motif becomes a stitch mark of the diameter at its anchor.
void MotifsToStitchMarks(TPart& part, float diameter, TPiece*& pieces);
// Each selected motif deselected and its shape replaced by shape moved by (anchor -
// reference). Nothing without a shape.
void ReplaceMotifShapes(TPart& part, const TPolyline* shape, TPointF reference);
// Each selected stitch mark whose diameter changes is deselected.
void SetSelectedDiameter(TPart& part, float diameter);
// A deep copy of the part with every reference inside it pointing at the copy's own
// records; references to records outside the part (another part's base point, a piece's
// segment) become none. Not linked.
TPart* Clone(const TPart& part, int sizeCount);

// ---------------------------------------------------------------------------------------
// Chains (new chains of copies; the caller frees them)

TPolyline* LinesToChain(const TPart& part);
TPolyline* ContentsToChain(bool selectedOnly, const TPart& part);
TPolyline* SelectionToChain(const TPart& part);
TPolyline* FrontSymChain(const TPart& part, const TLine* axis);
// The line's rendered points split at every crossing with the outline polygon and with the
// visible inner lines other than the line.
TPolyline* SplitLineAtCrossings(const TLine& line, const TPart& part);

// ---------------------------------------------------------------------------------------
// Joining and dissolving

// Joins the next (atEnd) or previous outline line onto line and removes it with its
// dependants; at the start, index becomes the joint's new index. False (nothing changed)
// when the neighbour is the line itself.
bool JoinOutlineNeighbour(bool atEnd, TPart& part, TLine& line, TPiece*& pieces, int& index);
// Joins the first other inner line with an end within distance of line's first (index 0)
// or last control point, and removes it with its dependants. False when none is near.
bool JoinNearInnerLine(TPart& part, TLine& line, int& index, TPiece*& pieces, float distance);
// Tidy on every outline and inner line of a visible part; true when any changed.
bool SmoothLines(TPart& part);
// The attributes of a line the model makes for the user (the settings' defaults).
struct TNewLineStyle {
  uint32_t width = 2;      // line width, flags bits 4-7
  uint32_t style = 0;      // plain-line style, flags bits 2-3
  uint32_t curveType = 2;  // flags bits 12-15
};
// Replaces the chamfer's corner by an arc line between its two lines: both lines lose the
// stretch from the corner to the arc's tangent points (what stands on the rest stays there,
// rebuilt), the arc is linked between them in the outline (or appended to the inner lines)
// with line A's output mode, style, width, fold bit, colour and seam width (on the side the
// seam lies along A) and the style's curve type, and the chamfer goes. Returns 1; 0 with nothing changed when the chamfer is not
// the part's, does not join two different lines of the part, its corner cannot be
// rounded within the lines, or no fit keeps what a line keeps on its drawn course (counted
// in RefusedStretches, for the tool to tell).
int ChamferToLines(TPart& part, TChamfer* chamfer, TPiece*& pieces, const TNewLineStyle& style = {});

// ---------------------------------------------------------------------------------------
// Merging one part into another (records move; the source's lists are left empty)

void TakeAllLists(TPart& part, TPart& other);
// The last record of each list of a part (none for an empty list), in the part's list
// order, taken before TakeAllLists: GiveBackLists then cuts every list of part there again
// and hands what followed back to other, whose lists are empty, as they were before.
using TPartListEnds = std::array<void*, 21>;
TPartListEnds ListEnds(const TPart& part);
void GiveBackLists(TPart& part, const TPartListEnds& ends, TPart& other);
void TakeInnerLists(TPart& part, TPart& other, TPiece*& pieces);
void TakeLinesAndMarks(TPart& part, TPart& other, TPiece*& pieces);

// What TakeChosenElements moves: the inner lines innerLine accepts and the stitch marks,
// notches, motifs and texts whose position (anchor) inside accepts (every one where the
// function is empty), the base points after the main one when basePoints. With selected,
// the selected inner lines, stitch marks, motifs and texts instead, and no notch. Lines the
// caller has already linked from other into part (linkedLines) count as moved: what is
// built on them follows them.
struct TTakeChoice {
  std::function<bool(const TLine&)> innerLine;
  std::function<bool(TPointF)> inside;
  std::vector<const TLine*> linkedLines;
  bool basePoints = false;
  bool selected = false;
};
// Moves the chosen records of other into part with everything built only on moved records;
// what stays in other and still refers to a moved record goes with what is built on it; the
// graded copies of moved records are dropped; links across the two parts are cut or put on
// the part's main base point.
void TakeChosenElements(TPart& part, TPart& other, TPiece*& pieces, const TTakeChoice& choice);

// Piece numbers of a pattern merged into the current one: the read pattern's pieces are
// raised past the current ones (OffsetPieceNumbers by the current largest number). A pattern
// file holds numbers 0 to kMaxFilePieceNumber in one byte, and wrapping would give two pieces
// one number, so when any raised number would pass it nothing changes and the result is
// false: the merge is to be refused.
bool RaiseMergedPieceNumbers(TPattern& read, const TPattern& current);

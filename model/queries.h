// Per-kind list queries: visibility of dependent records, hit predicates, picking in the
// cursor's pick box, rubber-band selection, lookups and bounding boxes.
//
// A point lies in a box when it lies inside or on its border (PtInRectF); a polyline or a
// chain touches a box as PolylineHitsRect / ChainHitsRect report. A record is hidden when
// bit 28 of its flags is set, selected when bit 31 is set. Every pick returns the first
// record of its list, in list order, that qualifies, or nullptr.
#pragma once

#include <cstdint>
#include <unordered_set>

#include "geometry/types.h"
#include "model/records.h"

// minimum x <= x <= maximum x and minimum y <= y <= maximum y.
bool PtInRectF(TPointF p, const TBoxF& box);

// ---------------------------------------------------------------------------------------
// Visibility of records built on other records

// Whether the record an element reference names is shown, judged by its kind: 9 the seam
// allowance's line, 10 IsVisible of the symmetry line, 20 the line's own flags, 11 the
// slot's source; a piece segment, an empty reference or any other kind counts as shown.
bool RefIsShown(const TElemRef& ref);
// False when the master (seam allowance: its line; line: itself) or the axis is hidden.
bool IsVisible(const TSymLine& symLine);
// False when either referenced record is hidden (RefIsShown).
bool IsVisible(const TChamfer& chamfer);
bool IsVisible(const TMark& mark);
// A slot is shown when its source is.
bool IsVisible(const TSlot& slot);
// A seam allowance when its line is not hidden; a point row when its line is not hidden.
bool IsVisible(const TSeamAllow& allowance);
bool IsVisible(const TPointRow& row);
// A symmetry element when its axis line is not hidden and its master is shown (stitch mark
// or motif by its own hidden bit, slot by its source).
bool IsVisible(const TSymElem& elem);

// ---------------------------------------------------------------------------------------
// Hit predicates of single records

// Its circle outline touches the box or its position lies inside.
bool HitsRect(const TBoxF& box, const TDZ& mark);
// False when the row's line is hidden; else the index of the first row point (not of the
// second row) inside the box, and true.
bool HitsRect(const TPointRow& row, const TBoxF& box, int& index);
// By the element's kind: 1 stitch mark, 4 motif, 8 point row, 11 slot polygon, 14 symmetry
// element's mirrored chain; other kinds false.
bool HitsRect(const TBoxF& box, const TPieceElem& elem);
// Its source is shown and its polygon touches.
bool HitsRect(const TSlot& slot, const TBoxF& box);
// A background picture's rectangle (position, position + size, borders included) holds the
// box's minimum or maximum corner.
bool PictureHitsRect(TPointF position, float width, float height, const TBoxF& box);

// ---------------------------------------------------------------------------------------
// Pick in a rectangle. A mask skips records with any of its flag bits (0 skips nothing).

// The line-like picks (lines, offset copies, seam allowances, symmetry lines) report in
// index the end index of the first touching segment of the polyline they test: 1 to
// size-1, so segment index-1 -> index is the one under the box (PolylineHitsRect's result).
// The piece-segment pick reports the vertex of its working polyline inside the box, or the
// touching segment's end nearer the box centre (PolylineHitsRect's index).

// Rendered polyline touches; index: end index of the touching segment.
TLine* PickInRect(int& index, TLine* lines, const TBoxF& box, uint32_t mask);
// Hidden lines and lines without an offset copy skipped; the offset copy touches; index:
// end index of its touching segment.
TLine* PickOffsetInRect(int& index, TLine* lines, const TBoxF& box);
// Of the line's shown graded copies (hidden bit clear) that touch the box, the one nearest
// the box centre, with its touching segment's end in index and, when asked, its distance
// from the centre; nullptr when none touches.
const TLine* ShownCopyInRect(const TLine& line, const TBoxF& box, int& index, float* distance = nullptr);
// Whether the line is seen through its shown graded copies: hidden (the size display shows
// a copy in its place) and without a bit of mask, hidden aside.
bool SeenByShownCopies(const TLine& line, uint32_t mask);
// Of the hidden lines of the list without a bit of mask (hidden aside) whose shown graded
// copy touches the box (the size display shows that copy in the line's place), the one
// whose copy passes nearest the box centre; index as ShownCopyInRect.
TLine* PickByShownCopy(int& index, TLine* lines, const TBoxF& box, uint32_t mask);
// Whether the stitch mark (motif) is hidden, has no bit of mask (hidden aside) and a shown
// graded copy of it touches the box: the size display shows that copy in its place.
bool ShownCopyTouches(const TDZ& mark, const TBoxF& box, uint32_t mask);
bool ShownCopyTouches(const TMotif& motif, const TBoxF& box, uint32_t mask);
// The first of the list for which ShownCopyTouches holds.
TDZ* PickByShownCopy(TDZ* marks, const TBoxF& box, uint32_t mask);
TMotif* PickByShownCopy(TMotif* motifs, const TBoxF& box, uint32_t mask);
// Where the canvas shows the stitch mark (motif): at its shown graded copy while the size
// display hides it, else where it is.
TPointF ShownPlace(const TDZ& mark);
TPointF ShownPlace(const TMotif& motif);
TDZ* PickInRect(TDZ* marks, uint32_t mask, const TBoxF& box);
TSizeLabel* PickInRect(TSizeLabel* labels, const TBoxF& box);
TNotch* PickInRect(TNotch* notches, const TBoxF& box);
TMotif* PickInRect(TMotif* motifs, uint32_t mask, const TBoxF& box);
TText* PickInRect(TText* texts, uint32_t mask, const TBoxF& box);
TDim* PickInRect(TDim* dims, const TBoxF& box);
TBasePoint* PickInRect(TBasePoint* basePoints, const TBoxF& box);
// Index: end index of the touching segment of the allowance's (mirrored line's) points.
TSeamAllow* PickInRect(int& index, TSeamAllow* allowances, const TBoxF& box);
TSymLine* PickInRect(int& index, TSymLine* symLines, const TBoxF& box);
TMark* PickInRect(TMark* marks, const TBoxF& box);
TChamfer* PickInRect(TChamfer* chamfers, const TBoxF& box);
TSymElem* PickInRect(TSymElem* elems, const TBoxF& box);
// Index: the working polyline's vertex inside the box, else the touching segment's end
// nearer the box centre.
TPieceSeg* PickInRect(int& index, TPieceSeg* segs, const TBoxF& box);

// ---------------------------------------------------------------------------------------
// Rubber-band selection: flag 1 touching, flag 0 wholly inside. Hidden records are
// skipped; bit 31 is set on every record that qualifies and never cleared. True when any
// record was selected.

// Flag 0: every rendered point inside (a line without points qualifies).
bool SelectInRect(TLine* lines, const TBoxF& box, int flag);
// Flag 1: the outline touches; flag 0: the position lies inside.
bool SelectInRect(TDZ* marks, const TBoxF& box, int flag);
// Flag 1: shape, stroke or glyph chain touches; flag 0: the anchor (origin) lies inside.
bool SelectInRect(TMotif* motifs, const TBoxF& box, int flag);
bool SelectInRect(TText* texts, const TBoxF& box, int flag);
bool SelectInRect(TBasePoint* basePoints, const TBoxF& box, int flag);
// Clear bit 31 of every record; true when any had it.
bool ClearSelectionAll(TLine* lines);
bool ClearSelectionAll(TDZ* marks);

// ---------------------------------------------------------------------------------------
// Lookups

// The first line other than excluded whose first rendered point equals p (end 1) or, tested
// next for the same line, whose last does (end 0). nullptr (end untouched) when none.
TLine* FindByEndPoint(TPointF p, TLine* lines, const TLine* excluded, int& end);
// The first segment other than excluded whose working polyline starts (end 1) or ends
// (end 0) within 0.01 of p.
TPieceSeg* FindAtEnd(int& end, TPieceSeg* segs, TPointF p, const TPieceSeg* excluded);
// The first chamfer already using the given end of either line (end flag 1 the start, 0 the
// end; a chamfer uses the end of its first record when 0x20000 is set, of its second when
// 0x40000 is set). Both lines are tested against both of the chamfer's references.
TChamfer* FindAtLineEnds(int end1, TChamfer* chamfers, int end2, const void* line1,
                         const void* line2);
// One node per line that is not hidden, in list order; the caller frees the list
// (FreeLineRefList).
TLineRef* MakeLineRefList(TLine* lines);
// The first reference whose line answers VertexHitsRect (flag 1 a control point inside,
// flag 0 a control segment touching); index as VertexHitsRect gives; hit true when found.
// With only, references to lines outside that set are passed over.
TLineRef* PickLineRefPoint(TLineRef* refs, int flag, const TBoxF& box, int& index, bool& hit,
                           const std::unordered_set<const TLine*>* only = nullptr);
// The first shared segment on the line whose range (first to last fraction) strictly holds
// the fraction.
TShared* FindAt(TShared* list, const TLine* line, float fraction);
// False when the range a..b overlaps a shared segment on the line, or equals one; a range
// that only touches one at an end is free.
bool RangeIsFree(const TShared* list, const TLine* line, float a, float b);
// The same against the other segments on segment's line.
bool RangeIsFreeExcept(const TShared* list, const TShared* segment, float a, float b);
// The same three for fixed-distance rules, by driven element. A rule on a line that is left
// out of grading (its file words were no fractions) holds the whole line, its ends included.
TFixDist* FindAt(TFixDist* list, const void* driven, float fraction);
bool RangeIsFree(const TFixDist* list, const void* driven, float a, float b);
bool RangeIsFreeExcept(const TFixDist* list, const TFixDist* rule, float a, float b);
// False when some piece has an outline or inner segment whose source is the element, or a
// piece element referring to it.
bool NoneUses(const TPiece* pieces, const void* element);

// ---------------------------------------------------------------------------------------
// Bounding boxes

// box := zero, then extended by the rendered points of the visible lines; false when none
// contributed.
bool ListBox(const TLine* lines, TBoxF& box);
// Extend box by every record's rendered points, circle outline, shape or stroke chain,
// hidden or not. While first is set, the first point replaces the box and first is cleared.
void ExtendBoxAll(TBoxF& box, const TLine* lines, bool& first);
void ExtendBoxAll(TBoxF& box, const TDZ* marks, bool& first);
void ExtendBoxAll(TBoxF& box, const TMotif* motifs, bool& first);
void ExtendBoxAll(TBoxF& box, const TText* texts, bool& first);
// Each segment's offset points, then its working points.
void ExtendBoxBySegs(TBoxF& box, const TPieceSeg* segs, bool& first);
// The box of the control points of the referenced lines (box untouched when there are
// none).
void LineRefListBox(TBoxF& box, const TLineRef* refs);
// Extends box by every line's control points (first as above) and adds the control count
// plus one to total for every line.
void PreviewExtent(const TLine* lines, TBoxF& box, int& total, bool& first);

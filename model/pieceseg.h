// Piece segments: creation and freeing, cutting a segment from its source, trimming it at its
// ring neighbours, its seam offset and mirror, rings of outline segments, splitting, and the
// conversion of segments back into lines.
//
// A segment keeps four point arrays: cut (the source between the two fractions), working
// (cut trimmed at the neighbours), offset (working offset by the seam width) and mirrored
// (an inner segment reflected about its mirror axis). Neighbours are always judged by their
// cut points, never by their trimmed working points.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "geometry/types.h"
#include "model/records.h"

struct ContourNode;  // model/contour.h

// ---------------------------------------------------------------------------------------
// Creation and freeing

// A zeroed segment (fractions 0 and 1) appended at the tail.
TPieceSeg* NewPieceSeg(TPieceSeg*& list);
// source := the element with its kind; flags := bit 16, output mode 3 (cut) or 1 (pen),
// style in bits 4-7; fractions 0 and 1; for kinds 9, 10 and 20 the cut points become a copy
// of the element's polyline.
void AttachSource(TElemRef source, uint32_t style, TPieceSeg& seg, bool cut);
// As AttachSource with the given fractions (clamped into 0..1 and put in order), style 1,
// and no points: the next recut fills them.
void SetSourceRange(TPieceSeg& seg, TElemRef source, bool cut, float from, float to);
// A new unlinked segment with the cut points, source, fractions, flags, seam width, both
// extensions and both neighbour links; no working, offset or mirrored points, no mirror axis.
TPieceSeg* Clone(const TPieceSeg& seg);
// Frees the segment with its arrays; returns its former next.
TPieceSeg* DeletePieceSeg(TPieceSeg* seg);
// Frees every segment; list becomes nullptr.
void FreePieceSegList(TPieceSeg*& list);
// Unlinks and deletes the segment; 0 (nothing done) when it is not in the list.
int RemovePieceSeg(TPieceSeg*& list, TPieceSeg* seg);

// ---------------------------------------------------------------------------------------
// Geometry of one segment

// Cut points := the source stretch between the segment's fractions: a copy of the whole
// source for 0 and 1, else the source points between the two positions with exact ends.
// Fractions outside 0..1 are clamped and reversed ones taken in order; an empty source or a
// non-finite fraction gives no points.
void CutFrom(std::span<const TPointF> points, TPieceSeg& seg);
// CutFrom on the source's polyline (kinds 9, 10, 20, 30; nothing for any other kind), then
// working points := a copy of the cut points.
void Recut(TPieceSeg& seg);
// Closes a polyline on its first self-crossing: unchanged when its ends coincide (1e-8) or
// it never crosses itself; else points i-1 .. j with the crossing X first and last, for the
// first crossing pair of segments i-1..i and j-1..j (j >= i + 2). True when it was closed.
bool CloseSelfAtCrossing(std::vector<TPointF>& points);
// Working := cut; a segment that is its own neighbour closes on its first self-crossing;
// otherwise the start is cut back to the previous neighbour's cut polyline and the end to
// the next neighbour's.
void TrimToNeighbours(TPieceSeg& seg);
// Offset := working offset by the seam width, loops removed; empty for width 0 or the axis.
void BuildOffset(TPieceSeg& seg);
// Cutting output: nothing for width 0. Else offset := the old working points, working :=
// the cut points offset by the seam width (loops removed), trimmed at the neighbours.
void OffsetAndTrim(TPieceSeg& seg);
// Mirrored := the working points reflected about the line through the first and last
// working points of the mirror axis; empty without an axis.
void BuildMirror(TPieceSeg& seg);
// which := 1 when p is within 0.01 of the first working point, else 0 when within 0.01 of
// the last; unchanged otherwise.
void EndAt(TPointF p, const TPieceSeg& seg, int& which);
// A contour node (reversed 0, a copy of the cut points, source = the segment); nullptr when
// the segment has no cut points. The caller owns it.
ContourNode* ToChainNode(TPieceSeg& seg);
// Recut, trim and offset the segment, re-trim the piece's segments that neighbour it, then
// rebuild the piece's slots on it and the marks and chamfers that refer to it.
void Rebuild(TPieceSeg& seg, TPiece& piece);

// ---------------------------------------------------------------------------------------
// Rings of outline segments

// Links each segment to the following one (the last to the first); reversed segments then
// swap their two links.
void LinkRing(TPieceSeg* list);
// For every segment with a neighbour link: both links cleared, working := cut.
void RestoreWorkPoints(TPieceSeg* list);
// True when some segment's end (in ring direction: its first working point when reversed)
// is 0.01 or more from the next segment's start (the last compared with the first).
bool IsRingOpen(const TPieceSeg* list);
// Closes the ring on the working points as CloseRing(TLine*) does for lines, with the
// segments' own extension flags and lengths; reversed segments are turned for it and back,
// their extensions applied at the ends of the working points they were given for.
void CloseRing(TPieceSeg* list);
// Reorders list by the contour: for each node the segment that is its source, with bit 20
// set from the node's reversed flag. Segments no node names are returned as a list.
TPieceSeg* ReorderSegsByContour(const ContourNode* contour, TPieceSeg*& list);

// ---------------------------------------------------------------------------------------
// Splitting

// Splits the cut points at p lying on segment i-1..i (1 <= i < count). Returns the new
// segment linked after seg, seg itself when only its start fraction moved, or nullptr when
// nothing new was made.
TPieceSeg* SplitSegAtPoint(int i, TPieceSeg& seg, TPointF p);
// Splits at the first crossing of segment a-b with the cut points (not at the first point on
// segment 1 nor the last point on the last segment); true when a new segment was made.
bool SplitSegBySegment(TPointF a, TPointF b, TPieceSeg& seg);
// Splits the first segment of the list at every crossing with every segment of the cutting
// polyline; the pieces are inserted in place and the rest of the list follows them.
void SplitSegsAtPolyline(std::span<const TPointF> cutter, TPieceSeg* list);

// ---------------------------------------------------------------------------------------
// Conversion to lines (new unlinked lines; the caller owns them)

// A regenerated line from the segment: output mode, style and fold bit from the segment,
// the given width; a line source gives its control points between the working ends and its
// curve type, any other source the simplified working points with the given curve type. A
// reversed segment's line runs the ring's way: its seam width takes the other sign and its
// extensions (lengths and bits) swap ends, so the seam and the extensions stay where the
// piece had them.
TLine* ToLine(uint32_t width, uint32_t curveType, const TPieceSeg& seg);
// One line per segment, not regenerated. Sources that are not lines get style and width
// (the settings' defaults for plain lines), output mode 1, curve type 0 and the cut points
// simplified by the smoother as control points.
TLine* ToLines(const TPieceSeg* list, uint32_t style, uint32_t width);

// Per-kind copies of element lists and records, gathering outlines into polyline chains,
// the joined and preview points of line lists, and moving a selection between parts.
//
// A list copy returns the head of a new list in the same order; the records are new, their
// arrays and chains are new copies, and a reference field not named below keeps its value
// (it still points at what the source pointed at; a whole-pattern copy remaps it). The
// caller owns what is returned.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/types.h"
#include "model/contour.h"
#include "model/records.h"

// ---------------------------------------------------------------------------------------
// Whole-list copies

// CloneAttributes and the control points; rendered points and offset are left to the caller.
TLine* CopyList(const TLine* lines);
// Position, diameter, flags and base point; no outline, no axis line, no graded copies.
TDZ* CopyList(const TDZ* marks);
// Shape, anchor, flags and base point; no axis line, no graded copies.
TMotif* CopyList(const TMotif* motifs);
// String, anchor, angle, width, height, flags and the stroke chain (both the same).
TText* CopyList(const TText* texts);
TText* CopyListDeep(const TText* texts);
TSizeLabel* CopyList(const TSizeLabel* labels);   // every field and the stroke chain
TNotch* CopyList(const TNotch* notches);          // every field and the V points
TDim* CopyList(const TDim* dims);                 // every field, string and both chains
TPointRow* CopyList(const TPointRow* rows);       // every field, arrays and shape chain
TSlot* CopyList(const TSlot* slots);              // every field and both polygons
// Source, from, to, offset, depth, angle and flags; no polygons, no fold segment.
TSlot* CopyListBare(const TSlot* slots);
TMark* CopyList(const TMark* marks);              // every field and the mark polyline
TChamfer* CopyList(const TChamfer* chamfers);     // every field and the arc polyline
TShared* CopyList(const TShared* segments);       // every field and the guide chain
// Every field with the guide chain, the anchor and offset arrays (their own lengths) and
// the per-size notes when present (sizeCount is the series' size count the notes follow).
TFixDist* CopyList(const TFixDist* rules, int sizeCount);
TPieceElem* CopyList(const TPieceElem* elems);    // every field and the folded chain
// A clone of each segment; the copies' neighbour links still point into the source list,
// the mirror-axis link is not copied.
TPieceSeg* CopyList(const TPieceSeg* segs);

// ---------------------------------------------------------------------------------------
// Copies of the selected records: the copies keep bit 31, the originals lose it.

TLine* CopySelected(TLine* lines);
TDZ* CopySelected(TDZ* marks);
TMotif* CopySelected(TMotif* motifs);
TText* CopySelected(TText* texts);

// ---------------------------------------------------------------------------------------
// Single records

TDZ* Clone(const TDZ& mark);        // position, diameter, flags, base point; no outline
TMotif* Clone(const TMotif& motif); // shape, anchor, flags, base point
TPointRow* Clone(const TPointRow& row);  // every field, references kept
TText* Clone(const TText& text);    // string, anchor, angle, sizes, flags, chain
TText* CloneTextList(const TText* texts);
TRefGroup* Clone(const TRefGroup& group);  // words, colour, flags, chain
// Position, diameter and flags, bound to basePoint, circle outline built.
TDZ* CloneForBase(const TDZ& mark, TBasePoint* basePoint);
TDZ* CopyStitchMarksToBase(const TDZ* marks, TBasePoint* basePoint);
// Anchor, flags and shape, bound to basePoint.
TMotif* CloneForBase(const TMotif& motif, TBasePoint* basePoint);
TMotif* CopyMotifsToBase(const TMotif* motifs, TBasePoint* basePoint);

// ---------------------------------------------------------------------------------------
// Gathering outlines into a chain

// A chain being built: the first and the last node (both nullptr while empty). The caller
// owns the chain (FreeChain(head)).
struct TChainTail {
  TPolyline* head = nullptr;
  TPolyline* tail = nullptr;
  // Appends a node or a whole chain (nullptr is ignored); tail moves to its last node.
  void Append(TPolyline* chain);
};

// Flag 0 every record, 1 only the selected ones.
void AppendToChain(const TLine* lines, int flag, TChainTail& chain);      // rendered points
void AppendToChain(const TDZ* marks, int flag, TChainTail& chain);        // circle outline
void AppendToChain(const TMotif* motifs, int flag, TChainTail& chain);    // shape chain
void AppendToChain(const TText* texts, int flag, TChainTail& chain);      // stroke chain
void AppendToChain(const TBasePoint* basePoints, int flag, TChainTail& chain);  // glyph

// ---------------------------------------------------------------------------------------
// Other

// Regenerate on every line, in order.
void RegenerateAll(TLine* lines);
// One contour node per segment with cut points (ToChainNode), in list order.
ContourNode* ListToChain(TPieceSeg* segs);
// out := the lines' rendered points joined end to start, each joint written once; returns
// the count (0 and an empty array when the lines hold no segment). Lines without points are
// skipped.
int JoinRendered(const TLine* lines, std::vector<TPointF>& out);
// The same with each line's graded copy k (the k-th along its copy chain) in its place; a
// line without that copy gives its own points. k below 0: JoinRendered.
int JoinRenderedAtSize(const TLine* lines, int k, std::vector<TPointF>& out);
// For every line without bit 25: each control point as ((int)(scale (x - box.x0)),
// (int)(scale (y - box.y0))) at index, then (0, 0); index advances by count + 1. out grows
// as needed.
void WritePreviewPoints(const TLine* lines, std::vector<TPointI>& out, int& index,
                        const TBoxF& box, float scale);

// ---------------------------------------------------------------------------------------
// Moving the selection between parts

// Moves the selected inner lines, stitch marks, motifs and texts of other into part
// (TakeChosenElements): what is built only on moved records goes with them, what stays and
// refers to them goes, the pieces lose what they held of them, references into other are
// cut or put on part's main base point.
void TakeSelectedFrom(TPart& part, TPart& other, TPiece*& pieces);

// Per-kind rebuild and removal cascades.
//
// Each operation walks one list, tests each record's references against the given record
// (a match is a reference field holding exactly that pointer) and rebuilds or removes the
// records that match, calling on to the next level where those records are themselves
// referenced:
//   seam allowance -> symmetry lines, slots, marks, chamfers, pieces built on it;
//   symmetry line  -> slots, marks, chamfers, pieces built on it;
//   slot           -> symmetry elements copying it, piece elements using it.
// Every other operation stops at its own list.
//
// Removals unlink each matching record from its list (several matches in a row included,
// the order of the others kept), remove what depends on it first, then free it.
#pragma once

#include <vector>

#include <span>

#include "model/records.h"

// ---------------------------------------------------------------------------------------
// Rebuild cascades

// Dimensions with either anchor on record: TDim::Update. True when any matched.
bool RebuildReferencing(TDim* head, const void* record);
// Point rows on line, laid out again by their arrangement (bits 4-7): 0 by count (count
// reset to the requested one first), 1 by spacing, 2 at nodes; other values untouched.
void RebuildReferencing(TPointRow* head, const TLine* line);
// Seam allowances on line: rebuilt, then the symmetry lines and slots on each, the marks and
// chamfers bounded by it, and every piece segment sourced from it.
void RebuildReferencing(TSeamAllow* head, const TLine* line, TPart& part, TPiece* pieces);
// Symmetry lines whose master or axis is record: rebuilt, then the slots, marks and chamfers
// on each and the piece segments sourced from it.
void RebuildReferencing(TSymLine* head, const void* record, TPart& part, TPiece* pieces);
// Slots whose source is record: rebuilt, then the symmetry elements of symElems whose
// master or axis is the slot.
void RebuildReferencing(TSlot* head, const void* record, TSymElem* symElems);
// Marks with either line on record: TMark::Rebuild. True when any matched.
bool RebuildReferencing(TMark* head, const void* record);
// Chamfers with either line on record: TChamfer::Rebuild. True when any matched.
bool RebuildReferencing(TChamfer* head, const void* record);
// Chamfers whose first line is first or whose second line is second. True when any matched.
bool RebuildOnLinePair(TChamfer* head, const void* first, const void* second);
// Symmetry elements whose master or axis is record: TSymElem::Rebuild.
void RebuildReferencing(TSymElem* head, const void* record);
// Shared segments on line: the guide chain := the three stretches of the line's rendered
// polyline between the segment's four fractions.
void RebuildReferencing(TShared* head, const TLine* line);

// ---------------------------------------------------------------------------------------
// Removal cascades

// Shared segments on line.
void RemoveReferencing(TShared*& head, const TLine* line);
// Shared segments whose base point is basePoint.
void RemoveByBasePoint(TShared*& head, const TBasePoint* basePoint);
// Fixed-distance rules whose driven element or master line is record.
void RemoveReferencing(TFixDist*& head, const void* record);
// Dimensions with either anchor on record; each is unlinked from every piece first.
void RemoveReferencing(TDim*& head, const void* record, TPiece* pieces);
// Point rows on line; each is unlinked from every piece first.
void RemoveReferencing(TPointRow*& head, const TLine* line, TPiece* pieces);
// Seam allowances on line, each after the symmetry lines, slots, marks and chamfers built
// on it and the piece segments sourced from it (pieces left without outline go too).
void RemoveReferencing(TSeamAllow*& head, const TLine* line, TPart& part, TPiece*& pieces);
// Symmetry lines whose master or axis is record, each after the slots, marks and chamfers
// on it and the piece segments sourced from it.
void RemoveReferencing(TSymLine*& head, const void* record, TPart& part, TPiece*& pieces);
// Slots whose source is record, each after the symmetry elements of symElems copying it or
// mirrored about it; each is unlinked from every piece.
void RemoveReferencing(TSlot*& head, const void* record, TSymElem*& symElems, TPiece* pieces);
// Marks with either line on record.
void RemoveReferencing(TMark*& head, const void* record);
// Chamfers with either line on record.
void RemoveReferencing(TChamfer*& head, const void* record);
// Symmetry elements whose master or axis is record; each is unlinked from every piece.
void RemoveReferencing(TSymElem*& head, const void* record, TPiece* pieces);
// Every piece loses its segments sourced from element (with their dependants); a piece
// left without outline segments is destroyed and unlinked from the list. A removed segment
// (and every inner segment of a destroyed piece) takes with it, in every piece, the segments
// cut from it and the slots, marks and chamfers built on it. Returns the removed segments
// (for identity only: they are freed).
std::vector<const void*> RemoveElementAll(TPiece*& pieces, const void* element);
// The same, and part's slots (with their symmetry elements), marks and chamfers built on a
// removed segment go too.
void RemoveElementAll(TPiece*& pieces, const void* element, TPart& part);
// Every piece loses its piece elements referring to element.
void UnlinkElementAll(TPiece* pieces, const void* element);
// Frees the reference nodes that point at line.
void RemoveLineRef(TLineRef*& head, const TLine* line);

// ---------------------------------------------------------------------------------------
// Graded copies

// Takes every graded copy out of the stitch mark's copy chain, unlinks it from the graded
// list and deletes it; a copy not in the graded list is only taken out of the chain.
void DropGradedCopies(TDZ& mark, TDZ*& gradedHead);
// The same for a motif; each copy's shape chain goes with it.
void DropGradedCopies(TMotif*& gradedHead, TMotif& motif);

// ---------------------------------------------------------------------------------------
// Links to a piece segment that is being deleted

// Every segment of the list loses each of its links (previous, next, mirror axis) to
// removed: a cleared neighbour link re-trims the segment, a cleared axis frees its mirrored
// copy.
void ForgetNeighbour(TPieceSeg* head, const TPieceSeg* removed);
// Piece elements folded about removed lose the link and their mirrored chain.
void DetachSegment(TPieceElem* head, const TPieceSeg* removed);
// Slots folded about removed lose the link and their mirrored polygon.
void DetachSegment(TSlot* head, const TPieceSeg* removed);

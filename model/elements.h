// List primitives of the element records: allocate and append, append an existing record,
// unlink and delete, free a whole list.
//
// Every primitive takes the list head by reference so that it can change it. A record lives
// in one list, which owns it; its destructor frees what it owns (point arrays, chains,
// strings). A remove of a record that is not in the list changes nothing and returns 0;
// an append of nullptr or of a record already in the list (which would make a ring) links
// nothing and returns 0.
//
// Output modes in the low nibble of an element's flags are 0 to 3 (kOutNone .. kOutFullCut,
// records.h); a new record's mode is 0 until its creator sets one.
#pragma once

#include <cstdint>

#include "model/records.h"

// Stitch marks. A new one has flags 0x10000 (takes part in folding). The part's free
// releases the list.
TDZ* NewStitchMark(TDZ*& head);
int AppendStitchMark(TDZ*& head, TDZ* mark);
int RemoveStitchMark(TDZ*& head, TDZ* mark);

// Size labels. A new one has character width and height 400.0 and colour 0.
TSizeLabel* NewSizeLabel(TSizeLabel*& head);
int RemoveSizeLabel(TSizeLabel*& head, TSizeLabel* label);
void FreeSizeLabelList(TSizeLabel*& head);
// Colour of a part's size labels by the part's layer: 0 0x984000, 1 0x008080, 2 0xA8A8A8,
// any other layer 0x989898.
uint32_t SizeLabelColour(int layer);
// Gives every label of the list the colour of layer.
void ColourSizeLabels(TSizeLabel* head, int layer);

// Notches (zeroed). Symmetry elements have their own allocator, NewSymElem, below.
TNotch* NewNotch(TNotch*& head);
int RemoveNotch(TNotch*& head, TNotch* notch);
void FreeNotchList(TNotch*& head);

// Motifs. A new one has flags 0x10000 (takes part in folding).
TMotif* NewMotif(TMotif*& head);
int AppendMotif(TMotif*& head, TMotif* motif);
int RemoveMotif(TMotif*& head, TMotif* motif);
void FreeMotifList(TMotif*& head);

// Texts: empty string, angle and flags 0. The part's free releases the list.
TText* NewText(TText*& head);
int AppendText(TText*& head, TText* text);
int RemoveText(TText*& head, TText* text);

// Dimensions: text "<DIM>", no chains, no anchors. The part's free releases the list.
// TDim::Reset (records.h) frees both chains and clears every field but next, as a new
// dimension has them.
TDim* NewDim(TDim*& head);
int RemoveDim(TDim*& head, TDim* dim);

// Point rows (zeroed). TPointRow::Free (records.h) frees a row that is in no list.
TPointRow* NewPointRow(TPointRow*& head);
int RemovePointRow(TPointRow*& head, TPointRow* row);
void FreePointRowList(TPointRow*& head);

// Seam allowances (zeroed; the creating tool adds the controls at 0 and 1).
TSeamAllow* NewSeamAllow(TSeamAllow*& head);
int RemoveSeamAllow(TSeamAllow*& head, TSeamAllow* allowance);
void FreeSeamAllowList(TSeamAllow*& head);
// Frees one allowance and returns its next, for walks that drop records as they go
// (`*link = DeleteSeamAllow(*link)`). nullptr gives nullptr.
TSeamAllow* DeleteSeamAllow(TSeamAllow* allowance);

// Symmetry lines (zeroed).
TSymLine* NewSymLine(TSymLine*& head);
int RemoveSymLine(TSymLine*& head, TSymLine* line);
void FreeSymLineList(TSymLine*& head);

// Slot lines (zeroed; the slot tool sets depth, angle and the folding flag).
TSlot* NewSlot(TSlot*& head);
int RemoveSlot(TSlot*& head, TSlot* slot);
void FreeSlotList(TSlot*& head);

// Marks: the mark tool builds a record of its own and links it when a crossing is found.
int RemoveMark(TMark*& head, TMark* mark);
void FreeMarkList(TMark*& head);

// Chamfers (zeroed).
TChamfer* NewChamfer(TChamfer*& head);
int RemoveChamfer(TChamfer*& head, TChamfer* chamfer);
void FreeChamferList(TChamfer*& head);

// Symmetry elements (zeroed).
TSymElem* NewSymElem(TSymElem*& head);
int RemoveSymElem(TSymElem*& head, TSymElem* elem);
void FreeSymElemList(TSymElem*& head);

// Piece elements (zeroed); the piece removes and frees them.
TPieceElem* NewPieceElem(TPieceElem*& head);

// Reference-line groups: no chain, words 0, colour 0x808080, flags 0.
TRefGroup* NewRefGroup(TRefGroup*& head);
int AppendRefGroup(TRefGroup*& head, TRefGroup* group);
int RemoveRefGroup(TRefGroup*& head, TRefGroup* group);
void FreeRefGroupList(TRefGroup*& head);
// The target loses its selection; every other selected group of the list is unlinked, its
// polylines appended (in list order) at the end of the target's chain, and freed. Returns
// 1 when any group was merged, else 0.
int MergeSelectedRefGroups(TRefGroup*& head, TRefGroup& target);

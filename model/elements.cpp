/*
 * Creates, links, removes and frees the element records held in linked lists, each list owning its
 * records. The typed functions pass their head by reference to three shared templates, so the head
 * can change when the first record is added or removed. Point rows and seam allowances unlink
 * first and then use their own freeing function. Merging reference groups builds on the same
 * removal, but moves the polylines out of a group before deleting it.
 */
#include "model/elements.h"

#include "geometry/chain.h"
#include "geometry/list.h"

namespace {

// A new record with its defaults, linked at the tail.
template <class T>
T* NewAtTail(T*& head) {
  T* record = new T();
  AppendToList(head, record);
  return record;
}

// Links record at the tail unless it is null or already in the list (which would make the
// list a ring).
template <class T>
int AppendOnce(T*& head, T* record) {
  // Null is tested before the search, and the search walks the list, so an append costs time in
  // proportion to its length. Appending the same record twice returns 1, then 0.
  if (record == nullptr || IndexInList(head, record) >= 0) return 0;
  AppendToList(head, record);
  return 1;
}

template <class T>
int UnlinkAndDelete(T*& head, T* record) {
  // The unlink decides whether record belongs to this list. One that does not is left undeleted,
  // because another list may own it. After a return of 1 the caller's pointer must not be used
  // again.
  if (!UnlinkFromList(head, record)) return 0;
  delete record;
  return 1;
}

}  // namespace

TDZ* NewStitchMark(TDZ*& head) { return NewAtTail(head); }
int AppendStitchMark(TDZ*& head, TDZ* mark) { return AppendOnce(head, mark); }
int RemoveStitchMark(TDZ*& head, TDZ* mark) { return UnlinkAndDelete(head, mark); }

TSizeLabel* NewSizeLabel(TSizeLabel*& head) { return NewAtTail(head); }
int RemoveSizeLabel(TSizeLabel*& head, TSizeLabel* label) { return UnlinkAndDelete(head, label); }
void FreeSizeLabelList(TSizeLabel*& head) { FreeList(head); }

uint32_t SizeLabelColour(int layer) {
  switch (layer) {
    case 0: return 0x984000u;
    case 1: return 0x008080u;
    case 2: return 0xA8A8A8u;
    default: return 0x989898u;
  }
}

void ColourSizeLabels(TSizeLabel* head, int layer) {
  const uint32_t colour = SizeLabelColour(layer);
  ForEachInList(head, [colour](TSizeLabel* label) { label->colour = colour; });
}

TNotch* NewNotch(TNotch*& head) { return NewAtTail(head); }
int RemoveNotch(TNotch*& head, TNotch* notch) { return UnlinkAndDelete(head, notch); }
void FreeNotchList(TNotch*& head) { FreeList(head); }

TMotif* NewMotif(TMotif*& head) { return NewAtTail(head); }
int AppendMotif(TMotif*& head, TMotif* motif) { return AppendOnce(head, motif); }
int RemoveMotif(TMotif*& head, TMotif* motif) { return UnlinkAndDelete(head, motif); }
void FreeMotifList(TMotif*& head) { FreeList(head); }

TText* NewText(TText*& head) { return NewAtTail(head); }
int AppendText(TText*& head, TText* text) { return AppendOnce(head, text); }
int RemoveText(TText*& head, TText* text) { return UnlinkAndDelete(head, text); }

TDim* NewDim(TDim*& head) { return NewAtTail(head); }
int RemoveDim(TDim*& head, TDim* dim) { return UnlinkAndDelete(head, dim); }

// The chains are the dimension's own, so they are freed rather than dropped; next stays so
// that resetting a dimension that is in a list does not cut the list.
void TDim::Reset() {
  FreeChain(textChain);
  FreeChain(lineChain);
  ratio = 0;
  offset = 0;
  reserved = {};
  text = kDimPlaceholder;
  charWidth = 0;
  charHeight = 0;
  flags = 0;
  anchor1 = {};
  anchor2 = {};
}

TPointRow* NewPointRow(TPointRow*& head) { return NewAtTail(head); }
int RemovePointRow(TPointRow*& head, TPointRow* row) {
  if (!UnlinkFromList(head, row)) return 0;
  // row is this function's own copy of the pointer, so Free nulls that copy and the caller's
  // pointer keeps the old address.
  TPointRow::Free(row);
  return 1;
}
void FreePointRowList(TPointRow*& head) { FreeList(head); }

void TPointRow::Free(TPointRow*& row) {
  delete row;
  row = nullptr;
}

TSeamAllow* NewSeamAllow(TSeamAllow*& head) { return NewAtTail(head); }
int RemoveSeamAllow(TSeamAllow*& head, TSeamAllow* allowance) {
  if (!UnlinkFromList(head, allowance)) return 0;
  DeleteSeamAllow(allowance);
  return 1;
}
void FreeSeamAllowList(TSeamAllow*& head) { FreeList(head); }

TSeamAllow* DeleteSeamAllow(TSeamAllow* allowance) {
  if (allowance == nullptr) return nullptr;
  // The link must be saved before the delete, as it lies inside the record being freed.
  TSeamAllow* next = allowance->next;
  delete allowance;
  return next;
}

TSymLine* NewSymLine(TSymLine*& head) { return NewAtTail(head); }
int RemoveSymLine(TSymLine*& head, TSymLine* line) { return UnlinkAndDelete(head, line); }
void FreeSymLineList(TSymLine*& head) { FreeList(head); }

TSlot* NewSlot(TSlot*& head) { return NewAtTail(head); }
int RemoveSlot(TSlot*& head, TSlot* slot) { return UnlinkAndDelete(head, slot); }
void FreeSlotList(TSlot*& head) { FreeList(head); }

int RemoveMark(TMark*& head, TMark* mark) { return UnlinkAndDelete(head, mark); }
void FreeMarkList(TMark*& head) { FreeList(head); }

TChamfer* NewChamfer(TChamfer*& head) { return NewAtTail(head); }
int RemoveChamfer(TChamfer*& head, TChamfer* chamfer) { return UnlinkAndDelete(head, chamfer); }
void FreeChamferList(TChamfer*& head) { FreeList(head); }

TSymElem* NewSymElem(TSymElem*& head) { return NewAtTail(head); }
int RemoveSymElem(TSymElem*& head, TSymElem* elem) { return UnlinkAndDelete(head, elem); }
void FreeSymElemList(TSymElem*& head) { FreeList(head); }

TPieceElem* NewPieceElem(TPieceElem*& head) { return NewAtTail(head); }

TRefGroup* NewRefGroup(TRefGroup*& head) { return NewAtTail(head); }
int AppendRefGroup(TRefGroup*& head, TRefGroup* group) { return AppendOnce(head, group); }
int RemoveRefGroup(TRefGroup*& head, TRefGroup* group) { return UnlinkAndDelete(head, group); }
void FreeRefGroupList(TRefGroup*& head) { FreeList(head); }

int MergeSelectedRefGroups(TRefGroup*& head, TRefGroup& target) {
  // The target's selection is cleared even when nothing is merged.
  target.flags &= ~kFlagSelected;
  TPolyline* collected = nullptr;
  int merged = 0;
  for (TRefGroup* g = head; g != nullptr;) {
    // RemoveRefGroup deletes g, so its successor is read while g still exists.
    TRefGroup* next = g->next;
    if (g != &target && (g->flags & kFlagSelected) != 0) {
      AppendToChain(collected, g->chain);
      // The polylines now belong to collected. With the pointer left in place, the group's
      // destructor would free them during the removal below.
      g->chain = nullptr;
      RemoveRefGroup(head, g);
      merged = 1;
    }
    g = next;
  }
  // For a list A, target, B with A and B selected, the target's chain becomes its own polylines,
  // then A's, then B's. A selected group without polylines still makes the result 1.
  AppendToChain(target.chain, collected);
  return merged;
}

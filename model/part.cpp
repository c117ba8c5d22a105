/*
 * Creates, links and frees parts, and reads the points and output bits that an element reference
 * stands for. New parts take their date from one shared source, which InstallDateSource replaces;
 * while it is empty the system clock is used. The reference functions choose the record type by
 * kind and give an empty span or 0 for a kind they don't handle. The spans are views that own
 * nothing, so they must not outlive the points they were taken from.
 */
#include "model/part.h"

#include "model/elements.h"

#include <ctime>
#include <utility>

#include "geometry/list.h"
#include "model/line.h"

namespace {

bool SystemDate(TLocalDate& out) {
  std::time_t now = std::time(nullptr);
  if (now == static_cast<std::time_t>(-1)) return false;
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return false;
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become 2024 and 1. out is written
  // only after both time calls have succeeded.
  out.year = local.tm_year + 1900;
  out.month = local.tm_mon + 1;
  out.day = local.tm_mday;
  return true;
}

TDateSource& CurrentDateSource() {
  // Constructed on first use, so it is ready even when called during static initialisation
  // elsewhere.
  static TDateSource source;
  return source;
}

}  // namespace

TDateSource InstallDateSource(TDateSource source) {
  return std::exchange(CurrentDateSource(), std::move(source));
}

// ---------------------------------------------------------------------------------------
// Parts

TPart* CreatePart(int layer) {
  TPart* part = new TPart;
  StampDate(*part);
  // Assigns the whole flag word, so it has to come before SetLayer, whose layer bits it would
  // otherwise overwrite.
  part->flags = kPartNewFlags;
  SetLayer(*part, layer);
  return part;
}

TPart* NewPart(int layer, TPart*& list) {
  TPart* part = CreatePart(layer);
  AppendToList(list, part);
  return part;
}

void AppendPart(TPart*& list, TPart* part) {
  if (part != nullptr) AppendToList(list, part);
}

void UnlinkPart(TPart*& list, TPart* part) {
  if (part != nullptr) UnlinkFromList(list, part);
}

void RemovePart(TPart*& list, TPart* part) {
  // The unlink result guards the delete: a part that isn't in this list may belong to another one
  // and is left alone.
  if (part == nullptr || UnlinkFromList(list, part) == 0) return;
  part->FreeLists();
  delete part;
}

TPart* FindPrevPart(TPart* list, const TPart* part) {
  // Null stands for the place behind the tail. In a list A, B, null gives B, B gives A and A gives
  // nullptr.
  if (part == nullptr) return LastInList(list);
  for (TPart* p = list; p != nullptr; p = p->next)
    if (p->next == part) return p;
  return nullptr;
}

void FreePartList(TPart*& list) { FreeList(list); }

void StampDate(TPart& part) {
  part.colour = kPartNewColour;
  TLocalDate date;
  const TDateSource& source = CurrentDateSource();
  bool ok = source ? source(date) : SystemDate(date);
  // A source may fill some fields before it fails; the reset keeps a partial date out of the part.
  if (!ok) date = TLocalDate{};
  part.year = date.year;
  part.month = date.month;
  part.day = date.day;
}

void SetLayer(TPart& part, int layer) {
  // A negative layer wraps like a positive one would, into 0..3.
  int l = ((layer % 4) + 4) % 4;
  // C++ % keeps the sign, hence the added 4: layer -1 goes through -1 and 3 to 3, layer 5 through
  // 1 and 5 to 1. Flag bits outside the mask survive.
  part.flags = (part.flags & ~kPartLayerMask) | static_cast<uint32_t>(l);
  ColourSizeLabels(part.sizeLabels, l);
}

// Looks only at list heads, so date, colour and layer don't count as content.
bool IsEmpty(const TPart& part) {
  return part.outlineLines == nullptr && part.innerLines == nullptr &&
         part.stitchMarks == nullptr && part.sizeLabels == nullptr && part.notches == nullptr &&
         part.motifs == nullptr && part.texts == nullptr && part.dims == nullptr &&
         part.basePoints == nullptr && part.pointRows == nullptr &&
         part.seamAllows == nullptr && part.symLines == nullptr && part.slots == nullptr &&
         part.marks == nullptr && part.chamfers == nullptr && part.symElems == nullptr;
}

// ---------------------------------------------------------------------------------------
// Element references

std::span<const TPointF> ElementPolyline(const TElemRef& ref) {
  if (ref.record == nullptr) return {};
  switch (ref.Kind()) {
    case kKindSeamAllow: return ref.SeamAllow()->points;
    case kKindSymLine: return ref.SymLine()->points;
    case kKindLine: return ref.Line()->points;
    case kKindPieceSeg: return ref.PieceSeg()->cut;
    default: return {};
  }
}

std::span<const TPointF> ElementPolylineAtSize(const TElemRef& ref, int k) {
  const TLine* line = ref.Line();
  if (line == nullptr || k < 0) return ElementPolyline(ref);
  const TLine* copy = GradedCopyAt(*line, k);
  // A missing copy falls back to the line's own points, so the caller can't tell from the result
  // whether size k exists.
  return copy != nullptr ? copy->points : line->points;
}

uint32_t ElementOutputMode(const TElemRef& ref) {
  if (ref.record == nullptr) return 0;
  switch (ref.Kind()) {
    case kKindStitchMark: return ref.StitchMark()->flags & kElemOutputMask;
    case kKindMotif: return ref.Motif()->flags & kElemOutputMask;
    // A seam allowance keeps no flags word of its own: its reserved word stands there.
    case kKindSeamAllow: return ref.SeamAllow()->reserved & kElemOutputMask;
    case kKindSymLine: return ref.SymLine()->flags & kElemOutputMask;
    case kKindSlot: return ref.Slot()->flags & kElemOutputMask;
    case kKindPieceSeg: return ref.PieceSeg()->flags & kElemOutputMask;
    // Lines use a narrower mask than the other kinds: low bits 0x6 read as 2 here but as 6 for a
    // motif.
    case kKindLine: return ref.Line()->flags & kLineOutputMask;
    default: return 0;
  }
}

// Parts and element references: the list operations on parts, the creation date, the layer,
// the emptiness test, and the polyline and output mode an element reference names.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "geometry/types.h"
#include "model/records.h"

// ---------------------------------------------------------------------------------------
// Local date, through a replaceable source so that tests are deterministic.

struct TLocalDate {
  int32_t year = 0;  // e.g. 2024
  int32_t month = 0;  // 1 to 12
  int32_t day = 0;   // 1 to 31
};

// Fills the date and returns true; false when the local time cannot be had.
using TDateSource = std::function<bool(TLocalDate&)>;

// Makes source the date source (empty: the system clock) and returns the one it replaces.
TDateSource InstallDateSource(TDateSource source);

// Installs a source for its lifetime and puts the previous one back.
class DateSourceScope {
 public:
  explicit DateSourceScope(TDateSource source) : previous_(InstallDateSource(std::move(source))) {}
  ~DateSourceScope() { InstallDateSource(std::move(previous_)); }
  DateSourceScope(const DateSourceScope&) = delete;
  DateSourceScope& operator=(const DateSourceScope&) = delete;

 private:
  TDateSource previous_;
};

// ---------------------------------------------------------------------------------------
// Parts

// A new unlinked part: defaults, StampDate, flags 0x1300 and SetLayer(layer % 4).
TPart* CreatePart(int layer);
// CreatePart appended at the tail.
TPart* NewPart(int layer, TPart*& list);
void AppendPart(TPart*& list, TPart* part);
// Takes part out of the list without freeing it; its next is cleared.
void UnlinkPart(TPart*& list, TPart* part);
// Takes part out of the list and frees it with its lists (a part not in the list is left).
void RemovePart(TPart*& list, TPart* part);
// The part whose next is part; for nullptr the last part; nullptr when part is the head or
// not in the list.
TPart* FindPrevPart(TPart* list, const TPart* part);
// Frees every part with its lists; list becomes nullptr.
void FreePartList(TPart*& list);

// Colour 0x808040 and today's local date (each field 0 when the date cannot be had).
void StampDate(TPart& part);
// Sets layer bits 0-3 (layer % 4) and recolours the size labels by layer.
void SetLayer(TPart& part, int layer);
// True when the outline and inner line lists and the element lists of kinds 1 to 14 are
// empty (graded lists, shared segments and fixed distances are not looked at).
bool IsEmpty(const TPart& part);

// ---------------------------------------------------------------------------------------
// Element references

// The record's own polyline for kinds 9, 10, 20 and 30; empty for any other kind.
std::span<const TPointF> ElementPolyline(const TElemRef& ref);
// As ElementPolyline; for a line, the rendered points of graded copy k (the line's own when
// k < 0 or the chain is shorter).
std::span<const TPointF> ElementPolylineAtSize(const TElemRef& ref, int k);
// Low nibble of the flags of kinds 1, 4, 9, 10, 11, 30; bits 0-1 of a line's; else 0.
uint32_t ElementOutputMode(const TElemRef& ref);

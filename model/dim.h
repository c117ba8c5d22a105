// Dimensions: the distance between two anchors (a stitch mark's position, a motif's anchor
// or an end of a line) drawn as a dimension line with arrowheads, two extension lines and
// the value as stroke-font text.
//
// Kind by the flags: 0x10000 aligned with the anchors, else 0x20000 horizontal, else
// vertical. The text point is held as an offset (sideways from the first anchor) and a
// ratio (along the anchors); the layout always puts the text at the middle of the line.
#pragma once

#include <functional>
#include <string>

#include "geometry/types.h"
#include "model/records.h"

// ---------------------------------------------------------------------------------------
// Display unit of the values: 0 millimetres, anything else centimetres. The document
// installs a source that reads its settings; without one values are in millimetres.

using TDisplayUnitSource = std::function<int()>;

// Makes source the unit source (empty: millimetres) and returns the one it replaces.
TDisplayUnitSource InstallDisplayUnitSource(TDisplayUnitSource source);
// The current display unit (0 without a source).
int DisplayUnit();

// Installs a source for its lifetime and puts the previous one back.
class DisplayUnitScope {
 public:
  explicit DisplayUnitScope(TDisplayUnitSource source)
      : previous_(InstallDisplayUnitSource(std::move(source))) {}
  ~DisplayUnitScope() { InstallDisplayUnitSource(std::move(previous_)); }
  DisplayUnitScope(const DisplayUnitScope&) = delete;
  DisplayUnitScope& operator=(const DisplayUnitScope&) = delete;

 private:
  TDisplayUnitSource previous_;
};

// ---------------------------------------------------------------------------------------
// Dimensions

// The point an anchor names: kind 1 the stitch mark's position, 4 the motif's anchor, 20 the
// line's first rendered point (bit 16 of the word set) or its last. False for any other
// kind, no record, or a line without rendered points.
bool DimAnchorPoint(const TElemRef& anchor, TPointF& p);

// Picks the kind from where the text point t lies against the anchors' x and y ranges and
// sets offset and ratio.
void ChooseKind(TPointF a, TPointF t, TDim& dim, TPointF b);
// Keeps the kind and recomputes offset and ratio for a new text point.
void SetTextPos(TPointF a, TPointF b, TPointF t, TDim& dim);
// The dimension's value as shown: the distance in millimetres (or centimetres) with two
// decimals, C locale.
std::string FormatDimValue(float distance);
// The dimension's string as shown for a measured distance: every "<DIM>" replaced by the
// formatted value (the stored string keeps the placeholder).
std::string DimText(const TDim& dim, float distance);
// Measures and lays out both chains. Nothing changes when an anchor names no point.
void Update(TDim& dim);
// Lays the dimension out at size index k: each anchor is replaced by its graded copy k
// (k + 1 steps along its graded-copy links), Update runs and the anchors are restored.
// False, chains unchanged, when k < 0 or either anchor has fewer copies.
bool GradeToSize(int k, TDim& dim);

// The geometry of the knife layout: the preview's copies of one item in the frame of its
// base copy (box corner at (0, 0)), and the repeat over a sheet with the edge spacing.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "geometry/types.h"
#include "model/pltc.h"

inline constexpr uint32_t kKnifeTwin = 0x1u;
inline constexpr uint32_t kKnifeAlternate = 0x10u;
inline constexpr float kKnifeSpacing = 100.0f;   // 1 mm between copies before sliding
inline constexpr float kKnifeMinStep = 10.0f;    // shorter column or pair steps place nothing
inline constexpr int kKnifeMaxCopies = 20000;    // a repeat layout stops there

// Copy indices of the preview: the first row (base, twin, next), the second row and the
// first row of the next pair, each as first copy, twin, next copy.
enum : int { kCopyBase = 0, kCopyTwin, kCopyNext, kCopyRow2, kCopyRow2Twin, kCopyRow2Next, kCopyPair, kCopyPairTwin, kCopyPairNext, kCopyCount };

struct TKnifeCopies {
  std::vector<TPointF> plain;    // the base copy, simplified, box corner at (0, 0)
  std::vector<TPointF> turned;   // the same turned by 180 degrees about its box centre
  float w = 0;
  float h = 0;
  TPointF o;                     // box centre (w / 2, h / 2)
  float pieceArea = 0;            // KnifePieceArea of the outline
  std::array<std::vector<TPointF>, kCopyCount> copies;
};

// The area one piece counts for, in the preview, material use and the use per piece that
// the report gives: the item's outline as it stands, not its simplified copy.
float KnifePieceArea(std::span<const TPointF> outline);
// The plain and turned shapes of the outline turned by angle about its box centre and
// simplified (chord 1000, deviation 100). False for an outline of fewer than 3 points or
// without area.
bool MakeKnifeShapes(TKnifeCopies& c, std::span<const TPointF> outline, float angle);
// Builds the copies and offsets from the record: from 0 everything (the twin slid against
// the base copy), 1 from the column step on (the twin moved), 2 the second row placed
// where D says and the next pair slid (D moved), 3 the next pair placed where F says.
// fresh gives a new record its reference points first.
void DeriveKnifeCopies(TKnifeCopies& c, TKnifeLayout& k, int from, bool fresh);
// The share of the unit cell the copies cover (0..1) and the cell's area.
float KnifeCellCoverage(const TKnifeCopies& c, const TKnifeLayout& k, float& cellArea);
// The repeat layout of the outline inside the record's sheet less its edge spacing on
// every side, the copies moved onto the sheet and counted, each by KnifePieceArea of the
// outline; returns the covered area and the placed copies in chain (owned by the caller),
// only those whole within the spacing. The record's rows and largest row are those of the
// copies kept.
float RepeatOnSheet(std::span<const TPointF> outline, float angle, TKnifeLayout& k, TPolyline*& chain);

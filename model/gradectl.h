// Grading controls of a part: shared segments (a stretch of a line graded through a base
// point of its own) and fixed-distance rules (a stitch mark, motif or stretch of a line kept
// at its base-size offset from a master line), both with blend zones either side.
//
// Grading calls PrepareGrading before the graded copies are made and ApplyGrading after.
// The grading engine's point operations are passed in.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "geometry/types.h"
#include "model/line.h"
#include "model/records.h"

// ---------------------------------------------------------------------------------------
// Lists

// A zeroed record appended at the tail.
TShared* NewShared(TShared*& list);
TFixDist* NewFixDist(TFixDist*& list);
// Unlink and free; 0 (nothing changed) when the record is not in the list.
int RemoveShared(TShared*& list, TShared* segment);
int RemoveFixDist(TFixDist* rule, TFixDist*& list);
void FreeSharedList(TShared*& list);
void FreeFixDistList(TFixDist*& list);
// Frees one unlinked rule with its chain and arrays; returns its former next.
TFixDist* DeleteFixDist(TFixDist* rule);

// ---------------------------------------------------------------------------------------
// Display guides

// Guide := the line's rendered polyline split at the four fractions (three polylines).
void RebuildGuide(TShared& segment);
// Guide := the stitch mark's circle, the motif's shape, or the driven line split at the four
// fractions (none for a rule on a line that grading leaves out).
void RebuildGuide(TFixDist& rule);

// ---------------------------------------------------------------------------------------
// Grading

// Control-point index of the line at fraction of length along its rendered points; side
// true: the first control point at or after it, false: the last at or before it.
using TIndexAtFraction = std::function<int(float fraction, float length, bool side, const TLine& line)>;
// Re-maps points first..last-1 linearly per axis so that oldA and oldB go to points[a] and
// points[b].
using TStretchPointRange = std::function<void(std::span<TVertex> points, int first, int last, int a,
                                              int b, TPointF oldA, TPointF oldB)>;

// The four control-point indices of the fractions on line: i1, i2 from the start, i3, i4
// from the end; i1 0 -> 1 when i2 > 0; i4 at the last point -> i4 - 1 when i3 < i4; out of
// order or out of range: 1, 1, 0, 0 (empty ranges).
std::array<int32_t, 4> FractionsToIndices(const TLine& line, const std::array<float, 4>& fraction,
                                          const TIndexAtFraction& indexAtFraction);

// Indices from the fractions; control points i1..i4 get bit 18 so grading leaves them.
void PrepareGrading(TShared& segment, const TIndexAtFraction& indexAtFraction);
// Clears bit 18; along the line's graded copies (at most count), grades points i2..i3 of copy
// k through the segment's base point and re-maps the blend zones.
void ApplyGrading(TShared& segment, int count, const TGradePoint& grade,
                  const TStretchPointRange& stretch);
// A rule on a line whose fractions are not known (its file words are kept instead): grading
// leaves it out.
bool LeftOutOfGrading(const TFixDist& rule);
// Stitch mark / motif: anchor := nearest master control point, offset := position - anchor.
// Line: indices, bit 17 on i1..i4, anchors and offsets for points i2..i3; nothing is held
// for a rule left out of grading.
void PrepareGrading(TFixDist& rule, const TIndexAtFraction& indexAtFraction);
// Along the graded copies of master and driven element: held positions := master anchor +
// offset, lengthened by the summed per-size note; blend zones re-mapped for a line.
void ApplyGrading(TFixDist& rule, const TSizeSeries& series, const TStretchPointRange& stretch);

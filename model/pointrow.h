// Point rows: rows of needle holes or motif copies laid along a line of a part.
//
// A row is laid out by its arrangement (flags bits 4-7): 0 by count, 1 by spacing, 2 at the
// reference line's nodes. The layout reads the reference line (row.line) and rewrites the
// row's points, directions and second row; a row without a reference line, or whose line
// has too few points, ends with no points (never with stale ones).
//
// Counts and indices read from a file (requested count, node index) are range-checked here
// before they size an array or index one.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "geometry/types.h"
#include "model/records.h"

// Arrangements (flags bits 4-7).
inline constexpr int kRowByCount = 0;
inline constexpr int kRowBySpacing = 1;
inline constexpr int kRowAtNodes = 2;

// The largest point count a row is laid out with: far above any real row (the dialog allows
// 599, grading adds at most a few per size); a larger count, e.g. from a damaged file, is
// clamped to it so that it cannot size an array without bound.
inline constexpr int kRowMaxCount = 100000;

// The row's arrangement, bits 4-7 of its flags.
inline int RowArrangement(const TPointRow& row) {
  return static_cast<int>((row.flags & kRowArrangeMask) >> kRowArrangeShift);
}

// The settings a new line takes when a row is turned into lines: the current line width
// (0-15), plain-line style (0-3) and curve type (0-15) of the settings object. The
// defaults are those of a new line.
struct TRowLineStyle {
  int width = 2;
  int style = 0;
  int curveType = 2;
};

// ---------------------------------------------------------------------------------------
// Layout

// By arrangement: 0 sets the point count (the size of row.points) to the requested count
// and runs LayoutByCount; 1 LayoutBySpacing; 2 LayoutAtNodes; any other value: nothing.
void Layout(TPointRow& row);

// `count` points at equal arc-length steps along the prepared path (the reference line's
// rendered points, offset sideways, ends extended or trimmed), each with its direction;
// row.spacing receives the step. With more than 2 points the drop flags remove the first
// and/or the last. Then BuildSecondRow. A count below 2 (or no path) gives no points.
void LayoutByCount(TPointRow& row, int count);
// The same with the count the row holds now (the size of row.points).
void LayoutByCount(TPointRow& row);

// Points at row.spacing along the prepared path, each followed by a second one at the pair
// distance when that is not 0; no directions. The requested count becomes the number of
// points made (before dropping). Drop flags and BuildSecondRow as for LayoutByCount.
void LayoutBySpacing(TPointRow& row);

// The points are the reference line's control points (from the second when the first is
// dropped, up to the second last when the last is dropped), each directed to the next one
// (the last 0), offset sideways by minus the side offset. The requested count becomes the
// number of points.
void LayoutAtNodes(TPointRow& row);

// Second row := the points offset by minus the second-row distance (no loop removal), or
// none when the row has no points or the distance is 0.
void BuildSecondRow(TPointRow& row);

// ---------------------------------------------------------------------------------------
// Grading

// The count rule per size: count + change * n, at least 2, with n the number of whole
// intervals in the size offset d (size x 10 - base x 10); for interval > 0: d / I when
// d >= 0, d / (I + 1) - 1 when d < 0; for interval < 0: d / (1 - I) + 1 when d > 0,
// -(d / I) when d <= 0 (integer division toward zero). Interval or change 0: count
// unchanged. Saturates instead of overflowing.
int GradedRowCount(int count, int sizeOffset, int interval, int change);

// Lays the row out on the reference line's graded copy of size index sizeIndex (the copy
// reached by following line->graded sizeIndex + 1 times); the reference line is put back
// afterwards. False, with the row unchanged, when the row has no line or the copy chain ends
// first. sizeOffset is the size offset of that size (see GradedRowCount).
bool GradeToSize(int sizeOffset, TPointRow& row, int sizeIndex);

// ---------------------------------------------------------------------------------------
// Converting a row

// Without a shape: one stitch mark per point of the row and then of the second row (output
// mode 3 with stitchCut, else 1; the row's diameter; the reference line's base point; its
// circle built). With a shape: motifs (mode 2 with motifCut, else 1), each a copy of the
// shape moved to its point and turned by the arrangement's direction. Returns the number
// of records made.
int MakeMarks(TPointRow& row, TDZ*& stitchMarks, TMotif*& motifs, bool stitchCut, bool motifCut);

// Appends new lines made from the row to the line list, each with the given base point:
// copies of the row's shape (at nodes: one per point pair, turned along the pair;
// otherwise one per point, turned by its direction, for both rows), or needle circles of the
// row's diameter without a shape. Returns the number of lines made.
int MakeLines(TLine*& lines, TBasePoint* basePoint, TPointRow& row, bool cut,
              const TRowLineStyle& style = {});

// For each of the first `count` points (at most points.size()) and each polyline of the
// shape, a new line linked behind `tail` (which then names the last line made): the
// polyline moved to the point and, with directions, turned about it by the point's
// direction (a point without a direction entry is not turned); width, style and curve type
// from `style`; output mode 3 with cut, else 1; control points from the simplified points;
// regenerated. tail may be nullptr: the first line made then starts a new list, whose
// head the caller takes from the return value. Returns the first line made, or nullptr.
TLine* PlaceShapeLinesAtPoints(std::span<const TPointF> points, TLine*& tail, int count,
                               const TPolyline* shape, std::span<const float> directions,
                               bool cut, const TRowLineStyle& style = {});

// The same for the point pairs (0, 1), (2, 3), ... of the first `count` points: each shape
// polyline is moved to the pair's first point and turned to the pair's direction.
TLine* PlaceShapeLinesOnSegments(int count, std::span<const TPointF> points, TLine*& tail,
                                 const TPolyline* shape, bool cut,
                                 const TRowLineStyle& style = {});

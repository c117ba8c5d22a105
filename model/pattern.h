// Pattern-level operations: clearing, emptiness, the base-size test, piece numbers, and the
// queries and clears of per-size grading data held throughout the pattern.
//
// The pattern's parts are its first part (always on layer 3) followed by the list that
// hangs on first.next. Constructing a TPattern (model/pattern.cpp) leaves the series at its
// defaults, stamps the first part with today's date and puts it on layer 3.
#pragma once

#include <cstdint>

#include "model/records.h"

// Modified flag 0; clears the series; frees the first part's lists and stamps it again;
// frees the other parts and every piece.
void Clear(TPattern& pattern);
// No further part, the first part empty and no pieces.
bool IsEmpty(const TPattern& pattern);
// The current index is the base index (0 with a count of 0 or less). Assigning and
// extracting work only at the base size.
bool AtBaseSize(const TPattern& pattern);

// ---------------------------------------------------------------------------------------
// Piece numbers

// The largest piece number, never below 0 (0 with no pieces).
int MaxPieceNumber(const TPattern& pattern);
// Adds (n/10)*10 + 10 to every piece number.
void OffsetPieceNumbers(TPattern& pattern, int n);
// The first piece with that number, or nullptr.
TPiece* FindPiece(const TPattern& pattern, int number);
// Numbers the pieces numbered 0 to 99 as 0, 1, 2, ... in the order of their numbers (list
// order on ties), so duplicates get numbers of their own; numbers outside 0..99 stay, and
// so do the pieces beyond the hundredth.
void RenumberPieces(TPattern& pattern);

// ---------------------------------------------------------------------------------------
// Grading data

// True when neither the series (increments, output bytes, target pairs), nor any part or
// piece (per-size bytes), nor any base point (factors, displacements, target pairs,
// sharing codes), nor any fixed-distance rule (per-size notes) holds per-size data; then it
// also sets the size count and the current index to 0.
bool GradingEmpty(TPattern& pattern);
// Frees the series' increments and output bytes and every base point's factors and
// displacements; then, unless GradingEmpty, sets the current index to the base index.
void ClearGrading(TPattern& pattern);
// Any part holds graded lines, graded stitch marks or graded motifs.
bool HasGradedCopies(const TPattern& pattern);
// The same for one part.
bool HasGradedCopies(const TPart& part);
// The series or any base point holds target pairs.
bool HasTargetParams(const TPattern& pattern);
// Any base point holds sharing codes.
bool HasSharingNotes(const TPattern& pattern);
// Any fixed-distance rule holds per-size notes.
bool HasFixedDistNotes(const TPattern& pattern);

// Each frees one kind of per-size data throughout the pattern and returns GradingEmpty.
bool ClearTargetParams(TPattern& pattern);      // series' and base points' target pairs
bool ClearSharedModelNotes(TPattern& pattern);  // parts' and pieces' per-size bytes
bool ClearSharingNotes(TPattern& pattern);      // base points' sharing codes
bool ClearFixedDistNotes(TPattern& pattern);    // fixed-distance rules' per-size notes
// Frees every part's shared segments / fixed-distance rules.
void ClearSharedSegments(TPattern& pattern);
void ClearFixedDistRules(TPattern& pattern);

// Recomputes the size count from the range. When it changed: count := new count, current
// := base index; every part's and piece's per-size bytes and every base point's sharing
// codes are resized to the new count (ResizeSizeGroups; absent tables stay absent); every
// base point's factors, displacements and target pairs and every fixed-distance rule's
// notes are freed; the series' increments and target pairs are freed and its output bytes
// resized (new sizes not selected), so that no per-size array keeps the old count.
void ResizeSizeArrays(TPattern& pattern);
// The same after a change of the series from before (its values and stored count): when the
// old sizes sit in the new series as one run, every per-size table moves with its sizes
// (ShiftSizeGroups) before it is resized, so that each mark stays on its size; a base point
// fixed to the base size is fixed again to the base index. Also when only the base index
// moved.
void ResizeSizeArrays(TPattern& pattern, const TSizeSeries& before);
// False when that change would leave sharing codes on the wrong sizes: the old sizes do not
// sit in the new series as one run, and a base point holds codes other than a fix to the
// base size.
bool SizeChangeKeepsSharing(const TPattern& pattern, const TSizeSeries& before);
// Frees what was worked out per size for the old count: every base point's factors,
// displacements and target pairs, every fixed-distance rule's notes, the series'
// increments and target pairs; resizes the series' output bytes to the count.
void FreeSizedResults(TPattern& pattern);

// Carrying a change through a part: what is rebuilt after one line or stitch mark changed,
// after a whole part changed and before a part is output at one size; what goes with an
// element when it is deleted; the output settings of a part; and the clean-up after a
// pattern file was read.
#pragma once

#include "model/frontstate.h"

#include <cstdint>
#include <functional>
#include <span>

#include "model/outline.h"
#include "model/records.h"

// ---------------------------------------------------------------------------------------
// Rebuilding

// After one line of part changed: the line regenerated with its offset; for an outline line
// the outline, the mirrored half and the notches; then everything built on the line; then
// every piece follows the line. Returns the last rebuild result (callers ignore it).
int LineChanged(TPart& part, TLine& line, TPiece* pieces);
// The stitch mark's circle, the dimensions measuring it and the symmetry elements on it.
void StitchMarkChanged(TDZ& mark, TPart& part);
// The whole part, from its base points to its dimensions (series names the size labels;
// rebuildGlyph draws the base points, none leaves their glyphs). Returns 0 (callers ignore
// it).
int Rebuild(TPart& part, const TSizeSeries& series, TPiece* pieces,
            const TBaseGlyph& rebuildGlyph = {});
// Rebuild with the main base point kept where it is (the outline's rebuild would put it on
// the outline's extreme point): after a whole-part transform (a move, turn or flip that took
// the base points with the part) and after a file read, which keep where the trace, a tool or
// the user placed it, and grading scales about that point.
void RebuildKeepingMainBase(TPart& part, const TSizeSeries& series, TPiece* pieces,
                        const TBaseGlyph& rebuildGlyph = {});
// The derived data that the output of one size needs, from the lines' control points.
void RebuildForOutput(TPart& part);
// Every point row by its arrangement: 0 by count (count reset to the requested one), 1 by
// spacing, 2 at nodes; others skipped.
void RebuildPointRows(TPart& part);
// Every notch's V on the part's outline polygon.
void RebuildNotches(TPart& part);
// Every mark rebuilt.
void RebuildMarks(TPart& part);

// Reverses line's direction: control and rendered points, the end extensions with their
// flags and the seam offset's side, on the line and on each of its graded copies. Every
// record placed along the line by a fraction, an end or a side is turned so that it stays
// where it was: seam allowances, symmetry lines, slots, marks, chamfers, dimensions, point
// rows, shared segments, fixed-distance rules and piece segments, and in turn what stands on
// the seam allowances, symmetry lines and piece segments that now run the other way. The
// pieces that changed are marked for rebuilding; nothing else is rebuilt.
void ReverseLineKeepingRecords(TPart& part, TLine& line, TPiece* pieces);

// ---------------------------------------------------------------------------------------
// Deleting

// Before line is removed from part: frees its graded copies and removes everything built
// on it (dimensions, point rows, seam allowances, symmetry lines, slots, marks, chamfers,
// symmetry elements, shared segments, fixed-distance rules, piece segments; pieces left
// without outline segments go too); clears the axis links of lines, stitch marks, motifs
// and base points that point at it. The line itself stays.
void RemoveLineDependants(TPart& part, TLine& line, TPiece*& pieces);
// Before a stitch mark goes: its graded copies, the dimensions, symmetry elements and
// fixed-distance rules on it, its piece elements.
void RemoveStitchMarkDependants(TPiece* pieces, TPart& part, TDZ& mark);
// The same for a motif.
void RemoveMotifDependants(TPiece* pieces, TPart& part, TMotif& motif);
// Deletes element (of the given kind, 1 to 14) from part with everything built on it.
// Returns false and changes nothing for an unknown kind, an element not in its list, or the
// main base point while other base points exist.
// rebuildGlyph redraws the base points renumbered after a base point went.
bool DeleteElement(int kind, TPiece*& pieces, void* element, TPart& part,
                   const TBaseGlyph& rebuildGlyph = {});
// Before part is deleted: the pieces lose every segment and piece element that uses one of
// its lines or elements.
void UnlinkPartFromPieces(TPiece*& pieces, TPart& part);

// ---------------------------------------------------------------------------------------
// Output settings

// The cut-out flags are those of the front-screen setup (kCut* in frontstate.h).

// Output modes of the part's elements from the cut-out flags; true when any changed.
bool ApplyCutFlags(uint32_t cutFlags, TPart& part);
// Frees the graded lines, stitch marks and motifs and clears every link to them.
void ClearGraded(TPart& part);
// Per-size tables resized from oldCount to newCount sizes; the grading results (base-point
// factors, displacements, targets; rule offsets) are freed.
void ResizeSizeTables(int newCount, TPart& part, int oldCount);
// Size visibility code on every outline and inner line, stitch mark and motif.
void ShowSize(int code, TPart& part);
// The same, only for the elements that no piece uses.
void ShowSizeUnassigned(TPiece* pieces, TPart& part, int code);

// The per-size operations that GradeToSize calls. Each returns false when the record cannot
// be put at size k; an empty operation is skipped (counts as success).
struct TSizeOps {
  std::function<bool(TPointRow& row, int k, int arg)> pointRow;
  std::function<bool(TSeamAllow& allowance, int k)> seamAllow;
  std::function<bool(TSymLine& line, int k)> symLine;
  std::function<bool(TSlot& slot, int k)> slot;
  std::function<bool(TSymElem& elem, int k)> symElem;
  std::function<bool(TDim& dim, int k)> dim;
  // Rendered points := the line's seam offset.
  std::function<void(TLine& line)> offsetRenderedBySeam;
  std::function<void(TChamfer& chamfer, std::span<const TPointF> a, std::span<const TPointF> b)>
      chamferBetween;
};

// The size operations the model has: point rows (arg is the size offset), symmetry lines,
// slots, symmetry elements and dimensions. Seam allowances, seam offsets and chamfers at a
// size belong to the grading engine and are left empty here.
TSizeOps ModelSizeOps();

// Puts the part at size k for output. Returns 0, or the kind of the first list that cannot
// be put at size k: 21 outline lines, 22 inner lines, 8, 9, 10, 11, 14, 20 (empty outline),
// 6. A missing line copy changes nothing; any later failure rebuilds the part at its own
// size (RebuildForOutput) before returning.
int GradeToSize(int k, TPart& part, int outputCode, int rowArg, const TSizeOps& ops);
// Outline polygon := the outline lines' rendered points joined (the axis line's half
// mirrored when there is one).
void BuildGradedOutline(TPart& part);

// ---------------------------------------------------------------------------------------
// After reading a pattern file

// Removes, with everything built on them, the records whose required references are empty,
// until none is left: seam allowances without a line, symmetry lines without master or axis,
// slots without source, marks and chamfers without both lines, shared segments without a
// line. Records of other kinds whose references are empty (dimensions, symmetry elements,
// point rows, fixed-distance rules, piece elements) stay, with those references none.
void DropDanglingElements(TPart& part, TPiece*& pieces);
// The same without pieces.
void DropDanglingElements(TPart& part);

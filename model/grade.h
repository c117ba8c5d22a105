// Grading: one graded copy of every line, stitch mark and motif per size of the series,
// the rebuild of the dependent elements at one size, chamfers between two polylines, and
// which size the parts and pieces show.
//
// Graded copies hang on their base element through `graded` (copy k for size index k) and
// are also linked, in creation order, into the part's graded list of their kind. Grading
// leaves the base geometry exactly as it found it: the turns, unfolds and relative moves
// it works with are undone from a saved copy of the coordinates, not by the inverse
// transform, so no round-off accumulates over repeated gradings.
#pragma once

#include <span>
#include <vector>

#include "geometry/transform.h"
#include "geometry/types.h"
#include "model/gradectl.h"
#include "model/line.h"
#include "model/propagate.h"
#include "model/records.h"

// ---------------------------------------------------------------------------------------
// The whole pattern

// Frees every part's graded copies and the grading results, sets up the size count, the
// increments and the output bytes (the user's output choice is kept when it still fits the
// count), then grades every part that has base points. Series flag 0x80000 afterwards
// tells whether any copy exists; without copies the grading data are cleared again.
// Refused (false, nothing changed) when the size range cannot be indexed (RangeValid) or a
// stored count other than 0 disagrees with it (the range changed without
// ResizeSizeArrays).
bool Grade(TPattern& pattern);

// A graded pattern (series flag 0x80000) whose base points lack their factors, as one read
// from a file does (the file keeps the graded copies but no factors, displacements,
// increments or output bytes): the factors and displacements of those parts are computed
// again as grading computes them, the increments built and the output bytes allocated
// (zeroed) where they are missing. The graded copies are not touched. Nothing for a pattern
// that is not graded, whose base points all have factors for the count, or whose size
// range cannot be indexed (missing output bytes are allocated all the same). Whether any
// factors were computed.
bool RestoreGradingFactors(TPattern& pattern);

// Grades one part that has base points at count sizes (the steps of Grade for one part).
// Returns false, nothing done, for a part without base points or a count <= 0.
bool GradePart(const TSizeSeries& series, TPart& part, int count);
// A part that joins a graded pattern (series flag 0x80000) graded as Grade grades the
// pattern's own: its copies (any it had) freed and made again at every size of the series,
// its base points' factors computed. False, the part unchanged, when the series is not
// graded or cannot be indexed, or the part has no base points. The copies' shown flags are
// the caller's (ShowSize).
bool GradeLikePattern(TSizeSeries& series, TPart& part);

// ---------------------------------------------------------------------------------------
// Graded copies of a part (copy k's points moved by GradePoint to size k)

// For every outline line, then every inner line, that has a base point: count copies, the
// first in the line's `graded`, all appended to the end of the part's graded-line list.
void GradeLines(TPart& part, int count);
// The same for the stitch marks into the graded stitch-mark list.
void GradeStitchMarks(TPart& part, int count);
// Where the grading of a part (GradePart) puts a point p bound to its main base point root
// at size index `size`: moved through root (GradePoint) in the frame of root's axis. With
// point: bound to that base point of the part (root its main one).
TPointF GradedAlongAxis(const TBasePoint& root, int size, TPointF p);
TPointF GradedAlongAxis(const TBasePoint& root, const TBasePoint& point, int size, TPointF p);
// p := the point that GradedAlongAxis moves to p at that size. False, with p as it was, when
// the grading at that size has no such point (it folds the plane).
bool UngradeAlongAxis(const TBasePoint& root, int size, TPointF& p);
bool UngradeAlongAxis(const TBasePoint& root, const TBasePoint& point, int size, TPointF& p);
// The count graded copies of a stitch mark added to a graded part, bound to its base point
// as GradePart grades it (copy k at places[k] when count places are given), appended to the
// part's graded stitch marks; false when the part or the mark has no base point.
bool GradeStitchMark(TPart& part, TDZ& mark, int count, std::span<const TPointF> places = {});
// The count graded copies of a line added to a graded part, bound to its base point as
// GradePart grades it, rendered and appended to the part's graded lines; false when the part
// or the line has no base point.
bool GradeLine(TPart& part, TLine& line, int count);
// The same for a motif added to a graded part, each copy with the motif's shape moved to
// its anchor, into the graded motifs.
bool GradeMotif(TPart& part, TMotif& motif, int count);
// The same for the motifs into the graded motif list.
void GradeMotifs(TPart& part, int count);

// Mirrors every line, stitch mark, motif and base point that has a front-symmetry axis
// about the chord (first to last control point) of that axis line.
void ApplyFrontSymmetry(TPart& part);
// ApplyFrontSymmetry, and copy k of every line, stitch mark and motif about copy k of its
// axis line, k = 0 .. count-1 (as far as both copy chains reach). count <= 0: base only.
void ApplyFrontSymmetryGraded(TPart& part, int count);

// ---------------------------------------------------------------------------------------
// Point operations used by the grading controls

// Control-point index of the line at fraction * length along its rendered points: 0 for
// fraction 0 (or below), the last index for 1 (or above). side true: the first control
// point at or after that point; false: the last one at or before it. 0 for a line without
// control points.
int IndexAtFraction(float fraction, float length, bool side, const TLine& line);
// Re-maps points first .. last-1 linearly per axis so that oldA goes to points[a] and oldB
// to points[b]: p := points[a] + (p - oldA) * scale, scale = (points[b] - points[a]) /
// (oldB - oldA) per axis. An axis on which the old anchors (nearly) coincide keeps scale 1
// (the points follow anchor a). Indices outside the array are clipped; a or b outside it:
// nothing.
void StretchPointRange(std::span<TVertex> points, int first, int last, int a, int b,
                       TPointF oldA, TPointF oldB);

// ---------------------------------------------------------------------------------------
// Dependent elements at one size; each returns false at the first element that cannot be
// built at size index k (true for an empty list)

bool GradeAllToSize(TPointRow* rows, int k, int sizeOffset);
// Rebuilt on copy k of its line (k+1 `graded` links), the line reference put back; false
// when the chain ends early.
bool GradeAllToSize(TSeamAllow* allowances, int k);
bool GradeAllToSize(TSymLine* lines, int k);
bool GradeAllToSize(TSlot* slots, int k);
bool GradeAllToSize(TSymElem* elems, int k);
// Cut from the source element's polyline at size k; false when there is none.
bool GradeAllToSize(TPieceSeg* segs, int k);

// Rendered points := their offset at the seam width (one width per point); width 0 stays.
void OffsetRenderedBySeam(TLine& line);
void OffsetRenderedBySeam(TLine* lines);

// The per-size operations of GradeToSize (propagate.h) with everything filled in: the
// model's own plus seam allowances, seam offsets and chamfers.
TSizeOps GradeSizeOps();

// ---------------------------------------------------------------------------------------
// Chamfers

// Builds the round of the chamfer between A and B (flag 0x20000 reverses A, 0x40000 B, for
// the build; both are put back). Meeting start points: a fillet of the chamfer's radius;
// else a half circle joining the two first points. Output mode 3 trims A and B at the
// tangent points and puts the arc in front of B (the chamfer's own points stay); any other
// mode puts the arc into the chamfer's points. A or B with fewer than two points: nothing.
void BuildBetween(TChamfer& chamfer, std::vector<TPointF>& a, std::vector<TPointF>& b);
// Every chamfer of the piece between the working polylines of its two segments.
void RebuildChamfers(TPiece& piece);

// ---------------------------------------------------------------------------------------
// Output nodes

// Points mirrored about the line through p at angle (turn by -angle about p, reflect y,
// turn back).
void MirrorPointsAboutLine(std::span<TPointF> points, TPointF p, float angle);

// Appends behind tail a deep copy of list (Node::CopyList), each copy's points mirrored
// about the line through p at angle; returns the last node appended (tail for an empty
// list). Node has `points` (std::vector<TPointF>) and `next`; tail may be nullptr.
template <class Node>
Node* AppendMirroredOutNodes(const Node* list, TPointF p, Node* tail, float angle) {
  Node* copy = Node::CopyList(list);
  if (copy == nullptr) return tail;
  if (tail != nullptr) tail->next = copy;
  Node* last = copy;
  for (Node* n = copy; n != nullptr; n = n->next) {
    MirrorPointsAboutLine(n->points, p, angle);
    last = n;
  }
  return last;
}

// ---------------------------------------------------------------------------------------
// Display

// Size shown by every part and piece. useCurrent: the current size (at the base index,
// every copy with the base hidden; on a pattern without copies, the base); else the base,
// which the "##" texts then show too (the series is shown at its base).
// onlyFree: only the elements no piece uses get the code. Otherwise the pieces selected for
// output (flag 0x100000) show it and the parts show nothing; without such pieces every
// part's lines, stitch marks and motifs show it.
void ShowSize(TPattern& pattern, bool useCurrent, bool onlyFree);

// Lines of a part: the list operations on lines and line references, regeneration of the
// rendered and offset polylines, copies, graded copies, transforms, control-point edits,
// crossing searches and the closing of an outline ring for output.
//
// A line's own data are its control points and attributes; its rendered points and offset
// copy are derived and rebuilt by Regenerate and RebuildOffset. A caller that changes a
// line of a part also runs the part's change propagation.
//
// Offset side: a positive offset distance lies to the RIGHT of the line's direction (y up),
// as OffsetPolyline shifts; negative distances lie to the left.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "geometry/types.h"
#include "model/records.h"

// ---------------------------------------------------------------------------------------
// Lists of lines and of line references

// A new line (flags 0x2020 plus the fold bit 16, the given colour) appended at the tail.
TLine* NewLine(TLine*& list, uint32_t colour);
// Appends line (and whatever follows it) at the tail.
void AppendLine(TLine*& list, TLine* line);
// Takes line out of the list without freeing it and clears its next.
void UnlinkLine(TLine*& list, TLine* line);
// Takes line out of the list and frees it (a line not in the list is left alone).
void RemoveLine(TLine* line, TLine*& list);
// Frees one line with its point arrays; returns its former next.
TLine* DeleteLine(TLine* line);
// Frees every line of the list; list becomes nullptr.
void FreeLineList(TLine*& list);
// The line before line; for the head (or a line not in the list), the last line.
TLine* PrevLineInLoop(TLine* list, const TLine* line);
// The line after line; after the last line, the head.
TLine* NextLineInLoop(const TLine* line, TLine* list);

// Appends an empty reference node and returns it.
TLineRef* NewLineRef(TLineRef*& list);
// Appends node; returns the former tail (nullptr when the list was empty).
TLineRef* AppendLineRef(TLineRef*& list, TLineRef* node);
// Frees every node (not the lines they point at).
void FreeLineRefList(TLineRef*& list);

// ---------------------------------------------------------------------------------------
// Regeneration

// Rendered points := the smoother's curve of the control points by the line's curve type,
// simplified (chord splitting, maximum chord 2000, tolerance 1). A self-symmetric line is
// made symmetric first.
void Regenerate(TLine& line);
// Regenerate of every line of a list, with the same points and the same state of the shared
// smoother and rotation afterwards as a loop over the list in order. Spline and straight
// lines that are not self-symmetric touch nothing shared, and in a long list they are
// regenerated on several threads, each with its own copy of the shared smoother; the others,
// and the list's last line, then on the calling thread in list order.
void RegenerateList(TLine* list);
// The rendered points of line copied from one of its graded copies that lies in fresh
// (lines just regenerated, sorted by address), has the line's curve type and its control
// points bit for bit, where neither line is self-symmetric nor of a type that turns the
// shared rotation: Regenerate would give the same points, and the sample counts it writes
// into the control points (a function of their positions) are those they hold already.
// Unlike Regenerate it leaves the shared smoother's curve type and sample count as they
// were. False, and line unchanged, when no copy qualifies.
bool TakeRegeneratedPoints(TLine& line, std::span<const TLine* const> fresh);
// Threads RegenerateList may use: 0 (the default) as many as the machine offers up to 4,
// 1 for none but the caller's. Returns the previous setting.
int SetRegenerateThreads(int threads);
// The points offset by a seam width with loops removed; empty when the width is 0 or not a
// number.
std::vector<TPointF> SeamLineOf(const std::vector<TPointF>& points, float width);
// Offset copy := the rendered points offset by the offset distance (SeamLineOf).
void RebuildOffset(TLine& line);
// True for an inner line that the machine outputs carry: one with an output mode that is not
// auxiliary (construction lines, centre crosses and trajectory fills are never cut).
inline bool IsOutputInnerLine(const TLine& line) {
  return (line.flags & kLineAuxiliary) == 0 && line.OutputMode() != 0;
}
// Two auxiliary straight lines crossing at p (600 long, horizontal first), linked as a
// two-line list, both regenerated. The caller owns the list.
TLine* MakeCrossMark(TPointF p);

// ---------------------------------------------------------------------------------------
// Copies (each returns a new, unlinked line the caller owns)

// Flags, reserved words, colour, offset distance, extensions and base point; no points.
TLine* CloneAttributes(const TLine& line);
// CloneAttributes plus the control points (rendered points are left to the caller).
TLine* Clone(const TLine& line);
// Clone with base point := basePoint; regenerated with its seam offset.
TLine* CloneForBase(const TLine& line, TBasePoint* basePoint);
// A CloneForBase copy of every non-auxiliary line of the list, in order.
TLine* CopyLinesToBase(const TLine* list, TBasePoint* basePoint);
// Flags, colour, extensions and control points, line width 1; no offset, no base point.
TLine* CloneForGrading(const TLine& line);

// Moves p to size index `size` through the base point (the grading of base points).
using TGradePoint = std::function<void(TBasePoint& basePoint, int size, TPointF& p)>;

// count graded copies of the line (bit 25 set, width 1); in copy i every control point not
// held (0x60000) is moved by grade for size i. Chained through both graded and next; the
// first is returned. nullptr when the line has no base point or count <= 0.
TLine* MakeGraded(const TLine& line, int count, const TGradePoint& grade);
// The line's graded copy k (the k-th along its copy chain), or nullptr when it has fewer
// than k + 1 copies (or k < 0).
const TLine* GradedCopyAt(const TLine& line, int k);
// Rendered and offset points := copies of graded copy k's rendered points; false when the
// line has fewer than k + 1 copies (or k < 0).
bool TakeGradedCopy(int k, TLine& line);
// Size-visibility code: -1 shows the line and hides every copy; any other code hides the
// line and shows copy k when code is -2 or k (-3 shows none).
void ShowGradedSize(TLine& line, int code);

// ---------------------------------------------------------------------------------------
// Transforms (control points only; the caller regenerates)

void Move(TPointF v, TLine& line);
// Reflects the control points about the line through a and b.
void MirrorAboutLine(TPointF a, TLine& line, TPointF b);
// Scales the control points about origin by factors in the frame turned by angle.
void ScaleAboutBase(TPointF origin, TLine& line, float angle, TPointF factors);
// Control points := their polyline offset by distance as OffsetVertexCurve makes it for the
// line's curve type (loops removed, corner marks kept, other flags 0); regenerated. False,
// the line unchanged, when an inset consumes a closed line.
bool Offset(TLine& line, float distance);
// Moves the first and last control points 100 beyond (outward) or short of the rendered
// ends; an end whose first rendered segment is null or too short to trim is left. True when
// either end was set.
bool StretchEnds(bool outward, TLine& line);

// ---------------------------------------------------------------------------------------
// Control-point edits

// Inserts p (flags 0) before index (clamped to 0..count); marks the line changed.
void InsertVertexAt(int index, TLine& line, TPointF p);
// Removes control point index (nothing for an index outside the array); marks it changed.
void DeleteVertex(TLine& line, int index);
// Inserts a point before index: mode 0 the midpoint of index-1 and index, mode 1 the
// meeting point of the neighbouring segments (1 < index < count-1), else the four-point
// midpoint. Nothing for index outside 1..count-1. Marks the line changed.
void AddVertex(int mode, int index, TLine& line);
// Joins points onto the line: at its end (append) or its start, the joint being the
// midpoint of the two meeting points. Nothing for no points. Marks the line changed.
void JoinVertices(std::span<const TVertex> points, TLine& line, bool append);
// Splits at control point index into line (0..index) and a new line (index..count-1)
// linked after it; nullptr when index <= 0 or >= count-1.
TLine* SplitAt(int index, TLine& line);
// Splits at every inner corner control point into consecutive lines, each regenerated.
void SplitAtCorners(TLine& line);
// Edits the control-point range first..last by mode: 0 refit by arcs and lines, 1 re-space
// (ResampleRange), 2 fair, 3 subdivide, 4 corner. See the definition for the results.
bool EditRange(int amount, int mode, int first, TLine& line, int last);
// Re-spaces the range first..last with amount n (0: inner points removed; < 0 reduced to
// midpoints with tolerance 5|n|; > 0 simplified with tolerance 5n); first and last become
// the new range.
void ResampleRange(TLine& line, int& first, int& last, int amount);
// Turns the range into a corner where its end segments meet; last is updated. False when
// last - first < 3 or the segments are parallel.
bool MakeCorner(TLine& line, int first, int& last);
// Removes the spike around the sharpest control point near index; tip receives its point.
bool CutOutNotch(int index, TPointF& tip, TLine& line);
// Clears the corner bits near index and marks the sharpest point there a corner.
bool MarkCornerNear(int index, TLine& line);
// One-time clean-up of a freshly drawn line (refit, re-space, refine, bit 24); regenerated.
bool Tidy(TLine& line);
// Inserts points into segments much longer or shorter than their predecessor.
void RefineLongSegments(TLine& line);
// Control points := the rendered points simplified with the smoother's settings.
void SimplifyToSettings(TLine& line);
// Makes the line mirror-symmetric about the perpendicular bisector of its chord.
void MakeSymmetric(TLine& line);
// Sets width, colour, edge mode, plain style, fold and auxiliary bits; true when the width,
// the colour or the auxiliary bit changed.
bool SetAttributes(int width, TLine& line, uint32_t colour, int edgeMode, int style,
                   bool fold, bool auxiliary);
// The line after line (the head after the last) that started at oldEnd starts at line's
// last control point again; regenerated with its offset.
void ReconnectNext(TLine* list, TLine& line, TPointF oldEnd);
// The line before line (PrevLineInLoop) that ended at oldStart ends at line's first control
// point again; regenerated with its offset.
void ReconnectPrev(TLine* list, TLine& line, TPointF oldStart);

// ---------------------------------------------------------------------------------------
// Tests and small utilities

// True when some line's last rendered point is 0.01 or more from the next line's first (the
// last line compared with the first).
bool IsRingOpen(const TLine* list);
// flag: index of the first control point inside the box; else the control polygon touching
// the box (PolylineHitsRect, index as it gives).
bool VertexHitsRect(int& index, const TLine& line, const TBoxF& box, bool flag);
// True when b, reversed, has the shape of a within 50.
bool SameShapePolylines(std::span<const TPointF> a, std::span<const TPointF> b);
// value: x in, y out, on the first segment whose x range holds x.
bool InterpolateYAtX(std::span<const TPointF> points, float& value);

// A crossing-search record, used in pairs.
struct TLineCross {
  TLine* line = nullptr;    // in: first line to search; out: the crossed line
  int32_t j = 0;            // end index of the crossed segment; 0: nothing found
  float x = 0;              // the crossing; in: the one not to report again
  float y = 0;
  TLine* walked = nullptr;  // the line walked
  int32_t i = 0;            // end index of the walked segment where the search resumes
};

// The first two crossings of walked with the lines of list: 0, 1 or 2 found. They are found
// on the control points' polygons; a crossing of a curve is then moved onto its rendered
// course, where the walked segment crosses it.
int FindTwoCrossings(TLine* list, std::array<TLineCross, 2>& pair, TLine* walked);
// The next crossing from record.i on; true when one was found and stored.
bool NextCrossing(TLineCross& record);
// The walked line keeps only its stretch between the two crossings.
void TrimBetweenCrossings(std::array<TLineCross, 2>& pair);

// Closes a ring of lines (in ring order) for output, on their rendered points: each line is
// lengthened, cut at its joint with the next and trimmed to the joints.
void CloseRing(TLine* list);
// The joint of a line l with its successor n in a ring: l's segments from its end backwards,
// for each n's segments from its start forwards, the first pair that intersects
// (IntersectSegments) and lies in l's second half or n's first half. Stores the crossing and
// both segment indices (segment i runs from point i to i + 1); false when there is none.
bool FindRingJoint(std::span<const TPointF> l, std::span<const TPointF> n, TPointF& x, int& segL,
                   int& segN);

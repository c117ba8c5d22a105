// Lines remade from old ones keep what the old line carried.
//
// Every tool that splits, joins, trims or rebuilds a line of a part goes through these
// routines, as a reversal goes through ReverseLineKeepingRecords (propagate.h):
// - CopyLineAttributes gives a line made from another the other's attributes: the flags
//   word (output mode, style, width, line type, curve type, fold, fixed length), colour,
//   seam width with its side, base point and front-symmetry axis, and each extension only
//   at the end it belongs to.
// - CarryLineRecords moves what hangs on a line by position onto the lines that now hold
//   its stretches: seam allowances (their widths along the stretch), symmetry lines, slots,
//   marks, chamfers, dimensions, point rows, shared segments, fixed-distance rules and piece
//   segments, and in turn what stands on the allowances, symmetry lines and segments that
//   were split with it.
// - SplitLineKeepingRecords, SplitAtVertexKeepingRecords and
//   CutLinesByPolylineKeepingRecords split a line (at a point, at a control point, along a
//   polyline) with both; JoinLineKeepingRecords joins one line onto another.
//
// Positions are fractions of a line's rendered length, as the records hold them. A record
// over a stretch that several new lines share is split into one record per line, each over
// its own part of the stretch (a seam allowance keeps its width at the break on both sides);
// a record at a point goes with the line holding the point; one at a line end (a chamfer, a
// dimension's anchor) with the line holding that end. What lies on no new line goes.
#pragma once

#include <span>
#include <utility>
#include <vector>

#include "geometry/types.h"
#include "model/records.h"

// Which ends' extensions a line made from another takes.
inline constexpr unsigned kKeepNoExt = 0;
inline constexpr unsigned kKeepStartExt = 1;
inline constexpr unsigned kKeepEndExt = 2;
inline constexpr unsigned kKeepBothExt = 3;

// Gives `to`, a line made from `from`, from's attributes: the flags word without the
// selection, changed and graded-copy bits, the reserved words, colour, seam width, base
// point and front-symmetry axis; the start extension (length and flag) where ends keeps the
// start, else none, and the same for the end. When `to` runs against from (reversed), from's
// start extension is its end's and the seam width takes the other sign, so the seam stays on
// its side of the drawing. Points and graded copies are left alone.
void CopyLineAttributes(const TLine& from, TLine& to, unsigned ends = kKeepBothExt, bool reversed = false);

// The lines made by dividing a line in order along it (the first may be the line itself)
// take original's attributes, the start extension only on the first and the end extension
// only on the last; a piece of a self-symmetric line is not symmetric, and only the first
// keeps the symmetry-axis bit. Each is regenerated with its seam offset.
void GiveAttributesToPieces(const TLine& original, std::span<TLine* const> lines);

// A stretch of an old line that a line now holds: the old line's fractions from..to
// (from <= to) lie on `line` at its fractions at..end (at <= end), in the same direction.
struct TLineStretch {
  TLine* line = nullptr;
  float from = 0;
  float to = 1;
  float at = 0;
  float end = 1;
};

// Moves everything that hangs on old by position onto the stretches' lines (old may be one
// of them): a record over a stretch goes onto every line that holds part of it, split into
// one record per line, and keeps only the parts some line holds; a record at a point goes
// with the line that holds the point, one at an end with the line whose end it becomes
// (the nearest held end when old's end is held by none); a record left with nothing goes,
// with what is built on it. The stretches' lines belong to part (records that go with a line
// into another part are taken there afterwards, as TakeChosenElements takes what stands on
// linked lines). The seam allowances and symmetry lines carried are rebuilt on
// their new lines, which the caller has regenerated; the rest is left to the caller's
// LineChanged of each line. Pieces whose segments changed are marked for rebuilding. The
// front-symmetry axis links to old are not touched.
void CarryLineRecords(TPart& part, const TLine* old, std::span<const TLineStretch> stretches,
                      TPiece*& pieces);

// The stretches of an old line held by lines made from it in order along it, each running
// from its first control point to the next line's: each line's start is found along the
// old rendered points (oldPoints) from where the line before it starts. Every line then
// holds its stretch whole (at 0, end 1).
std::vector<TLineStretch> StretchesAlong(std::span<const TPointF> oldPoints,
                                         std::span<TLine* const> lines);

// The stretch of an old line that points cut from its rendered course cover (oldPoints, the
// points running the old line's way), held whole by line: from where the first point lies
// along the old course to where the last lies after it, so a stretch ending at a closed
// line's start ends at 1.
TLineStretch StretchOfPoints(std::span<const TPointF> oldPoints, std::span<const TPointF> points,
                             TLine* line);
// The old line's ends a stretch holds: kKeepStartExt when it starts at the old start,
// kKeepEndExt when it ends at the old end.
unsigned EndsHeld(const TLineStretch& stretch);

// A line of another part made from a stretch of source (a copy, or a piece of one), and
// whether it runs against the source.
struct TLineCopy {
  const TLine* source = nullptr;
  TLineStretch stretch;
  bool reversed = false;
};
// Copies what stands on old (a line of from) by position alone, its seam allowances, point
// rows and slots, onto the copies of old among copies, in part `to`, over the stretches they
// hold, as CarryLineRecords would carry them; from and its pieces are left as they were. A
// mark on old bounded by a line that has copies too comes along where a copy of old holds
// it, bounded by the copy of that line whose stretch lies nearest to where it was bounded. A
// symmetry line on old (or on an allowance of it) whose axis has a copy comes along about
// that copy; a chamfer from an end of old to an end of a second line comes along where
// copies hold both ends. The copies' lines are regenerated where they now lie and already
// linked into `to`; the allowances are rebuilt on them, the rest is left to the caller's
// LineChanged of each line.
void CopyLineRecords(const TPart& from, const TLine& old, TPart& to, std::span<const TLineCopy> copies);
// Whether some copy among copies was made from line.
bool HasCopy(const TLine& line, std::span<const TLineCopy> copies);
// Whether CopyLineRecords with these copies takes the symmetry line along (its master, or
// the master allowance's line, and its axis have copies).
bool CopiesTakeSymLine(const TSymLine& line, std::span<const TLineCopy> copies);

// A record made from a stretch of a source element (a line's copy, a piece segment): the
// fractions of the source it holds and whether its points run against the source's.
struct TStretchHolder {
  TElemRef holder;
  const void* source = nullptr;
  float from = 0;
  float to = 1;
  bool reversed = false;
};
// Copies of the chamfers of the list whose two ends are both held by holders, appended to
// `to`: each joins the holders of its ends at the ends they hold; none where a chamfer of
// `to` already joins one of those ends. The copies are not rebuilt; the new ones are
// returned in order.
std::vector<TChamfer*> CopyChamfersOnto(const TChamfer* chamfers, std::span<const TStretchHolder> holders,
                                        TChamfer*& to);

// Splits line of part at p beside control point index (SplitLineAtPoint): the second half is
// linked after line and takes its attributes; the start extension stays on the first half
// and the end extension goes to the second; everything on line is carried onto the half it
// stands on (CarryLineRecords); the line's graded copies go (grading makes them again); both
// halves are regenerated with their offsets and propagated (LineChanged). Returns the second
// half, or nullptr when the line was not divided (its end may have moved onto p, as
// SplitLineAtPoint moves it; the line is then propagated).
TLine* SplitLineKeepingRecords(TPart& part, TLine& line, int index, TPointF p, TPiece*& pieces);
// The same at control point index (SplitLineAtVertex): nullptr, nothing changed, for
// index <= 0 or index >= count - 1, or where a half would be a line of one point.
TLine* SplitAtVertexKeepingRecords(TPart& part, TLine& line, int index, TPiece*& pieces);
// CutLineBySegment keeping the records: the line is cut at the first place where segment
// a-b crosses it (never at its own ends); true when it was divided.
bool CutLineBySegmentKeepingRecords(TPart& part, TPointF a, TPointF b, TLine& line, TPiece*& pieces);
// CutLinesByPolyline keeping the records: the pieces are linked after line, before what
// followed it, each with line's attributes and the extensions at its own ends, everything
// carried onto the piece it stands on. True when the line was divided.
bool CutLinesByPolylineKeepingRecords(TPart& part, TLine& line, std::span<const TPointF> points,
                                      TPiece*& pieces);

// Frees the line's graded copies, which no longer match a line that was cut, joined or
// trimmed (grading makes them again), and takes them out of the part's graded lines.
void DropGradedLines(TPart& part, TLine& line);

// Joins absorbed's control points onto line's end (atEnd) or start (JoinVertices: the joint
// is the midpoint of the two meeting points); absorbed must run on from line's end (or up to
// its start), and is taken out of part's outline or inner lines and freed. Everything on
// either line is carried onto its stretch of the joined line; the joined line keeps line's
// extension at line's free end and absorbed's at absorbed's free end. Where the two seam
// widths differ, the joined line's own width becomes 0 and each width holds over its line's
// stretch in a seam allowance: one allowance over the whole joined line that steps from the
// one width to the other at the joint when both lines had one, else an allowance over the
// stretch of the line that had. The joined line is regenerated and propagated. False,
// nothing changed, when absorbed is line, either has no control points, or absorbed is not a
// line of part.
bool JoinLineKeepingRecords(TPart& part, TLine& line, TLine& absorbed, bool atEnd, TPiece*& pieces);

// Gives each copy of copies (pairs of a line of part and its copy) copies of what stands on
// its line by position: seam allowances, point rows, slots, shared segments, and marks whose
// second line has a copy among copies too (the copy made with it). With reversed, each copy
// runs back along its line (a mirrored copy turned so that every side is the side it was)
// and the records sit at the turned positions. Nothing is rebuilt.
void CopyLineRecords(TPart& part, std::span<const std::pair<const TLine*, TLine*>> copies, bool reversed);

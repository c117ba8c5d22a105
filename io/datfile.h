// The small text formats of other machines: USM3 point lists (.3T2, read only) and wire-cut
// files (.DAT) of numbered straight-line ("L") and arc ("A") records in millimetres, read
// and written.
//
// Readers are bounded and strict: a count is checked against the lines that are left, the
// file may give at most kMaxExchangePoints control points, and a number that does not read
// in the C locale, is not finite or lies beyond kMaxExchangeCoordinate, or a control point
// the pattern file would not hold (VerticesFit), refuses the whole file; why (when given)
// then receives the reason. New lines are returned unregenerated (control points and flags
// only), in file order.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "geometry/types.h"
#include "io/textfile.h"

struct TLine;
class TSmooth;

// Flag words of imported lines: USM3 lines are smooth curves (output mode 1); wire-cut
// lines are straight (curve type 4) or three-point arcs (3), width 1, output mode 1; a
// wire-cut record that closes on itself is a full circle about its centre (5).
inline constexpr uint32_t kUsm3LineFlags = 0x1u;
inline constexpr uint32_t kDatStraightFlags = 0x4011u;
inline constexpr uint32_t kDatArcFlags = 0x3011u;
inline constexpr uint32_t kDatCircleFlags = 0x5011u;

// The next field of line from pos: blanks skipped, characters up to separator (or the end;
// separator 0 takes the rest), trailing blanks dropped; pos moves past the separator when
// it stands there.
std::string_view NextToken(std::string_view line, std::size_t& pos, char separator);

// USM3: every block that a line holding "\"<<LINES>>\"" starts: the line count, then per
// line its point count and that many "x,y" lines. Lines of fewer than two points are passed
// over.
TExchangeRead ReadUsm3(std::span<const uint8_t> bytes, TLine*& lines, TExchangeRefusal* why = nullptr);

// Wire-cut: every line whose field before "=" starts with 'L' (start, end) or 'A' (centre,
// start, end, direction 'N' counter-clockwise, anything else clockwise); other lines are
// ignored. An arc gets its middle control point halfway along it; one whose start and end
// coincide (within 0.01 mm) is the full circle about its centre.
TExchangeRead ReadDat(std::span<const uint8_t> bytes, TLine*& lines, TExchangeRefusal* why = nullptr);

// The record writer of one wire-cut file: records numbered from 1, L and A separately,
// numbers in millimetres, CR LF line ends.
class TDatWriter {
 public:
  explicit TDatWriter(const TSmooth& smooth) : smooth_(smooth) {}

  void WriteDatLine(TPointF start, TPointF end);
  // 'S' for clockwise, 'N' for counter-clockwise.
  void Arc(TPointF centre, TPointF start, TPointF end, char direction);
  // One fitted piece: an L record when its middle is collinear with its ends or no circle
  // passes through the three points, else an A record by the direction rule.
  void WriteDatFittedPiece(const TThreePointArc& piece);
  // The control points start, middle, end of a three-point arc line. Collinear points give
  // the segment the line is drawn as: start to end, or start to middle when the ends meet.
  void WriteDatThreePointArc(std::span<const TVertex> vertices);
  // The control points of a centre arc: centre (clockwise flag 0x10000), radius in the
  // second x, start and end angle in the third x and y. A whole circle, whose record would
  // start and end on one point, is written as its two halves.
  void WriteDatCentreArc(std::span<const TVertex> vertices);
  // A line of the pattern by its curve type: arcs as arcs, a straight line as one L record
  // per rendered segment, any other curve as one L when nearly straight, else fitted arcs.
  void PatternLine(const TLine& line);
  // An output path: one L record per segment.
  void Path(std::span<const TPointF> points);

  const std::string& text() const { return text_; }

 private:
  const TSmooth& smooth_;
  std::string text_;
  int lineNumber_ = 1;
  int arcNumber_ = 1;
};

// The direction of the arc from p0 through p1 to p2: 'S' (clockwise) or 'N'.
char ArcDirection(TPointF p0, TPointF p1, TPointF p2);

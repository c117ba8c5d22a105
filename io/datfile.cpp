/*
 * Turns two line-based text formats into chains of new pattern lines, and pattern lines back into
 * numbered text records. Both readers pull lines from a TTextLines, cut fields with NextToken,
 * scale numbers through Coordinate and collect the results in a TNewLines, which frees them on a
 * refusal or hands them over at the end. The writer appends to a single text, so the order of
 * calls is the order of the records. Coordinates in memory are in 0.01 mm, those in the text in
 * millimetres.
 */
#include "io/datfile.h"

#include <cmath>
#include <vector>

#include "geometry/arcs.h"
#include "geometry/measures.h"
#include "geometry/refine.h"
#include "geometry/smooth.h"
#include "model/file/readfinish.h"
#include "model/line.h"
#include "model/records.h"

namespace {

constexpr float kTwoPi = 6.2831855f;
// A wire-cut arc whose ends lie this close (0.01 mm) closes on itself.
constexpr float kClosedArc = 1.0f;
// Tolerances of the arc export: nearly straight within 0.05 mm, fitted within 0.12 mm.
constexpr float kStraightTolerance = 5.0f;
constexpr float kFitTolerance = 12.0f;

// Lines made by a reader, freed unless handed over.
class TNewLines {
 public:
  TNewLines() = default;
  ~TNewLines() { FreeLineList(head_); }
  // A copy would own the same list, and both destructors would free it.
  TNewLines(const TNewLines&) = delete;
  TNewLines& operator=(const TNewLines&) = delete;

  // A new line of the flags and control points; false, with the reason, once the file gave
  // too many points or a control point the pattern file would not hold (a circle's radius
  // or an arc's middle may lie beyond the range where its ends do not).
  bool Add(uint32_t flags, std::vector<TVertex> vertices, TExchangeRefusal& why) {
    // The total runs over all lines of the file and is checked before a line is made, so a refused
    // line never joins the list.
    points_ += vertices.size();
    if (points_ > kMaxExchangePoints) {
      why = TExchangeRefusal::kTooManyPoints;
      return false;
    }
    if (!VerticesFit(vertices)) {
      why = TExchangeRefusal::kOutOfRange;
      return false;
    }
    TLine* line = NewLine(tail_ != nullptr ? tail_->next : head_, kLineNewColour);
    tail_ = line;
    line->flags = flags;
    line->vertices = std::move(vertices);
    return true;
  }
  // Clearing head_ passes ownership to the caller, so the destructor no longer frees the lines.
  // Call it last: tail_ still points into the list given away, and a later Add would append there.
  TExchangeRead Hand(TLine*& lines) {
    if (head_ == nullptr) return TExchangeRead::kEmpty;
    lines = head_;
    head_ = nullptr;
    return TExchangeRead::kRead;
  }

 private:
  TLine* head_ = nullptr;
  TLine* tail_ = nullptr;
  std::size_t points_ = 0;
};

// Reads a field in millimetres and gives 0.01 mm units; why separates text that is no number from
// a number out of range.
bool Coordinate(std::string_view field, float& out, TExchangeRefusal& why) {
  double mm = 0;
  if (!ParseNumber(field, mm)) {
    why = TExchangeRefusal::kDamaged;
    return false;
  }
  if (!ScaledCoordinate(mm, 1.0, out)) {
    why = TExchangeRefusal::kOutOfRange;
    return false;
  }
  return true;
}

// The next point of a record: x up to a comma, y up to the separator given.
bool RecordPoint(std::string_view line, std::size_t& pos, char last, TPointF& p, TExchangeRefusal& why) {
  // The && fixes the order: both calls advance pos, so x must be taken before y, and why keeps the
  // first failure.
  return Coordinate(NextToken(line, pos, ','), p.x, why) && Coordinate(NextToken(line, pos, last), p.y, why);
}

// A refusal for the reason why (damaged when none was given), told to the caller.
TExchangeRead Refuse(TExchangeRefusal why, TExchangeRefusal* out) {
  // A bad count or a text that ends too early sets no reason of its own and arrives here as kNone.
  if (why == TExchangeRefusal::kNone) why = TExchangeRefusal::kDamaged;
  if (out != nullptr) *out = why;
  return TExchangeRead::kRefused;
}

// atan2 gives -pi to pi; negative angles gain a turn so that ArcMiddle can compare two of them.
// Straight down becomes 3/2 pi instead of -pi/2.
float PositiveAngle(TPointF v) {
  float a = std::atan2(v.y, v.x);
  if (a < 0) a += kTwoPi;
  return a;
}

// The middle control point of the arc about c from s to e (counter-clockwise for 'N').
TPointF ArcMiddle(TPointF c, TPointF s, TPointF e, bool ccw) {
  const TPointF vs{s.x - c.x, s.y - c.y};
  const float a = PositiveAngle(vs);
  const float b = PositiveAngle({e.x - c.x, e.y - c.y});
  // The turn is counter-clockwise from s in both directions. With s at 0 and e at 90 degrees, 'N'
  // turns 45; clockwise turns 90 + 270 / 2 = 225, the middle of the long way round.
  float turn = 0;
  if (a < b) {
    turn = ccw ? (b - a) / 2 : (b - a) + (kTwoPi - (b - a)) / 2;
  } else if (a > b) {
    // Here the counter-clockwise way crosses angle 0: from 350 to 10 degrees f is 20, so 'N' turns
    // 10 and clockwise turns 20 + 340 / 2 = 190.
    const float f = kTwoPi - (a - b);
    turn = ccw ? f / 2 : f + (a - b) / 2;
  }
  // Equal angles leave no sweep to halve.
  if (turn == 0) return s;
  const float cs = std::cos(turn), sn = std::sin(turn);
  // Rotates the start vector, so the middle has the start's radius, even if e lies at another
  // distance from c.
  return {c.x + (vs.x * cs - vs.y * sn), c.y + (vs.x * sn + vs.y * cs)};
}

void AppendMm(std::string& out, float v) { AppendFixed(out, v / 100.0, 5, 11); }

}  // namespace

// For "L1 = 2.5" and '=' this gives "L1" and leaves pos after the sign. An empty result means
// either an empty field or a finished line.
std::string_view NextToken(std::string_view line, std::size_t& pos, char separator) {
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
  if (pos >= line.size()) return {};
  std::size_t end = separator == 0 ? std::string_view::npos : line.find(separator, pos);
  if (end == std::string_view::npos) end = line.size();
  std::string_view token = line.substr(pos, end - pos);
  while (!token.empty() && IsBlank(token.back())) token.remove_suffix(1);
  pos = end < line.size() ? end + 1 : end;
  return token;
}

TExchangeRead ReadUsm3(std::span<const uint8_t> bytes, TLine*& lines, TExchangeRefusal* why) {
  lines = nullptr;
  if (why != nullptr) *why = TExchangeRefusal::kNone;
  TTextLines text(bytes);
  TNewLines made;
  TExchangeRefusal refusal = TExchangeRefusal::kNone;
  std::string_view line;
  while (text.Next(line)) {
    if (line.find("\"<<LINES>>\"") == std::string_view::npos) continue;
    long long count = 0;
    if (!text.Next(line) || !ParseInteger(line, 0, static_cast<long long>(text.LinesLeft()), count))
      return Refuse(refusal, why);
    for (long long i = 0; i < count; ++i) {
      long long n = 0;
      if (!text.Next(line) || !ParseInteger(line, 0, static_cast<long long>(text.LinesLeft()), n))
        return Refuse(refusal, why);
      std::vector<TVertex> vertices;
      // n was checked against the lines left, so a false count cannot ask for a huge allocation.
      vertices.reserve(static_cast<std::size_t>(n));
      for (long long k = 0; k < n; ++k) {
        std::size_t pos = 0;
        TPointF p;
        if (!text.Next(line) || !RecordPoint(line, pos, 0, p, refusal)) return Refuse(refusal, why);
        vertices.push_back(MakeVertex(p, 0));
      }
      // A line that is too short has still had its points read, so the next count is taken from
      // the right place.
      if (vertices.size() >= 2 && !made.Add(kUsm3LineFlags, std::move(vertices), refusal)) return Refuse(refusal, why);
    }
  }
  return made.Hand(lines);
}

TExchangeRead ReadDat(std::span<const uint8_t> bytes, TLine*& lines, TExchangeRefusal* why) {
  lines = nullptr;
  if (why != nullptr) *why = TExchangeRefusal::kNone;
  TTextLines text(bytes);
  TNewLines made;
  TExchangeRefusal refusal = TExchangeRefusal::kNone;
  std::string_view line;
  while (text.Next(line)) {
    if (line.find('=') == std::string_view::npos) continue;
    std::size_t pos = 0;
    const std::string_view head = NextToken(line, pos, '=');
    // Only the first letter decides; the record's number is not checked.
    const char kind = head.empty() ? 0 : head.front();
    if (kind == 'L') {
      TPointF s, e;
      if (!RecordPoint(line, pos, ',', s, refusal) || !RecordPoint(line, pos, 0, e, refusal))
        return Refuse(refusal, why);
      if (!made.Add(kDatStraightFlags, {MakeVertex(s), MakeVertex(e)}, refusal)) return Refuse(refusal, why);
    } else if (kind == 'A') {
      TPointF c, s, e;
      if (!RecordPoint(line, pos, ',', c, refusal) || !RecordPoint(line, pos, ',', s, refusal) ||
          !RecordPoint(line, pos, ',', e, refusal))
        return Refuse(refusal, why);
      const std::string_view direction = NextToken(line, pos, 0);
      const bool ccw = !direction.empty() && direction.front() == 'N';
      const float radius = Distance(c, s);
      if (!(radius > 0) || !std::isfinite(radius)) continue;  // a point, not an arc
      bool added = false;
      if (Distance(s, e) <= kClosedArc) {
        const float a = PositiveAngle({s.x - c.x, s.y - c.y});
        // The angles lie one whole turn apart, rising for counter-clockwise and falling for
        // clockwise: a start at pi/2 ends at 5/2 pi or -3/2 pi.
        added = made.Add(kDatCircleFlags, {MakeVertex(c, ccw ? 0 : kVertexCorner), MakeVertex({radius, 0}),
                                           MakeVertex({a, ccw ? a + kTwoPi : a - kTwoPi})}, refusal);
      } else {
        added = made.Add(kDatArcFlags, {MakeVertex(s), MakeVertex(ArcMiddle(c, s, e, ccw)), MakeVertex(e)}, refusal);
      }
      if (!added) return Refuse(refusal, why);
    }
  }
  return made.Hand(lines);
}

// Uses the sign of a cross product: (0,0), (1,1), (2,0) gives d = 2, over the top to the right, so
// 'S'. Collinear points give 0 and hence 'N', which is why the callers rule them out first.
char ArcDirection(TPointF p0, TPointF p1, TPointF p2) {
  const float d = (p1.y - p0.y) * (p2.x - p0.x) - (p2.y - p0.y) * (p1.x - p0.x);
  return d > 0 ? 'S' : 'N';
}

void TDatWriter::WriteDatLine(TPointF start, TPointF end) {
  text_ += 'L';
  // The number advances only when a record is written, so an arc that falls back to a line uses up
  // no A number.
  AppendInteger(text_, lineNumber_++, 3);
  text_ += " = ";
  AppendMm(text_, start.x);
  text_ += ',';
  AppendMm(text_, start.y);
  text_ += ',';
  AppendMm(text_, end.x);
  text_ += ',';
  AppendMm(text_, end.y);
  text_ += "\r\n";
}

void TDatWriter::Arc(TPointF centre, TPointF start, TPointF end, char direction) {
  text_ += 'A';
  AppendInteger(text_, arcNumber_++, 3);
  text_ += " = ";
  // The comma after the last point is wanted too, since the direction follows it.
  for (const TPointF p : {centre, start, end}) {
    AppendMm(text_, p.x);
    text_ += ',';
    AppendMm(text_, p.y);
    text_ += ',';
  }
  text_ += direction;
  text_ += "\r\n";
}

void TDatWriter::WriteDatFittedPiece(const TThreePointArc& piece) {
  TPointF centre;
  // centre is used only after both tests pass; otherwise the piece becomes its chord.
  if (smooth_.Collinear(piece) != 0 || CircleFrom3Points(piece.start, piece.middle, piece.end, centre) == 0) {
    WriteDatLine(piece.start, piece.end);
    return;
  }
  Arc(centre, piece.start, piece.end, ArcDirection(piece.start, piece.middle, piece.end));
}

void TDatWriter::WriteDatThreePointArc(std::span<const TVertex> v) {
  if (v.size() < 2) return;
  if (v.size() < 3) {
    WriteDatLine(v[0].Pt(), v[1].Pt());
    return;
  }
  TPointF centre;
  if (CircleFrom3Points(v[0].Pt(), v[1].Pt(), v[2].Pt(), centre) == 0) {
    WriteDatLine(v[0].Pt(), PtDiffer(v[2].Pt(), v[0].Pt()) ? v[2].Pt() : v[1].Pt());
    return;
  }
  Arc(centre, v[0].Pt(), v[2].Pt(), ArcDirection(v[0].Pt(), v[1].Pt(), v[2].Pt()));
}

void TDatWriter::WriteDatCentreArc(std::span<const TVertex> v) {
  if (v.size() < 3) return;
  const TPointF c = v[0].Pt();
  const float r = v[1].x;
  auto at = [&](float angle) { return TPointF{c.x + r * std::cos(angle), c.y + r * std::sin(angle)}; };
  const TPointF start = at(v[2].x);
  const TPointF end = at(v[2].y);
  const char direction = v[0].IsCorner() ? 'S' : 'N';
  const float sweep = CentreArcSweep(v[2].x, v[2].y, v[0].IsCorner());
  // Close ends alone could also be a tiny arc; only a sweep above half a turn marks a circle. From
  // 0 to 2 pi, half lies at pi.
  if (Distance(start, end) <= kClosedArc && std::fabs(sweep) > kTwoPi / 2) {
    // Its own half way round: either way from start to there is half the circle.
    const TPointF half = at(v[2].x + sweep / 2);
    Arc(c, start, half, direction);
    Arc(c, half, end, direction);
    return;
  }
  Arc(c, start, end, direction);
}

void TDatWriter::PatternLine(const TLine& line) {
  const std::span<const TPointF> points(line.points);
  // Types 3 and 5 are written from control points, the rest from rendered points. A line fresh
  // from a reader has none of the latter, so it must be regenerated first or nothing is written
  // for it.
  switch (line.CurveType()) {
    case 3: WriteDatThreePointArc(line.vertices); return;
    case 5: WriteDatCentreArc(line.vertices); return;
    case 4: Path(points); return;
    default: break;
  }
  if (points.size() < 2) return;
  if (IsNearlyStraight(points, kStraightTolerance) != 0) {
    WriteDatLine(points.front(), points.back());
    return;
  }
  for (const TThreePointArc& piece : FitArcsAndLines(points, kFitTolerance)) WriteDatFittedPiece(piece);
}

void TDatWriter::Path(std::span<const TPointF> points) {
  // Starting at 1 gives one record fewer than points, and none for an empty or single-point path.
  for (std::size_t i = 1; i < points.size(); ++i) WriteDatLine(points[i - 1], points[i]);
}

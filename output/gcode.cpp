#include "output/gcode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "geometry/arcs.h"

namespace {

constexpr double kPiD = 3.14159265358979323846;
constexpr double kTwoPiD = 2 * kPiD;
// An arc that bulges more than half the code's step (a tenth) from its chord is never cut
// as that chord.
constexpr double kHalfStep = 0.05;
// An arc that bulges less than this from its chord is a straight piece: the chord is off
// by far less than the thousandths of I and K.
constexpr double kFlat = 1e-4;
// Halvings of one part at most. Only a part whose U or W is 0 is halved, and each halving
// quarters its sagitta, so 24 bring a quarter turn of any radius below half a step.
constexpr int kMaxHalvings = 24;
// Beyond this many tenths a value is no coordinate of a pattern.
constexpr double kMaxTenths = 1e12;

struct TPointD {
  double x = 0, y = 0;
};

// A point of the program's frame in whole tenths.
struct TTenths {
  long long x = 0, y = 0;
};

// Half away from zero to one decimal; never a negative zero.
double RoundTenth(double v) {
  const double r = std::round(v * 10.0) / 10.0;
  return r == 0.0 ? 0.0 : r;
}

// The tenth at or above v.
double CeilTenth(double v) { return std::ceil(v * 10.0 - 1e-9) / 10.0; }

double Tidy(double v) { return v == 0.0 ? 0.0 : v; }

// The angle brought into [0, 2π).
double Wrap(double a) {
  a = std::fmod(a, kTwoPiD);
  return a < 0 ? a + kTwoPiD : a;
}

// A stretch of the piece's circle: its exact ends, the angle of its start from the centre
// and its signed sweep (counter-clockwise on the page positive).
struct TArcPart {
  TPointD start, end;
  double angle = 0, sweep = 0;
};

// Writes the numbered lines of the pieces from the first piece's start, keeping the
// machine's position in rounded tenths.
class TGCodeWriter {
 public:
  explicit TGCodeWriter(TPointD origin) : origin_(origin) {}

  // The lines of one piece; false when a value cannot be written.
  bool Piece(const TGCodePiece& piece);
  // The summary line after the lines written.
  std::string Finish();

 private:
  bool Rounded(TPointD p, TTenths& out) const;
  TPointD At(double angle) const {
    return {centre_.x + radius_ * std::cos(angle), centre_.y + radius_ * std::sin(angle)};
  }
  TArcPart Share(const TArcPart& whole, int k, int parts) const;
  bool GCodeLine(const TArcPart& part, int halvings);
  bool Straight(TPointD end);
  void Emit(const char* line, TTenths end);

  TPointD origin_;
  TTenths at_;
  // The circle of the piece being written.
  TPointD centre_;
  double radius_ = 0;
  int number_ = 0;
  long long plus_ = 0, minus_ = 0;
  std::string out_;
};

bool TGCodeWriter::Rounded(TPointD p, TTenths& out) const {
  const double x = (origin_.x - p.x) * 10.0, y = (p.y - origin_.y) * 10.0;
  if (!(std::fabs(x) < kMaxTenths) || !(std::fabs(y) < kMaxTenths)) return false;
  // llround takes halves away from zero.
  out = {std::llround(x), std::llround(y)};
  return true;
}

// Part k of parts equal parts of whole; the first starts and the last ends exactly where
// whole does.
TArcPart TGCodeWriter::Share(const TArcPart& whole, int k, int parts) const {
  const double step = whole.sweep / parts;
  TArcPart p;
  p.angle = whole.angle + step * k;
  p.sweep = step;
  p.start = k == 0 ? whole.start : At(p.angle);
  p.end = k + 1 == parts ? whole.end : At(p.angle + step);
  return p;
}

void TGCodeWriter::Emit(const char* line, TTenths end) {
  const long long w = end.y - at_.y;
  (w > 0 ? plus_ : minus_) += w > 0 ? w : -w;
  at_ = end;
  out_ += line;
}

bool TGCodeWriter::Straight(TPointD end) {
  TTenths e;
  if (!Rounded(end, e)) return false;
  // A move that rounds to nothing in the unit written is left out.
  if (e.x == at_.x && e.y == at_.y) return true;
  char line[160];
  std::snprintf(line, sizeof line, "L%-3d G01 U%-7.1f W%-7.1f\n", ++number_, Tidy((e.x - at_.x) / 10.0),
                Tidy((e.y - at_.y) / 10.0));
  Emit(line, e);
  return true;
}

bool TGCodeWriter::GCodeLine(const TArcPart& part, int halvings) {
  TTenths e;
  if (!Rounded(part.end, e)) return false;
  const double u = (e.x - at_.x) / 10.0, w = (e.y - at_.y) / 10.0;
  if (u == 0 || w == 0) {
    const double sagitta = radius_ * (1 - std::cos(std::fabs(part.sweep) / 2));
    if (sagitta > kHalfStep && halvings < kMaxHalvings)
      return GCodeLine(Share(part, 0, 2), halvings + 1) && GCodeLine(Share(part, 1, 2), halvings + 1);
    return Straight(part.end);
  }
  // The centre in the frame, moved along the chord onto the bisector of the rounded start
  // (the machine's position) and end; I and K from the start.
  const double sx = at_.x / 10.0, sy = at_.y / 10.0;
  const double cx = origin_.x - centre_.x, cy = centre_.y - origin_.y;
  const double chord2 = u * u + w * w;
  const double along = ((cx - (sx + u / 2)) * u + (cy - (sy + w / 2)) * w) / chord2;
  const double i = cx - along * u - sx, k = cy - along * w - sy;
  if (!std::isfinite(i) || !std::isfinite(k) || !(std::fabs(i) < kMaxTenths) || !(std::fabs(k) < kMaxTenths))
    return false;
  // Of the thousandths around it, the one that the start and the end lie most nearly
  // equally far from.
  const double i0 = std::floor(i * 1000), k0 = std::floor(k * 1000);
  double bestI = 0, bestK = 0, bestGap = INFINITY;
  for (int a = 0; a < 2; ++a)
    for (int b = 0; b < 2; ++b) {
      const double ci = (i0 + a) / 1000, ck = (k0 + b) / 1000;
      const double gap = std::fabs(std::hypot(ci, ck) - std::hypot(ci - u, ck - w));
      if (gap < bestGap) bestI = ci, bestK = ck, bestGap = gap;
    }
  double r = RoundTenth(std::hypot(bestI, bestK));
  const double half = std::sqrt(chord2) / 2;
  if (r < half) r = CeilTenth(half);
  // Counter-clockwise on the page is clockwise in the mirrored frame: G02.
  const char g = part.sweep > 0 ? '2' : '3';
  char line[200];
  std::snprintf(line, sizeof line, "L%-3d G0%c U%-7.1f W%-7.1f I%-8.3f K%-9.3f R%-7.1f\n", ++number_, g, u, w,
                Tidy(bestI), Tidy(bestK), r);
  Emit(line, e);
  return true;
}

bool TGCodeWriter::Piece(const TGCodePiece& piece) {
  const TPointD s{piece.start.x, piece.start.y}, m{piece.middle.x, piece.middle.y}, e{piece.end.x, piece.end.y};
  for (const TPointD q : {s, m, e})
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) return false;
  if (piece.straight) return Straight(e);
  TCircleD circle;
  if (!PieceCircle(s.x, s.y, m.x, m.y, e.x, e.y, circle)) return Straight(e);
  centre_ = {circle.cx, circle.cy};
  radius_ = circle.r;
  TArcPart whole{s, e, std::atan2(s.y - centre_.y, s.x - centre_.x), 0};
  // The sweep from the start past the middle to the end; an end in the start's direction
  // is a whole turn, counter-clockwise unless the middle says otherwise.
  double ccw = Wrap(std::atan2(e.y - centre_.y, e.x - centre_.x) - whole.angle);
  if (ccw == 0) ccw = kTwoPiD;
  const double middle = Wrap(std::atan2(m.y - centre_.y, m.x - centre_.x) - whole.angle);
  whole.sweep = middle < ccw ? ccw : ccw - kTwoPiD;
  if (radius_ * (1 - std::cos(std::min(std::fabs(whole.sweep), kPiD) / 2)) < kFlat) return Straight(e);
  // Equal parts of at most a quarter turn.
  const int parts = std::max(1, static_cast<int>(std::ceil(std::fabs(whole.sweep) / (kPiD / 2) - 1e-9)));
  for (int k = 0; k < parts; ++k)
    if (!GCodeLine(Share(whole, k, parts), 0)) return false;
  return true;
}

std::string TGCodeWriter::Finish() {
  char line[160];
  std::snprintf(line, sizeof line, "\nW+ = %.1f   W- = %.1f", plus_ / 10.0, minus_ / 10.0);
  return out_ + line;
}

}  // namespace

bool GCodeProgram(std::span<const TGCodePiece> pieces, std::string& text) {
  text.clear();
  if (pieces.empty()) {
    text = "\nW+ = 0.0   W- = 0.0";
    return true;
  }
  const TGCodePoint o = pieces.front().start;
  if (!std::isfinite(o.x) || !std::isfinite(o.y)) return false;
  TGCodeWriter writer({o.x, o.y});
  for (const TGCodePiece& p : pieces)
    if (!writer.Piece(p)) return false;
  text = writer.Finish();
  return true;
}

#include "output/gcode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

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
  const TThreePointArc& a = piece.arc;
  for (const TPointF q : {a.start, a.middle, a.end})
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) return false;
  const TPointD s{a.start.x, a.start.y}, m{a.middle.x, a.middle.y}, e{a.end.x, a.end.y};
  if (piece.straight) return Straight(e);
  TArcPart whole{s, e, 0, 0};
  const bool round = s.x == e.x && s.y == e.y;
  if (round) {
    // Round from the start through the middle and back: the circle over that diameter, a
    // turn counter-clockwise (three points tell no way round).
    if (m.x == s.x && m.y == s.y) return Straight(e);
    centre_ = {(s.x + m.x) / 2, (s.y + m.y) / 2};
    radius_ = std::hypot(s.x - m.x, s.y - m.y) / 2;
    whole.sweep = kTwoPiD;
  } else {
    // The circle through the three points, relative to the start.
    const double bx = m.x - s.x, by = m.y - s.y, cx = e.x - s.x, cy = e.y - s.y;
    const double det = 2 * (bx * cy - by * cx);
    if (det == 0) return Straight(e);
    const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    centre_ = {s.x + (cy * b2 - by * c2) / det, s.y + (bx * c2 - cx * b2) / det};
    radius_ = std::hypot(s.x - centre_.x, s.y - centre_.y);
    if (!std::isfinite(radius_)) return Straight(e);
    const double start = std::atan2(s.y - centre_.y, s.x - centre_.x);
    const double ccw = Wrap(std::atan2(e.y - centre_.y, e.x - centre_.x) - start);
    const double middle = Wrap(std::atan2(m.y - centre_.y, m.x - centre_.x) - start);
    whole.sweep = middle < ccw ? ccw : ccw - kTwoPiD;
  }
  whole.angle = std::atan2(s.y - centre_.y, s.x - centre_.x);
  if (radius_ * (1 - std::cos(std::min(std::fabs(whole.sweep), kPiD) / 2)) < kFlat) return Straight(e);
  // A whole circle in the halves that meet at its middle; any other arc past half a turn
  // in equal parts of at most a quarter.
  const double span = std::fabs(whole.sweep);
  const int parts = round ? 2 : span > kPiD ? static_cast<int>(std::ceil(span / (kPiD / 2) - 1e-9)) : 1;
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
  const TPointF o = pieces.front().arc.start;
  if (!std::isfinite(o.x) || !std::isfinite(o.y)) return false;
  TGCodeWriter writer({o.x, o.y});
  for (const TGCodePiece& p : pieces)
    if (!writer.Piece(p)) return false;
  text = writer.Finish();
  return true;
}

#include "output/gcode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "geometry/arcs.h"

namespace {

constexpr float kHalfTurnSlack = 1e-3f;

// Half away from zero to one decimal; never a negative zero.
double RoundTenth(double v) {
  const double r = std::round(v * 10.0) / 10.0;
  return r == 0.0 ? 0.0 : r;
}

// The tenth at or above v.
double CeilTenth(double v) { return std::ceil(v * 10.0 - 1e-9) / 10.0; }

double Tidy(double v) { return v == 0.0 ? 0.0 : v; }

// The numbered line of one piece, its W added to plus or minus; false when a value is not
// a finite number.
bool GCodeLine(const TGCodePiece& p, int number, double& plus, double& minus, std::string& out) {
  char line[160];
  const TThreePointArc& a = p.arc;
  for (const TPointF q : {a.start, a.middle, a.end})
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) return false;
  // In the program's frame the start is the origin and the end is (U, W).
  const double u = static_cast<double>(a.start.x) - a.end.x;
  const double w = static_cast<double>(a.end.y) - a.start.y;
  TPointF centre;
  const float radius = p.straight ? 0.0f : CircleFrom3Points(a.start, a.middle, a.end, centre);
  const double ur = RoundTenth(u);
  const double wr = RoundTenth(w);
  if (p.straight || ur == 0 || wr == 0 || !(radius > 0) || !std::isfinite(radius)) {
    std::snprintf(line, sizeof line, "L%-3d G01 U%-7.1f W%-7.1f\n", number, Tidy(u), Tidy(w));
    (w > 0 ? plus : minus) += std::fabs(w);
    out += line;
    return true;
  }
  const double chord = std::hypot(ur, wr);
  double r = RoundTenth(radius);
  if (r < chord / 2) r = CeilTenth(chord / 2);
  // The circle of radius r through (0, 0) and (ur, wr) whose centre lies on the side of
  // the true one (in the program's frame, x mirrored).
  const double tx = static_cast<double>(a.start.x) - centre.x;
  const double ty = static_cast<double>(centre.y) - a.start.y;
  // U and W are not 0 here, so the chord is not either.
  const double mx = ur / 2, my = wr / 2;
  const double nx = -wr / chord, ny = ur / chord;
  const double h = std::sqrt(std::max(0.0, r * r - chord * chord / 4));
  const double side = (tx - mx) * nx + (ty - my) * ny >= 0 ? 1.0 : -1.0;
  const double ci = mx + side * h * nx;
  const double ck = my + side * h * ny;
  if (!std::isfinite(ci) || !std::isfinite(ck) || !std::isfinite(r)) return false;
  // Counter-clockwise on the page is clockwise in the mirrored frame: G02.
  const double turn = (static_cast<double>(a.middle.x) - a.start.x) * (static_cast<double>(a.end.y) - a.middle.y) -
                      (static_cast<double>(a.middle.y) - a.start.y) * (static_cast<double>(a.end.x) - a.middle.x);
  const char g = turn > 0 ? '2' : '3';
  std::snprintf(line, sizeof line, "L%-3d G0%c U%-7.1f W%-7.1f I%-8.3f K%-9.3f R%-7.1f\n", number, g, Tidy(ur),
                Tidy(wr), Tidy(std::round(ci * 1000) / 1000), Tidy(std::round(ck * 1000) / 1000), r);
  (wr > 0 ? plus : minus) += std::fabs(wr);
  out += line;
  return true;
}

// Whether the arc's U or W rounds to 0, which would make its line a straight move.
bool RoundsStraight(const TThreePointArc& a) {
  return RoundTenth(static_cast<double>(a.start.x) - a.end.x) == 0 ||
         RoundTenth(static_cast<double>(a.end.y) - a.start.y) == 0;
}

// The arcs a piece is written as. A piece of more than half a turn goes in parts of at most
// a quarter turn (rounding R moves the centre of an arc near half a turn far off its true
// place), one part more when a part would come out straight; any other piece as it is.
std::vector<TGCodePiece> WrittenPieces(const TGCodePiece& p) {
  const float sweep = p.straight ? 0.0f : std::fabs(ThreePointSweep(p.arc));
  // A hair over half a turn is a half still: float sweeps of true semicircles land there.
  if (!(sweep > kPi + kHalfTurnSlack)) return {p};
  const int n = static_cast<int>(std::ceil(sweep / (kPi / 2) - kHalfTurnSlack));
  std::vector<TThreePointArc> parts = SplitArc(p.arc, n);
  if (std::any_of(parts.begin(), parts.end(), RoundsStraight)) parts = SplitArc(p.arc, n + 1);
  std::vector<TGCodePiece> out;
  for (const TThreePointArc& a : parts) out.push_back({a, false});
  return out;
}

}  // namespace

bool GCodeProgram(std::span<const TGCodePiece> pieces, std::string& text) {
  text.clear();
  std::string out;
  double plus = 0, minus = 0;
  int number = 0;
  for (const TGCodePiece& piece : pieces)
    for (const TGCodePiece& p : WrittenPieces(piece))
      if (!GCodeLine(p, ++number, plus, minus, out)) return false;
  char line[160];
  std::snprintf(line, sizeof line, "\nW+ = %.1f   W- = %.1f", Tidy(plus), Tidy(minus));
  out += line;
  text = std::move(out);
  return true;
}


#include "tests/support/machine_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Rounding to a tenth moves a point at most this far: half a tenth in x and in y.
constexpr double kRoundingAllowance = 0.0708;
// Points measured along each quarter turn of an arc line and along each straight line.
constexpr int kSamplesPerQuarter = 16;
constexpr int kSamplesPerStraight = 16;

// The angle brought into [0, 2π).
double Wrap(double a) {
  a = std::fmod(a, kTwoPi);
  return a < 0 ? a + kTwoPi : a;
}

// Samples the arc about (cx, cy) from (x, y) through turn to (ex, ey), the radius going
// evenly from the start's distance to the end's.
template <class Measure>
void SampleArc(double x, double y, double ex, double ey, double cx, double cy, double turn, Measure measure) {
  const double r0 = std::hypot(x - cx, y - cy), r1 = std::hypot(ex - cx, ey - cy);
  const double a0 = std::atan2(y - cy, x - cx);
  const int samples = kSamplesPerQuarter * static_cast<int>(std::ceil(std::fabs(turn) / (kTwoPi / 4)));
  for (int j = 1; j <= samples; ++j) {
    const double t = static_cast<double>(j) / samples;
    const double a = a0 + turn * t, rr = r0 + (r1 - r0) * t;
    measure(cx + rr * std::cos(a), cy + rr * std::sin(a));
  }
}

// The turn from the direction of (x, y) to that of (ex, ey) about (cx, cy): clockwise
// (negative) or counter-clockwise, a whole turn when they agree.
double Turn(double x, double y, double ex, double ey, double cx, double cy, bool clockwise) {
  const double a0 = std::atan2(y - cy, x - cx), a1 = std::atan2(ey - cy, ex - cx);
  const double turn = clockwise ? -Wrap(a0 - a1) : Wrap(a1 - a0);
  return turn != 0 ? turn : clockwise ? -kTwoPi : kTwoPi;
}

}  // namespace

double TTrueArc::X(double angle) const { return cx + radius * std::cos(angle); }
double TTrueArc::Y(double angle) const { return cy + radius * std::sin(angle); }

double TTrueArc::Distance(double x, double y) const {
  const double fromCircle = std::fabs(std::hypot(x - cx, y - cy) - radius);
  const double span = std::fabs(sweep);
  if (span >= kTwoPi - 1e-12) return fromCircle;
  const double angle = std::atan2(y - cy, x - cx);
  const double along = sweep >= 0 ? Wrap(angle - start) : Wrap(start - angle);
  if (along <= span) return fromCircle;
  const double end = start + sweep;
  return std::min(std::hypot(x - X(start), y - Y(start)), std::hypot(x - X(end), y - Y(end)));
}

double TTrueArc::ChordSagitta(double ax, double ay, double bx, double by, double allow) const {
  const double turn = std::fabs(std::remainder(std::atan2(by - cy, bx - cx) - std::atan2(ay - cy, ax - cx), kTwoPi));
  const double shrunk = std::max(0.0, turn - 2 * allow / radius);
  return radius * (1 - std::cos(shrunk / 2));
}

TTrueArc ArcThrough(double sx, double sy, double mx, double my, double ex, double ey, bool counterClockwise) {
  const double bx = mx - sx, by = my - sy, cx = ex - sx, cy = ey - sy;
  const double det = 2 * (bx * cy - by * cx), b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
  TTrueArc a;
  a.cx = sx + (cy * b2 - by * c2) / det;
  a.cy = sy + (bx * c2 - cx * b2) / det;
  a.radius = std::hypot(sx - a.cx, sy - a.cy);
  a.start = std::atan2(sy - a.cy, sx - a.cx);
  const double ccw = Wrap(std::atan2(ey - a.cy, ex - a.cx) - a.start);
  a.sweep = counterClockwise ? ccw : ccw - kTwoPi;
  return a;
}

TMachineRun RunGCode(const std::string& program, const TTrueArc& arc, TCentreBy by) {
  return RunGCode(program, arc, arc.X(arc.start), arc.Y(arc.start), by);
}

std::vector<std::pair<double, double>> TMachineRun::Cut(double step) const {
  std::vector<std::pair<double, double>> out;
  if (moves.empty()) return out;
  out.emplace_back(moves.front().x0, moves.front().y0);
  for (const TCutMove& m : moves) {
    const double r0 = std::hypot(m.x0 - m.cx, m.y0 - m.cy), r1 = std::hypot(m.x1 - m.cx, m.y1 - m.cy);
    const double length = m.arc ? std::fabs(m.turn) * std::max(r0, r1) : std::hypot(m.x1 - m.x0, m.y1 - m.y0);
    const int n = std::max(1, static_cast<int>(std::ceil(length / step)));
    const double a0 = std::atan2(m.y0 - m.cy, m.x0 - m.cx);
    for (int j = 1; j <= n; ++j) {
      const double t = static_cast<double>(j) / n;
      if (!m.arc) {
        out.emplace_back(m.x0 + (m.x1 - m.x0) * t, m.y0 + (m.y1 - m.y0) * t);
      } else {
        const double a = a0 + m.turn * t, rr = r0 + (r1 - r0) * t;
        out.emplace_back(m.cx + rr * std::cos(a), m.cy + rr * std::sin(a));
      }
    }
  }
  return out;
}

double TMachineRun::DistanceToCut(double x, double y) const {
  double best = INFINITY;
  for (const TCutMove& m : moves) {
    if (!m.arc) {
      const double dx = m.x1 - m.x0, dy = m.y1 - m.y0, len2 = dx * dx + dy * dy;
      const double t = len2 > 0 ? std::clamp(((x - m.x0) * dx + (y - m.y0) * dy) / len2, 0.0, 1.0) : 0.0;
      best = std::min(best, std::hypot(x - m.x0 - t * dx, y - m.y0 - t * dy));
      continue;
    }
    // Within the turn, the distance from the radius there; else from the nearer end.
    const double a0 = std::atan2(m.y0 - m.cy, m.x0 - m.cx);
    const double along = m.turn >= 0 ? Wrap(std::atan2(y - m.cy, x - m.cx) - a0) : Wrap(a0 - std::atan2(y - m.cy, x - m.cx));
    const double span = std::fabs(m.turn);
    if (along <= span) {
      const double r0 = std::hypot(m.x0 - m.cx, m.y0 - m.cy), r1 = std::hypot(m.x1 - m.cx, m.y1 - m.cy);
      const double rr = r0 + (r1 - r0) * (span > 0 ? along / span : 0);
      best = std::min(best, std::fabs(std::hypot(x - m.cx, y - m.cy) - rr));
    }
    best = std::min({best, std::hypot(x - m.x0, y - m.y0), std::hypot(x - m.x1, y - m.y1)});
  }
  return best;
}

TMachineRun RunGCode(const std::string& program, const TTrueArc& arc, double x0, double y0, TCentreBy by) {
  TMachineRun run;
  bool allRead = true;
  std::string line;
  // The machine's position in its own frame: x mirrored, from the program's start.
  double x = 0, y = 0;
  auto pageX = [&](double fx) { return x0 - fx; };
  auto pageY = [&](double fy) { return y0 + fy; };
  double angle = std::atan2(y0 - arc.cy, x0 - arc.cx);
  auto measure = [&](double fx, double fy) {
    const double px = pageX(fx), py = pageY(fy);
    const double d = arc.Distance(px, py);
    if (d > run.path) {
      run.path = d;
      run.worst = line;
    }
    const double a = std::atan2(py - arc.cy, px - arc.cx);
    run.turned += std::remainder(a - angle, kTwoPi);
    angle = a;
  };
  measure(0, 0);
  std::istringstream in(program);
  while (std::getline(in, line)) {
    if (line.empty() || line[0] != 'L') continue;
    int number = 0, g = 0;
    double u = 0, w = 0, i = 0, k = 0, r = 0;
    const int got = std::sscanf(line.c_str(), "L%d G0%d U%lf W%lf I%lf K%lf R%lf", &number, &g, &u, &w, &i, &k, &r);
    if (got < 4 || g < 1 || g > 3 || (g != 1 && got < 7)) {
      allRead = false;
      continue;
    }
    ++run.lines;
    const double ex = x + u, ey = y + w;
    TCutMove move{g != 1, pageX(x), pageY(y), pageX(ex), pageY(ey)};
    if (g == 1) {
      ++run.straight;
      for (int j = 1; j <= kSamplesPerStraight; ++j) {
        const double t = static_cast<double>(j) / kSamplesPerStraight;
        measure(x + u * t, y + w * t);
      }
      run.flatSagitta = std::max(run.flatSagitta, arc.ChordSagitta(pageX(x), pageY(y), pageX(ex), pageY(ey),
                                                                   kRoundingAllowance));
    } else {
      double cx = x + i, cy = y + k;
      if (by == TCentreBy::kR) {
        // On the bisector, to the left of the chord for G03 and to the right for G02.
        const double chord = std::hypot(u, w);
        const double h = std::sqrt(std::max(0.0, r * r - chord * chord / 4)) * (g == 3 ? 1 : -1);
        cx = x + u / 2 - h * w / chord;
        cy = y + w / 2 + h * u / chord;
      }
      const double r0 = std::hypot(x - cx, y - cy), r1 = std::hypot(ex - cx, ey - cy);
      run.centreGap = std::max(run.centreGap, std::fabs(r0 - r1));
      run.radiusGap = std::max(run.radiusGap, std::fabs(r - r0));
      // G02 clockwise, G03 counter-clockwise.
      const double turn = Turn(x, y, ex, ey, cx, cy, g == 2);
      SampleArc(x, y, ex, ey, cx, cy, turn, measure);
      // On the page, whose x runs against the machine's, the turn is the other way.
      move.cx = pageX(cx);
      move.cy = pageY(cy);
      move.turn = -turn;
    }
    run.moves.push_back(move);
    x = ex;
    y = ey;
  }
  run.read = allRead && run.lines > 0;
  const double end = arc.start + arc.sweep;
  run.end = std::hypot(pageX(x) - arc.X(end), pageY(y) - arc.Y(end));
  run.closing = std::hypot(x, y);
  return run;
}

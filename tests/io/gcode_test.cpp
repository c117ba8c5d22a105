// The G-code writer: arcs and straight moves as numbered lines, and the summary.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "output/gcode.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// One parsed line of a G-code program.
struct TCode {
  int g = 0;
  double u = 0, w = 0, i = 0, k = 0, r = 0;
};

std::vector<TCode> Parse(const std::string& text) {
  std::vector<TCode> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] != 'L') continue;
    TCode c;
    if (std::sscanf(line.c_str(), "L%*d G0%d U%lf W%lf I%lf K%lf R%lf", &c.g, &c.u, &c.w, &c.i, &c.k, &c.r) < 3)
      continue;
    out.push_back(c);
  }
  return out;
}

TGCodePiece Arc(TPointF s, TPointF m, TPointF e) { return {{s, m, e}, false}; }

// The arc through the angles a0, (a0 + a1) / 2, a1 of a circle, in mm.
TGCodePiece CircleArc(TPointF c, float r, double a0, double a1) {
  auto at = [&](double a) { return TPointF{c.x + r * static_cast<float>(std::cos(a)), c.y + r * static_cast<float>(std::sin(a))}; };
  return Arc(at(a0), at((a0 + a1) / 2), at(a1));
}

TEST(GCodeProgram, EveryArcsCentreLiesAtItsRadiusFromStartAndEnd) {
  struct Row {
    const char* name;
    TGCodePiece piece;
    int g;
    std::size_t lines;
  } rows[] = {
      {"60 degrees of radius 10, counter-clockwise", CircleArc({3, 4}, 10, 0, kPi / 3), 2, 1},
      {"the same clockwise", CircleArc({3, 4}, 10, kPi / 3, 0), 3, 1},
      {"270 degrees, in three quarters", CircleArc({0, 0}, 12.34f, 0.1, 0.1 + 1.5 * kPi), 2, 3},
      // The radius 5.04 rounds to 5.0, below half the rounded chord (10.1, 0.5): asin would
      // be given more than 1.
      {"a semicircle whose rounded radius is short", CircleArc({0, 0}, 5.04f, kPi + 0.05, 0.05), 3, 1},
      {"a tiny arc", CircleArc({50, 50}, 0.3f, 0, 2), 2, 1},
      {"all but a hair of a circle, from its top", CircleArc({0, 0}, 40, kPi / 2, kPi / 2 - 1.9999 * kPi), 3, 4},
      // Quarters from 45 degrees would end straight below and above: fifths.
      {"all but a hair of a circle, from 45 degrees", CircleArc({0, 0}, 40, kPi / 4, kPi / 4 + 1.9999 * kPi), 2, 5},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string text;
    ASSERT_TRUE(GCodeProgram(std::span(&r.piece, 1), text));
    EXPECT_EQ(text.find("nan"), std::string::npos);
    const std::vector<TCode> codes = Parse(text);
    ASSERT_EQ(codes.size(), r.lines);
    double u = 0, w = 0;
    for (const TCode& c : codes) {
      EXPECT_EQ(c.g, r.g);
      // The reader's start is (0, 0), its end (U, W) and its centre (I, K).
      EXPECT_NEAR(std::hypot(c.i, c.k), c.r, 0.01);
      EXPECT_NEAR(std::hypot(c.i - c.u, c.k - c.w), c.r, 0.01);
      u += c.u;
      w += c.w;
    }
    EXPECT_NEAR(u, r.piece.arc.start.x - r.piece.arc.end.x, 0.051 * static_cast<double>(r.lines));
    EXPECT_NEAR(w, r.piece.arc.end.y - r.piece.arc.start.y, 0.051 * static_cast<double>(r.lines));
  }
}

TEST(GCodeProgram, AnArcWhoseRoundedUOrWIsZeroIsAStraightLine) {
  struct Row {
    const char* name;
    TGCodePiece piece;
    const char* line;
  } rows[] = {
      {"a semicircle over a chord along x", Arc({0, 0}, {10, 10}, {20, 0}), "L1   G01 U-20.0   W0.0    \n"},
      {"a semicircle over a chord along y", Arc({0, 0}, {10, 10}, {0, 20}), "L1   G01 U0.0     W20.0   \n"},
      // W is 0.04 before rounding: unrounded it still prints 0.0.
      {"W rounding to 0", Arc({0, 0}, {10, 10.02f}, {20, 0.04f}), "L1   G01 U-20.0   W0.0    \n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string text;
    ASSERT_TRUE(GCodeProgram(std::span(&r.piece, 1), text));
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), r.line);
  }
}

TEST(GCodeProgram, ASixtyDegreeArcOfRadiusTenHasItsTrueCentre) {
  const TGCodePiece p = CircleArc({0, 0}, 10, 0, kPi / 3);
  std::string text;
  ASSERT_TRUE(GCodeProgram(std::span(&p, 1), text));
  // Start (10, 0) and centre (0, 0): the mirrored offset is (10, 0), moved a little to
  // the circle of R 10.0 through the rounded end (5.0, 8.7).
  EXPECT_EQ(text, "L1   G02 U5.0     W8.7     I10.000   K0.040     R10.0   \n\nW+ = 8.7   W- = 0.0");
}

TEST(GCodeProgram, StraightPiecesAndTheSummary) {
  const TGCodePiece pieces[] = {{{{0, 0}, {0, 0}, {10, 5}}, true}, {{{10, 5}, {10, 5}, {12.25f, -1}}, true}};
  std::string text;
  ASSERT_TRUE(GCodeProgram(pieces, text));
  EXPECT_EQ(text, "L1   G01 U-10.0   W5.0    \nL2   G01 U-2.2    W-6.0   \n\nW+ = 5.0   W- = 6.0");
  const TGCodePiece bad = Arc({0, 0}, {std::nanf(""), 1}, {2, 0});
  EXPECT_FALSE(GCodeProgram(std::span(&bad, 1), text));
  EXPECT_TRUE(text.empty());
}

}  // namespace

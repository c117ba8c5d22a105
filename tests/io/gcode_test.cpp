// The G-code writer: arcs and straight moves as numbered lines and the summary, run as a
// machine runs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "output/gcode.h"
#include "tests/support/machine_run.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

TGCodePiece Arc(TGCodePoint s, TGCodePoint m, TGCodePoint e) { return {s, m, e, false}; }

// The three-point piece of the true arc (in mm) as the document gives it: its points in
// float in the model's 0.01 mm, brought to mm in double.
TGCodePiece PieceOf(const TTrueArc& a) {
  auto at = [&](double angle) {
    const float x = static_cast<float>(a.X(angle) * 100), y = static_cast<float>(a.Y(angle) * 100);
    return TGCodePoint{x / 100.0, y / 100.0};
  };
  return Arc(at(a.start), at(a.start + a.sweep / 2), at(a.start + a.sweep));
}

std::string Program(const TGCodePiece& piece) {
  std::string text;
  EXPECT_TRUE(GCodeProgram(std::span(&piece, 1), text));
  return text;
}

// Single arcs of 1, 40 and 5000 mm from every half degree, both ways round, in mm, run once
// by I and K and once by R: sweeps from a quarter to all but a ten-thousandth of a degree of
// a circle, those near a half turn above all (the slack of float sweeps is 180.057
// degrees), and those whose ends lie a few float steps apart. Measured against the true arc.
TEST(GCodeMachineRun, SingleArcsAreCutTrueToTheDrawingByIKAndByR) {
  const double radii[] = {1, 40, 5000};
  const double sweeps[] = {90, 135, 170, 179.5, 179.99, 180, 180.03, 180.057, 181, 270, 345, 359.9, 359.99, 359.999,
                           359.9999};
  struct Worst {
    const char* what;
    double limit;
    double value = 0;
    std::string where;
  } worst[] = {{"path from the arc", 0.15, 0, {}},
               {"start and end from the centre", 0.01, 0, {}},
               {"end from the true end", 0.1, 0, {}},
               {"sagitta cut straight", 0.05, 0, {}},
               {"R from the centre, or up to half the chord", 0.102, 0, {}},
               {"length of arc not cut, or cut over", 0.1, 0, {}},
               {"path from the arc, by R", 0.15, 0, {}},
               {"end from the true end, by R", 0.1, 0, {}}};
  int unread = 0;
  for (const double r : radii)
    for (const double sweep : sweeps)
      for (int half = 0; half < 720; ++half)
        for (const double way : {1.0, -1.0}) {
          const TTrueArc arc{123.45, -67.89, r, half * kPi / 360, way * sweep * kPi / 180};
          const std::string text = Program(PieceOf(arc));
          const TMachineRun run = RunGCode(text, arc);
          const TMachineRun byR = RunGCode(text, arc, TCentreBy::kR);
          unread += !run.read;
          // Ends within a hundredth of each other may tell no way round: a whole turn either
          // way is the arc then.
          double turned = std::fabs(run.turned - arc.sweep) * r;
          if (r * (2 * kPi - std::fabs(arc.sweep)) <= 0.01)
            turned = std::min(turned, std::fabs(std::fabs(run.turned) - 2 * kPi) * r);
          const double found[] = {run.path,      run.centreGap, run.end,  run.flatSagitta,
                                  run.radiusGap, turned,        byR.path, byR.end};
          for (int k = 0; k < 8; ++k)
            if (found[k] > worst[k].value) {
              worst[k].value = found[k];
              worst[k].where = "R " + std::to_string(r) + ", " + std::to_string(way * sweep) + " degrees from " +
                               std::to_string(half / 2.0) + ":\n" + text;
            }
        }
  EXPECT_EQ(unread, 0);
  for (const Worst& w : worst) EXPECT_LE(w.value, w.limit) << w.what << " at " << w.where;
}

TEST(GCodeMachineRun, AnArcThatRoundsStraightIsSplitUnlessItIsFlat) {
  // The half circle over a level chord goes in two quarters about its true centre.
  EXPECT_EQ(Program(Arc({0, 0}, {10, 10}, {20, 0})),
            "L1   G03 U-10.0   W10.0    I-10.000  K0.000     R10.0   \n"
            "L2   G03 U-10.0   W-10.0   I0.000    K-10.000   R10.0   \n"
            "\nW+ = 10.0   W- = 10.0");
  // Bulging no more than half a step, it is its chord.
  EXPECT_EQ(Program(Arc({0, 0}, {10, 0.04f}, {20, 0})), "L1   G01 U-20.0   W0.0    \n\nW+ = 0.0   W- = 0.0");
  struct Row {
    const char* name;
    TGCodePiece piece;
    TTrueArc arc;
  } rows[] = {
      {"a half circle over a chord along y", Arc({0, 0}, {10, 10}, {0, 20}), {0, 10, 10, -kPi / 2, kPi}},
      // Its three points tell no way round: counter-clockwise, as sweeps are counted.
      {"a whole circle given by its start, the far side and its start again", Arc({0, 0}, {20, 0}, {0, 0}),
       {10, 0, 10, kPi, 2 * kPi}},
      {"an arc a hair past a half turn", PieceOf({5, 5, 40, kPi / 2, kPi + 0.0009}), {5, 5, 40, kPi / 2, kPi + 0.0009}},
      // Ends a float step apart, the middle across: the circle over that diameter.
      {"a circle whose ends lie a hair apart", Arc({0, 0}, {20, 0}, {0, 1e-6}), {10, 0, 10, kPi, 2 * kPi - 1e-7}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string text = Program(r.piece);
    const TMachineRun run = RunGCode(text, r.arc);
    ASSERT_TRUE(run.read) << text;
    EXPECT_EQ(run.straight, 0) << text;
    EXPECT_LE(run.path, 0.15) << text;
    EXPECT_LE(run.centreGap, 0.01) << text;
    EXPECT_LE(run.end, 0.1) << text;
    EXPECT_NEAR(run.turned, r.arc.sweep, 0.01) << text;
  }
}

TEST(GCodeMachineRun, IncrementsAreTakenBetweenRoundedPointsSoRoundingDoesNotAddUp) {
  // Steps of 0.04 each round to 0 on their own; 25 of them go 1.0 in all, in ten moves of a
  // tenth: the steps that leave the rounded point where it was are no lines.
  std::vector<TGCodePiece> pieces;
  for (int i = 0; i < 25; ++i) {
    const TGCodePoint a{0.04 * i, 0.04 * i};
    const TGCodePoint b{0.04 * (i + 1), 0.04 * (i + 1)};
    pieces.push_back({a, a, b, true});
  }
  std::string text;
  ASSERT_TRUE(GCodeProgram(pieces, text));
  // Only where it ends counts here.
  const TMachineRun run = RunGCode(text, {0, 0, 1, 0, 0}, 0, 0);
  EXPECT_EQ(run.lines, 10) << text;
  EXPECT_NEAR(run.closing, std::hypot(1.0, 1.0), 1e-9);
  EXPECT_NE(text.find("W+ = 1.0   W- = 0.0"), std::string::npos);
  EXPECT_NE(text.find("L10  G01 U-0.1    W0.1    \n\n"), std::string::npos) << text;
  // A tiny arc and a short step that round to nothing between two moves: numbered on.
  const TGCodePiece tiny[] = {{{0, 0}, {0, 0}, {2, 0}, true},
                              {{2, 0}, {2.02, 0.01}, {2.03, 0}, false},
                              {{2.03, 0}, {2.03, 0}, {2.04, 0.02}, true},
                              {{2.04, 0.02}, {2.04, 0.02}, {2.04, 1}, true}};
  ASSERT_TRUE(GCodeProgram(tiny, text));
  EXPECT_EQ(text, "L1   G01 U-2.0    W0.0    \nL2   G01 U0.0     W1.0    \n\nW+ = 1.0   W- = 0.0");
  // Halves are rounded away from zero, and the summary adds the W written.
  const TGCodePiece straight[] = {{{0, 0}, {0, 0}, {10, 5}, true}, {{10, 5}, {10, 5}, {12.25, -1}, true}};
  ASSERT_TRUE(GCodeProgram(straight, text));
  EXPECT_EQ(text, "L1   G01 U-10.0   W5.0    \nL2   G01 U-2.3    W-6.0   \n\nW+ = 5.0   W- = 6.0");
  const TGCodePiece bad = Arc({0, 0}, {std::nan(""), 1}, {2, 0});
  EXPECT_FALSE(GCodeProgram(std::span(&bad, 1), text));
  EXPECT_TRUE(text.empty());
}

}  // namespace

// The G-code of 看程序 run as a machine runs it, measured against the arc it was written
// for. The machine moves by increments (U along its x, which runs against the page's x, W
// along y) from where the previous line ended; G02 turns clockwise and G03
// counter-clockwise in that frame about the centre (I, K) taken from the line's start, or,
// as many controllers do when a line gives both, about the centre that R gives: on the
// perpendicular bisector of the line's start and end, R from both, on the side that makes
// the arc the shorter one. It cuts the circle of the start's distance from the centre and
// goes to the programmed end.
#pragma once

#include <string>
#include <utility>
#include <vector>

// A true arc on the page (y up): centre, radius, the angle of its start and its signed
// sweep (counter-clockwise positive; ±2π a whole circle).
struct TTrueArc {
  double cx = 0, cy = 0, radius = 0;
  double start = 0, sweep = 0;

  double X(double angle) const;
  double Y(double angle) const;
  // The distance of (x, y) from the arc: from its circle where the point lies within the
  // sweep as seen from the centre, else from the nearer end.
  double Distance(double x, double y) const;
  // The sagitta on the true circle of the stretch between the points nearest to a and b
  // (angles from the centre), after allow is taken off each end: how far a straight cut
  // between them strays from the circle beyond what rounding its ends explains.
  double ChordSagitta(double ax, double ay, double bx, double by, double allow) const;
};

// The arc through three points, counter-clockwise or clockwise from the first to the last.
TTrueArc ArcThrough(double sx, double sy, double mx, double my, double ex, double ey, bool counterClockwise);

// Where a controller takes an arc line's centre from.
enum class TCentreBy { kIK, kR };

// One move of the machine on the page: straight from (x0, y0) to (x1, y1), or an arc about
// (cx, cy) turning by turn (counter-clockwise on the page positive), its radius going evenly
// from the start's distance to the end's.
struct TCutMove {
  bool arc = false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double cx = 0, cy = 0, turn = 0;
};

// What a run found, in the program's length unit.
struct TMachineRun {
  bool read = false;          // every numbered line read, and at least one
  int lines = 0;
  int straight = 0;           // G01 lines
  double path = 0;            // farthest the cut strays from the true arc
  double centreGap = 0;       // largest | |C - S| - |C - E| | of an arc line
  double radiusGap = 0;       // largest |R - |C - S|| of an arc line
  double end = 0;             // distance of where the machine stops from the arc's end
  double closing = 0;         // distance of where the machine stops from where it started
  double turned = 0;          // signed angle the cut turns about the arc's centre
  double flatSagitta = 0;     // largest ChordSagitta of a G01 line (its ends allowed half a
                              // step each way)
  std::string worst;          // the line whose cut strays farthest
  std::vector<TCutMove> moves;

  // The points of the cut at most step apart along each move, from the start to the end.
  std::vector<std::pair<double, double>> Cut(double step) const;
  // How far (x, y) lies from the cut.
  double DistanceToCut(double x, double y) const;
};

// Runs the program from (x0, y0) on the page (in the program's unit) and measures it
// against the arc; the second form starts at the arc's start.
TMachineRun RunGCode(const std::string& program, const TTrueArc& arc, double x0, double y0,
                     TCentreBy by = TCentreBy::kIK);
TMachineRun RunGCode(const std::string& program, const TTrueArc& arc, TCentreBy by = TCentreBy::kIK);

// The G-code program of the clicked line's fitted pieces (看程序).
//
// The program's frame is the page mirrored in x with its origin at the first piece's start:
// a point p is at (S.x - p.x, p.y - S.y). Every point a line ends on is rounded there to a
// tenth of the length unit (halves away from zero), and U and W are the differences of
// those rounded points, so rounding never adds up and a closed line ends where it started.
#pragma once

#include <span>
#include <string>

#include "geometry/types.h"

// One piece of a fitted polyline, in the length unit: an arc through start, middle and end,
// or a straight piece.
struct TGCodePiece {
  TThreePointArc arc;
  bool straight = false;
};

// The G-code program of the pieces: numbered lines and the summary line of the W written.
// A straight piece, or three points on a line, gives G01. An arc is written so that the
// machine cuts it as drawn:
// - start = end, the middle elsewhere, is the whole circle over that diameter, in two
//   halves counter-clockwise; any other arc of more than half a turn goes in equal parts of
//   at most a quarter turn;
// - a part whose U or W is 0 is halved until no part is, unless it bulges no more than half
//   a step (0.05) from its chord, when it is that chord as G01;
// - every other part is G02 when it turns clockwise in the program's frame
//   (counter-clockwise on the page), else G03, with I, K from its start to the arc's centre
//   moved onto the perpendicular bisector of its rounded start and end (so that both lie
//   equally far from it, within the thousandths written), and R that distance to a tenth
//   (at least half the chord).
// Returns false and leaves text empty when a value is not a finite number or is too large
// to write.
bool GCodeProgram(std::span<const TGCodePiece> pieces, std::string& text);

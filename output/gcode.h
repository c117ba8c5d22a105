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

// A point in the length unit, in double: the drawn points are converted once, so that the
// centre of a long arc is not taken from points rounded twice.
struct TGCodePoint {
  double x = 0, y = 0;
};

// One piece of a fitted polyline, in the length unit: an arc from start through middle (the
// arc's middle, as the fitter gives it) to end, or a straight piece.
struct TGCodePiece {
  TGCodePoint start, middle, end;
  bool straight = false;
};

// The G-code program of the pieces: numbered lines and the summary line of the W written.
// A straight piece, or three points on a line, gives G01; one whose end rounds to where the
// machine stands is left out, as is an arc part that becomes such a chord. An arc is written so that the
// machine cuts it as drawn, whether it takes the centre from I and K or from R:
// - its circle is PieceCircle's (for an arc past about 254 degrees, nearly closed ones
//   included, the circle through the middle centred on the line from the middle through the
//   ends' midpoint; start = end is the whole circle over the diameter start-middle, counter-
//   clockwise, as three points tell no way round);
// - it goes in equal parts of at most a quarter turn, so that R fixes each part's centre
//   about as well as I and K do;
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

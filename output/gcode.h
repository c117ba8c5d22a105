// The G-code program of the clicked line's fitted pieces (看程序).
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

// The G-code program of the pieces: one numbered line each and the summary line. An arc of
// more than half a turn (a whole circle comes fitted as one) is written in parts of at most
// a quarter turn, one part more when a part would round to a straight line, so that the
// machine cuts all of it. U = S.x -
// E.x and W = E.y - S.y (the machine's x runs the other way), so the program's frame is the
// page mirrored in x. A straight piece, or an arc whose U or W rounds to 0, gives G01 with U
// and W to one decimal. Any other arc gives
// U, W and R rounded to one decimal (half away from zero; R at least half the chord), G02
// when it turns clockwise in the program's frame (counter-clockwise on the page), else G03,
// and I, K the offset from its start to the centre of the circle of radius R through the
// rounded start and end, on the side of the true centre, so that a reader finds |C - S| =
// |C - E| = R. Returns false and leaves text empty when a value is not a finite number.
bool GCodeProgram(std::span<const TGCodePiece> pieces, std::string& text);

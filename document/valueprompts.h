// The arithmetic around the value prompts: the angle shown against a reference direction
// and mapped back, the point at a length along an angle, and the seam width chosen by the
// modifier keys.
#pragma once

#include <array>
#include <cstdint>

#include "geometry/types.h"

// An angle against a reference direction, folded to 0..pi/2, with the folds noted so that
// an entered angle lands back in the quadrant the original lay in.
struct TFoldedAngle {
  float shown = 0;        // 0 .. pi/2
  bool negated = false;   // the difference was below 0
  bool halfTurn = false;  // then above pi
  bool mirrored = false;  // then above pi/2
};

// Folds angle - reference: negative -> negated, above pi -> less pi, above pi/2 -> pi less it.
TFoldedAngle FoldAngle(float angle, float reference);
// The absolute angle of an entered folded angle: the folds undone in reverse order, plus the
// reference.
float UnfoldAngle(const TFoldedAngle& fold, float entered, float reference);
// from + (length, 0) turned by angle (the current rotation is left at angle unless it is 0).
TPointF PolarPoint(TPointF from, float length, float angle);

// The seam width the modifier keys (KeyState* bits) choose: Shift+Ctrl 0, Shift preset 1,
// Ctrl preset 2, Alt preset 3. Returns 1 and sets width when a modifier chose it; 0 (width
// untouched) when none is held and the dialog decides.
int SeamWidthByKeys(uint32_t keys, const std::array<float, 5>& presets, float& width);

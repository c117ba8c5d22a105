// Placing a popup next to the clicked point, and lengths and areas in the units the
// settings choose for display (internal lengths are 0.01 mm, areas (0.01 mm) squared).
#pragma once

#include <string>

#include "geometry/pixels.h"

// Centres the rectangle horizontally on x (half its width, rounded towards zero, left of
// x) with its bottom 30 pixels above y, then keeps it inside the bounds: pushed right past
// the left edge, else left past the right edge; when its top would leave the bounds it goes
// below the point instead, its top 30 pixels below y.
void PlacePopup(TRectI& rect, const TRectI& bounds, int x, int y);

// Millimetres (display unit 0) or centimetres.
float ToDisplayLength(float length);
// By the length unit: 0 inch, 1 foot, 2 mm, 3 cm, 4 m; any other unit leaves it unchanged.
float ToLengthUnit(float length);
// The same in double, for output that rounds only once, as it writes.
double ToLengthUnitDouble(double length);
// By the area unit: 0 sq inch, 1 sq foot, 2 mm², 3 cm², 4 m²; any other unit unchanged.
float ToAreaUnit(float area);
// The unit's name as the user reads it (UTF-8), empty for an unknown unit.
std::string LengthUnitName();
std::string AreaUnitName();

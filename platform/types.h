// Small value types shared by the platform layer's headers: window handles, plus the pixel
// vocabulary of the core (geometry/pixels.h). No Qt type appears here or in any other public
// header of platform/.
#pragma once

#include <cstdint>

#include "geometry/pixels.h"

// A window of the program; 0 is no window. Handles are never reused while the program runs.
using TWinHandle = std::uint32_t;


// Pixel vocabulary shared by the core and the platform layer: pixel rectangles and sizes
// (y down), the program's 0x00BBGGRR colours and pens.
#pragma once

#include <cstdint>

#include "geometry/types.h"

// A pixel rectangle; right and bottom are exclusive, y points down.
struct TRectI {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Contains(TPointI p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  friend bool operator==(const TRectI&, const TRectI&) = default;
};

struct TSizeI {
  int cx = 0;
  int cy = 0;
  friend bool operator==(const TSizeI&, const TSizeI&) = default;
};

// Colours are 0x00BBGGRR.
using TColour = std::uint32_t;
constexpr TColour MakeColour(int r, int g, int b) {
  return static_cast<TColour>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int ColourRed(TColour c) { return static_cast<int>(c & 0xFF); }
constexpr int ColourGreen(TColour c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int ColourBlue(TColour c) { return static_cast<int>((c >> 16) & 0xFF); }

enum TPenStyle : int { PenSolid = 0, PenDash = 1, PenDot = 2, PenDashDot = 3, PenNull = 5 };

struct TPen {
  TPenStyle style = PenSolid;
  int width = 1;  // 0 and 1 draw one pixel wide
  TColour colour = 0;
  friend bool operator==(const TPen&, const TPen&) = default;
};

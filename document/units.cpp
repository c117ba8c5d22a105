/*
 * Positions a popup around a point and converts internal lengths and areas for display. The
 * conversions read the chosen unit from Dat() on each call, so a number and its unit name match
 * only while that setting stays unchanged between the calls. The name tables follow the same unit
 * numbers as the switches, so their order must change together.
 */
#include "document/units.h"

#include <array>

#include "document/globals.h"
#include "document/tdat.h"

void PlacePopup(TRectI& rect, const TRectI& bounds, int x, int y) {
  const int w = rect.Width();
  const int h = rect.Height();
  rect.left = x - w / 2;
  rect.right = rect.left + w;
  rect.bottom = y - 30;
  rect.top = rect.bottom - h;
  if (rect.left < bounds.left) {
    const int d = bounds.left - rect.left;
    rect.left += d;
    rect.right += d;
  } else if (rect.right > bounds.right) {
    const int d = rect.right - bounds.right;
    rect.left -= d;
    rect.right -= d;
  }
  // With h 100, y 120 and bounds.top 0, top is -10, so the box moves to 150..250.
  if (rect.top < bounds.top) {
    rect.top = y + 30;
    rect.bottom = rect.top + h;
  }
}

float ToDisplayLength(float length) {
  return Dat().displayUnit == 0 ? length / 100.0f : length / 1000.0f;
}

float ToLengthUnit(float length) {
  switch (Dat().lengthUnit) {
    case 0: return length / 100.0f / 25.4f;
    case 1: return length / 100.0f / 25.4f / 12.0f;
    case 2: return length / 100.0f;
    case 3: return length / 1000.0f;
    case 4: return length / 100000.0f;
    default: return length;
  }
}

double ToLengthUnitDouble(double length) {
  switch (Dat().lengthUnit) {
    // An inch is 2540 internal units, so 5080 gives 2.0.
    case 0: return length / 2540.0;
    case 1: return length / 30480.0;
    case 2: return length / 100.0;
    case 3: return length / 1000.0;
    case 4: return length / 100000.0;
    default: return length;
  }
}

// For unit 0, 6451600 becomes 645.16 mm², then 1 square inch; an unknown unit returns the unscaled
// input.
float ToAreaUnit(float area) {
  const float a = area / 10000.0f;
  switch (Dat().areaUnit) {
    case 0: return a / 25.4f / 25.4f;
    case 1: return a / 25.4f / 12.0f / 25.4f / 12.0f;
    case 2: return a;
    case 3: return a / 100.0f;
    case 4: return a / 1000000.0f;
    default: return area;
  }
}

namespace {
template <std::size_t N>
std::string UnitName(const std::array<const char*, N>& names, int unit) {
  // Testing the sign first keeps a negative unit from becoming a huge index in the cast.
  return unit >= 0 && unit < static_cast<int>(N) ? names[static_cast<std::size_t>(unit)] : "";
}
}  // namespace

std::string LengthUnitName() {
  static constexpr std::array<const char*, 5> kNames = {"英寸", "英尺", "毫米", "厘米", "米"};
  return UnitName(kNames, Dat().lengthUnit);
}

std::string AreaUnitName() {
  static constexpr std::array<const char*, 5> kNames = {"平方英寸", "平方英尺", "平方毫米",
                                                        "平方厘米", "平方米"};
  return UnitName(kNames, Dat().areaUnit);
}

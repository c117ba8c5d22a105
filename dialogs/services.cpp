#include "dialogs/services.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Half away from zero; 0 when the value does not fit.
int32_t RoundToInt(double v) {
  if (!std::isfinite(v)) return 0;
  const double r = std::round(v);
  if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max()) return 0;
  return static_cast<int32_t>(r);
}

}  // namespace

void CPrtCrt::SetCalibration(float scaleX, float scaleY, float offsetX, float offsetY) {
  values = {RoundToInt((static_cast<double>(scaleX) - 1.0) * 10000.0),
            RoundToInt((static_cast<double>(scaleY) - 1.0) * 10000.0),
            RoundToInt(static_cast<double>(offsetX) * 10000.0),
            RoundToInt(static_cast<double>(offsetY) * 10000.0)};
}

#include "model/refgroup.h"

#include <cmath>

namespace {

bool Usable(float w, float h) { return std::isfinite(w) && std::isfinite(h); }

}  // namespace

int SetSizeFromScan(const TScanHeader& header, float& width, float& height, float scale,
                    const TScanScale& tracer) {
  // A bitmap stored top-down gives its height negative: the size is the same.
  const float w = std::fabs(static_cast<float>(header.width));
  const float h = std::fabs(static_cast<float>(header.height));

  // Pixels per metre: 100000 units of 0.01 mm to the metre.
  if (header.pixelsPerMetreX > 0 && header.pixelsPerMetreY > 0) {
    const float pw = tracer.sx * 100000.0f * w / static_cast<float>(header.pixelsPerMetreX);
    const float ph = tracer.sy * 100000.0f * h / static_cast<float>(header.pixelsPerMetreY);
    if (Usable(pw, ph)) {
      width = pw;
      height = ph;
      return 1;
    }
  }
  // Dots per inch: 2540 units to the inch.
  if (tracer.dpi > 0) {
    const float dpi = static_cast<float>(tracer.dpi);
    const float pw = tracer.sx * 100.0f * 25.4f * w / dpi;
    const float ph = tracer.sy * 100.0f * 25.4f * h / dpi;
    if (Usable(pw, ph)) {
      width = pw;
      height = ph;
      return 2;
    }
  }
  // The view's scale in pixels per 0.01 mm.
  if (scale > 0.0f && std::isfinite(scale)) {
    const float pw = w / scale;
    const float ph = h / scale;
    if (Usable(pw, ph)) {
      width = pw;
      height = ph;
      return 3;
    }
  }
  width = 0;
  height = 0;
  return 0;
}

/*
 * Supplies defaults for the front-screen setup, derives the working-area size and output modes
 * from it, and saves and reloads it. WriteFrontSetup and ReadFrontSetup walk the same 13 four-byte
 * fields in the same order, so a change to one needs the same change in the other.
 */
#include "model/frontstate.h"

#include <cmath>

#include "geometry/measures.h"

void InitOutputSetup(TFrontSetup& setup) {
  const TPointF a3 = kInputAreaSizes[kAreaA3];
  setup.cutFlags = kCutDefault;
  setup.inputArea = kAreaA3;
  setup.customWidth = a3.x;
  setup.customHeight = a3.y;
  setup.buttons = {0, 1, 2, 3, 4};
  // The strip lies flush with the right edge of A3, with x from 43720 to 45720.
  setup.menuStrip = {a3.x - 2000.0f, 0.0f, a3.x, 13500.0f};
}

TPointF FrontAreaSize(const TFrontSetup& setup) {
  // ReadFrontSetup takes any area index, so this test also keeps the array access in range.
  if (setup.inputArea >= kAreaA3 && setup.inputArea <= kAreaA00)
    return kInputAreaSizes[static_cast<std::size_t>(setup.inputArea)];
  return {FiniteOr(setup.customWidth, 0.0f), FiniteOr(setup.customHeight, 0.0f)};
}

uint32_t CutOutputMode(const TFrontSetup& setup, uint32_t groupBit, uint32_t cutMode) {
  return (setup.cutFlags & groupBit) != 0 ? cutMode : kOutPen;
}

void WriteFrontSetup(const TFrontSetup& setup, ByteWriter& w) {
  w.U32(setup.cutFlags);
  w.I32(setup.inputArea);
  w.F32(setup.customWidth);
  w.F32(setup.customHeight);
  for (int32_t code : setup.buttons) w.I32(code);
  w.F32(setup.menuStrip.x0);
  w.F32(setup.menuStrip.y0);
  w.F32(setup.menuStrip.x1);
  w.F32(setup.menuStrip.y1);
}

namespace {

// Each field is taken only when the reader still holds (a short block leaves the rest as
// it was) and, for floats, when the value is finite.
struct FieldReader {
  ByteReader& r;
  bool whole = true;

  void U32(uint32_t& field) {
    const uint32_t v = r.U32();
    if (r.ok()) field = v;
    else whole = false;
  }
  void I32(int32_t& field) {
    const int32_t v = r.I32();
    if (r.ok()) field = v;
    else whole = false;
  }
  void F32(float& field) {
    const float v = r.F32();
    // A NaN has still used up its four bytes, so the fields after it stay aligned.
    if (r.ok() && std::isfinite(v)) field = v;
    else whole = false;
  }
};

}  // namespace

int ReadFrontSetup(ByteReader& r, TFrontSetup& setup) {
  FieldReader f{r};
  f.U32(setup.cutFlags);
  f.I32(setup.inputArea);
  f.F32(setup.customWidth);
  f.F32(setup.customHeight);
  for (int32_t& code : setup.buttons) f.I32(code);
  f.F32(setup.menuStrip.x0);
  f.F32(setup.menuStrip.y0);
  f.F32(setup.menuStrip.x1);
  f.F32(setup.menuStrip.y1);
  // On 0 the setup may be partly replaced: a 10-byte block changes the flags and area only.
  return f.whole ? 1 : 0;
}

// Checks shared by the exchange-file fuzz targets. A failed check traps, which libFuzzer
// reports as a crash with the input that caused it.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/font.h"
#include "geometry/types.h"
#include "io/textfile.h"
#include "model/line.h"
#include "model/records.h"
#include "tests/support/one_stroke_font.h"

inline bool Finite(TPointF p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// A small font of one diagonal stroke per ASCII character, so texts are laid out.
inline TFont& FuzzFont() {
  static TFont font(OneStrokeFontFile());
  return font;
}

// Lines a reader handed over: each with two control points at least, all finite, no more
// than the budget in all; regenerated, their rendered points are finite too.
inline void CheckReadLines(TLine* lines) {
  std::size_t points = 0;
  for (TLine* l = lines; l != nullptr; l = l->next) {
    if (l->vertices.size() < 2 && l->CurveType() != 5) __builtin_trap();
    for (const TVertex& v : l->vertices)
      if (!Finite(v.Pt())) __builtin_trap();
    points += l->vertices.size();
    Regenerate(*l);
    for (TPointF p : l->points)
      if (!Finite(p)) __builtin_trap();
  }
  if (points > kMaxExchangePoints) __builtin_trap();
}

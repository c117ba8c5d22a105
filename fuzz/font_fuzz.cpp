// libFuzzer target for the stroke font file: any bytes are taken as the font. Every glyph
// the index names and a text of ASCII, GB2312 and GBK-only characters are laid out
// horizontally and in columns; the index never reaches past the data, and every laid-out
// point is finite, and a glyph's points lie where its byte pairs can put them.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "geometry/chain.h"
#include "geometry/font.h"

namespace {

// Points of a glyph placed in a w x h box finite and within what byte pairs (0 to 255 on
// the 128 grid) reach.
void CheckGlyph(const TPolyline* chain, float w, float h) {
  for (const TPolyline* n = chain; n != nullptr; n = n->next) {
    for (const TPointF& p : n->points) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) __builtin_trap();
      if (p.x < 0 || p.y < 0 || p.x > 2 * w || p.y > 2 * h) __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  TFont font(std::vector<uint8_t>(data, data + size));
  if (font.EntryCount() < 0 || static_cast<std::size_t>(font.EntryCount()) * 4 > size) __builtin_trap();
  // Every entry in a 128 x 128 box at the origin; entries past the index have no glyph.
  const int32_t entries = font.EntryCount();
  for (int32_t e = -1; e <= entries && e < 9000; ++e) {
    TPolyline* glyph = font.Glyph(e, 128, 128, 0, 0);
    if ((e < 0 || e >= entries) && glyph != nullptr) __builtin_trap();
    CheckGlyph(glyph, 128, 128);
    FreeChain(glyph);
  }
  // ASCII, a line break, GB2312 hanzi, a GBK-only trail byte, a symbol row and a cut-off
  // lead byte.
  static constexpr std::string_view kText = "Az09.|;\xb0\xa1\xd6\xd0\xb0\x40\xa1\xa1\xb0";
  for (int32_t vertical : {0, 1}) {
    font.width = 100;
    font.height = 200;
    font.vertical = vertical;
    TPointF extent{0, 0};
    TPolyline* chain = font.TextToChain(kText, extent);
    if (!std::isfinite(extent.x) || !std::isfinite(extent.y) || extent.x < 0 || extent.y < 0)
      __builtin_trap();
    for (const TPolyline* n = chain; n != nullptr; n = n->next)
      for (const TPointF& p : n->points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) __builtin_trap();
    FreeChain(chain);
    TPolyline* line = font.TextAt("12.5|-", 0, {0, 0});
    for (const TPolyline* n = line; n != nullptr; n = n->next)
      for (const TPointF& p : n->points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) __builtin_trap();
    FreeChain(line);
  }
  return 0;
}

// A small stroke font for layout tests: every ASCII character is one diagonal stroke that
// fills its box, so a laid-out glyph's box is its layout box.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/font.h"

inline std::vector<uint8_t> DiagonalFontFile() {
  constexpr int kEntries = 128;
  const std::vector<uint8_t> diagonal = {128, 0, 0, 128};
  std::vector<uint8_t> file(4 * kEntries, 0);
  for (int e = 0; e < kEntries; ++e) {
    const uint32_t at = static_cast<uint32_t>(file.size());
    file.insert(file.end(), diagonal.begin(), diagonal.end());
    file[4 * e] = at & 0xFF;
    file[4 * e + 1] = (at >> 8) & 0xFF;
    file[4 * e + 2] = (at >> 16) & 0xFF;
    file[4 * e + 3] = static_cast<uint8_t>(diagonal.size() / 2);
  }
  return file;
}

inline TFont& DiagonalFont() {
  static TFont font(DiagonalFontFile());
  return font;
}

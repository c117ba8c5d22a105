// The file of a small stroke font: one diagonal stroke (two points) for each of the 128
// ASCII entries, so that every character of a text is laid out and its points are easy to
// count.
#pragma once

#include <cstdint>
#include <vector>

inline std::vector<uint8_t> OneStrokeFontFile() {
  constexpr int kEntries = 128;
  std::vector<uint8_t> file(4 * kEntries, 0);
  for (int e = 0; e < kEntries; ++e) {
    const uint32_t at = static_cast<uint32_t>(file.size());
    file.insert(file.end(), {128, 0, 0, 128});
    file[4 * e] = at & 0xFF;
    file[4 * e + 1] = (at >> 8) & 0xFF;
    file[4 * e + 2] = (at >> 16) & 0xFF;
    file[4 * e + 3] = 2;
  }
  return file;
}

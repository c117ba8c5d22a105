// Packed bitmaps built for the scanning tool's tests.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

// A packed bitmap: a 40-byte info header, the colour table (2^bits entries up to 8 bits,
// three masks for 32-bit bit fields) and rows of `fill`; a negative height is top-down.
inline std::vector<std::uint8_t> MakeDib(int width, int height, int bits, int ppm = 10000,
                                         std::uint8_t fill = 0x55, std::uint32_t compression = 0) {
  auto put = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  const std::size_t colours = bits <= 8 ? (std::size_t{1} << bits) : compression == 3 ? 3 : 0;
  const std::size_t stride = ((static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 31) / 32) * 4;
  const std::size_t rows = static_cast<std::size_t>(std::abs(height));
  std::vector<std::uint8_t> b(40 + 4 * colours + stride * rows, fill);
  std::fill(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(40 + 4 * colours), 0);
  put(b, 0, 40);
  put(b, 4, static_cast<std::uint32_t>(width));
  put(b, 8, static_cast<std::uint32_t>(height));
  put(b, 12, 1u | (static_cast<std::uint32_t>(bits) << 16));
  put(b, 16, compression);
  put(b, 24, static_cast<std::uint32_t>(ppm));
  put(b, 28, static_cast<std::uint32_t>(ppm));
  if (bits <= 8) {
    for (std::size_t i = 0; i < colours; ++i) {
      const std::uint32_t g = static_cast<std::uint32_t>(255 * i / (colours - 1));
      put(b, 40 + 4 * i, g | g << 8 | g << 16);
    }
  } else if (compression == 3) {
    put(b, 40, 0xFF0000);
    put(b, 44, 0x00FF00);
    put(b, 48, 0x0000FF);
  }
  return b;
}

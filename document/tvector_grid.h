// The tracer's work image: one byte per pixel, rows of `stride` bytes with a border of one
// pixel on every side, so that the eight neighbours of any inner pixel are in the image.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

// Neighbours 0..7 in rotational order: (r, c+1), (r-1, c+1), (r-1, c), (r-1, c-1),
// (r, c-1), (r+1, c-1), (r+1, c), (r+1, c+1). The even ones are the four direct neighbours.
struct TNeighbours {
  explicit TNeighbours(int stride) : at{1, -stride + 1, -stride, -stride - 1, -1, stride - 1, stride, stride + 1} {}
  int at[8];
};

// The first index at or after i below end whose byte is not `skip`, eight bytes at a step
// over the long runs of paper.
inline std::size_t Skip(const std::vector<std::uint8_t>& image, std::size_t i, std::size_t end, std::uint8_t skip) {
  const std::uint64_t all = 0x0101010101010101ull * skip;
  while (i + 8 <= end) {
    std::uint64_t word;
    std::memcpy(&word, image.data() + i, 8);
    if (word != all) break;
    i += 8;
  }
  while (i < end && image[i] == skip) ++i;
  return i;
}

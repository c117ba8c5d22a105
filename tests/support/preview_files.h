// Small pattern files of the two older generations, laid out byte by byte up to the end of
// what a preview reads (signature, preview block, header, name template), and a writer of
// files to disk. Files of the current generation come from the program's own writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/types.h"

namespace preview_files {

struct THeader {
  uint32_t flags = 0;  // the middle generation keeps its version byte in bits 0-7
  int system = 1;
  int shoeClass = 2;
  int fitting = 0;
  int base = 235;
  int smallest = 220;
  int largest = 260;
  int step = 10;
  int current = 0;
  int count = 0;
  float baseLength = 245.0f;
  float baseGirth = 231.0f;
  float lengthStep = 6.7f;
  float widthStep = 5.25f;
  std::string name = "LADY##";               // GBK bytes
  int32_t year = 2003, month = 4, day = 17;  // the first part's date (middle generation)
};

// Signature, N preview pairs, the 170-byte header, the name template; then `tail` bytes
// of zeros where the pattern's lists would follow.
std::vector<uint8_t> MiddleFile(const THeader& h, const std::vector<TPointI>& outline,
                                int tail = 40);
// Signature, line count, block length, per line a count and float pairs, the 88-byte
// header (name in its 49-byte field), `tail` zero bytes.
std::vector<uint8_t> OldestFile(const THeader& h, const std::vector<std::vector<TPointF>>& lines,
                                int tail = 86);
// Writes bytes to path; false when the file cannot be written whole.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace preview_files

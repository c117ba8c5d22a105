// What the file dialog shows of a pattern file before it is opened: the generation, the
// size data of the header, the date and name template of the pattern and the preview
// outline. Only the signature, the preview block, the header and the name template are
// read; every count, length and skip is checked against the bytes there are, so a damaged
// or hostile file is refused (nothing to show) instead of being read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "geometry/bytes.h"
#include "geometry/types.h"
#include "model/records.h"

// Version codes of a preview.
inline constexpr int kPreviewNothing = 0;  // nothing to show (unreadable or damaged)
inline constexpr int kPreviewUnknown = 1;  // not a pattern file of a known generation
inline constexpr int kPreviewV50 = 51;
inline constexpr int kPreviewV63 = 61;
inline constexpr int kPreviewV65 = 65;

// The longest prefix of a file read for its preview. A preview block needs 8 bytes a point;
// this leaves room for two million points, far beyond any pattern's outline.
inline constexpr std::size_t kMaxPreviewBytes = std::size_t{16} << 20;

struct TXiePreview {
  int version = kPreviewNothing;
  // The header's series fields; no increments, output bytes, targets or names.
  TSizeSeries series;
  // The first part's creation date (the two newer generations; 0s for the oldest).
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
  // Pairs in preview pixels, y up; a pair (0, 0) ends a line.
  std::vector<TPointI> outline;
};

// Puts the preview back to nothing: version 0, series fields cleared, no outline.
void ClearPreview(TXiePreview& p);

// Previews a file held in bytes (signature first). Returns the version code: 65, 61 or 51
// with p filled; kPreviewUnknown (p otherwise cleared) when the first 64 bytes, up to the
// first zero byte, match no signature; kPreviewNothing (p cleared) when a recognised file
// cannot be read up to its name template or holds a value that cannot be right.
int ReadXiePreview(std::span<const uint8_t> bytes, TXiePreview& p);
// The same for the file at path, of which at most kMaxPreviewBytes are read;
// kPreviewNothing when it does not open.
int ReadXiePreviewFile(const std::string& path, TXiePreview& p);

// The three generations, each from the byte after the signature. True with p's fields
// (version aside) filled; false when the data end early or hold a bad value.
//
// Current: int32 N, N (int32 x, int32 y) pairs, the 185-byte header, the target pairs when
// marked (size count * 8 bytes, skipped), the name template.
bool ReadPreviewV65(ByteReader& r, TXiePreview& p);
// Middle: int32 N, N pairs, the 170-byte header, the name template.
bool ReadPreviewV63(ByteReader& r, TXiePreview& p);
// Oldest: int16 line count, a word, per line an int16 point count and that many
// (float32 x, float32 y) pairs, each divided by 72 and truncated, then a (0, 0) pair; the
// 88-byte header with its name template.
bool ReadPreviewV50(ByteReader& r, TXiePreview& p);

/*
 * Builds small pattern files in memory, field by field through a ByteWriter, and writes byte
 * vectors to disk. MiddleFile puts the preview before a 170-byte header and a name of free length;
 * OldestFile puts a block of lines before an 88-byte header that holds the name. Both save the
 * header's start offset and assert its size at the end, so a field added, dropped or resized shows
 * up when asserts are compiled in.
 */
#include "tests/support/preview_files.h"

#include <cassert>
#include <fstream>

#include "geometry/bytes.h"
#include "model/file/xie_old.h"

namespace preview_files {

namespace {

// Takes 64 bytes whatever the text's own length, so text must point at 64 readable bytes or more.
void Signature(ByteWriter& w, const char* text) { w.Raw(text, 64); }

// Header bytes 0 to 33, shared by the two newer generations.
void SeriesFields(ByteWriter& w, const THeader& h) {
  w.U32(h.flags);
  w.U8(static_cast<uint8_t>(h.system));
  w.U8(static_cast<uint8_t>(h.shoeClass));
  w.U8(static_cast<uint8_t>(h.fitting));
  w.U16(static_cast<uint16_t>(h.base));
  w.U16(static_cast<uint16_t>(h.smallest));
  w.U16(static_cast<uint16_t>(h.largest));
  w.U8(static_cast<uint8_t>(h.step));
  w.I16(static_cast<int16_t>(h.current));
  w.I16(static_cast<int16_t>(h.count));
  w.F32(h.baseLength);
  w.F32(h.baseGirth);
  w.F32(h.lengthStep);
  w.F32(h.widthStep);
}

}  // namespace

std::vector<uint8_t> MiddleFile(const THeader& h, const std::vector<TPointI>& outline, int tail) {
  ByteWriter w;
  Signature(w, kSignatureV63);
  w.I32(static_cast<int32_t>(outline.size()));
  for (const TPointI& p : outline) {
    w.I32(p.x);
    w.I32(p.y);
  }
  const std::size_t start = w.size();
  SeriesFields(w, h);
  w.Zeros(12);  // 34 to 45
  w.U32(0);     // target marker
  w.U32(0);     // output marker
  // The first part's 112-byte record: flags, colour, date, then 23 link words.
  w.U32(3);
  w.U32(0x808040);
  w.I32(h.year);
  w.I32(h.month);
  w.I32(h.day);
  w.Zeros(23 * 4);
  w.U32(0);  // piece marker
  assert(w.size() - start == 170u);
  // The name lies outside the 170 bytes, its byte length before it and no terminator after it:
  // LADY## gives 6, then six bytes.
  w.I32(static_cast<int32_t>(h.name.size()));
  w.Bytes(h.name);
  w.Zeros(static_cast<std::size_t>(tail));
  return w.Take();
}

std::vector<uint8_t> OldestFile(const THeader& h, const std::vector<std::vector<TPointF>>& lines,
                                int tail) {
  // Built apart because its byte length is written ahead of it. One line of 3 points takes 2 + 3 *
  // 8 = 26 bytes.
  ByteWriter block;
  for (const std::vector<TPointF>& line : lines) {
    block.I16(static_cast<int16_t>(line.size()));
    for (const TPointF& p : line) {
      block.F32(p.x);
      block.F32(p.y);
    }
  }
  ByteWriter w;
  Signature(w, kSignatureV50);
  w.I16(static_cast<int16_t>(lines.size()));
  w.I32(static_cast<int32_t>(block.size()));
  w.Raw(block.data().data(), block.size());
  const std::size_t start = w.size();
  // Only flag bits 16 and 17 are kept, moved down to bits 0 and 1: 0x30000 gives 3.
  w.U8(static_cast<uint8_t>(((h.flags & 0x10000u) ? 1u : 0u) | ((h.flags & 0x20000u) ? 2u : 0u)));
  w.I8(static_cast<int8_t>(h.system));
  w.I8(static_cast<int8_t>(h.shoeClass));
  w.I8(static_cast<int8_t>(h.fitting));
  w.I8(static_cast<int8_t>(h.step));
  w.I16(static_cast<int16_t>(h.base));
  w.I16(static_cast<int16_t>(h.smallest));
  w.I16(static_cast<int16_t>(h.largest));
  w.F32(h.baseLength);
  w.F32(h.baseGirth);
  w.F32(h.lengthStep);
  w.F32(h.widthStep);
  w.I16(static_cast<int16_t>(h.current));
  w.I16(static_cast<int16_t>(h.count));
  w.Zeros(8);
  // The cut keeps the padding count below from wrapping: LADY## gets 43 zeros, a name of 49 bytes
  // none.
  const std::string name = h.name.substr(0, 49);
  w.Bytes(name);
  w.Zeros(49 - name.size());
  assert(w.size() - start == 88u);
  w.Zeros(static_cast<std::size_t>(tail));
  return w.Take();
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so the stream is tested only afterwards; a failed open
  // also gives false.
  out.close();
  return static_cast<bool>(out);
}

}  // namespace preview_files

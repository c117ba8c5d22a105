// CDIB decodes the layout of a packed bitmap block. Every count and offset read from the
// block is checked against the block's size before it places a pointer: a hostile or cut
// header is refused, and a refused block never replaces the bitmap held before.
//
// Pixel format codes: 0 1 bit, 1 2 bits, 2 4 bits, 3 4 bits RLE, 4 8 bits, 5 8 bits RLE,
// 6 16 bits 5-5-5, 7 16 bits 5-6-5, 8 24 bits, 9 32 bits 8-8-8, 11 16 bits other masks,
// 12 32 bits other masks, 13 JPEG data, 14 PNG data; 10 is not used.
#include "platform/dib.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include <sys/stat.h>


namespace {

constexpr std::uint16_t kBitmapType = 19778;  // "BM"
constexpr std::size_t kFileHeaderSize = 14;

std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::int32_t I32(const std::vector<std::uint8_t>& b, std::size_t at) { return static_cast<std::int32_t>(U32(b, at)); }

// The format code of a bit count and compression, or -1 for a layout the class does not know.
int FormatCode(int bits, std::uint32_t compression) {
  switch (bits) {
    case 0: return compression == 4 ? 13 : compression == 5 ? 14 : -1;
    case 1: return 0;
    case 2: return 1;
    case 4: return compression == 2 ? 3 : 2;
    case 8: return compression == 1 ? 5 : 4;
    case 16: return compression == 3 ? 11 : 6;
    case 24: return 8;
    case 32: return compression == 3 ? 12 : 9;
    default: return -1;
  }
}

bool Compressed(int code) { return code == 3 || code == 5 || code == 13 || code == 14; }

// The fields of an info header that give the image's size and layout.
struct THeaderFields {
  std::uint32_t size = 0;  // 12, 40, 108 or 124
  std::int64_t width = 0;
  std::int64_t height = 0;  // negative for a top-down image
  int planes = 0;
  int bits = 0;
  std::uint32_t compression = 0;
};

// Decodes them from the info header at the start of block: false for a header of a size the
// class does not know, or one that the block cuts short.
bool DecodeHeaderFields(const std::vector<std::uint8_t>& block, THeaderFields& f) {
  if (block.size() < 12) return false;
  f.size = U32(block, 0);
  if (f.size == 12) {
    f.width = U16(block, 4);
    f.height = U16(block, 6);
    f.planes = U16(block, 8);
    f.bits = U16(block, 10);
    return true;
  }
  if ((f.size != 40 && f.size != 108 && f.size != 124) || block.size() < f.size) return false;
  f.width = I32(block, 4);
  f.height = I32(block, 8);
  f.planes = U16(block, 12);
  f.bits = U16(block, 14);
  f.compression = U32(block, 16);
  return true;
}

std::uint32_t FromMasked(std::uint32_t v, const std::uint32_t* masks) {
  std::uint32_t c = 0;
  for (int k = 0; k < 3; ++k) {
    const std::uint32_t m = masks[k];
    if (m == 0) continue;
    int shift = 0;
    while (((m >> shift) & 1u) == 0) ++shift;
    const std::uint32_t max = m >> shift;
    const std::uint32_t part = ((v & m) >> shift) * 255u / (max == 0 ? 1u : max);
    c |= part << (8 * k);   // red, green, blue into 0x00BBGGRR
  }
  return c;
}

}  // namespace

CDIB::CDIB() = default;
CDIB::~CDIB() { Free(); }

void CDIB::Free() {
  block_.clear();
  block_.shrink_to_fit();
  ownership = 0;
  header = pixels = coreColours = colours = topRow = nullptr;
  masks = nullptr;
}

const std::uint8_t* CDIB::Row(int y) const {
  if (topRow == nullptr || y < 0 || y >= height) return nullptr;
  return topRow + static_cast<std::ptrdiff_t>(y) * rowStep;
}

int CDIB::Load(const char* path) {
  if (path == nullptr) return 0;
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return 0;
  struct stat st {};
  std::uint8_t fh[kFileHeaderSize];
  if (fstat(fileno(f), &st) != 0 || std::fread(fh, 1, kFileHeaderSize, f) != kFileHeaderSize) {
    std::fclose(f);
    return 0;
  }
  std::vector<std::uint8_t> h(fh, fh + kFileHeaderSize);
  std::uint64_t fileSize = static_cast<std::uint64_t>(st.st_size);
  std::uint64_t stored = U32(h, 2);
  // Bits said to start past the end of the file: the file is cut or damaged.
  const std::uint64_t bitsOffset = U32(h, 10);
  if (U16(h, 0) != kBitmapType || fileSize < stored || bitsOffset > fileSize) {
    std::fclose(f);
    return 0;
  }
  // A stored size of 0 is allowed by the format: the block is then the rest of the file.
  std::uint64_t blockSize = stored != 0 ? stored : fileSize - kFileHeaderSize;
  std::uint64_t available = fileSize - kFileHeaderSize;
  std::vector<std::uint8_t> block;
  try {
    block.assign(static_cast<std::size_t>(blockSize), 0);
  } catch (const std::bad_alloc&) {
    std::fclose(f);
    return 0;
  }
  std::size_t want = static_cast<std::size_t>(blockSize < available ? blockSize : available);
  std::size_t got = want > 0 ? std::fread(block.data(), 1, want, f) : 0;
  std::fclose(f);
  if (got != want) return 0;
  return Attach(std::move(block));
}

int CDIB::ReadSize(const char* path, TDibSize& out) {
  if (path == nullptr) return 0;
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return 0;
  // The file header, then as much of the largest info header as there is.
  std::vector<std::uint8_t> fh(kFileHeaderSize, 0);
  std::vector<std::uint8_t> info(124, 0);
  const bool whole = std::fread(fh.data(), 1, fh.size(), f) == fh.size();
  info.resize(whole ? std::fread(info.data(), 1, info.size(), f) : 0);
  std::fclose(f);
  THeaderFields fields;
  if (!whole || U16(fh, 0) != kBitmapType || !DecodeHeaderFields(info, fields)) return -1;
  out.width = fields.width;
  out.height = fields.height < 0 ? -fields.height : fields.height;
  out.bitsPerPixel = fields.bits;
  return 1;
}

int CDIB::Attach(std::vector<std::uint8_t> block) {
  const std::uint64_t size = block.size();
  THeaderFields fields;
  if (!DecodeHeaderFields(block, fields)) return 0;
  const std::uint32_t h = fields.size;

  std::int64_t w = fields.width, ht = fields.height;
  int pl = fields.planes, bits = fields.bits;
  std::uint32_t comp = fields.compression;
  std::int64_t imgSize = 0, ppmX = 10000, ppmY = 10000, used = 0, important = 0;
  std::uint64_t tableAt = 0, tableEntry = 4, pixelAt = 0, maskAt = 0;
  bool hasTable = false, hasMasks = false;

  if (h == 12) {
    if (bits <= 8) {
      used = important = std::int64_t{1} << bits;
      hasTable = true;
      tableAt = 12;
      tableEntry = 3;
      pixelAt = 12 + static_cast<std::uint64_t>(used) * 3;
    } else {
      pixelAt = 12;
    }
  } else {
    imgSize = I32(block, 20);
    ppmX = I32(block, 24);
    ppmY = I32(block, 28);
    used = I32(block, 32);
    important = I32(block, 36);
    if (used < 0 || imgSize < 0) return 0;
    // Without a stored count an image of 1 to 8 bits has its full table (JPEG and PNG
    // data, 0 bits, have none).
    if (bits >= 1 && bits <= 8 && used == 0) used = std::int64_t{1} << bits;
    // Bit-field masks follow a 40-byte header; the larger headers carry them inside.
    std::uint64_t afterMasks = h;
    if (comp == 3) {
      hasMasks = true;
      maskAt = 40;
      if (h == 40) afterMasks = 52;
    }
    if (used != 0) {
      if (important == 0) important = used;
      hasTable = true;
      tableAt = afterMasks;
      pixelAt = afterMasks + static_cast<std::uint64_t>(used) * 4;
    } else {
      pixelAt = afterMasks;
    }
  }

  const int code = FormatCode(bits, comp);
  if (code < 0 || w < 1 || ht == 0 || ht == std::numeric_limits<std::int32_t>::min() || pl < 1) return 0;
  if (hasMasks && maskAt + 12 > size) return 0;
  if (pixelAt > size) return 0;
  const std::int64_t rows = ht < 0 ? -ht : ht;
  const std::uint64_t strideBytes = ((static_cast<std::uint64_t>(bits) * static_cast<std::uint64_t>(w) + 31) / 32) * 4;
  if (strideBytes > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return 0;
  const std::uint64_t whole = strideBytes * static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(pl);
  const std::uint64_t room = size - pixelAt;
  if (Compressed(code)) {
    // Compressed data has no row layout: its stored size must fit, a size of 0 means the
    // rest of the block.
    if (static_cast<std::uint64_t>(imgSize) > room) return 0;
    if (imgSize == 0) imgSize = static_cast<std::int64_t>(room);
  } else {
    if (whole > room) return 0;
    if (imgSize == 0) imgSize = static_cast<std::int64_t>(whole);
    if (static_cast<std::uint64_t>(imgSize) > room) return 0;
  }

  // The block is understood: it replaces what the object held.
  Free();
  block_ = std::move(block);
  const std::uint8_t* base = block_.data();
  ownership = kOwnsHeader;
  header = base;
  compression = comp;
  width = static_cast<std::int32_t>(w);
  height = static_cast<std::int32_t>(rows);
  planes = pl;
  bitsPerPixel = bits;
  bitsTimesPlanes = bits * pl;
  imageSize = static_cast<std::int32_t>(imgSize);
  pixelsPerMetreX = static_cast<std::int32_t>(ppmX);
  pixelsPerMetreY = static_cast<std::int32_t>(ppmY);
  coloursUsed = static_cast<std::int32_t>(used);
  coloursImportant = static_cast<std::int32_t>(important);
  if (hasTable) {
    if (tableEntry == 3) coreColours = base + tableAt;
    else colours = base + tableAt;
  }
  int fmt = code;
  if (hasMasks) {
    for (int i = 0; i < 3; ++i) maskCopy_[i] = U32(block_, static_cast<std::size_t>(maskAt) + 4 * static_cast<std::size_t>(i));
    masks = maskCopy_;
    if (maskCopy_[0] == 0x7C00 && maskCopy_[1] == 0x3E0 && maskCopy_[2] == 0x1F) fmt = 6;
    else if (maskCopy_[0] == 0xF800 && maskCopy_[1] == 0x7E0 && maskCopy_[2] == 0x1F) fmt = 7;
    else if (maskCopy_[0] == 0xFF0000 && maskCopy_[1] == 0xFF00 && maskCopy_[2] == 0xFF) fmt = 9;
  }
  formatCode = fmt;
  pixels = base + pixelAt;
  stride = static_cast<std::int32_t>(strideBytes);
  if (ht < 0) {
    rowStep = stride;
    topRow = Compressed(code) ? nullptr : pixels;
  } else {
    rowStep = -stride;
    topRow = Compressed(code) ? nullptr : pixels + static_cast<std::ptrdiff_t>(rows - 1) * stride * pl;
  }
  return 1;
}

std::uint32_t DibPixel(const CDIB& dib, int x, int y) {
  if (x < 0 || y < 0 || x >= dib.width || y >= dib.height || dib.compression == 1 || dib.compression == 2 ||
      dib.compression > 3)
    return 0;
  const std::uint8_t* row = dib.Row(y);
  if (row == nullptr) return 0;
  const int bits = dib.bitsPerPixel;
  if (bits <= 8) {
    const int perByte = 8 / bits;
    const int index = (row[x / perByte] >> (8 - bits * (x % perByte + 1))) & ((1 << bits) - 1);
    const int count = dib.coloursUsed > 0 ? dib.coloursUsed : 1 << bits;
    if (index >= count) return 0;
    if (dib.colours != nullptr) {
      const std::uint8_t* e = dib.colours + 4 * index;
      return static_cast<std::uint32_t>(e[2] | e[1] << 8 | e[0] << 16);
    }
    if (dib.coreColours != nullptr) {
      const std::uint8_t* e = dib.coreColours + 3 * index;
      return static_cast<std::uint32_t>(e[2] | e[1] << 8 | e[0] << 16);
    }
    return 0;
  }
  if (bits == 24) {
    const std::uint8_t* p = row + 3 * x;
    return static_cast<std::uint32_t>(p[2] | p[1] << 8 | p[0] << 16);
  }
  if (bits == 16) {
    const std::uint32_t v = static_cast<std::uint32_t>(row[2 * x] | row[2 * x + 1] << 8);
    static constexpr std::uint32_t k555[3] = {0x7C00, 0x03E0, 0x001F};
    return FromMasked(v, dib.masks != nullptr ? dib.masks : k555);
  }
  if (bits == 32) {
    const std::uint8_t* p = row + 4 * x;
    const std::uint32_t v = static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<std::uint32_t>(p[3]) << 24;
    static constexpr std::uint32_t k888[3] = {0xFF0000, 0x00FF00, 0x0000FF};
    return FromMasked(v, dib.masks != nullptr ? dib.masks : k888);
  }
  return 0;
}

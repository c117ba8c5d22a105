#include "model/file/preview.h"

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "geometry/chain.h"
#include "model/file/xie.h"
#include "model/file/xie_old.h"
#include "model/series.h"

namespace {

constexpr std::size_t kSignatureBytes = 64;
constexpr std::size_t kHeaderV63Size = 170;
constexpr std::size_t kHeaderV50Size = 88;
// The oldest generation's preview is in thousandths of an inch; this brings it to pixels.
constexpr float kV50PreviewDivisor = 72.0f;

// The header fields a preview shows, on a series whose arrays and names stay empty.
void ClearSeriesFields(TSizeSeries& s) {
  FreeNames(s);
  s.increments.clear();
  s.output.clear();
  s.targets.clear();
  s.flags = 0;
  s.system = 0;
  s.shoeClass = 0;
  s.fitting = 0;
  s.base = 0;
  s.smallest = 0;
  s.largest = 0;
  s.step = 10;
  s.current = 0;
  s.count = 0;
  s.baseLength = 0;
  s.baseGirth = 0;
  s.lengthStep = 0;
  s.widthStep = 0;
  s.lengthAdj = 0;
  s.widthAdj = 0;
  s.labelFlags = 0;
  s.backupNumber = -1;
  s.nameTemplate.clear();
}

// N (int32 x, int32 y) pairs after their int32 count; false for a negative count or fewer
// bytes than the count needs.
bool ReadIntPairs(ByteReader& r, std::vector<TPointI>& out) {
  const int32_t n = r.I32();
  if (!r.ok() || n < 0 || !r.Fits(static_cast<uint64_t>(n), 8)) return false;
  out.resize(static_cast<std::size_t>(n));
  for (TPointI& p : out) {
    p.x = r.I32();
    p.y = r.I32();
  }
  return r.ok();
}

// A coordinate of the oldest generation's preview in pixels, truncated toward zero; false
// for a value that is not finite or leaves the 32-bit range.
bool V50PreviewCoordinate(float stored, int& out) {
  const double v = static_cast<double>(stored) / kV50PreviewDivisor;
  if (!std::isfinite(v) || v <= -2147483649.0 || v >= 2147483648.0) return false;
  out = static_cast<int>(v);
  return true;
}

// The first 64 bytes up to their first zero byte against a signature (a file shorter than
// 64 bytes compares what it has).
bool SignatureIs(std::span<const uint8_t> head, const char* signature) {
  std::array<char, kSignatureBytes + 1> text{};
  if (!head.empty()) std::memcpy(text.data(), head.data(), std::min(head.size(), kSignatureBytes));
  return std::strcmp(text.data(), signature) == 0;
}

}  // namespace

void ClearPreview(TXiePreview& p) {
  p.version = kPreviewNothing;
  ClearSeriesFields(p.series);
  p.year = 0;
  p.month = 0;
  p.day = 0;
  std::vector<TPointI>().swap(p.outline);
}

bool ReadPreviewV65(ByteReader& r, TXiePreview& p) {
  if (!ReadIntPairs(r, p.outline)) return false;
  std::array<uint8_t, kHeaderSize> header{};
  if (!r.Raw(header.data(), header.size())) return false;
  ByteReader h(header.data(), header.size());
  THeaderV65 marks;
  if (!DecodeHeaderV3(p.series, h, marks)) return false;
  ByteReader date(header.data() + 57, 12);
  p.year = date.I32();
  p.month = date.I32();
  p.day = date.I32();
  if (marks.targets != 0) {
    // The target pairs: size count * 8 bytes (the count is 0 or more once decoded).
    const int count = p.series.count;
    if (!r.Fits(static_cast<uint64_t>(count), 8) || !r.Skip(static_cast<std::size_t>(count) * 8))
      return false;
  }
  return ReadString(r, p.series.nameTemplate) != 0;
}

bool ReadPreviewV63(ByteReader& r, TXiePreview& p) {
  if (!ReadIntPairs(r, p.outline)) return false;
  std::array<uint8_t, kHeaderV63Size> header{};
  if (!r.Raw(header.data(), header.size())) return false;
  ByteReader h(header.data(), header.size());
  TPart first;
  THeaderV63 marks;
  if (!DecodeHeaderV2(p.series, first, h, marks)) return false;
  p.year = first.year;
  p.month = first.month;
  p.day = first.day;
  return ReadString(r, p.series.nameTemplate) != 0;
}

bool ReadPreviewV50(ByteReader& r, TXiePreview& p) {
  const int16_t lines = r.I16();
  const int32_t blockBytes = r.I32();  // the preview block's length, which the lines fill
  if (!r.ok() || lines < 0 || blockBytes < 0 || !r.Fits(static_cast<uint64_t>(blockBytes), 1))
    return false;
  ByteReader block(r.Rest().first(static_cast<std::size_t>(blockBytes)));
  r.Skip(static_cast<std::size_t>(blockBytes));
  p.outline.clear();
  for (int i = 0; i < lines; ++i) {
    const int16_t n = block.I16();
    if (!block.ok() || n < 0 || !block.Fits(static_cast<uint64_t>(n), 8)) return false;
    for (int k = 0; k < n; ++k) {
      TPointI q;
      if (!V50PreviewCoordinate(block.F32(), q.x) || !V50PreviewCoordinate(block.F32(), q.y))
        return false;
      p.outline.push_back(q);
    }
    p.outline.push_back(TPointI{0, 0});
  }
  if (!block.ok()) return false;
  std::array<uint8_t, kHeaderV50Size> header{};
  if (!r.Raw(header.data(), header.size())) return false;
  ByteReader h(header.data(), header.size());
  return DecodeHeaderV1(p.series, h);
}

int ReadXiePreview(std::span<const uint8_t> bytes, TXiePreview& p) {
  ClearPreview(p);
  const std::span<const uint8_t> head = bytes.first(std::min(bytes.size(), kSignatureBytes));
  int version = kPreviewUnknown;
  bool (*read)(ByteReader&, TXiePreview&) = nullptr;
  if (SignatureIs(head, kSignatureV65)) {
    version = kPreviewV65;
    read = ReadPreviewV65;
  } else if (SignatureIs(head, kSignatureV63)) {
    version = kPreviewV63;
    read = ReadPreviewV63;
  } else if (SignatureIs(head, kSignatureV50)) {
    version = kPreviewV50;
    read = ReadPreviewV50;
  }
  if (read == nullptr) {
    p.version = kPreviewUnknown;
    return p.version;
  }
  ByteReader r(bytes.subspan(kSignatureBytes));
  if (!read(r, p) || !r.ok()) {
    ClearPreview(p);
    return p.version;
  }
  p.version = version;
  return p.version;
}

int ReadXiePreviewFile(const std::string& path, TXiePreview& p) {
  ClearPreview(p);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return p.version;
  std::ifstream in(path, std::ios::binary);
  if (!in) return p.version;
  std::vector<uint8_t> bytes;
  std::array<char, 65536> chunk{};
  while (bytes.size() < kMaxPreviewBytes && in) {
    const std::size_t want = std::min(chunk.size(), kMaxPreviewBytes - bytes.size());
    in.read(chunk.data(), static_cast<std::streamsize>(want));
    const std::streamsize got = in.gcount();
    if (got <= 0) break;
    bytes.insert(bytes.end(), chunk.data(), chunk.data() + got);
  }
  if (in.bad()) return p.version;
  return ReadXiePreview(bytes, p);
}

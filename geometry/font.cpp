#include "geometry/font.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <utility>

#include "geometry/chain.h"
#include "geometry/filebytes.h"
#include "geometry/measures.h"
#include "geometry/transform.h"

namespace {

// The farthest a glyph can reach is a 24-bit offset plus 255 pairs; a larger file is not a
// font, and refusing it keeps the allocation bounded.
constexpr std::streamoff kMaxFontFile = (std::streamoff{1} << 24) + 2 * 255;

// The built-in signs, in grid units.
constexpr TPointF kDot[] = {{16, 10}, {12, 30}, {20, 30}, {16, 10}};
constexpr TPointF kSlash[] = {{0, 0}, {110, 120}};
constexpr TPointF kMinus[] = {{20, 52}, {64, 52}};

TPolyline* Sign(std::span<const TPointF> points) {
  return NewPolyline(std::vector<TPointF>(points.begin(), points.end()));
}

// A layout size: 0 (and anything that is not a finite number) stands for the grid size.
float LayoutSize(float v) {
  v = FiniteOr(v, 0);
  return v == 0 ? static_cast<float>(kFontGrid) : v;
}

// Builds a chain by appending at its end without walking it each time.
// It counts the points it holds: past maxPoints it is over, and a caller stops adding.
class ChainBuilder {
 public:
  explicit ChainBuilder(std::size_t maxPoints = SIZE_MAX) : maxPoints_(maxPoints) {}
  void Add(TPolyline* chain) {
    if (chain == nullptr) return;
    if (head_ == nullptr) head_ = chain;
    else tail_->next = chain;
    for (tail_ = chain;; tail_ = tail_->next) {
      points_ += tail_->points.size();
      if (tail_->next == nullptr) break;
    }
  }
  bool empty() const { return head_ == nullptr; }
  bool Over() const { return points_ > maxPoints_; }
  TPolyline* Take() { return std::exchange(head_, nullptr); }
  ~ChainBuilder() { FreeChain(head_); }

 private:
  TPolyline* head_ = nullptr;
  TPolyline* tail_ = nullptr;
  std::size_t maxPoints_;
  std::size_t points_ = 0;
};

// Entries are read from offset 0 until the next one would reach into the first glyph data
// seen so far (entries without pairs point nowhere and do not count); an entry whose own
// data lie inside the index ends it too.
int32_t CountEntries(std::span<const uint8_t> data) {
  ByteReader r(data);
  uint64_t firstData = data.size();
  int32_t n = 0;
  while (4 * (static_cast<uint64_t>(n) + 1) <= firstData) {
    const uint32_t low = r.U16();
    const uint32_t high = r.U8();
    const uint8_t pairs = r.U8();
    if (!r.ok()) break;
    const uint64_t offset = low | (high << 16);
    if (pairs > 0) {
      if (offset < 4 * (static_cast<uint64_t>(n) + 1)) break;
      firstData = std::min(firstData, offset);
    }
    ++n;
  }
  return n;
}

}  // namespace

TFont::TFont(const std::string& programFolder) {
  std::string path = programFolder;
  if (!path.empty() && path.back() != '/') path += '/';
  path += kFontFileName;
  std::vector<uint8_t> bytes;
  if (ReadFileBounded(path, static_cast<uint64_t>(kMaxFontFile), bytes) == TFileRead::kRead && !bytes.empty()) data_ = std::move(bytes);
  entries_ = CountEntries(data_);
}

TFont::TFont(std::vector<uint8_t> fileBytes) : data_(std::move(fileBytes)) {
  if (data_.size() > static_cast<std::size_t>(kMaxFontFile)) data_.clear();
  entries_ = CountEntries(data_);
}

TFont::~TFont() = default;

bool TFont::Read(ByteReader& r) {
  const float w = r.F32();
  const float h = r.F32();
  const int32_t r0 = r.I32();
  const int32_t r1 = r.I32();
  const int32_t v = r.I32();
  if (!r.ok()) return false;
  width = FiniteOr(w, 0);
  height = FiniteOr(h, 0);
  reserved[0] = r0;
  reserved[1] = r1;
  vertical = v;
  return true;
}

void TFont::Write(ByteWriter& w) const {
  w.F32(width);
  w.F32(height);
  w.I32(reserved[0]);
  w.I32(reserved[1]);
  w.I32(vertical);
}

void TFont::SetDefaults() {
  width = 0;
  height = 0;
  reserved[0] = reserved[1] = 0;
  vertical = 0;
}

TPolyline* TFont::DecodeGlyph(std::span<const uint8_t> bytes, int32_t pairs) {
  const std::size_t n = pairs <= 0 ? 0 : std::min<std::size_t>(pairs, bytes.size() / 2);
  ChainBuilder chain;
  std::vector<TPointF> stroke;
  auto endStroke = [&] {
    if (stroke.size() >= 2) chain.Add(NewPolyline(std::move(stroke)));
    stroke.clear();
  };
  for (std::size_t i = 0; i < n; ++i) {
    const uint8_t x = bytes[2 * i];
    const uint8_t y = bytes[2 * i + 1];
    if (x == 0 && y == 0) endStroke();
    else stroke.push_back({static_cast<float>(x), static_cast<float>(y)});
  }
  endStroke();
  return chain.Take();
}

std::span<const uint8_t> TFont::GlyphBytes(int32_t entry) const {
  if (entry < 0 || entry >= entries_) return {};
  ByteReader index(data_);
  if (!index.Skip(4 * static_cast<std::size_t>(entry))) return {};
  const uint32_t low = index.U16();
  const uint32_t high = index.U8();
  const uint8_t pairs = index.U8();
  if (!index.ok()) return {};
  ByteReader glyph(data_);
  if (!glyph.Skip(low | (high << 16)) || glyph.AtEnd() || !glyph.Fits(pairs, 2)) return {};
  return glyph.Rest().first(2 * static_cast<std::size_t>(pairs));
}

std::size_t TFont::UndrawnCharacters(std::string_view text) const {
  // Whether the entry's pairs hold a stroke of two points at least, as DecodeGlyph reads them.
  const auto draws = [&](int32_t entry) {
    const std::span<const uint8_t> bytes = GlyphBytes(entry);
    std::size_t run = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      run = bytes[i] == 0 && bytes[i + 1] == 0 ? 0 : run + 1;
      if (run >= 2) return true;
    }
    return false;
  };
  std::size_t undrawn = 0;
  for (std::size_t i = 0; i < text.size() && text[i] != '\0';) {
    const uint8_t c = static_cast<uint8_t>(text[i]);
    if (c == kGbkEuro) {
      ++i;
      ++undrawn;
      continue;
    }
    if (c >= 0x80) {
      if (i + 1 >= text.size() || text[i + 1] == '\0') return undrawn + 1;
      const uint8_t trail = static_cast<uint8_t>(text[i + 1]);
      i += 2;
      const bool drawn = c >= 0xB0 && trail >= 0xA1 && trail <= 0xFE && draws(HanziEntry(c, trail));
      undrawn += drawn ? 0 : 1;
      continue;
    }
    ++i;
    if (c == ';' || c == ' ' || c == '.' || (c == '|' && vertical != 1)) continue;
    undrawn += draws(c) ? 0 : 1;
  }
  return undrawn;
}

TPolyline* TFont::Glyph(int32_t entry, float boxWidth, float boxHeight, float x, float y) const {
  const std::span<const uint8_t> bytes = GlyphBytes(entry);
  TPolyline* chain = DecodeGlyph(bytes, static_cast<int32_t>(bytes.size() / 2));
  PlaceGlyph(chain, boxWidth, boxHeight, x, y);
  return chain;
}

void PlaceGlyph(TPolyline* chain, float width, float height, float x, float y) {
  const float grid = static_cast<float>(kFontGrid);
  ScaleChainTo(chain, {0, 0}, {width / grid, height / grid}, x, y);
}

TPolyline* TFont::TextToChain(std::string_view text, TPointF& extent) const {
  bool over = false;
  return TextToChain(text, extent, SIZE_MAX, over);
}

TPolyline* TFont::TextToChain(std::string_view text, TPointF& extent, std::size_t maxPoints, bool& over) const {
  extent = {0, 0};
  over = false;
  if (!HasData()) return nullptr;
  const float w = LayoutSize(width);
  const float h = LayoutSize(height);
  const bool columns = vertical == 1;
  float x = 0;
  float y = columns ? h : 0;
  ChainBuilder out(maxPoints);

  // A glyph of the font in a box of bw × bh, spaced by a tenth of the font's own size.
  auto drawGlyph = [&](int32_t entry, float bw, float bh) {
    if (columns) y += h / 10;
    else x += w / 10;
    out.Add(Glyph(entry, bw, bh, x, h - y - bh));
    if (columns) y += bh;
    else x += bw;
  };
  auto placeSign = [&](std::span<const TPointF> sign, float sw, float sh, float sx, float sy) {
    TPolyline* c = Sign(sign);
    PlaceGlyph(c, sw, sh, sx, sy);
    out.Add(c);
  };

  for (std::size_t i = 0; i < text.size() && text[i] != '\0';) {
    if (out.Over()) {
      over = true;
      extent = {0, 0};
      return nullptr;
    }
    const uint8_t c = static_cast<uint8_t>(text[i]);
    if (c == kGbkEuro) {
      // GBK's one-byte euro: no glyph of its own, the room of a letter.
      ++i;
      drawGlyph(-1, w / 2, 0.9f * h);
      continue;
    }
    if (c >= 0x80) {
      // A lead byte at the very end has no trail byte: it draws nothing.
      if (i + 1 >= text.size() || text[i + 1] == '\0') break;
      const uint8_t trail = static_cast<uint8_t>(text[i + 1]);
      i += 2;
      // Below the hanzi rows (the GB2312 symbols, GBK's own rows) and for a negative entry
      // nothing is drawn and no room taken: the formula would name other characters there.
      if (c < 0xB0 || HanziEntry(c, trail) < 0) continue;
      // In a hanzi row a GBK trail byte would name another cell as well: that character is
      // missing from the font and only keeps its room.
      drawGlyph(trail >= 0xA1 && trail <= 0xFE ? HanziEntry(c, trail) : -1, w, h);
      continue;
    }
    ++i;
    if (c == ';') {
      if (columns) {
        extent.y = std::max(extent.y, y);
        y = 0;
        x += w + h / 10;
      } else {
        extent.x = std::max(extent.x, x);
        x = 0;
        y += h + h / 10;
      }
    } else if (c == ' ') {
      if (columns) y += 0.9f * h;
      else x += w / 2;
    } else if (c == '.') {
      const float dw = w / 2;
      const float dh = 0.9f * h;
      if (columns) y += dh / 10;
      else x += dw / 10;
      placeSign(kDot, dw, dh, x, -y);
      if (columns) y += dh;
      else x += dw;
    } else if (c == '|' && !columns) {
      // The half sign: a small "1" over a slash over a small "2".
      const float u = 0.3f * w;
      const float v = 0.54f * h;
      x += u / 10;
      out.Add(Glyph('1', u, v, x + 50, 150 - y));
      x += u;
      placeSign(kSlash, w / 2, 0.9f * h, x, -y);
      x += u;
      out.Add(Glyph('2', u, v, x + 20, -y));
      x += u;
    } else {
      drawGlyph(c, w / 2, 0.9f * h);
    }
  }
  if (out.Over()) {
    over = true;
    return nullptr;
  }

  if (!out.empty()) {
    if (x == 0) x = FiniteOr(width, 0);
    if (y == 0) y = FiniteOr(height, 0);
  }
  extent.x = std::max(extent.x, x);
  extent.y = std::max(extent.y, y);
  return out.Take();
}

TPolyline* TFont::LineToChain(std::string_view text) const {
  if (!HasData()) return nullptr;
  const float w = LayoutSize(width);
  const float h = LayoutSize(height);
  const float half = w / 2;
  float x = 10;
  ChainBuilder out;
  auto placeSign = [&](std::span<const TPointF> sign, float sw, float sh, float sx, float sy) {
    TPolyline* c = Sign(sign);
    PlaceGlyph(c, sw, sh, sx, sy);
    out.Add(c);
  };
  for (std::size_t i = 0; i < text.size() && text[i] != '\0'; ++i) {
    const uint8_t c = static_cast<uint8_t>(text[i]);
    if (c == '|') {
      const float s = 0.4f * w;
      const float t = 0.8f * h;
      out.Add(Glyph('1', s, t, x + 50, 170));
      placeSign(kSlash, half, h, x + s, 50);
      out.Add(Glyph('2', s, t, x + s + half + 50, 0));
      x = x + s + half + 1.1f * s;
      continue;
    }
    if (c == '-') placeSign(kMinus, half, h, x, 50);
    else if (c == '.') placeSign(kDot, half, h, x, 50);
    else if (c < 0x80) out.Add(Glyph(c, half, h, x, 50));
    x += 1.1f * half;
  }
  return out.Take();
}

TPolyline* TFont::TextAt(std::string_view text, float angle, TPointF position) const {
  TPolyline* chain = LineToChain(text);
  if (angle != 0) RotateChain(chain, {0, 0}, angle);
  MoveChain(chain, position);
  return chain;
}

namespace {
TFont* g_installed = nullptr;
}  // namespace

TFont& StrokeFont() {
  static TFont builtIn;
  return g_installed != nullptr ? *g_installed : builtIn;
}

TFont* InstallFont(TFont* font) { return std::exchange(g_installed, font); }

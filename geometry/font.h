// The stroke font: texts laid out as chains of single-line strokes in pattern units.
//
// The font file "korvex.fnt" (little-endian, no header) starts with an index of 4-byte
// entries, entry e at offset 4·e: a 24-bit offset of the glyph data (low 16 bits, then
// bits 16 to 23) and the number of (x, y) byte pairs. Entries 0 to 127 are ASCII; the
// GB2312 character with lead byte L and trail byte T is entry 128 + (L − 0xB0)·94 +
// (T − 0xA1). Glyph data are unsigned byte pairs on a 128 × 128 grid with y up; a pair
// (0, 0) ends a stroke.
//
// The index has no stored length. It ends where the first glyph data begin, so an entry at
// or past that point has no glyph, and neither has an entry whose pairs do not lie wholly
// inside the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/bytes.h"
#include "geometry/types.h"

inline constexpr int32_t kFontGrid = 128;
inline constexpr int32_t kFirstHanziEntry = 128;
inline constexpr int32_t kHanziRowLength = 94;
inline constexpr std::size_t kFontSettingsSize = 20;
inline constexpr const char* kFontFileName = "korvex.fnt";
// The one byte GBK gives the euro sign: a character of its own, never a lead byte (those
// are 0x81 to 0xFE), so the byte after it is a character too.
inline constexpr uint8_t kGbkEuro = 0x80;

// The index entry of a GB2312 character (may be negative for the symbol rows).
inline int32_t HanziEntry(uint8_t lead, uint8_t trail) {
  return kFirstHanziEntry + (static_cast<int32_t>(lead) - 0xB0) * kHanziRowLength +
         (static_cast<int32_t>(trail) - 0xA1);
}

class TFont {
 public:
  // Reads programFolder + "korvex.fnt" whole (a separator is added when the folder does not
  // end in one). A file that cannot be opened or read whole, or is larger than a 24-bit
  // offset can reach, leaves the font without data.
  explicit TFont(const std::string& programFolder);
  // A font on the given file bytes (tests and tools).
  explicit TFont(std::vector<uint8_t> fileBytes);
  // A font without data: every layout gives no chain.
  TFont() = default;
  virtual ~TFont();

  TFont(const TFont&) = delete;
  TFont& operator=(const TFont&) = delete;

  // Layout settings, set by the caller before every layout. Width and height 0 mean 128.
  float width = 0;
  float height = 0;
  int32_t reserved[2] = {0, 0};  // kept in the settings file, read by no layout
  int32_t vertical = 0;          // 1 lays out vertical columns, anything else horizontal

  bool HasData() const { return !data_.empty(); }
  int32_t Length() const { return static_cast<int32_t>(data_.size()); }
  std::span<const uint8_t> Data() const { return data_; }
  // The number of index entries: those before the first glyph data.
  int32_t EntryCount() const { return entries_; }

  // The 20-byte settings block: width, height (f32), the two reserved words, vertical
  // (i32). Read takes the five fields only when the whole block is there (a size that is not
  // a finite number becomes 0); otherwise the font keeps its values. Returns r.ok().
  bool Read(ByteReader& r);
  void Write(ByteWriter& w) const;
  // The defaults when there is no settings file: all five fields 0.
  void SetDefaults();

  // The strokes of one glyph's pairs as a chain in grid units, in stroke order: a pair
  // (0, 0) and the end of the data close a stroke; strokes of fewer than two points are
  // dropped. Only the first min(pairs, bytes.size() / 2) pairs are read.
  static TPolyline* DecodeGlyph(std::span<const uint8_t> bytes, int32_t pairs);

  // The glyph of one index entry, decoded and placed (PlaceGlyph); none without font data
  // or when the entry or its data do not lie inside the file.
  TPolyline* Glyph(int32_t entry, float boxWidth, float boxHeight, float x, float y) const;

  // Lays out a text of ASCII and GB2312 bytes (up to its end or a zero byte) with the
  // current width, height and direction; ";" starts a new line or column, "." is the dot,
  // "|" in horizontal text the half sign. Returns none for an empty result; extent gets
  // the width and height of the laid-out text ((0, 0) without font data). A double-byte
  // character before the hanzi rows (lead below 0xB0) takes no room; one from a hanzi row
  // with a trail byte outside 0xA1-0xFE (GBK only) has no glyph but takes its room, as
  // the one-byte euro (kGbkEuro) takes a letter's.
  TPolyline* TextToChain(std::string_view text, TPointF& extent) const;
  // The same, laid out only while the strokes hold at most maxPoints points: past that the
  // layout stops, none is returned, extent is (0, 0) and over is set.
  TPolyline* TextToChain(std::string_view text, TPointF& extent, std::size_t maxPoints, bool& over) const;

  // The characters of a text that TextToChain lays out as nothing, the font having no
  // strokes for them (the GB2312 symbol rows, GBK's own characters, a glyph missing from
  // the file, the one-byte euro); the line break ";" and the blank are not counted. A lead
  // byte at the very end is one.
  std::size_t UndrawnCharacters(std::string_view text) const;

  // A single horizontal line for ASCII labels (digits, "-", "." and "|") with the current
  // width and height. Bytes of 0x80 and above draw nothing but take an ordinary advance.
  TPolyline* LineToChain(std::string_view text) const;

  // LineToChain of the text, rotated about the grid origin by angle when it is not 0
  // (leaving that rotation current) and moved by position.
  TPolyline* TextAt(std::string_view text, float angle, TPointF position) const;

 private:
  // The bytes of the entry's pairs, or an empty span when the entry or its pairs do not lie
  // wholly inside the file.
  std::span<const uint8_t> GlyphBytes(int32_t entry) const;

  std::vector<uint8_t> data_;
  int32_t entries_ = 0;
};

// Scales a glyph chain by (width/128, height/128) about the grid origin and moves the
// origin to (x, y).
void PlaceGlyph(TPolyline* chain, float width, float height, float x, float y);

// The program's stroke font: the one installed, else a built-in font without data (every
// layout gives no chain). It belongs to the user-interface thread.
TFont& StrokeFont();
// Makes font the program's stroke font (nullptr: the built-in one) and returns the one it
// replaces. The caller keeps ownership. The document installs its own; tests use FontScope.
TFont* InstallFont(TFont* font);

// Keeps the font's layout settings (width, height, direction) across layouts of the
// caller's own: they are the user's text settings, saved with the settings file.
class FontSettingsKeeper {
 public:
  explicit FontSettingsKeeper(TFont& font)
      : font_(font), width_(font.width), height_(font.height), vertical_(font.vertical) {}
  ~FontSettingsKeeper() {
    font_.width = width_;
    font_.height = height_;
    font_.vertical = vertical_;
  }
  FontSettingsKeeper(const FontSettingsKeeper&) = delete;
  FontSettingsKeeper& operator=(const FontSettingsKeeper&) = delete;

 private:
  TFont& font_;
  float width_;
  float height_;
  int32_t vertical_;
};

// Installs a font for its lifetime and puts the previous one back.
class FontScope {
 public:
  explicit FontScope(TFont& font) : previous_(InstallFont(&font)) {}
  ~FontScope() { InstallFont(previous_); }
  FontScope(const FontScope&) = delete;
  FontScope& operator=(const FontScope&) = delete;

 private:
  TFont* previous_;
};

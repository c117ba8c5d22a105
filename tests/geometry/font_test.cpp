#include "geometry/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "geometry/chain.h"
#include "geometry/list.h"

namespace {

// Owns a chain for the length of a test.
struct Chain {
  TPolyline* head = nullptr;
  explicit Chain(TPolyline* h) : head(h) {}
  ~Chain() { FreeChain(head); }
  Chain(const Chain&) = delete;
  Chain& operator=(const Chain&) = delete;
  std::size_t size() const { return ListLength(head); }
  const TPolyline& operator[](int i) const { return *NthInList(head, i); }
};

TBoxF BoxOf(const TPolyline& p) {
  TBoxF b{1e30f, 1e30f, -1e30f, -1e30f};
  for (TPointF q : p.points) {
    b.x0 = std::min(b.x0, q.x);
    b.y0 = std::min(b.y0, q.y);
    b.x1 = std::max(b.x1, q.x);
    b.y1 = std::max(b.y1, q.y);
  }
  return b;
}

void ExpectBox(const TPolyline& p, float x, float y, float w, float h, const char* what) {
  const TBoxF b = BoxOf(p);
  EXPECT_NEAR(b.x0, x, 1e-3) << what;
  EXPECT_NEAR(b.y0, y, 1e-3) << what;
  EXPECT_NEAR(b.x1, x + w, 1e-3) << what;
  EXPECT_NEAR(b.y1, y + h, 1e-3) << what;
}

// A font file: an index of `entries` entries, then the listed glyphs' pairs; entries not
// listed have no pairs.
std::vector<uint8_t> FontFile(int entries,
                              const std::vector<std::pair<int, std::vector<uint8_t>>>& glyphs) {
  std::vector<uint8_t> index(4 * entries, 0), data;
  for (int e = 0; e < entries; ++e) {
    const uint32_t at = static_cast<uint32_t>(index.size() + data.size());
    uint8_t pairs = 0;
    for (const auto& [entry, bytes] : glyphs) {
      if (entry != e) continue;
      pairs = static_cast<uint8_t>(bytes.size() / 2);
      data.insert(data.end(), bytes.begin(), bytes.end());
    }
    index[4 * e] = at & 0xFF;
    index[4 * e + 1] = (at >> 8) & 0xFF;
    index[4 * e + 2] = (at >> 16) & 0xFF;
    index[4 * e + 3] = pairs;
  }
  index.insert(index.end(), data.begin(), data.end());
  return index;
}

// The diagonal fills the whole grid, so a placed glyph's box is its layout box.
const std::vector<uint8_t> kDiagonal = {128, 0, 0, 128};

// '1', '2', 'A' and the first hanzi; '|' and every other entry have no strokes.
TFont& TestFont() {
  static TFont font(FontFile(129, {{'1', kDiagonal}, {'2', kDiagonal}, {'A', kDiagonal},
                                   {128, kDiagonal}}));
  return font;
}

struct Layout {
  Layout(float w, float h, int vertical) {
    TestFont().width = w;
    TestFont().height = h;
    TestFont().vertical = vertical;
  }
  ~Layout() { TestFont().SetDefaults(); }
};

TEST(FontDecode, StrokesEndAtZeroPairsAndShortStrokesDrop) {
  struct Row {
    const char* name;
    std::vector<uint8_t> bytes;
    int pairs;
    std::vector<std::vector<TPointF>> want;
  } rows[] = {
      {"two strokes", {1, 2, 3, 4, 0, 0, 5, 6, 7, 8}, 5, {{{1, 2}, {3, 4}}, {{5, 6}, {7, 8}}}},
      {"lone point dropped", {9, 9, 0, 0, 1, 1, 2, 2, 3, 3}, 5, {{{1, 1}, {2, 2}, {3, 3}}}},
      {"repeated and final ends", {1, 1, 2, 2, 0, 0, 0, 0}, 4, {{{1, 1}, {2, 2}}}},
      {"zero only in one byte is a point", {0, 5, 5, 0}, 2, {{{0, 5}, {5, 0}}}},
      {"pairs beyond the bytes are not read", {1, 1, 2, 2}, 200, {{{1, 1}, {2, 2}}}},
      {"pair count limits the read", {1, 1, 2, 2, 3, 3}, 2, {{{1, 1}, {2, 2}}}},
      {"negative count", {1, 1, 2, 2}, -1, {}},
      {"no data", {}, 0, {}},
  };
  for (const Row& r : rows) {
    Chain c(TFont::DecodeGlyph(r.bytes, r.pairs));
    ASSERT_EQ(c.size(), r.want.size()) << r.name;
    for (std::size_t i = 0; i < r.want.size(); ++i)
      EXPECT_EQ(c[static_cast<int>(i)].points, r.want[i]) << r.name;
  }
}

TEST(FontFile, EntriesAndDataOutsideTheFileHaveNoGlyph) {
  // Four index entries, two spare bytes, then one glyph that ends at the end of the file.
  std::vector<uint8_t> bytes = {
      18, 0, 0, 2,  // 0: inside, ending exactly at the end
      20, 0, 0, 2,  // 1: pairs run past the end
      22, 0, 0, 1,  // 2: data offset at the end
      18, 0, 1, 2,  // 3: bits 16-23 put the data far beyond
      7,  7,        // entry 4 would read these and the glyph's first bytes
      128, 0, 0, 128};
  ASSERT_EQ(bytes.size(), 22u);
  TFont font(bytes);
  struct Row { int entry; bool glyph; } rows[] = {
      {0, true}, {1, false}, {2, false}, {3, false}, {4, false},
      {5, false},  // its index bytes straddle the end
      {6, false}, {1000000, false}, {-1, false}};
  for (const Row& r : rows) {
    Chain c(font.Glyph(r.entry, 128, 128, 0, 0));
    EXPECT_EQ(c.size(), r.glyph ? 1u : 0u) << "entry " << r.entry;
  }
}

TEST(FontFile, EntriesPastTheIndexHaveNoGlyph) {
  // The index ends at offset 16, where the glyph data begin; read as an entry, those data
  // would point at themselves as a two-pair glyph.
  const std::vector<uint8_t> bytes = {16, 0, 0, 2, 16, 0, 0, 0, 16, 0, 0, 0, 16, 0, 0, 0,
                                      16, 0, 0, 2};
  TFont font(bytes);
  EXPECT_EQ(font.EntryCount(), 4);
  Chain inside(font.Glyph(0, 128, 128, 0, 0));
  EXPECT_EQ(inside.size(), 1u);
  Chain past(font.Glyph(4, 128, 128, 0, 0));
  EXPECT_EQ(past.size(), 0u);
}

TEST(FontFile, WithoutDataEveryLayoutIsEmpty) {
  TFont none(std::string("/nonexistent-folder"));
  EXPECT_FALSE(none.HasData());
  EXPECT_EQ(none.Length(), 0);
  TPointF extent{5, 5};
  EXPECT_EQ(none.TextToChain("A", extent), nullptr);
  EXPECT_EQ(extent, (TPointF{0, 0}));
  EXPECT_EQ(none.LineToChain("12"), nullptr);
  EXPECT_EQ(none.TextAt("12", 0, {1, 1}), nullptr);
  EXPECT_EQ(none.Glyph('1', 128, 128, 0, 0), nullptr);
}

TEST(FontFile, ReadsTheFileFromTheProgramFolder) {
  const std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) / "font_test_program_folder";
  std::filesystem::create_directories(dir);
  const std::vector<uint8_t> bytes = FontFile(50, {{'1', kDiagonal}});
  {
    std::ofstream out(dir / kFontFileName, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  for (const std::string& folder : {dir.string(), dir.string() + "/"}) {
    TFont font(folder);
    ASSERT_EQ(font.Length(), static_cast<int32_t>(bytes.size())) << folder;
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), font.Data().begin()));
  }
  std::filesystem::remove_all(dir);
}

TEST(FontLayout, OneAsciiLetter) {
  // Fields 128: a 64 x 115.2 box at (12.8, 12.8); with fields 0 the same strokes, but a pen y
  // of 0 becomes the raw height field.
  struct Row { float field; TPointF extent; } rows[] = {{128, {76.8f, 128}}, {0, {76.8f, 0}}};
  for (const Row& r : rows) {
    Layout layout(r.field, r.field, 0);
    TPointF extent;
    Chain c(TestFont().TextToChain("A", extent));
    ASSERT_EQ(c.size(), 1u);
    ExpectBox(c[0], 12.8f, 12.8f, 64, 115.2f, "A");
    EXPECT_NEAR(extent.x, r.extent.x, 1e-3);
    EXPECT_NEAR(extent.y, r.extent.y, 1e-3);
  }
}

// A bounded layout gives the whole text while its strokes hold no more points than the
// bound, and nothing (over set) as soon as they would hold more.
TEST(FontLayout, ABoundedLayoutStopsPastItsPoints) {
  Layout layout(128, 128, 0);
  TPointF extent;
  bool over = true;
  Chain one(TestFont().TextToChain("A", extent, SIZE_MAX, over));
  ASSERT_EQ(one.size(), 1u);
  EXPECT_FALSE(over);
  const std::size_t perGlyph = one[0].points.size();
  Chain three(TestFont().TextToChain("AAA", extent, 3 * perGlyph, over));
  EXPECT_EQ(three.size(), 3u);
  EXPECT_FALSE(over);
  EXPECT_GT(extent.x, 0);
  for (const std::string& text : {std::string("AAA"), std::string(1000000, 'A')}) {
    Chain none(TestFont().TextToChain(text, extent, 3 * perGlyph - 1, over));
    EXPECT_EQ(none.head, nullptr);
    EXPECT_TRUE(over);
    EXPECT_EQ(extent.x, 0);
    EXPECT_EQ(extent.y, 0);
  }
}

TEST(FontLayout, HorizontalLinesSpacesSymbolsAndHanzi) {
  Layout layout(128, 128, 0);
  TPointF extent;
  // "A", a GB2312 symbol (no room), a space, the first hanzi, then a second line.
  Chain c(TestFont().TextToChain("A\xA1\xA2 \xB0\xA1;A", extent));
  ASSERT_EQ(c.size(), 3u);
  ExpectBox(c[0], 12.8f, 12.8f, 64, 115.2f, "A");
  ExpectBox(c[1], 76.8f + 64 + 12.8f, 0, 128, 128, "hanzi");
  ExpectBox(c[2], 12.8f, -128, 64, 115.2f, "A on the second line");
  EXPECT_NEAR(extent.x, 76.8f + 64 + 140.8f, 1e-3);
  EXPECT_NEAR(extent.y, 140.8f, 1e-3);
}

TEST(FontLayout, VerticalColumns) {
  Layout layout(128, 128, 1);
  TPointF extent;
  // "|" is an ordinary character here: entry 124 has no strokes but takes its room.
  Chain c(TestFont().TextToChain("A|A;A", extent));
  ASSERT_EQ(c.size(), 3u);
  ExpectBox(c[0], 0, -128, 64, 115.2f, "first column starts lower");
  ExpectBox(c[1], 0, -384, 64, 115.2f, "after the empty glyph");
  ExpectBox(c[2], 140.8f, 0, 64, 115.2f, "second column");
  EXPECT_NEAR(extent.x, 140.8f, 1e-3);
  EXPECT_NEAR(extent.y, 128 + 3 * 128, 1e-3);
}

TEST(FontLayout, SpacesOnlyDrawNothing) {
  struct Row { int vertical; TPointF extent; } rows[] = {{0, {192, 0}}, {1, {0, 128 + 3 * 115.2f}}};
  for (const Row& r : rows) {
    Layout layout(128, 128, r.vertical);
    TPointF extent;
    Chain c(TestFont().TextToChain("   ", extent));
    EXPECT_EQ(c.size(), 0u);
    EXPECT_NEAR(extent.x, r.extent.x, 1e-3) << r.vertical;
    EXPECT_NEAR(extent.y, r.extent.y, 1e-3) << r.vertical;
  }
}

TEST(FontLayout, DotAndHalfSign) {
  Layout layout(128, 128, 0);
  TPointF extent;
  Chain dot(TestFont().TextToChain(".", extent));
  ASSERT_EQ(dot.size(), 1u);
  // (16,10) (12,30) (20,30) (16,10) at 64 x 115.2 from (6.4, 0).
  const std::vector<TPointF> want = {{14.4f, 9}, {12.4f, 27}, {16.4f, 27}, {14.4f, 9}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(dot[0].points[i].x, want[i].x, 1e-3);
    EXPECT_NEAR(dot[0].points[i].y, want[i].y, 1e-3);
  }
  EXPECT_NEAR(extent.x, 70.4f, 1e-3);

  // "1" over the slash over "2", with u = 38.4 and v = 69.12.
  Chain half(TestFont().TextToChain("|", extent));
  ASSERT_EQ(half.size(), 3u);
  ExpectBox(half[0], 3.84f + 50, 150, 38.4f, 69.12f, "1");
  ExpectBox(half[1], 42.24f, 0, 55, 108, "slash");
  ExpectBox(half[2], 80.64f + 20, 0, 38.4f, 69.12f, "2");
  EXPECT_NEAR(extent.x, 119.04f, 1e-3);
}

TEST(FontLayout, GbkCharactersOutsideGb2312DoNotDrawOtherGlyphs) {
  Layout layout(128, 128, 0);
  struct Row {
    const char* name;
    std::string text;
    float letterX;  // where the following "A" lands
  } rows[] = {
      // By the formula 0xB1 0x43 is entry 128 and 0xAF 0xC0 is entry 65 ("A").
      {"GBK trail in a hanzi row keeps its room", "\xB1\x43" "A", 140.8f + 12.8f},
      {"GBK row below the hanzi takes no room", "\xAF\xC0" "A", 12.8f},
  };
  for (const Row& r : rows) {
    TPointF extent;
    Chain c(TestFont().TextToChain(r.text, extent));
    ASSERT_EQ(c.size(), 1u) << r.name;
    EXPECT_NEAR(BoxOf(c[0]).x0, r.letterX, 1e-3) << r.name;
  }
}

TEST(FontLayout, TextEndsInsideADoubleByteCharacter) {
  Layout layout(128, 128, 0);
  // The text is "A" and a lead byte; the byte after it in memory is a trail that must not
  // be read.
  const std::string memory = "A\xB0\xA1";
  TPointF extent;
  Chain c(TestFont().TextToChain(std::string_view(memory.data(), 2), extent));
  EXPECT_EQ(c.size(), 1u);
  EXPECT_NEAR(extent.x, 76.8f, 1e-3);
  // A zero byte ends the text the same way.
  Chain z(TestFont().TextToChain(std::string_view("\xB0\0\xA1", 3), extent));
  EXPECT_EQ(z.size(), 0u);
}

// What a layout draws nothing for is counted: symbols and GBK's own rows, a GBK trail in a
// hanzi row, a glyph the file lacks and a lead byte at the end; the line break, the blank,
// the dot and the half sign are the layout's own.
TEST(FontLayout, CharactersWithoutStrokesAreCounted) {
  const struct {
    const char* text;
    int vertical;
    std::size_t undrawn;
  } rows[] = {
      {"A1 2;A.|", 0, 0},
      {"A\xA1\xE3\xAF\xC0\xB1\x43" "B", 0, 4},  // °, GBK's own row, GBK trail, no 'B'
      {"\xB0\xA1\xB0\xA2", 0, 1},                // the first hanzi drawn, the second missing
      {"A|", 1, 1},                              // vertical: '|' is a glyph, here missing
      {"A\xB0", 0, 1},
  };
  for (const auto& r : rows) {
    Layout layout(128, 128, r.vertical);
    EXPECT_EQ(TestFont().UndrawnCharacters(r.text), r.undrawn) << r.text;
  }
}

TEST(FontLine, DigitsSignsAndHalfSign) {
  Layout layout(128, 128, 0);
  Chain c(TestFont().LineToChain("1-.\xB0|1"));
  ASSERT_EQ(c.size(), 7u);
  ExpectBox(c[0], 10, 50, 64, 128, "1");
  ExpectBox(c[1], 80.4f + 10, 102, 22, 0, "minus");  // (20,52)-(64,52)
  EXPECT_NEAR(c[2].points[0].x, 150.8f + 8, 1e-3);    // dot (16,10) at 64 x 128
  EXPECT_NEAR(c[2].points[0].y, 60, 1e-3);
  // The byte 0xB0 draws nothing but takes its room: the half sign starts at x = 291.6.
  const float x = 291.6f;
  ExpectBox(c[3], x + 50, 170, 51.2f, 102.4f, "half sign 1");
  ExpectBox(c[4], x + 51.2f, 50, 55, 120, "half sign slash");
  ExpectBox(c[5], x + 51.2f + 64 + 50, 0, 51.2f, 102.4f, "half sign 2");
  ExpectBox(c[6], x + 51.2f + 64 + 56.32f, 50, 64, 128, "1 after the half sign");
}

TEST(FontLine, TextAtRotatesOnlyForAnAngle) {
  RotationSaver saver;
  Layout layout(128, 128, 0);
  CurrentRotation() = {0.6f, 0.8f};
  Chain flat(TestFont().TextAt("1", 0, {100, 200}));
  ASSERT_EQ(flat.size(), 1u);
  ExpectBox(flat[0], 110, 250, 64, 128, "moved only");
  EXPECT_EQ(CurrentRotation().cos, 0.6f);
  EXPECT_EQ(CurrentRotation().sin, 0.8f);

  // A quarter turn about the grid origin: the box (10,50)-(74,178) turns to
  // (-178,10)-(-50,74), then moves.
  Chain turned(TestFont().TextAt("1", kPi / 2, {100, 200}));
  ASSERT_EQ(turned.size(), 1u);
  ExpectBox(turned[0], -78, 210, 128, 64, "turned and moved");
  EXPECT_NEAR(CurrentRotation().cos, 0, 1e-6);
  EXPECT_NEAR(CurrentRotation().sin, 1, 1e-6);
}

TEST(FontSettings, TwentyByteBlock) {
  TFont font;
  font.width = 12.5f;
  font.height = -3;
  font.reserved[0] = 7;
  font.reserved[1] = -8;
  font.vertical = 1;
  ByteWriter w;
  font.Write(w);
  ASSERT_EQ(w.size(), kFontSettingsSize);
  ByteReader fields(w.data());
  EXPECT_EQ(fields.F32(), 12.5f);
  EXPECT_EQ(fields.F32(), -3);
  EXPECT_EQ(fields.I32(), 7);
  EXPECT_EQ(fields.I32(), -8);
  EXPECT_EQ(fields.I32(), 1);

  TFont back;
  ByteReader r(w.data());
  EXPECT_TRUE(back.Read(r));
  EXPECT_EQ(back.width, 12.5f);
  EXPECT_EQ(back.height, -3);
  EXPECT_EQ(back.reserved[0], 7);
  EXPECT_EQ(back.reserved[1], -8);
  EXPECT_EQ(back.vertical, 1);
  EXPECT_TRUE(r.AtEnd());

  // A short block changes nothing.
  std::vector<uint8_t> shortBlock(w.data().begin(), w.data().end() - 1);
  TFont kept;
  kept.width = 99;
  ByteReader s(shortBlock);
  EXPECT_FALSE(kept.Read(s));
  EXPECT_EQ(kept.width, 99);
  EXPECT_EQ(kept.vertical, 0);

  // Sizes that are not numbers become 0 (the grid size).
  ByteWriter bad;
  bad.F32(NAN);
  bad.F32(INFINITY);
  bad.Zeros(12);
  ByteReader b(bad.data());
  EXPECT_TRUE(back.Read(b));
  EXPECT_EQ(back.width, 0);
  EXPECT_EQ(back.height, 0);

  back.SetDefaults();
  EXPECT_EQ(back.reserved[0], 0);
  EXPECT_EQ(back.vertical, 0);
}

TEST(FontSettings, InstalledFontIsSharedAndPutBack) {
  EXPECT_FALSE(StrokeFont().HasData());
  {
    FontScope scope(TestFont());
    EXPECT_EQ(&StrokeFont(), &TestFont());
  }
  EXPECT_NE(&StrokeFont(), &TestFont());
}

// --- The committed font ----------------------------------------------------------------------

const TFont& RealFont() {
  static TFont font(std::string(QOLM_SOURCE_DIR) + "/resources/data");
  return font;
}

// A glyph is drawable when it has strokes and every point lies on the grid.
bool Drawable(const TPolyline* chain) {
  if (chain == nullptr) return false;
  for (const TPolyline* p = chain; p != nullptr; p = p->next) {
    if (p->count() < 2) return false;
    for (TPointF q : p->points)
      if (q.x < 0 || q.x > 128 || q.y < 0 || q.y > 128) return false;
  }
  return true;
}

TEST(FontReal, EveryAsciiAndGb2312HanziIsDrawable) {
  ASSERT_TRUE(RealFont().HasData());
  for (int c = 33; c <= 126; ++c) {
    Chain g(RealFont().Glyph(c, 128, 128, 0, 0));
    EXPECT_TRUE(Drawable(g.head)) << "ASCII " << c;
  }
  int hanzi = 0;
  for (int lead = 0xB0; lead <= 0xF7; ++lead) {
    for (int trail = 0xA1; trail <= 0xFE; ++trail) {
      Chain g(RealFont().Glyph(HanziEntry(lead, trail), 128, 128, 0, 0));
      if (lead == 0xD7 && trail >= 0xFA) {  // not assigned in GB2312
        EXPECT_EQ(g.head, nullptr);
        continue;
      }
      EXPECT_TRUE(Drawable(g.head)) << std::hex << lead << trail;
      ++hanzi;
    }
  }
  EXPECT_EQ(hanzi, 6763);
  EXPECT_EQ(RealFont().EntryCount(), 128 + 72 * 94);
  Chain space(RealFont().Glyph(' ', 128, 128, 0, 0));
  EXPECT_EQ(space.head, nullptr);
  Chain pastTheRows(RealFont().Glyph(HanziEntry(0xF8, 0xA1), 128, 128, 0, 0));
  EXPECT_EQ(pastTheRows.head, nullptr);
}

TEST(FontReal, KnownCharacters) {
  // 啊 (lead 0xB0, trail 0xA1) is entry 128: ten strokes, the mouth radical on the left.
  ASSERT_EQ(HanziEntry(0xB0, 0xA1), 128);
  Chain a(RealFont().Glyph(128, 128, 128, 0, 0));
  ASSERT_EQ(a.size(), 10u);
  EXPECT_LT(BoxOf(a[0]).x1, 32);
  // 一 (0xD2BB) is one stroke from left to right.
  Chain one(RealFont().Glyph(HanziEntry(0xD2, 0xBB), 128, 128, 0, 0));
  ASSERT_EQ(one.size(), 1u);
  const TBoxF b = BoxOf(one[0]);
  EXPECT_GT(b.x1 - b.x0, 90);
  EXPECT_LT(b.y1 - b.y0, 16);
  EXPECT_LT(one[0].points.front().x, one[0].points.back().x);
  // I is one vertical stroke, - one horizontal, O a closed loop.
  Chain i(RealFont().Glyph('I', 128, 128, 0, 0));
  ASSERT_EQ(i.size(), 1u);
  EXPECT_EQ(BoxOf(i[0]).x0, BoxOf(i[0]).x1);
  Chain minus(RealFont().Glyph('-', 128, 128, 0, 0));
  ASSERT_EQ(minus.size(), 1u);
  EXPECT_EQ(BoxOf(minus[0]).y0, BoxOf(minus[0]).y1);
  Chain o(RealFont().Glyph('O', 128, 128, 0, 0));
  ASSERT_EQ(o.size(), 1u);
  EXPECT_EQ(o[0].points.front(), o[0].points.back());
}

// --- Preview ---------------------------------------------------------------------------------

uint32_t Crc32(const uint8_t* p, std::size_t n, uint32_t crc = 0) {
  crc = ~crc;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

void PutBE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  PutBE32(png, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  PutBE32(png, Crc32(body.data(), body.size()));
}

// An 8-bit grey PNG with the image data in stored (uncompressed) deflate blocks.
std::vector<uint8_t> EncodePng(const std::vector<uint8_t>& pixels, int w, int h) {
  std::vector<uint8_t> raw;
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), pixels.begin() + y * w, pixels.begin() + (y + 1) * w);
  }
  std::vector<uint8_t> z = {0x78, 0x01};
  for (std::size_t at = 0; at < raw.size() || at == 0;) {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    z.push_back(at + n == raw.size() ? 1 : 0);
    z.push_back(n & 0xFF);
    z.push_back(n >> 8);
    z.push_back(~n & 0xFF);
    z.push_back((~n >> 8) & 0xFF);
    z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
    at += n;
    if (n == 0) break;
  }
  uint32_t a = 1, b = 0;
  for (uint8_t v : raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  PutBE32(z, (b << 16) | a);
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  PutBE32(ihdr, w);
  PutBE32(ihdr, h);
  ihdr.insert(ihdr.end(), {8, 0, 0, 0, 0});
  Chunk(png, "IHDR", ihdr);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", {});
  return png;
}

// Draws the chain black on white, one pixel per unit, y up, with a margin; returns the
// number of ink pixels and the image size.
int Render(const TPolyline* chain, std::vector<uint8_t>& pixels, int& w, int& h) {
  TBoxF box{1e30f, 1e30f, -1e30f, -1e30f};
  for (const TPolyline* p = chain; p != nullptr; p = p->next) {
    const TBoxF b = BoxOf(*p);
    box = {std::min(box.x0, b.x0), std::min(box.y0, b.y0), std::max(box.x1, b.x1),
           std::max(box.y1, b.y1)};
  }
  const int margin = 16;
  w = static_cast<int>(box.x1 - box.x0) + 2 * margin;
  h = static_cast<int>(box.y1 - box.y0) + 2 * margin;
  pixels.assign(static_cast<std::size_t>(w) * h, 255);
  int ink = 0;
  auto plot = [&](float x, float y) {
    const int px = static_cast<int>(std::lround(x - box.x0)) + margin;
    const int py = h - 1 - (static_cast<int>(std::lround(y - box.y0)) + margin);
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 2; ++dx) {
        uint8_t& v = pixels[static_cast<std::size_t>(py + dy - 1) * w + px + dx];
        if (v) ++ink;
        v = 0;
      }
  };
  for (const TPolyline* p = chain; p != nullptr; p = p->next) {
    for (std::size_t i = 1; i < p->points.size(); ++i) {
      const TPointF a = p->points[i - 1], b = p->points[i];
      const int steps = 1 + static_cast<int>(std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y)));
      for (int s = 0; s <= steps; ++s) {
        const float t = static_cast<float>(s) / steps;
        plot(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
      }
    }
  }
  return ink;
}

// Lays out a sample text both ways; with QOLM_FONT_PREVIEW set to a folder, writes them as
// font_horizontal.png and font_vertical.png there to look at.
TEST(FontReal, SampleTextBothWays) {
  TFont font(std::string(QOLM_SOURCE_DIR) + "/resources/data");
  font.width = 128;
  font.height = 128;
  // 鞋样 ABC 123;第二行 in GB2312.
  const std::string text = "\xD0\xAC\xD1\xF9 ABC 123;\xB5\xDA\xB6\xFE\xD0\xD0";
  for (int vertical : {0, 1}) {
    font.vertical = vertical;
    TPointF extent;
    Chain c(font.TextToChain(text, extent));
    ASSERT_NE(c.head, nullptr);
    // Two lines (columns): the first of 2 hanzi, 2 spaces and 6 letters, the second 3 hanzi.
    if (vertical) {
      EXPECT_NEAR(extent.x, 140.8f, 1e-3);
      EXPECT_NEAR(extent.y, 128 + 2 * 140.8f + 2 * 115.2f + 6 * 128, 1e-2);
    } else {
      EXPECT_NEAR(extent.x, 2 * 140.8f + 2 * 64 + 6 * 76.8f, 1e-2);
      EXPECT_NEAR(extent.y, 140.8f, 1e-3);
    }
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    EXPECT_GT(Render(c.head, pixels, w, h), 1000);
    if (vertical) EXPECT_GT(h, w);
    else EXPECT_GT(w, h);
    if (const char* dir = std::getenv("QOLM_FONT_PREVIEW")) {
      const std::vector<uint8_t> png = EncodePng(pixels, w, h);
      std::ofstream out(std::string(dir) + (vertical ? "/font_vertical.png" : "/font_horizontal.png"),
                        std::ios::binary);
      out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
  }
}

}  // namespace

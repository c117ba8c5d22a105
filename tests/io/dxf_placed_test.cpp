// DXF texts whose characters the code page writes in one byte ("€") or as a letter and its
// tone mark. The files are ezdxf's (make_placed_fixtures.py).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "geometry/chain.h"
#include "geometry/font.h"
#include "io/dxffile.h"
#include "platform/system.h"

namespace {

std::vector<uint8_t> Fixture(const std::string& name) {
  std::ifstream in(std::string(QOLM_TEST_DATA) + "/dxf/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TFont& Font() {
  static TFont font(std::string(QOLM_SOURCE_DIR) + "/resources/data/");
  return font;
}

// A file's polylines, and what the reader told of it.
struct TRead {
  explicit TRead(const std::vector<uint8_t>& bytes) {
    TDxfReadOptions options;
    options.font = &Font();
    result = ReadDxf(bytes, options, head, nullptr, &report);
    for (const TPolyline* n = head; n != nullptr; n = n->next) paths.push_back(n);
  }
  explicit TRead(const std::string& text) : TRead(std::vector<uint8_t>(text.begin(), text.end())) {}
  ~TRead() { FreeChain(head); }
  TRead(const TRead&) = delete;
  TRead& operator=(const TRead&) = delete;

  TPolyline* head = nullptr;
  TExchangeRead result = TExchangeRead::kEmpty;
  TDxfReport report;
  std::vector<const TPolyline*> paths;
};

// One TEXT of the bytes given, 5 mm high at the origin, in a drawing that names no code page.
std::string TextDrawing(const std::string& gbk) {
  return "  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n 10\n0\n 20\n0\n 40\n5\n  1\n" + gbk + "\n  0\nENDSEC\n  0\nEOF\n";
}

// ---- characters of one byte and of a letter and its mark ----

// The strokes of read after those of the first character of the text laid out alone: what
// the rest of a text draws once a character of a letter's room stands before it.
void ExpectStrokesAfterFirst(const TRead& read, const std::string& gbk, const char* what) {
  SCOPED_TRACE(what);
  TRead whole(TextDrawing(gbk)), first(TextDrawing(gbk.substr(0, 1)));
  ASSERT_GT(whole.paths.size(), first.paths.size());
  const std::size_t skip = first.paths.size();
  ASSERT_EQ(read.paths.size(), whole.paths.size() - skip);
  for (std::size_t i = 0; i < read.paths.size(); ++i) {
    ASSERT_EQ(read.paths[i]->points, whole.paths[skip + i]->points) << i;
  }
}

// "€" is GBK's one byte 0x80: a character of a letter's room that the font does not draw,
// and every character after it is drawn ("€5 A" as "N5 A" without its N), in a drawing
// saved in UTF-8, in ANSI_1252's own byte, as a \U+20AC escape and as typed; in an MTEXT
// its line break stays one. Each text tells one character not drawn, and none lost.
TEST(DxfPlaced, TheEuroSignIsOneCharacterAndKeepsWhatFollows) {
  bool converted = false;
  const std::string typed = Utf8ToGbk("€5 A", &converted);
  ASSERT_TRUE(converted);
  EXPECT_EQ(typed, "\x80" "5 A");
  ExpectStrokesAfterFirst(TRead(TextDrawing(typed)), "N5 A", "typed");
  EXPECT_EQ(Font().UndrawnCharacters(typed), 1u);

  // Both drawings hold the TEXT at y 0, then a second text at y 100.
  const auto texts = [](const TRead& read, bool first) {
    std::vector<const TPolyline*> paths;
    for (const TPolyline* p : read.paths)
      if ((p->points[0].y < 5000) == first) paths.push_back(p);
    return paths;
  };
  for (const char* file : {"euro_r2007.dxf", "euro_r12.dxf"}) {
    SCOPED_TRACE(file);
    TRead read(Fixture(file));
    ASSERT_EQ(read.result, TExchangeRead::kRead);
    EXPECT_EQ(read.report.lostCharacters, 0u);
    EXPECT_EQ(read.report.undrawnCharacters, 2u);
    TRead expected(TextDrawing("N5 A")), n(TextDrawing("N"));
    const auto firstText = texts(read, true);
    ASSERT_EQ(firstText.size(), expected.paths.size() - n.paths.size());
    for (std::size_t i = 0; i < firstText.size(); ++i)
      EXPECT_EQ(firstText[i]->points, expected.paths[n.paths.size() + i]->points) << i;
    // The second text: the MTEXT "€\PA" has its A on the line below, the escape "€5 A"
    // is the first text once more, 100 mm higher.
    const auto second = texts(read, false);
    const bool mtext = std::string(file) == "euro_r2007.dxf";
    TRead below(TextDrawing(mtext ? "N;A" : "N5 A"));
    ASSERT_EQ(second.size(), below.paths.size() - n.paths.size());
    for (std::size_t i = 0; i < second.size(); ++i) {
      const std::vector<TPointF>& want = below.paths[n.paths.size() + i]->points;
      ASSERT_EQ(second[i]->points.size(), want.size());
      for (std::size_t k = 0; k < want.size(); ++k) {
        EXPECT_NEAR(second[i]->points[k].x, want[k].x, 0.05);
        EXPECT_NEAR(second[i]->points[k].y, want[k].y + 10000, 0.05);
      }
    }
  }
}

// ANSI_1258 writes "Giày dép" with each tone mark after its letter: the letter and its
// mark are the one character GBK holds (à, é), drawn as the same text typed; nothing is
// lost, and the two the font does not draw are told.
TEST(DxfPlaced, ToneMarksAfterTheirLettersAreTheLettersGbkHolds) {
  TRead read(Fixture("tones_ansi_1258.dxf"));
  ASSERT_EQ(read.result, TExchangeRead::kRead);
  EXPECT_EQ(read.report.lostCharacters, 0u);
  EXPECT_EQ(read.report.undrawnCharacters, 2u);
  bool converted = false;
  TRead typed(TextDrawing(Utf8ToGbk("Giày dép", &converted)));
  ASSERT_TRUE(converted);
  ASSERT_EQ(read.paths.size(), typed.paths.size());
  for (std::size_t i = 0; i < typed.paths.size(); ++i) EXPECT_EQ(read.paths[i]->points, typed.paths[i]->points) << i;
  // The pair is one character only where the code page joins it: a mark after a letter it
  // has no joined form of stays a mark of its own (GBK lacks it).
  std::size_t lost = 0;
  EXPECT_EQ(DxfTextToGbk("x\xEC" "a\xCC", "CP1258", false, lost), "x\xA8\xA4");
  EXPECT_EQ(lost, 1u);
}

}  // namespace

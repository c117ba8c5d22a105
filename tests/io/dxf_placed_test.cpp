// DXF drawings read where they are drawn: arcs and bulges of blocks sampled at the size an
// INSERT gives them, arcs of no radius and the characters of a block's texts counted at
// each placement, and texts whose characters the code page writes in one byte ("€") or as
// a letter and its tone mark. The files are ezdxf's (make_placed_fixtures.py).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "geometry/arcs.h"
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

// ---- arcs and bulges of blocks, at the size they are placed ----

// A true arc where it is drawn (0.01 mm): centre, radius, start and sweep in radians.
struct TTrueArc {
  const char* what;
  double cx, cy, r, from, sweep;
};

// The arc through a to b of a bulge (counter-clockwise for a positive one).
TTrueArc BulgeArc(const char* what, double ax, double ay, double bx, double by, double bulge) {
  const double k = (1 - bulge * bulge) / (4 * bulge);
  const double cx = (ax + bx) / 2 - k * (by - ay), cy = (ay + by) / 2 + k * (bx - ax);
  return {what, cx, cy, std::hypot(ax - cx, ay - cy), std::atan2(ay - cy, ax - cx), 4 * std::atan(bulge)};
}

// The path has as many points as the reader gives the same arc drawn at the top, from its
// start to its end, each on the circle, and strays from the arc between them no more than
// the reader's chord rule allows there.
void ExpectTrueTo(const TPolyline& path, const TTrueArc& arc) {
  SCOPED_TRACE(arc.what);
  const int steps = ArcSteps(static_cast<float>(arc.sweep), static_cast<float>(arc.r), 0.0f);
  ASSERT_EQ(path.count(), steps + 1);
  const double allowed = arc.r * (1 - std::cos(arc.sweep / steps / 2)) + 0.05;
  EXPECT_NEAR(path.points.front().x, arc.cx + arc.r * std::cos(arc.from), 0.05);
  EXPECT_NEAR(path.points.front().y, arc.cy + arc.r * std::sin(arc.from), 0.05);
  EXPECT_NEAR(path.points.back().x, arc.cx + arc.r * std::cos(arc.from + arc.sweep), 0.05);
  EXPECT_NEAR(path.points.back().y, arc.cy + arc.r * std::sin(arc.from + arc.sweep), 0.05);
  double worst = 0;
  for (std::size_t k = 0; k < path.points.size(); ++k) {
    const TPointF p = path.points[k];
    worst = std::max(worst, std::fabs(std::hypot(p.x - arc.cx, p.y - arc.cy) - arc.r));
    if (k == 0) continue;
    const TPointF q = path.points[k - 1];
    worst = std::max(worst, arc.r - std::hypot((p.x + q.x) / 2 - arc.cx, (p.y + q.y) / 2 - arc.cy));
  }
  EXPECT_LE(worst, allowed);
}

// Blocks drawn in metres, in inches and at twice the size, placed at x 1000, x 25.4 turned
// 30 degrees, and x 0.5: each ARC and bulge comes in as true to the placed arc as the same
// arc drawn outside a block, point for point as the file's own copies of them at the top.
TEST(DxfPlaced, ArcsAndBulgesOfBlocksAreSampledAtThePlacedSize) {
  TRead read(Fixture("arcs_in_scaled_blocks.dxf"));
  ASSERT_EQ(read.result, TExchangeRead::kRead);
  ASSERT_EQ(read.paths.size(), 14u);
  const double pi = std::acos(-1.0), turn = 30 * pi / 180;
  const double inch = 2540, c = std::cos(turn), s = std::sin(turn);
  const TTrueArc arcs[] = {
      {"ARC of radius 0.05 at x 1000", 0, 0, 5000, 0, pi},
      BulgeArc("bulge 0.5 of chord 0.1 at x 1000", 10000, 0, 20000, 0, 0.5),
      BulgeArc("bulge 1 of chord 0.005 at x 1000", 30000, 0, 30500, 0, 1),
      {"ARC of radius 1 at x 25.4 turned", 0, 50000, inch, turn, pi},
      BulgeArc("bulge 0.3 of chord 2 at x 25.4 turned", 2 * inch * c, 50000 + 2 * inch * s, 4 * inch * c,
               50000 + 4 * inch * s, 0.3),
      {"ARC of radius 100 at x 0.5", 0, 100000, 5000, 0, pi},
      BulgeArc("bulge 0.5 of chord 200 at x 0.5", 10000, 100000, 20000, 100000, 0.5),
  };
  constexpr std::size_t kPlaced = std::size(arcs);
  for (std::size_t i = 0; i < kPlaced; ++i) {
    ExpectTrueTo(*read.paths[i], arcs[i]);
    const TPolyline& top = *read.paths[kPlaced + i];
    ASSERT_EQ(read.paths[i]->count(), top.count()) << arcs[i].what;
    for (int k = 0; k < top.count(); ++k) {
      EXPECT_NEAR(read.paths[i]->points[k].x, top.points[k].x, 0.05) << arcs[i].what << k;
      EXPECT_NEAR(read.paths[i]->points[k].y, top.points[k].y, 0.05) << arcs[i].what << k;
    }
  }
}

// ---- what is counted at each placement ----

// An ARC of radius 0 or less is the one point at its centre: left out and counted with the
// paths of one point, at each placement of its block; a drawing of nothing else is empty.
TEST(DxfPlaced, ArcsOfNoRadiusAreCountedAsOnePoint) {
  const struct {
    const char* file;
    TExchangeRead result;
    std::size_t count;
  } rows[] = {
      {"no_radius_arcs.dxf", TExchangeRead::kEmpty, 2},  // radius 0 and -1, nothing else
      {"placed_texts_and_points.dxf", TExchangeRead::kRead, 3},  // in a block placed three times
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.file);
    TRead read(Fixture(r.file));
    EXPECT_EQ(read.result, r.result);
    ASSERT_EQ(read.report.leftOut.size(), 1u);
    EXPECT_EQ(read.report.leftOut[0].name, "ARC");
    EXPECT_TRUE(read.report.leftOut[0].onePoint);
    EXPECT_EQ(read.report.leftOut[0].count, r.count);
  }
}

// A block's TEXT "A한é" placed three times (twice at the top, once through another block):
// the character GBK lacks and the one the font does not draw are told three times each.
TEST(DxfPlaced, CharactersOfABlocksTextsAreCountedAtEachPlacement) {
  TRead read(Fixture("placed_texts_and_points.dxf"));
  ASSERT_EQ(read.result, TExchangeRead::kRead);
  EXPECT_EQ(read.report.lostCharacters, 3u);
  EXPECT_EQ(read.report.undrawnCharacters, 3u);
  // Each placement draws the A.
  TRead one(TextDrawing("A"));
  ASSERT_FALSE(one.paths.empty());
  EXPECT_EQ(read.paths.size(), 3 * one.paths.size());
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

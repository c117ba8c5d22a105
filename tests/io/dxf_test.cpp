// The DXF reader on files written by ezdxf and on hand-made cases, and the writer of a
// page's paths in both forms.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "geometry/arcs.h"
#include "geometry/chain.h"
#include "geometry/font.h"
#include "geometry/measures.h"
#include "io/dxffile.h"
#include "model/outnode.h"
#include "platform/system.h"

namespace {

constexpr float kTol = 0.05f;  // 0.0005 mm: the float points of a drawing in millimetres

std::vector<uint8_t> FixtureBytes(const std::string& name) {
  std::ifstream in(std::string(QOLM_TEST_DATA) + "/dxf/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TFont& ProgramFont() {
  static TFont font(std::string(QOLM_SOURCE_DIR) + "/resources/data/");
  return font;
}

class TChain {
 public:
  ~TChain() { FreeChain(head); }
  std::vector<const TPolyline*> Nodes() const {
    std::vector<const TPolyline*> v;
    for (const TPolyline* n = head; n != nullptr; n = n->next) v.push_back(n);
    return v;
  }
  TPolyline* head = nullptr;
};

TExchangeRead Read(const std::vector<uint8_t>& bytes, TChain& chain, TDxfReadOptions options = {},
                   TDxfReport* report = nullptr, TExchangeRefusal* why = nullptr) {
  if (options.font == nullptr) options.font = &ProgramFont();
  return ReadDxf(bytes, options, chain.head, why, report);
}

TExchangeRead Read(const std::vector<uint8_t>& bytes, TChain& chain, TDxfReport& report,
                   TExchangeRefusal* why = nullptr) {
  return Read(bytes, chain, {}, &report, why);
}

// The report's left-out entities as "NAME count" words ("POLYLINE mesh 2" for meshes,
// "LINE point 3" for those of one point).
std::string LeftOut(const TDxfReport& report) {
  std::string s;
  for (const TDxfLeftOut& e : report.leftOut)
    s += (s.empty() ? "" : ", ") + (e.name.empty() ? std::string("others") : e.name) + (e.mesh ? " mesh " : " ") +
         (e.onePoint ? "point " : "") + std::to_string(e.count);
  return s;
}

// Entities of a hand-made file inside an ENTITIES section.
std::string InEntities(const std::string& body, bool eof = true) {
  return "  0\nSECTION\n  2\nENTITIES\n" + body + "  0\nENDSEC\n" + (eof ? "  0\nEOF\n" : "");
}

void ExpectPoint(TPointF p, float x, float y) {
  EXPECT_NEAR(p.x, x, kTol);
  EXPECT_NEAR(p.y, y, kTol);
}

// Every point lies on the circle, and the arc runs counter-clockwise from first to last.
void ExpectArc(const TPolyline& arc, TPointF centre, float radius, float fromDeg, float sweepDeg) {
  ASSERT_GE(arc.count(), 2);
  for (TPointF p : arc.points) EXPECT_NEAR(Distance(p, centre), radius, 0.5f);
  const float a = fromDeg * kPi / 180, b = (fromDeg + sweepDeg) * kPi / 180;
  ExpectPoint(arc.points.front(), centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
  ExpectPoint(arc.points.back(), centre.x + radius * std::cos(b), centre.y + radius * std::sin(b));
  // The second point turns the right way by a small step.
  const TPointF v0{arc.points[0].x - centre.x, arc.points[0].y - centre.y};
  const TPointF v1{arc.points[1].x - centre.x, arc.points[1].y - centre.y};
  EXPECT_GT(v0.x * v1.y - v0.y * v1.x, 0.0f);
}

// The same polylines, point for point.
void ExpectSameStrokes(const TChain& got, const TChain& expected) {
  const auto a = got.Nodes(), b = expected.Nodes();
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i]->count(), b[i]->count()) << i;
    for (int k = 0; k < a[i]->count(); ++k) ExpectPoint(a[i]->points[k], b[i]->points[k].x, b[i]->points[k].y);
  }
}

TBoxF Box(const std::vector<const TPolyline*>& nodes) {
  TBoxF box{1e30f, 1e30f, -1e30f, -1e30f};
  for (const TPolyline* n : nodes)
    for (TPointF p : n->points) {
      box.x0 = std::min(box.x0, p.x), box.y0 = std::min(box.y0, p.y);
      box.x1 = std::max(box.x1, p.x), box.y1 = std::max(box.y1, p.y);
    }
  return box;
}

// ---- files written by ezdxf ----

struct TFixture {
  const char* file;
  bool hasMText;
};

class DxfFixture : public ::testing::TestWithParam<TFixture> {};

TEST_P(DxfFixture, ImportsTheEntitiesOfTheDrawingAndNothingElse) {
  TChain chain;
  TDxfReport report;
  ASSERT_EQ(Read(FixtureBytes(GetParam().file), chain, report), TExchangeRead::kRead);
  EXPECT_EQ(LeftOut(report), GetParam().hasMText ? "LWPOLYLINE 1, CIRCLE 1" : "CIRCLE 1");
  const std::vector<const TPolyline*> n = chain.Nodes();
  ASSERT_GE(n.size(), 8u);

  // LINE (0, 0) - (100, 0).
  ASSERT_EQ(n[0]->count(), 2);
  ExpectPoint(n[0]->points[0], 0, 0);
  ExpectPoint(n[0]->points[1], 10000, 0);
  // ARC about (10, 20), radius 5, 0 to 90 degrees.
  ExpectArc(*n[1], {1000, 2000}, 500, 0, 90);
  ExpectPoint(n[1]->points.front(), 1500, 2000);
  ExpectPoint(n[1]->points.back(), 1000, 2500);
  // ARC 350 to 10 degrees: the short way across 0.
  ExpectArc(*n[2], {5000, 5000}, 1000, 350, 20);
  // The same first arc with extrusion (0, 0, -1): its mirror image about x = 0.
  ASSERT_EQ(n[3]->count(), n[1]->count());
  for (int i = 0; i < n[1]->count(); ++i) ExpectPoint(n[3]->points[i], -n[1]->points[i].x, n[1]->points[i].y);
  // Closed POLYLINE of four vertices: five points, the last the first.
  ASSERT_EQ(n[4]->count(), 5);
  ExpectPoint(n[4]->points[2], 4000, 3000);
  EXPECT_EQ(n[4]->points.back(), n[4]->points.front());

  // DASHED POLYLINE (0, 100) - (100, 100): dashes of 15 mm with gaps of 5 mm, the last dash
  // ending at the line's end; no polyline for a gap.
  std::size_t i = 5;
  std::vector<const TPolyline*> dashes;
  while (i < n.size() && n[i]->points.front().y == 10000) dashes.push_back(n[i++]);
  ASSERT_EQ(dashes.size(), 5u);
  for (std::size_t k = 0; k < dashes.size(); ++k) {
    ExpectPoint(dashes[k]->points.front(), 2000.0f * static_cast<float>(k), 10000);
    ExpectPoint(dashes[k]->points.back(), std::min(2000.0f * static_cast<float>(k) + 1500, 10000.0f), 10000);
  }

  // TEXT "AB" of height 10 at (0, 0) turned 90 degrees: strokes above the origin, to its
  // left, about 20 mm long upward.
  std::vector<const TPolyline*> text;
  while (i < n.size() && n[i]->points.front().y < 9000 && n[i]->points.front().x <= kTol) text.push_back(n[i++]);
  ASSERT_FALSE(text.empty());
  const TBoxF textBox = Box(text);
  EXPECT_LE(textBox.x1, kTol);
  EXPECT_GE(textBox.x0, -1100);
  EXPECT_GE(textBox.y0, -kTol);
  EXPECT_GT(textBox.y1, 1000);
  EXPECT_LE(textBox.y1, 2100);

  // MTEXT "CD" of height 4 at (100, 200) (R2000 only); then the line of the block MARK
  // placed at (1000, 1000). The LWPOLYLINE and the CIRCLE are not imported, but counted.
  ASSERT_LT(i, n.size());
  const TPolyline& mark = *n.back();
  ASSERT_EQ(mark.count(), 2);
  ExpectPoint(mark.points[0], 100000, 100000);
  ExpectPoint(mark.points[1], 100700, 100700);
  std::vector<const TPolyline*> mtext(n.begin() + static_cast<std::ptrdiff_t>(i), n.end() - 1);
  if (GetParam().hasMText) {
    ASSERT_FALSE(mtext.empty());
    const TBoxF box = Box(mtext);
    EXPECT_GE(box.x0, 10000 - kTol);
    EXPECT_LE(box.x1, 10000 + 900);
    EXPECT_GE(box.y0, 20000 - 450);
    EXPECT_LE(box.y1, 20000 + 450);
  } else {
    EXPECT_TRUE(mtext.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Ezdxf, DxfFixture,
                         ::testing::Values(TFixture{"r12_lf.dxf", false}, TFixture{"r12_crlf.dxf", false},
                                           TFixture{"r2000_lf.dxf", true}, TFixture{"r2000_crlf.dxf", true}),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           for (char& c : name)
                             if (c == '.') c = '_';
                           return name;
                         });

TEST(DxfRead, CrlfAndLfFilesGiveTheSamePolylines) {
  for (const char* version : {"r12", "r2000"}) {
    TChain lf, crlf;
    ASSERT_EQ(Read(FixtureBytes(std::string(version) + "_lf.dxf"), lf), TExchangeRead::kRead);
    ASSERT_EQ(Read(FixtureBytes(std::string(version) + "_crlf.dxf"), crlf), TExchangeRead::kRead);
    const auto a = lf.Nodes(), b = crlf.Nodes();
    ASSERT_EQ(a.size(), b.size()) << version;
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i]->points, b[i]->points) << version << " " << i;
  }
}

// ---- hand-made cases ----

constexpr const char* kArc = "  0\nARC\n  8\n0\n 10\n10\n 20\n20\n 40\n5\n 50\n0\n 51\n90\n";

TEST(DxfRead, UnitsCorrectionAndTheEndOfTheFile) {
  const std::string line = "  0\nLINE\n 10\n0\n 20\n0\n 11\n1\n 21\n0\n";
  struct TCase {
    const char* name;
    double unit;
    bool correct;
    float endX, endY;
  } cases[] = {
      {"millimetres", 1.0, false, 100, 0},
      {"centimetres", DxfUnitFactor(1), false, 1000, 0},
      {"inches", DxfUnitFactor(2), false, 2540, 0},
      {"other unit words are millimetres", DxfUnitFactor(7), false, 100, 0},
      // x' = sx x + kx (sy y), y' = sy y + ky (sx x) with sx 2, sy 1, kx 0, ky 0.5.
      {"scan correction", 1.0, true, 200, 100},
  };
  for (const TCase& c : cases) {
    TDxfReadOptions o;
    o.unit = c.unit;
    o.correct = c.correct;
    o.sx = 2, o.ky = 0.5f;
    TChain chain;
    // Without EOF the file is read to its end.
    ASSERT_EQ(Read(Bytes(InEntities(line, false)), chain, o), TExchangeRead::kRead) << c.name;
    ASSERT_EQ(chain.Nodes().size(), 1u) << c.name;
    ExpectPoint(chain.head->points[0], 0, 0);
    ExpectPoint(chain.head->points[1], c.endX, c.endY);
  }
}

TEST(DxfRead, OnlyGroupPairsInsideEntitiesCount) {
  struct TCase {
    const char* name;
    std::string file;
    std::vector<int> counts;  // points of each polyline
  } cases[] = {
      {"the arc of the Part", InEntities(kArc), {0}},
      // A layer named LINE is a value, not an entity; a BLOCK's LINE is block data.
      {"a value that reads LINE", InEntities("  0\nARC\n  8\nLINE\n 10\n10\n 20\n20\n 40\n5\n 50\n0\n 51\n90\n"), {0}},
      {"blocks are passed over",
       "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  2\nB\n  0\nLINE\n 10\n1\n 20\n1\n 11\n2\n 21\n2\n  0\nENDBLK\n  0\nENDSEC\n" +
           InEntities(kArc),
       {0}},
      {"entities outside a section are passed over", std::string("  0\nLINE\n 10\n1\n 20\n1\n") + InEntities(kArc), {0}},
      {"two entities sections", InEntities(kArc, false) + InEntities(kArc), {0, 0}},
      // A vertex's own group 70 is its curve-fit flag: the polyline stays open.
      {"a vertex's 70 does not close",
       InEntities("  0\nPOLYLINE\n 70\n0\n  0\nVERTEX\n 10\n0\n 20\n0\n 70\n1\n  0\nVERTEX\n 10\n5\n 20\n0\n  0\nSEQEND\n"),
       {2}},
      // A vertex without group 10 gives no point; a missing SEQEND ends the polyline at the
      // next entity, which is read as usual.
      {"vertex without 10, no SEQEND",
       InEntities("  0\nPOLYLINE\n 70\n1\n  0\nVERTEX\n 20\n7\n  0\nVERTEX\n 10\n1\n 20\n1\n  0\nVERTEX\n 10\n2\n 20\n1\n" +
                  std::string(kArc)),
       {3, 0}},
      {"other entities are skipped", InEntities("  0\nCIRCLE\n 10\n0\n 20\n0\n 40\n5\n  0\nLWPOLYLINE\n 90\n2\n" + std::string(kArc)), {0}},
  };
  for (const TCase& c : cases) {
    TChain chain;
    ASSERT_EQ(Read(Bytes(c.file), chain), TExchangeRead::kRead) << c.name;
    const auto nodes = chain.Nodes();
    ASSERT_EQ(nodes.size(), c.counts.size()) << c.name;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      if (c.counts[i] != 0) {
        EXPECT_EQ(nodes[i]->count(), c.counts[i]) << c.name;
      } else {
        ExpectPoint(nodes[i]->points.front(), 1500, 2000);
        ExpectPoint(nodes[i]->points.back(), 1000, 2500);
      }
    }
  }
}

TEST(DxfRead, ArcSweepsAreOneTurnAtMost) {
  struct TCase {
    const char* name;
    const char* start;
    const char* end;
    float from, sweep;
  } cases[] = {
      {"350 to 10", "350", "10", 350, 20},
      {"equal angles make the circle", "90", "90", 90, 360},
      {"end below start", "90", "0", 90, 270},
      {"beyond a turn", "-720", "45", 0, 45},
      {"hostile angles", "1e300", "-1e300", 0, 360},
  };
  for (const TCase& c : cases) {
    TChain chain;
    const std::string arc = std::string("  0\nARC\n 10\n0\n 20\n0\n 40\n100\n 50\n") + c.start + "\n 51\n" + c.end + "\n";
    ASSERT_EQ(Read(Bytes(InEntities(arc)), chain), TExchangeRead::kRead) << c.name;
    const TPolyline& p = *chain.head;
    EXPECT_LE(p.count(), kMaxArcSegments + 1) << c.name;
    if (std::string(c.name) == "hostile angles") {
      for (TPointF q : p.points) EXPECT_NEAR(Distance(q, {0, 0}), 10000, 1) << c.name;
      continue;
    }
    ExpectArc(p, {0, 0}, 10000, c.from, c.sweep);
  }
  // Angles so large that their difference is no number: the arc of the angles each brought
  // within a turn, never a polyline of one repeated point.
  TChain huge;
  ASSERT_EQ(Read(Bytes(InEntities("  0\nARC\n 10\n0\n 20\n0\n 40\n100\n 50\n-1e308\n 51\n1e308\n")), huge),
            TExchangeRead::kRead);
  const double from = std::fmod(-1e308, 360.0);
  double sweep = std::fmod(std::fmod(1e308, 360.0) - from, 360.0);
  if (sweep <= 0) sweep += 360.0;
  ExpectArc(*huge.head, {0, 0}, 10000, static_cast<float>(from), static_cast<float>(sweep));
  // A radius that is not above 0 draws nothing.
  TChain none;
  EXPECT_EQ(Read(Bytes(InEntities("  0\nARC\n 10\n0\n 20\n0\n 40\n-5\n 50\n0\n 51\n90\n")), none), TExchangeRead::kEmpty);
}

TEST(DxfRead, DamagedOrHostileFilesAreRefusedWhole) {
  const char* cases[] = {
      "  0\nLINE\n 10\n1,5\n 20\n0\n",               // a comma is no decimal point
      "  0\nLINE\n 10\nabc\n",                        // not a number
      "  0\nLINE\n 10\nnan\n",                        // not finite
      "  0\nLINE\n 10\n1e20\n",                       // beyond any drawing
      "  0\nARC\n 10\n0\n 20\n0\n 40\ninf\n",
      "  0\nTEXT\n  1\nA\n 40\n1e30\n",
      "  0\nPOLYLINE\n 70\nx\n",
      "LINE\n 10\n0\n",                               // a code line that is not an integer
  };
  for (const char* body : cases) {
    TChain chain;
    EXPECT_EQ(Read(Bytes(InEntities(std::string(kArc) + body)), chain), TExchangeRead::kRefused) << body;
    EXPECT_EQ(chain.head, nullptr);
  }
}

// Files beyond the import's limits are refused whole, with the reason: a coordinate beyond
// the pattern file's range (as read, or once placed or corrected), more dashes than one
// import makes, or more points (a text is checked while it is laid out).
TEST(DxfRead, FilesBeyondTheLimitsAreRefusedWithTheReason) {
  std::string zigzag = "  0\nPOLYLINE\n  6\nDASHED\n";  // 2,500 m in 10 m strokes
  for (int i = 0; i <= 250; ++i)
    zigzag += "  0\nVERTEX\n 10\n" + std::string(i % 2 == 0 ? "0" : "10000") + "\n 20\n0\n";
  zigzag += "  0\nSEQEND\n";
  TDxfReadOptions fine;  // dashes of 0.01 mm
  fine.dash = 1, fine.gap = 1;
  TDxfReadOptions corrected;
  corrected.correct = true, corrected.sx = 2;
  struct TRow {
    const char* what;
    std::string body;
    TDxfReadOptions options;
    TExchangeRefusal why;
  };
  const TRow rows[] = {
      {"damaged", "  0\nLINE\n 10\nabc\n", {}, TExchangeRefusal::kDamaged},
      {"a line 10 km long", "  0\nLINE\n 10\n0\n 11\n10000000\n", {}, TExchangeRefusal::kOutOfRange},
      {"a point a hundredth of a millimetre out", "  0\nLINE\n 10\n10000.01\n", {}, TExchangeRefusal::kOutOfRange},
      {"a text placed at the edge", "  0\nTEXT\n 10\n9999\n 40\n10\n  1\nHH\n", {}, TExchangeRefusal::kOutOfRange},
      {"an arc about a centre at the edge", "  0\nARC\n 10\n9999\n 40\n10\n 50\n0\n 51\n90\n", {},
       TExchangeRefusal::kOutOfRange},
      {"a point corrected out", "  0\nLINE\n 10\n6000\n", corrected, TExchangeRefusal::kOutOfRange},
      {"a bulge whose arc leaves the range", "  0\nPOLYLINE\n  0\nVERTEX\n 10\n0\n 20\n0\n 42\n1e300\n  0\nVERTEX\n"
       " 10\n1\n 20\n0\n  0\nSEQEND\n", {}, TExchangeRefusal::kOutOfRange},
      {"a dashed line of 9 km", "  0\nPOLYLINE\n  6\nDASHED\n  0\nVERTEX\n 10\n0\n  0\nVERTEX\n 10\n9000000\n",
       {}, TExchangeRefusal::kOutOfRange},
      {"2.5 km of dashes", zigzag, {}, TExchangeRefusal::kTooManyDashes},
      {"dashes of 0.01 mm", "  0\nPOLYLINE\n  6\nDASHED\n  0\nVERTEX\n 10\n0\n 20\n0\n  0\nVERTEX\n 10\n"
       "5000\n 20\n0\n  0\nSEQEND\n", fine, TExchangeRefusal::kTooManyDashes},
  };
  for (const TRow& r : rows) {
    TChain chain;
    TDxfReadOptions options = r.options;
    options.font = &ProgramFont();
    TExchangeRefusal why = TExchangeRefusal::kNone;
    EXPECT_EQ(ReadDxf(Bytes(InEntities(r.body)), options, chain.head, &why), TExchangeRead::kRefused) << r.what;
    EXPECT_EQ(why, r.why) << r.what;
    EXPECT_EQ(chain.head, nullptr) << r.what;
  }
  // Within the limits: 1,000 m of dashes of 15 mm and gaps of 5 mm, 50,000 of them.
  std::string within = "  0\nPOLYLINE\n  6\nDASHED\n";
  for (int i = 0; i <= 100; ++i)
    within += "  0\nVERTEX\n 10\n" + std::string(i % 2 == 0 ? "0" : "10000") + "\n 20\n0\n";
  TChain dashes;
  TExchangeRefusal why = TExchangeRefusal::kDamaged;
  ASSERT_EQ(ReadDxf(Bytes(InEntities(within + "  0\nSEQEND\n")), {}, dashes.head, &why), TExchangeRead::kRead);
  EXPECT_EQ(why, TExchangeRefusal::kNone);
  EXPECT_NEAR(static_cast<double>(dashes.Nodes().size()), 50000, 1);
}

// A SECTION, BLOCK or ENDBLK is never an entity: where one stands inside another section, a
// block, between blocks or among the entities, a section or block lost its end (or its
// start), and the file is refused as damaged at that line rather than read in part.
TEST(DxfRead, SectionAndBlockMarkersOutOfPlaceRefuseTheFile) {
  const std::string line = "  0\nLINE\n 10\n0\n 20\n0\n 11\n1\n 21\n0\n";
  const std::string header = "  0\nSECTION\n  2\nHEADER\n  9\n$INSUNITS\n 70\n4\n";
  const struct {
    const char* what;
    std::vector<uint8_t> file;
    const char* marker;
    std::size_t line;  // 0: not checked
  } rows[] = {
      // ezdxf's LINE, INSERT, LINE with the whole BLOCKS section moved in after the first LINE.
      {"a BLOCKS section inside ENTITIES", FixtureBytes("blocks_inside_entities.dxf"), "SECTION", 962},
      // The last block lost its ENDBLK and the section its ENDSEC: it would take in ENTITIES.
      {"a block without ENDBLK and ENDSEC", FixtureBytes("block_without_endblk.dxf"), "SECTION", 1044},
      // ezdxf's two blocks, the second without its BLOCK: its ENDBLK stands between blocks.
      {"an ENDBLK between blocks", FixtureBytes("block_without_block.dxf"), "ENDBLK", 1068},
      {"a BLOCK among the entities", Bytes(InEntities(line + "  0\nBLOCK\n  2\nB\n" + line + "  0\nENDBLK\n")), "BLOCK", 16},
      {"an ENDBLK among the entities", Bytes(InEntities(line + "  0\nENDBLK\n" + line)), "ENDBLK", 16},
      {"a header without ENDSEC", Bytes(header + InEntities(line)), "SECTION", 10},
      {"a block inside a block",
       Bytes("  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  2\nA\n" + line + "  0\nBLOCK\n  2\nB\n" + line +
             "  0\nENDBLK\n  0\nENDSEC\n" + InEntities("  0\nINSERT\n  2\nA\n")),
       "BLOCK", 20},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_FALSE(r.file.empty());
    TChain chain;
    TDxfReport report;
    TExchangeRefusal why = TExchangeRefusal::kNone;
    EXPECT_EQ(Read(r.file, chain, report, &why), TExchangeRead::kRefused);
    EXPECT_EQ(why, TExchangeRefusal::kDamaged);
    EXPECT_EQ(report.fault, TDxfFault::kMisplaced);
    EXPECT_EQ(report.text, r.marker);
    EXPECT_EQ(report.line, r.line);
    EXPECT_EQ(chain.head, nullptr);
  }
}

TEST(DxfRead, NothingUsableIsEmpty) {
  for (const std::string& file : {std::string(), std::string("  0\nEOF\n"), InEntities(""),
                                  std::string("  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n"),
                                  InEntities("  0\nPOLYLINE\n  0\nSEQEND\n  0\nTEXT\n  1\n\n")}) {
    TChain chain;
    EXPECT_EQ(Read(Bytes(file), chain), TExchangeRead::kEmpty) << file;
  }
}

TEST(DxfRead, TextIsLaidOutInTheStrokeFontAndTurnedAboutItsInsertion) {
  TFont& font = ProgramFont();
  font.width = 123, font.height = 45, font.vertical = 1;
  TChain flat, turned;
  ASSERT_EQ(Read(Bytes(InEntities("  0\nTEXT\n 10\n0\n 20\n0\n 40\n10\n  1\nH\n")), flat), TExchangeRead::kRead);
  ASSERT_EQ(Read(Bytes(InEntities("  0\nTEXT\n 10\n0\n 20\n0\n 40\n10\n 50\n90\n  1\nH\n")), turned), TExchangeRead::kRead);
  // The font's own settings are put back.
  EXPECT_EQ(font.width, 123);
  EXPECT_EQ(font.height, 45);
  EXPECT_EQ(font.vertical, 1);
  const auto a = flat.Nodes(), b = turned.Nodes();
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t k = 0; k < a[i]->points.size(); ++k)
      ExpectPoint(b[i]->points[k], -a[i]->points[k].y, a[i]->points[k].x);
  // A cell of 10 mm.
  const TBoxF box = Box(a);
  EXPECT_GT(box.y1 - box.y0, 500);
  EXPECT_LE(box.y1 - box.y0, 1000 + kTol);
  // Without a font texts are skipped.
  TDxfReadOptions none;
  TChain skipped;
  none.font = nullptr;
  EXPECT_EQ(ReadDxf(Bytes(InEntities("  0\nTEXT\n  1\nH\n")), none, skipped.head), TExchangeRead::kEmpty);
}

// ---- blocks placed by INSERT ----

// A closed polyline of the corners given (in millimetres), in that order.
void ExpectClosed(const TPolyline& p, std::vector<TPointF> corners) {
  ASSERT_EQ(p.count(), static_cast<int>(corners.size()) + 1);
  for (std::size_t k = 0; k < corners.size(); ++k) ExpectPoint(p.points[k], corners[k].x * 100, corners[k].y * 100);
  EXPECT_EQ(p.points.back(), p.points.front());
}

TEST(DxfBlocks, PiecesKeptInBlocksImportWhereTheyLie) {
  TChain chain;
  TDxfReport report;
  ASSERT_EQ(Read(FixtureBytes("pieces_in_blocks.dxf"), chain, report), TExchangeRead::kRead);
  EXPECT_EQ(LeftOut(report), "");
  const auto n = chain.Nodes();
  // Each piece: its outline, its inner line and its name's strokes inside the outline.
  const struct {
    std::vector<TPointF> outline;
  } pieces[] = {{{{0, 0}, {100, 0}, {100, 60}, {0, 60}}},
                {{{150, 0}, {250, 0}, {250, 80}, {150, 80}}},
                {{{300, 0}, {380, 0}, {340, 70}}}};
  std::size_t at = 0;
  for (const auto& piece : pieces) {
    const TPointF first = piece.outline[0];
    const auto isOutline = [&](const TPolyline* p) {
      return p->count() == static_cast<int>(piece.outline.size()) + 1 &&
             Distance(p->points[0], {first.x * 100, first.y * 100}) < kTol;
    };
    while (at < n.size() && !isOutline(n[at])) ++at;
    ASSERT_LT(at + 2, n.size());
    ExpectClosed(*n[at], piece.outline);
    ExpectPoint(n[at + 1]->points[0], (first.x + 10) * 100, (first.y + 20) * 100);
    ExpectPoint(n[at + 1]->points[1], (first.x + 50) * 100, (first.y + 20) * 100);
    const TBoxF name = Box({n[at + 2]});
    EXPECT_GE(name.x0, (first.x + 10) * 100 - 200);
    EXPECT_LE(name.y1, (first.y + 12) * 100 + 200);
    at += 3;
  }
  // The header texts below the pieces; nothing of the block no INSERT places.
  EXPECT_LT(n.front()->points.front().y, 0);
  EXPECT_LT(Box(n).x1, 40000);
}

TEST(DxfBlocks, InsertsPlaceByBasePointScaleTurnMirrorNestingAndArray) {
  TChain chain;
  TDxfReport report;
  ASSERT_EQ(Read(FixtureBytes("inserts.dxf"), chain, report), TExchangeRead::kRead);
  // The block HOLE's circle is counted at each of its two placements.
  EXPECT_EQ(LeftOut(report), "CIRCLE 2, LWPOLYLINE 1");
  const auto n = chain.Nodes();
  ASSERT_EQ(n.size(), 11u);
  // SQ is the square (10, 10) - (20, 20) with its base point at (10, 10).
  ExpectClosed(*n[0], {{100, 0}, {110, 0}, {110, 10}, {100, 10}});
  // x scale 2, y scale 3, turned a quarter turn about the insertion point.
  ExpectClosed(*n[1], {{200, 0}, {200, 20}, {170, 20}, {170, 0}});
  // x scale -1: mirrored.
  ExpectClosed(*n[2], {{300, 0}, {290, 0}, {290, 10}, {300, 10}});
  // NEST (SQ at (0, 50) and a line) turned half a turn at (400, 0).
  ExpectClosed(*n[3], {{400, -50}, {390, -50}, {390, -60}, {400, -60}});
  ExpectPoint(n[4]->points[0], 40000, 0);
  ExpectPoint(n[4]->points[1], 39500, 0);
  // Three columns 20 apart, two rows 30 apart, row by row.
  for (int k = 0; k < 6; ++k) {
    const float x = 500.0f + 20.0f * static_cast<float>(k % 3), y = 30.0f * static_cast<float>(k / 3);
    ExpectClosed(*n[5 + static_cast<std::size_t>(k)], {{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}});
  }
}

TEST(DxfBlocks, BlocksThatCannotBePlacedAreToldApart) {
  const auto block = [](const std::string& name, const std::string& body, const char* flags = "0") {
    return "  0\nBLOCK\n  2\n" + name + "\n 70\n" + flags + "\n 10\n0\n 20\n0\n" + body + "  0\nENDBLK\n";
  };
  const auto insert = [](const std::string& name, const char* at = "0") {
    return "  0\nINSERT\n  2\n" + name + "\n 10\n" + at + "\n 20\n0\n";
  };
  const auto blocks = [](const std::string& body) { return "  0\nSECTION\n  2\nBLOCKS\n" + body + "  0\nENDSEC\n"; };
  const std::string line = "  0\nLINE\n 10\n0\n 20\n0\n 11\n1\n 21\n0\n";
  // 10^6 placements of a block of three lines (6,000,000 points): beyond the point budget.
  std::string nested = block("B0", line + line + line);
  for (int level = 1; level <= 6; ++level) {
    std::string inserts;
    for (int k = 0; k < 10; ++k) inserts += insert("B" + std::to_string(level - 1));
    nested += block("B" + std::to_string(level), inserts);
  }
  // Blocks of nothing placed 100^4 times: beyond the placements.
  std::string empty = block("E0", "");
  for (int level = 1; level <= 4; ++level) {
    std::string inserts;
    for (int k = 0; k < 100; ++k) inserts += insert("E" + std::to_string(level - 1));
    empty += block("E" + std::to_string(level), inserts);
  }
  std::string deep;
  for (int level = 0; level <= kMaxDxfInsertDepth; ++level)
    deep += block("D" + std::to_string(level), level == 0 ? line : insert("D" + std::to_string(level - 1)));
  const struct {
    const char* what;
    std::string file;
    TExchangeRefusal why;
    TDxfFault fault;
    const char* text;
  } rows[] = {
      {"a block inserting itself", blocks(block("Self", line + insert("SELF"))) + InEntities(insert("Self")),
       TExchangeRefusal::kDamaged, TDxfFault::kSelfInsert, "Self"},
      {"two blocks inserting each other", blocks(block("A", insert("B")) + block("B", insert("A"))) + InEntities(insert("A")),
       TExchangeRefusal::kDamaged, TDxfFault::kSelfInsert, "A"},
      {"blocks nested too deep", blocks(deep) + InEntities(insert("D" + std::to_string(kMaxDxfInsertDepth))),
       TExchangeRefusal::kDamaged, TDxfFault::kTooDeep, "D0"},
      {"a million placements", blocks(nested) + InEntities(insert("B6")), TExchangeRefusal::kTooManyPoints,
       TDxfFault::kNone, ""},
      {"a hundred million placements of nothing", blocks(empty) + InEntities(insert("E4")), TExchangeRefusal::kDamaged,
       TDxfFault::kTooManyPlacements, "E4"},
      // Line 17 of the file: the bad number inside the block, found when it is placed.
      {"a damaged block", blocks(block("BAD", "  0\nLINE\n 10\nx\n")) + InEntities(insert("BAD")),
       TExchangeRefusal::kDamaged, TDxfFault::kNumber, "x"},
  };
  for (const auto& r : rows) {
    TChain chain;
    TDxfReport report;
    TExchangeRefusal why = TExchangeRefusal::kNone;
    EXPECT_EQ(Read(Bytes(r.file), chain, report, &why), TExchangeRead::kRefused) << r.what;
    EXPECT_EQ(why, r.why) << r.what;
    EXPECT_EQ(report.fault, r.fault) << r.what;
    EXPECT_EQ(report.text, r.text) << r.what;
    EXPECT_EQ(chain.head, nullptr) << r.what;
  }
  TChain bad;
  TDxfReport badReport;
  Read(Bytes(blocks(block("BAD", "  0\nLINE\n 10\nx\n")) + InEntities(insert("BAD"))), bad, badReport);
  EXPECT_EQ(badReport.line, 18u);

  // Read: the blocks after the entities that place them (names without regard to case);
  // an INSERT of a block the file does not hold, or holds as an external reference, is
  // counted; a damaged block that nothing places is not read.
  TChain chain;
  TDxfReport report;
  const std::string file = InEntities(insert("later", "5") + insert("NONE") + insert("XREF"), false) +
                           blocks(block("LATER", line) + block("XREF", line, "4") + block("BROKEN", "  0\nLINE\n 10\nx\n"));
  ASSERT_EQ(Read(Bytes(file), chain, report), TExchangeRead::kRead);
  EXPECT_EQ(LeftOut(report), "INSERT 2");
  ASSERT_EQ(chain.Nodes().size(), 1u);
  ExpectPoint(chain.head->points[0], 500, 0);
  ExpectPoint(chain.head->points[1], 600, 0);
}

// The dash bound counts a block's dashes at each placement, as the points are: a block of
// 26,000 dashes placed three times is read, a fourth placement (in any form) refuses the
// file before any placement is drawn.
TEST(DxfBlocks, DashesOfABlockCountAtEachPlacement) {
  // ezdxf's block of 47,000 dashes placed three times.
  TChain fixture;
  TExchangeRefusal fixtureWhy = TExchangeRefusal::kNone;
  EXPECT_EQ(Read(FixtureBytes("dashes_in_block.dxf"), fixture, {}, nullptr, &fixtureWhy), TExchangeRead::kRefused);
  EXPECT_EQ(fixtureWhy, TExchangeRefusal::kTooManyDashes);

  // Dashes and gaps of 0.02 mm (one of 0.01 mm would read as one point): 1040 mm gives
  // 26,000 dashes.
  TDxfReadOptions fine;
  fine.dash = 2, fine.gap = 2;
  const std::string dashed = "  0\nPOLYLINE\n  6\nDASHED\n  0\nVERTEX\n 10\n0\n 20\n0\n  0\nVERTEX\n 10\n1040\n 20\n0\n  0\nSEQEND\n";
  const auto block = [](const std::string& name, const std::string& body) {
    return "  0\nBLOCK\n  2\n" + name + "\n 10\n0\n 20\n0\n" + body + "  0\nENDBLK\n";
  };
  const auto insert = [](const std::string& name, const std::string& more = "") {
    return "  0\nINSERT\n  2\n" + name + "\n 10\n0\n 20\n0\n" + more;
  };
  const std::string blocks =
      "  0\nSECTION\n  2\nBLOCKS\n" + block("D", dashed) + block("TWICE", insert("D") + insert("D")) + "  0\nENDSEC\n";
  TChain once;
  ASSERT_EQ(Read(Bytes(blocks + InEntities(insert("D"))), once, fine), TExchangeRead::kRead);
  const std::size_t perPlacement = once.Nodes().size();
  ASSERT_GT(perPlacement, 25000u);
  ASSERT_LE(perPlacement, 26000u);
  const struct {
    const char* what;
    std::string entities;
    bool read;
  } rows[] = {
      {"three placements", insert("D") + insert("D") + insert("D"), true},
      {"four placements", insert("D") + insert("D") + insert("D") + insert("D"), false},
      {"an INSERT of two rows and two columns", insert("D", " 70\n2\n 71\n2\n 44\n1\n 45\n1\n"), false},
      {"a block placing it twice, placed twice", insert("TWICE") + insert("TWICE"), false},
      {"two drawn and two placed", dashed + dashed + insert("D") + insert("D"), false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    TChain chain;
    TExchangeRefusal why = TExchangeRefusal::kNone;
    EXPECT_EQ(Read(Bytes(blocks + InEntities(r.entities)), chain, fine, nullptr, &why),
              r.read ? TExchangeRead::kRead : TExchangeRead::kRefused);
    EXPECT_EQ(why, r.read ? TExchangeRefusal::kNone : TExchangeRefusal::kTooManyDashes);
    EXPECT_EQ(chain.Nodes().size(), r.read ? 3 * perPlacement : 0u);
  }
}

TEST(DxfRead, LeftOutEntitiesAreCountedByName) {
  std::string body;
  for (int k = 0; k < 3; ++k) body += "  0\nLWPOLYLINE\n 90\n2\n  0\nCIRCLE\n 40\n1\n";
  // Attributes of an INSERT, with their SEQEND; a viewport. The SEQEND and the viewport
  // take nothing from the drawing.
  body += "  0\nATTRIB\n  1\nX\n  0\nSEQEND\n  0\nVIEWPORT\n";
  // Names beyond the counted ones are counted together.
  for (std::size_t k = 0; k < kMaxDxfLeftOutNames + 2; ++k) body += "  0\nKIND" + std::to_string(k) + "\n";
  TChain chain;
  TDxfReport report;
  ASSERT_EQ(Read(Bytes(InEntities(body)), chain, report), TExchangeRead::kEmpty);
  ASSERT_EQ(report.leftOut.size(), kMaxDxfLeftOutNames + 1);
  EXPECT_EQ(LeftOut(report).substr(0, 36), "LWPOLYLINE 3, CIRCLE 3, ATTRIB 1, KI");
  EXPECT_EQ(report.leftOut.back().name, "");
  EXPECT_EQ(report.leftOut.back().count, 5u);
}

// A drawing program closes each circle with a LINE from a point to itself: no LINE or
// POLYLINE whose points all coincide becomes a path (a knife would go down at one point);
// each is counted with what was not read. A file of nothing else has nothing to import.
TEST(DxfRead, PathsOfOnePointAreLeftOutAndCounted) {
  TChain chain;
  TDxfReport report;
  ASSERT_EQ(Read(FixtureBytes("one_point_paths.dxf"), chain, report), TExchangeRead::kRead);
  ASSERT_EQ(chain.Nodes().size(), 1u);
  ExpectPoint(chain.head->points[1], 10000, 0);
  EXPECT_EQ(LeftOut(report), "LINE point 3, POLYLINE point 1");
  // In a block, counted at each placement; a dashed polyline of no length; one vertex.
  const std::string blocks =
      "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  2\nDOT\n  0\nLINE\n 10\n1\n 20\n1\n 11\n1\n 21\n1\n"
      "  0\nENDBLK\n  0\nENDSEC\n";
  const std::string body =
      "  0\nINSERT\n  2\nDOT\n  0\nINSERT\n  2\nDOT\n 10\n5\n"
      "  0\nPOLYLINE\n  6\nDASHED\n  0\nVERTEX\n 10\n2\n 20\n2\n  0\nVERTEX\n 10\n2\n 20\n2\n  0\nSEQEND\n"
      "  0\nPOLYLINE\n  0\nVERTEX\n 10\n3\n 20\n3\n  0\nSEQEND\n";
  TChain none;
  ASSERT_EQ(Read(Bytes(blocks + InEntities(body)), none, report), TExchangeRead::kEmpty);
  EXPECT_EQ(LeftOut(report), "LINE point 2, POLYLINE point 2");
}

// An ARC, a bulge and a LINE that read as one point (every point within 0.01 mm of the
// first), and a block's ARC placed at a ten-thousandth, are left out and counted as lines
// of one point are; a LINE of 0.02 mm and the block placed whole are drawn.
TEST(DxfRead, ArcsAndLinesWithinAHundredthOfAMillimetreAreOnePoint) {
  TChain chain;
  TDxfReport report;
  ASSERT_EQ(Read(FixtureBytes("one_point_arcs.dxf"), chain, report), TExchangeRead::kRead);
  EXPECT_EQ(LeftOut(report), "ARC point 2, LINE point 1, POLYLINE point 1, CIRCLE 1");
  const auto nodes = chain.Nodes();
  ASSERT_EQ(nodes.size(), 2u);
  ASSERT_EQ(nodes[0]->count(), 2);
  ExpectPoint(nodes[0]->points[1], 2, 1000);
  ExpectArc(*nodes[1], {6000, 0}, 500, 0, 180);
  // The fuzzer's drawing: a block's ARC in a plane seen edge on, placed in another such
  // plane, lands on one point; nothing is left to import, and the arc is counted.
  TChain none;
  const std::string fuzz = std::string(QOLM_TEST_DATA) + "/fuzz/dxf/arc_of_one_point.dxf";
  std::ifstream in(fuzz, std::ios::binary);
  ASSERT_EQ(Read({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}, none, report),
            TExchangeRead::kEmpty);
  EXPECT_EQ(LeftOut(report), "ARC point 1");
  // Ends 0.01 mm apart are one point, a little more is a line; so in inches and with the
  // scan correction, where the point lands.
  const struct {
    double endX;
    TDxfReadOptions options;
    bool drawn;
  } rows[] = {
      {0.01, {}, false},
      {0.0101, {}, true},
      {0.0003, {.unit = 25.4}, false},
      {0.0004, {.unit = 25.4}, true},
      {0.0101, {.correct = true, .sx = 0.5f}, false},
  };
  for (const auto& r : rows) {
    TChain line;
    std::string body = "  0\nLINE\n 10\n0\n 20\n0\n 11\n";
    AppendFixed(body, r.endX, 4);
    body += "\n 21\n0\n";
    EXPECT_EQ(Read(Bytes(InEntities(body)), line, r.options, &report),
              r.drawn ? TExchangeRead::kRead : TExchangeRead::kEmpty) << r.endX;
    EXPECT_EQ(LeftOut(report), r.drawn ? "" : "LINE point 1") << r.endX;
  }
}

// ---- texts ----

// GBK bytes of a few characters.
const std::string kXieYang = "\xD0\xAC\xD1\xF9";  // 鞋样

// A text's strings in GBK, as the stroke font reads them: in UTF-8 (U), in a code page's
// bytes (CP932, CP1252) or in GBK's own bytes ("").
TEST(DxfText, StringsAreTakenToGbkWithTheirUnicodeEscapes) {
  const std::string U(kDxfUtf8);
  const struct {
    const char* what;
    std::string in, coding;
    bool mtext;
    std::string out;
    std::size_t lost;
  } rows[] = {
      {"UTF-8 of a drawing from AC1021", "\xE9\x9E\x8B\xE6\xA0\xB7 A-250", U, false, kXieYang + " A-250", 0},
      {"\\U+ escapes, either case", "\\U+978b\\U+6837 A-250", "", false, kXieYang + " A-250", 0},
      {"\\U+ escapes in UTF-8", "\\U+978B\xE6\xA0\xB7", U, true, kXieYang, 0},
      {"\\M+ of code page 5 (GBK)", "\\M+5D0AC\\M+5D1F9", "", false, kXieYang, 0},
      {"\\M+ of code page 1 (Shift-JIS)", "\\M+182A0", "", false, "\xA4\xA2", 0},  // あ
      {"not escapes", "\\U+97 \\M+9D0AC \\u", "", false, "\\U+97 \\M+9D0AC \\u", 0},
      {"GBK's own bytes, a trail byte '\\' whole", "\x95\\U+0041", "", false, "\x95\\U+0041", 0},
      {"an MTEXT's own backslash stays", "\\\\U+978B", "", true, "\\\\U+978B", 0},
      {"a sign MTEXT reads as a code, from an escape", "\\U+005C\\U+007B", "", true, "\\\\\\{", 0},
      {"what GBK lacks is left out and counted", "A\xED\x95\x9C\\U+0001f600B", U, false, "AB", 2},
      {"bytes that are no UTF-8", "A\xFF\xE6\xA0" "B", U, false, "AB", 2},
      {"a code page's bytes", "Caf\xE9 \xB0", "CP1252", false, "Caf\xA8\xA6 \xA1\xE3", 0},
      {"escapes among a code page's bytes", "\\U+00E9\\M+5D0AC\xE9", "CP1252", false, "\xA8\xA6\xD0\xAC\xA8\xA6", 0},
      // 型 is 0x8C 0x5E and 靴 0x8C 0x43: a trail byte is no caret of the MTEXT codes.
      {"a double-byte character whole", "\x8C^\x8C" "C", "CP932", true, "\xD0\xCD\xD1\xA5", 0},
      {"a byte of no character, a lead byte at the end", "A\x80" "B\x8C", "CP932", false, "AB", 2},
      {"what GBK lacks of a code page", "\xD8" "5", "CP1252", false, "5", 1},
  };
  for (const auto& r : rows) {
    std::size_t lost = 0;
    EXPECT_EQ(DxfTextToGbk(r.in, r.coding, r.mtext, lost), r.out) << r.what;
    EXPECT_EQ(lost, r.lost) << r.what;
  }
  // The header's names; GBK's own and unknown ones are read as GBK.
  EXPECT_EQ(DxfCodePage("ANSI_1252"), "CP1252");
  EXPECT_EQ(DxfCodePage(" ansi_1251 "), "CP1251");
  EXPECT_EQ(DxfCodePage("DOS437"), "CP437");
  for (const char* gbk : {"ANSI_936", "GB2312", "", "ANSI_9999"}) EXPECT_EQ(DxfCodePage(gbk), "") << gbk;
}

// The same strokes from a drawing saved in UTF-8 (AC1021 on, as ezdxf and LibreCAD write
// it) and from an R12 drawing whose code page lacks the characters (written as \U+
// escapes) as from the text in GBK: TEXT, MTEXT and a block's TEXT. Characters GBK lacks
// are counted.
TEST(DxfText, TextsInUtf8AndInEscapesComeInAsTheTextInGbk) {
  const std::string text = kXieYang + " A-250";
  const auto textAt = [&](int y, const std::string& s) {
    return "  0\nTEXT\n 10\n0\n 20\n" + std::to_string(y) + "\n 40\n5\n  1\n" + s + "\n";
  };
  for (const bool r12 : {false, true}) {
    SCOPED_TRACE(r12 ? "R12" : "R2007");
    std::string gbk = r12 ? "" : "  0\nMTEXT\n 10\n0\n 20\n0\n 40\n5\n  1\n" + text + "\n";
    gbk += textAt(100, text) + textAt(200, text) + textAt(300, "AB");
    TChain got, expected;
    TDxfReport report;
    ASSERT_EQ(Read(FixtureBytes(r12 ? "texts_r12.dxf" : "texts_r2007.dxf"), got, report), TExchangeRead::kRead);
    EXPECT_EQ(report.lostCharacters, 2u);
    ASSERT_EQ(Read(Bytes(InEntities(gbk)), expected), TExchangeRead::kRead);
    ExpectSameStrokes(got, expected);
  }
}

// Drawings saved before AC1021 in the code page their header names (ezdxf, R12): each text
// comes in stroke for stroke as the same text typed in the program (the text dialog takes
// it to GBK), what GBK cannot hold left out, and the characters GBK cannot hold and those
// the stroke font does not draw counted apart. The first is LibreCAD's R12 save of "Café
// Ø5 90° ±1": its bytes Caf\xE9 \xD85 90%%D %%P1 with ANSI_1252.
TEST(DxfText, TextsOfOlderDrawingsAreReadInTheirCodePage) {
  const struct {
    const char* file;
    const char* typed;  // UTF-8, as typed; without what GBK cannot hold
    std::size_t lost, undrawn;
  } rows[] = {
      {"codepage_ansi_1252.dxf", "Café 5 90° ±1", 1, 3},  // Ø lost; é ° ± not drawn
      {"codepage_ansi_1250.dxf", "Müller ě", 0, 2},
      {"codepage_ansi_1251.dxf", "Обувь 42", 0, 5},
      {"codepage_ansi_1253.dxf", "αβ 3", 0, 2},
      {"codepage_ansi_874.dxf", " 1", 7, 0},
      {"codepage_ansi_932.dxf", "靴の型 A", 0, 1},
      {"codepage_ansi_949.dxf", "鞋 ", 2, 0},
      {"codepage_ansi_950.dxf", "鞋樣 B", 0, 1},  // 樣 is GBK's own: no stroke of it
      {"codepage_ansi_936.dxf", "鞋样 C", 0, 0},
      {"codepage_dos437.dxf", "90° ±1 é", 0, 3},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.file);
    TChain got, typed;
    TDxfReport report;
    ASSERT_EQ(Read(FixtureBytes(r.file), got, report), TExchangeRead::kRead);
    EXPECT_EQ(report.lostCharacters, r.lost);
    EXPECT_EQ(report.undrawnCharacters, r.undrawn);
    bool converted = false;
    const std::string gbk = Utf8ToGbk(r.typed, &converted);
    ASSERT_TRUE(converted);
    ASSERT_EQ(Read(Bytes(InEntities("  0\nTEXT\n 10\n0\n 20\n0\n 40\n5\n  1\n" + gbk + "\n")), typed),
              TExchangeRead::kRead);
    ExpectSameStrokes(got, typed);
  }
}

// ---- MTEXT ----

TEST(DxfText, MTextReadsItsChunksDirectionAndPlainTextAndStopsAtItsEmbeddedObject) {
  // The same texts written as TEXT entities of the plain text.
  const std::string plain = InEntities(
      "  0\nTEXT\n 10\n10\n 20\n20\n 40\n2.5\n  1\nAB;CD\n"
      "  0\nTEXT\n 10\n0\n 20\n100\n 40\n3\n  1\n" + [] {
        std::string digits;
        for (int k = 0; k < 30; ++k) digits += "0123456789";
        return digits;
      }() + "\n"
      "  0\nTEXT\n 10\n0\n 20\n200\n 40\n3\n  1\nAB;CD %%c5\n"
      "  0\nTEXT\n 10\n0\n 20\n300\n 40\n3\n 50\n90\n  1\nUP\n");
  TChain mtext, text;
  ASSERT_EQ(Read(FixtureBytes("mtext_r2018.dxf"), mtext), TExchangeRead::kRead);
  ASSERT_EQ(Read(Bytes(plain), text), TExchangeRead::kRead);
  ExpectSameStrokes(mtext, text);
}

TEST(DxfText, FormatCodesAndSpecialCharactersAreNotDrawnAsLetters) {
  const struct {
    const char* in;
    const char* out;
  } rows[] = {
      {"A\\PB\\NC^JD", "A;B;C;D"},
      {"{\\fArial|b1|i0|c0|p34;\\H2.5x;\\W0.8;\\Q15;\\T1.1;\\A1;\\C1;\\c255;\\pxi-3,l3;AB}", "AB"},
      {"\\LUnder\\l \\OOver\\o \\KStrike\\k", "Under Over Strike"},
      {"\\S1/2; \\S3^4; \\S5#6;", "1/2 3/4 5/6"},
      {"a\\~b^Ic", "a b c"},
      {"\\\\ \\{ \\} ^ x", "\\ { } ^x"},  // "^ " is the caret
      {"%%c10 %%d %%p %%% %%u%%o %%065", "\xA6\xB5" "10 \xA1\xE3 \xA1\xC0 %  A"},
      {"\\U+4E2D \\z", "\\U+4E2D \\z"},  // not format codes: as written
      {"\\Hbroken", ""},                  // a code without its ';' takes the rest
      // A double-byte character whose second byte is '\' or '{' is a character.
      {"\x95\\P\x81{", "\x95\\P\x81{"},
  };
  for (const auto& r : rows) EXPECT_EQ(DxfMTextPlain(r.in, false), r.out) << r.in;
  // In a UTF-8 drawing every byte above 0x7F is part of a character: a code after one is a code.
  EXPECT_EQ(DxfMTextPlain("\xE4\xB8\xAD\\P", true), "\xE4\xB8\xAD;");
  EXPECT_EQ(DxfSpecialCharacters("100%%d 5%% x%%"), "100\xA1\xE3 5%% x%%");
}

// ---- own coordinate systems and bulges ----

TEST(DxfPlanes, PointsInTheirOwnPlaneBulgesAsArcsAndMeshesLeftOut) {
  TChain chain;
  TDxfReport report;
  ASSERT_EQ(Read(FixtureBytes("planes_and_bulges.dxf"), chain, report), TExchangeRead::kRead);
  EXPECT_EQ(LeftOut(report), "POLYLINE mesh 2, LWPOLYLINE 1, CIRCLE 1");
  const auto n = chain.Nodes();
  ASSERT_GE(n.size(), 9u);

  // Extrusion (0, 0, -1): the polyline lands mirrored, its end on the mirrored arc's start.
  ASSERT_EQ(n[0]->count(), 3);
  ExpectPoint(n[0]->points[1], -4000, 0);
  ExpectPoint(n[0]->points[2], -4000, 3000);
  for (TPointF p : n[1]->points) EXPECT_NEAR(Distance(p, {-4000, 4500}), 1500, 0.5f);
  ExpectPoint(n[1]->points.front(), -4000, 3000);
  ExpectPoint(n[1]->points.back(), -5500, 4500);
  // Extrusion (0, 0.6, 0.8): the plane's x axis is the world's -x, its y axis (0, -0.8, 0.6);
  // the polyline's elevation 10 lifts it by 10 along the extrusion, 6 of it in the world's y.
  ASSERT_EQ(n[2]->count(), 3);
  ExpectPoint(n[2]->points[0], 0, 600);
  ExpectPoint(n[2]->points[1], -1000, 600);
  ExpectPoint(n[2]->points[2], -1000, -1000);
  ExpectPoint(n[3]->points.front(), -1500, -1600);
  ExpectPoint(n[3]->points.back(), -1000, -2000);

  // Bulge 1: half a circle about (10, 0) below the chord, sampled as ARCs are.
  const TPolyline& half = *n[4];
  std::vector<TPointF> arc;
  ArcFromAngles(arc, {1000, 0}, 1000, kPi, 2 * kPi, 0);
  ASSERT_EQ(half.count(), static_cast<int>(arc.size()));
  for (std::size_t k = 0; k < arc.size(); ++k) ExpectPoint(half.points[k], arc[k].x, arc[k].y);
  EXPECT_NEAR(Box({&half}).y0, -1000, 1);
  // Closed: the closing segment from (0, 10) to (0, 0) is a quarter turn out of the square
  // about (5, 5), ending on the first point.
  const TPolyline& closed = *n[5];
  ExpectPoint(closed.points[3], 0, 1000);
  EXPECT_EQ(closed.points.back(), closed.points.front());
  ASSERT_GT(closed.count(), 6);
  for (std::size_t k = 3; k < closed.points.size(); ++k) {
    EXPECT_LE(closed.points[k].x, kTol);
    EXPECT_NEAR(Distance(closed.points[k], {500, 500}), 707.1f, 0.5f);
  }
  // Dashed and bulged: dashes along the half circle about (50, 0).
  EXPECT_GT(n.size(), 9u);
  for (std::size_t i = 6; i + 1 < n.size(); ++i)
    for (TPointF p : n[i]->points) EXPECT_NEAR(Distance(p, {5000, 0}), 5000, 3);  // on the arc's chords
  // Last, the 3-D polyline in the world's coordinates, z dropped.
  ASSERT_EQ(n.back()->count(), 3);
  ExpectPoint(n.back()->points[1], 1000, 0);
  ExpectPoint(n.back()->points[2], 1000, 1000);
}

// Bulges flatter than a 10 m radius: an arc when it strays from its chord by the arc
// tolerance (0.005 mm) or more, whose points lie on its circle and within the drawing,
// else the chord itself.
TEST(DxfPlanes, FlatBulgesAreArcsOrTheirChords) {
  TChain chain;
  TExchangeRefusal why = TExchangeRefusal::kNone;
  ASSERT_EQ(Read(FixtureBytes("flat_bulges.dxf"), chain, {}, nullptr, &why), TExchangeRead::kRead);
  EXPECT_EQ(why, TExchangeRefusal::kNone);
  const auto n = chain.Nodes();
  ASSERT_EQ(n.size(), 3u);
  // The 200 x 100 mm outline: the top edge from (200, 100) to (0, 100) bulges up by 0.4 mm
  // on a circle of radius (100^2 + 0.4^2) / 0.8 mm about (100, 100.4 - r).
  const TPolyline& outline = *n[0];
  ASSERT_GT(outline.count(), 5);
  ExpectPoint(outline.points[1], 20000, 0);
  ExpectPoint(outline.points[2], 20000, 10000);
  ExpectPoint(outline.points[outline.points.size() - 2], 0, 10000);
  EXPECT_EQ(outline.points.back(), outline.points.front());
  const double radius = (10000.0 * 10000.0 + 40.0 * 40.0) / 80.0;
  const double centreY = 10040.0 - radius;
  for (std::size_t k = 2; k + 1 < outline.points.size(); ++k) {
    const TPointF p = outline.points[k];
    EXPECT_NEAR(std::hypot(p.x - 10000.0, p.y - centreY), radius, 0.05) << k;
    EXPECT_GE(p.y, 10000 - kTol) << k;
    if (k + 2 < outline.points.size()) {
      EXPECT_LT(outline.points[k + 1].x, p.x) << k;  // on its way to x = 0
    }
  }
  EXPECT_NEAR(Box({&outline}).y1, 10040, 0.5);
  // 1e-16 on 100 mm (float noise) and 0.00005 (a sagitta of 0.0025 mm): the chords.
  for (const TPolyline* chord : {n[1], n[2]}) {
    ASSERT_EQ(chord->count(), 2);
    ExpectPoint(chord->points[1], 10000, chord->points[0].y);
  }
}

// Only an extrusion's direction counts: at lengths whose squares overflow or vanish it tilts
// the entity as the same direction of length 1 does.
TEST(DxfPlanes, ExtrusionsOfAnyLengthTiltAlike) {
  TChain chain;
  ASSERT_EQ(Read(FixtureBytes("extrusions.dxf"), chain), TExchangeRead::kRead);
  const auto n = chain.Nodes();
  ASSERT_EQ(n.size(), 4u);
  // (1, 1, 1) and (1e308, 1e308, 1e308); (1, 0, 1) and (1e-320, 0, 1e-320).
  for (std::size_t i : {0u, 2u}) {
    SCOPED_TRACE(i);
    ASSERT_EQ(n[i + 1]->count(), n[i]->count());
    for (int k = 0; k < n[i]->count(); ++k) ExpectPoint(n[i + 1]->points[k], n[i]->points[k].x, n[i]->points[k].y);
    // Tilted: the world's arc would start at (15, 20).
    EXPECT_GT(Distance(n[i]->points.front(), {1500, 2000}), 100);
  }
}

TEST(DxfPlanes, SplineFramePointsAreNotOnTheLine) {
  TChain chain;
  ASSERT_EQ(Read(Bytes(InEntities("  0\nPOLYLINE\n 70\n4\n"
                                  "  0\nVERTEX\n 10\n0\n 20\n0\n 70\n16\n  0\nVERTEX\n 10\n5\n 20\n9\n 70\n16\n"
                                  "  0\nVERTEX\n 10\n0\n 20\n0\n 70\n8\n  0\nVERTEX\n 10\n5\n 20\n4\n 70\n8\n  0\nSEQEND\n")),
                 chain),
            TExchangeRead::kRead);
  ASSERT_EQ(chain.head->count(), 2);
  ExpectPoint(chain.head->points[1], 500, 400);
}

TEST(DxfRead, BinaryDxfIsRefusedAsSuch) {
  TChain chain;
  TDxfReport report;
  EXPECT_EQ(Read(FixtureBytes("binary_r12.dxf"), chain, report), TExchangeRead::kRefused);
  EXPECT_EQ(report.fault, TDxfFault::kBinary);
}

TEST(DxfRead, TheHeaderGivesItsUnit) {
  TChain chain;
  TDxfReport report;
  const std::string header = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$INSUNITS\n 70\n1\n  0\nENDSEC\n";
  ASSERT_EQ(Read(Bytes(header + InEntities(kArc)), chain, report), TExchangeRead::kRead);
  EXPECT_EQ(report.insUnits, 1);
  // Read in the chosen unit all the same.
  ExpectPoint(chain.head->points.front(), 1500, 2000);
  TChain none;
  Read(Bytes(InEntities(kArc)), none, report);
  EXPECT_EQ(report.insUnits, -1);
}

// ---- writer ----

class TPaths {
 public:
  ~TPaths() { FreeOutNodeList(head); }
  TOutNode* Add(std::vector<TPointF> points, uint32_t flags = kOutKindOutline) {
    return NewOutNode(head, points, flags, 0);
  }
  TOutNode* head = nullptr;
};

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(DxfWrite, PolylineAndLineFormsWithTheirExtents) {
  TPaths page;
  page.Add({{100, 200}, {300, 200}, {300, 400}});
  page.Add({{-500, 0}, {0, 0}}, kOutKindOutline | kOutNotDrawn);  // counts for the extents
  page.Add({{9000, 9000}, {9100, 9000}}, kOutKindOutline | kOutHidden);  // does not
  const std::string polylines = WriteDxfPolylines(page.head);
  const std::string lines = WriteDxfLines(page.head);
  const std::string head =
      "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1006\r\n"
      "  9\r\n$INSUNITS\r\n 70\r\n     4\r\n  9\r\n$MEASUREMENT\r\n 70\r\n     1\r\n"
      "  9\r\n$EXTMIN\r\n 10\r\n-5.000000\r\n 20\r\n0.000000\r\n"
      "  9\r\n$EXTMAX\r\n 10\r\n3.000000\r\n 20\r\n4.000000\r\n"
      "  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
  EXPECT_EQ(polylines.substr(0, head.size()), head);
  EXPECT_EQ(lines.substr(0, head.size()), head);
  const std::string tail = "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
  EXPECT_EQ(polylines.substr(polylines.size() - tail.size()), tail);
  // Every path as a polyline; only drawn paths, one LINE per segment.
  EXPECT_EQ(Count(polylines, "POLYLINE\r\n"), 3);
  EXPECT_EQ(Count(polylines, "VERTEX\r\n"), 7);
  EXPECT_EQ(Count(polylines, "SEQEND\r\n"), 3);
  EXPECT_EQ(Count(lines, "LINE\r\n"), 3);
  EXPECT_NE(lines.find("  0\r\nLINE\r\n  8\r\n0\r\n 10\r\n1.000000\r\n 20\r\n2.000000\r\n 11\r\n3.000000\r\n 21\r\n2.000000\r\n"),
            std::string::npos);
  EXPECT_EQ(Count(lines, "\n"), Count(lines, "\r\n"));
  EXPECT_TRUE(WriteDxfPolylines(nullptr).empty());
}

TEST(DxfWrite, WhatIsWrittenReadsBackWithinAThousandthOfAMillimetre) {
  TPaths page;
  page.Add({{0.123f, -4567.891f}, {98765.4f, 3.21f}, {-12.5f, 0.004f}});
  page.Add({{1, 1}, {2, 2}});
  for (bool lineForm : {false, true}) {
    const std::string text = lineForm ? WriteDxfLines(page.head) : WriteDxfPolylines(page.head);
    TChain chain;
    ASSERT_EQ(Read(Bytes(text), chain), TExchangeRead::kRead);
    std::vector<TPointF> read, written;
    for (const TPolyline* n = chain.head; n != nullptr; n = n->next) read.insert(read.end(), n->points.begin(), n->points.end());
    for (const TOutNode* n = page.head; n != nullptr; n = n->next) {
      if (!lineForm) {
        written.insert(written.end(), n->points.begin(), n->points.end());
        continue;
      }
      for (std::size_t i = 1; i < n->points.size(); ++i) {
        written.push_back(n->points[i - 1]);
        written.push_back(n->points[i]);
      }
    }
    ASSERT_EQ(read.size(), written.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
      EXPECT_NEAR(read[i].x, written[i].x, 0.1f);
      EXPECT_NEAR(read[i].y, written[i].y, 0.1f);
    }
  }
}

}  // namespace

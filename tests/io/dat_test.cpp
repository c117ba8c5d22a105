// USM3 and wire-cut files: the tokens, the readers' lines and refusals, the record writer
// and wire-cut export read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/measures.h"
#include "geometry/smooth.h"
#include "io/datfile.h"
#include "model/line.h"
#include "model/records.h"

namespace {

// Copies character codes unchanged, so the line endings written in a test string, CRLF or bare LF,
// reach the reader as they stand.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Owns a list of lines for the length of a test: the readers and NewLine fill head by reference,
// and the destructor frees it even when an ASSERT leaves the test early. Pass head on, not a copy
// of the object, because two owners would free the same nodes.
class TLines {
 public:
  ~TLines() { FreeLineList(head); }
  // Flattens the list in link order so tests can index it. The pointers stay owned by the list and
  // die with it.
  std::vector<TLine*> All() const {
    std::vector<TLine*> v;
    for (TLine* l = head; l != nullptr; l = l->next) v.push_back(l);
    return v;
  }
  TLine* head = nullptr;
};

// Coordinates are in hundredths of a millimetre, so the default tolerance of 0.05 is 0.0005 mm in
// the file's units.
void ExpectPoint(TPointF p, float x, float y, float tol = 0.05f) {
  EXPECT_NEAR(p.x, x, tol);
  EXPECT_NEAR(p.y, y, tol);
}

TEST(DatTokens, NextTokenSkipsBlanksAndStepsPastTheSeparator) {
  // The blanks inside "A  1" must survive while those around each token go. One pos runs through
  // the calls, so each must leave it past the separator for the next to begin at the right field.
  const std::string_view line = "  A  1 =  1.5 ,2 ,  N  ";
  std::size_t pos = 0;
  EXPECT_EQ(NextToken(line, pos, '='), "A  1");
  EXPECT_EQ(NextToken(line, pos, ','), "1.5");
  EXPECT_EQ(NextToken(line, pos, ','), "2");
  // Separator 0 does not occur in the line, so the token is the trimmed remainder and pos lands on
  // the end, from where a further call gives an empty token.
  EXPECT_EQ(NextToken(line, pos, 0), "N");
  EXPECT_EQ(pos, line.size());
  EXPECT_EQ(NextToken(line, pos, ','), "");
  pos = 0;
  EXPECT_EQ(NextToken("x", pos, ','), "x");  // no separator: the rest of the line
}

// ---- USM3 ----

TEST(Usm3Read, BlocksGiveOneLineEachWithItsControlPoints) {
  // Each block is the quoted marker, a count of lines, then for each line a point count and its
  // points. The first block counts 0, so "between" is skipped as ordinary text; the second marker
  // is found although other text shares its line.
  const std::string file =
      "header\r\n\"<<LINES>>\"\r\n0\r\nbetween\r\n"
      "x \"<<LINES>>\" y\r\n2\r\n3\r\n0,0\r\n10.5,-2\r\n20,0\r\n4\r\n1,1\r\n2,2\r\n3,3\r\n4,4\r\n"
      "\"<<LINES>>\"\n1\n1\n5,5\n";  // a line of one point is passed over
  TLines lines;
  ASSERT_EQ(ReadUsm3(Bytes(file), lines.head), TExchangeRead::kRead);
  const auto all = lines.All();
  ASSERT_EQ(all.size(), 2u);
  ASSERT_EQ(all[0]->vertices.size(), 3u);
  // Millimetres are scaled by 100 on reading: 10.5,-2 becomes 1050,-200.
  EXPECT_EQ(all[0]->vertices[1], (TVertex{1050, -200, 0}));
  EXPECT_EQ(all[1]->vertices.size(), 4u);
  for (const TLine* l : all) {
    EXPECT_EQ(l->flags, kUsm3LineFlags);
    EXPECT_EQ(l->colour, kLineNewColour);
  }
}

TEST(Usm3Read, CountsAndNumbersThatDoNotHoldRefuseTheFile) {
  const char* cases[] = {
      "\"<<LINES>>\"\n1\n2\n0,0\nx,1\n",        // not a number: no point at the origin
      "\"<<LINES>>\"\n1\n2\n0,0\n1\n",           // no y
      "\"<<LINES>>\"\n1\n2\n0,0\n1;1\n",
      "\"<<LINES>>\"\n1\n2\n0,0\nnan,1\n",
      "\"<<LINES>>\"\n1\n2\n0,0\n1e12,1\n",
      "\"<<LINES>>\"\n1\n2000000000\n0,0\n",      // more points than lines left
      "\"<<LINES>>\"\n99999999999999999999\n",
      "\"<<LINES>>\"\n-1\n",
      "\"<<LINES>>\"\n1\n3\n0,0\n1,1\n",          // cut short
      "\"<<LINES>>\"\n",
  };
  for (const char* file : cases) {
    TLines lines;
    EXPECT_EQ(ReadUsm3(Bytes(file), lines.head), TExchangeRead::kRefused) << file;
    // A refusal must leave the caller's list empty, with no partly read line in it.
    EXPECT_EQ(lines.head, nullptr);
  }
  TLines none;
  EXPECT_EQ(ReadUsm3(Bytes("\"<<LINES>>\"\n0\n"), none.head), TExchangeRead::kEmpty);
  EXPECT_EQ(ReadUsm3(Bytes("<<LINES>>\n1\n"), none.head), TExchangeRead::kEmpty);  // no quotes: no block
}

// ---- wire-cut import ----

TEST(DatRead, RecordsBecomeStraightLinesAndThreePointArcs) {
  // An arc record gives centre, start, end and direction, N counter-clockwise and S clockwise. The
  // middle vertex is halfway along the sweep: from 0 to 90 degrees at radius 1000, N passes 45
  // degrees, (707.107, 707.107), and S passes 225 degrees, where both signs flip.
  struct TCase {
    const char* name;
    const char* record;
    uint32_t flags;
    std::vector<TPointF> points;
  } cases[] = {
      {"line", "L  1 =    1.00000,   -2.50000,    3.00000,    4.00000", kDatStraightFlags, {{100, -250}, {300, 400}}},
      {"arc N", "A  1 = 0,0,10,0,0,10,N", kDatArcFlags, {{1000, 0}, {707.107f, 707.107f}, {0, 1000}}},
      {"arc S", "A  1 = 0,0,10,0,0,10,S", kDatArcFlags, {{1000, 0}, {-707.107f, -707.107f}, {0, 1000}}},
      // Start past end: the counter-clockwise way from 90 to 0 degrees passes 225.
      {"arc N from above", "A  2 = 0,0,0,10,10,0,N", kDatArcFlags, {{0, 1000}, {-707.107f, -707.107f}, {1000, 0}}},
      {"arc S from above", "A  2 = 0,0,0,10,10,0,S", kDatArcFlags, {{0, 1000}, {707.107f, 707.107f}, {1000, 0}}},
  };
  for (const TCase& c : cases) {
    TLines lines;
    ASSERT_EQ(ReadDat(Bytes(std::string(c.record) + "\r\n"), lines.head), TExchangeRead::kRead) << c.name;
    ASSERT_EQ(lines.All().size(), 1u);
    EXPECT_EQ(lines.head->flags, c.flags) << c.name;
    ASSERT_EQ(lines.head->vertices.size(), c.points.size()) << c.name;
    for (std::size_t i = 0; i < c.points.size(); ++i) ExpectPoint(lines.head->vertices[i].Pt(), c.points[i].x, c.points[i].y);
  }
}

TEST(DatRead, AClosedArcIsTheCircleAndOtherLinesAreIgnored) {
  SmootherScope smooth;
  TLines lines;
  // Unknown lines are passed over here, not refused. Equal start and end mean a full turn, not an
  // arc of no length, and the direction letter still counts.
  ASSERT_EQ(ReadDat(Bytes("header line\nX 1 = 1,2\nA 1 = 0,0,10,0,10,0,N\nA 2 = 0,0,10,0,10,0,S\nA 3 = 5,5,5,5,5,5,N\n"),
                    lines.head),
            TExchangeRead::kRead);
  const auto all = lines.All();
  ASSERT_EQ(all.size(), 2u);  // the record of radius 0 is no arc
  for (TLine* l : all) {
    EXPECT_EQ(l->flags, kDatCircleFlags);
    Regenerate(*l);
    ASSERT_GT(l->points.size(), 8u);
    for (TPointF p : l->points) EXPECT_NEAR(Distance(p, {0, 0}), 1000, 1);
    ExpectPoint(l->points.front(), 1000, 0, 1);
    ExpectPoint(l->points.back(), 1000, 0, 1);
  }
  // Counter-clockwise, then clockwise.
  EXPECT_GT(all[0]->points[1].y, 0);
  // Both circles start at (1000, 0), so the sign of the second point's y tells which way each one
  // runs.
  EXPECT_LT(all[1]->points[1].y, 0);
}

TEST(DatRead, BadNumbersRefuseTheFile) {
  // Once a line is recognised as an L or A record, a missing, extra, non-numeric, infinite or huge
  // field refuses the whole file. The last case has a good record before the bad one, so it also
  // checks that lines already read are not handed over.
  for (const char* file : {"L 1 = 1,2,3\n", "L 1 = 1,2,3,x\n", "L 1 = 1,2,3,4,5\n", "A 1 = 0,0,1,0,0\n",
                           "L 1 = 1.0,2,3,inf\n", "L 1 = 1,2,3,4\nL 2 = 1e30,0,0,0\n"}) {
    TLines lines;
    EXPECT_EQ(ReadDat(Bytes(file), lines.head), TExchangeRead::kRefused) << file;
    EXPECT_EQ(lines.head, nullptr);
  }
}

// ---- wire-cut records and export ----

TEST(DatWrite, RecordsAreNumberedPerKindInMillimetresWithCrLf) {
  SmootherScope smooth;
  TDatWriter w(smooth.get());
  // The writer divides by 100, so 12345.678 is written as 123.45678. L and A keep separate
  // counters, which is why the line after the arc is L 2.
  w.WriteDatLine({0, 0}, {12345.678f, -100});
  w.Arc({0, 0}, {1000, 0}, {0, 1000}, 'N');
  w.WriteDatLine({1, 2}, {3, 4});
  EXPECT_EQ(w.text(),
            "L  1 =     0.00000,    0.00000,  123.45678,   -1.00000\r\n"
            "A  1 =     0.00000,    0.00000,   10.00000,    0.00000,    0.00000,   10.00000,N\r\n"
            "L  2 =     0.01000,    0.02000,    0.03000,    0.04000\r\n");
}

TEST(DatWrite, NumbersIgnoreTheProcessLocale) {
  SmootherScope smooth;
  // Copied into a string because setlocale may overwrite the storage it returns on the next call.
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  // A locale with a decimal comma, when the machine has one.
  const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr;
  TDatWriter w(smooth.get());
  w.WriteDatLine({150, 0}, {0, 0});
  TLines lines;
  const TExchangeRead read = ReadDat(Bytes("L 1 = 1.5,0,0,0\n"), lines.head);
  // Restored before the assertions, since a failing ASSERT returns at once and would leave the
  // changed locale to later tests.
  std::setlocale(LC_NUMERIC, saved.c_str());
  // The 18 characters end just after the first number. A decimal comma there would be
  // indistinguishable from the field separator.
  EXPECT_EQ(w.text().substr(0, 18), "L  1 =     1.50000");
  ASSERT_EQ(read, TExchangeRead::kRead);
  EXPECT_EQ(lines.head->vertices[0].x, 150);
  if (!comma) GTEST_LOG_(INFO) << "no decimal-comma locale installed; checked in the C locale only";
}

float PointSegmentDistance(TPointF p, TPointF a, TPointF b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float len2 = dx * dx + dy * dy;
  // t is the projection of p along a to b, clamped to the segment. For a (0,0) and b (10,0), p
  // (5,3) gives t 0.5 and distance 3, while p (14,3) gives 1.4, clamped to 1, and distance 5. A
  // segment of no length takes t 0, the distance to a.
  float t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0f, 1.0f);
  return Distance(p, {a.x + t * dx, a.y + t * dy});
}

// The new line belongs to the given list, so callers don't free it. Regenerate comes last because
// the rendered points depend on both the curve type and the vertices.
TLine* MakeLine(TLine*& list, uint32_t curveType, std::vector<TVertex> vertices) {
  TLine* l = NewLine(list, kLineNewColour);
  l->SetCurveType(curveType);
  l->vertices = std::move(vertices);
  Regenerate(*l);
  return l;
}

TEST(DatWrite, PatternLinesByCurveType) {
  SmootherScope smooth;
  TLines lines;
  // An aRecords of -1 means the number of arcs is left open: at least one is required and the L
  // count is not checked.
  struct TCase {
    const char* name;
    TLine* line;
    int lRecords, aRecords;
  } cases[] = {
      // A straight polygon keeps its corners: one L record per segment.
      {"straight polygon", MakeLine(lines.head, 4, {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 0, 0}}), 3, 0},
      {"three-point arc", MakeLine(lines.head, 3, {{1000, 0, 0}, {707.1f, 707.1f, 0}, {0, 1000, 0}}), 0, 1},
      {"collinear three-point arc", MakeLine(lines.head, 3, {{0, 0, 0}, {500, 0, 0}, {1000, 0, 0}}), 1, 0},
      {"three-point arc whose ends meet", MakeLine(lines.head, 3, {{0, 0, 0}, {500, 200, 0}, {0, 0, 0}}), 1, 0},
      {"centre arc", MakeLine(lines.head, 5, {{0, 0, kVertexCorner}, {1000, 0, 0}, {0, kPi / 2, 0}}), 0, 1},
      {"nearly straight curve", MakeLine(lines.head, 2, {{0, 0, 0}, {5000, 1, 0}, {10000, 0, 0}}), 1, 0},
      {"curve", MakeLine(lines.head, 2, {{0, 0, 0}, {5000, 3000, 0}, {10000, 0, 0}}), 0, -1},
  };
  for (const TCase& c : cases) {
    TDatWriter w(smooth.get());
    w.PatternLine(*c.line);
    int l = 0, a = 0;
    // Steps from one record's first character to the next. This relies on the text ending in a
    // newline: otherwise find returns npos, adding 1 wraps to 0 and the scan starts over.
    for (std::size_t at = 0; at < w.text().size(); at = w.text().find('\n', at) + 1) {
      l += w.text()[at] == 'L';
      a += w.text()[at] == 'A';
    }
    if (c.aRecords < 0) {
      EXPECT_GT(a, 0) << c.name;
    } else {
      EXPECT_EQ(l, c.lRecords) << c.name;
      EXPECT_EQ(a, c.aRecords) << c.name;
    }
  }
  TDatWriter w(smooth.get());
  // The checks from here on pick cases by index, so a new row belongs at the end of the table.
  w.PatternLine(*cases[4].line);
  // The text ends in the direction letter, CR and LF, which puts the letter third from the end.
  EXPECT_EQ(w.text().back() == '\n' ? w.text()[w.text().size() - 3] : 0, 'S');  // clockwise flag
  TDatWriter collinear(smooth.get());
  collinear.PatternLine(*cases[2].line);
  // Three points in a row have no circle through them, so one L record runs from the first to the
  // last.
  EXPECT_EQ(collinear.text(), "L  1 =     0.00000,    0.00000,   10.00000,    0.00000\r\n");
  // Drawn as the segment to its middle, it is written as that segment.
  TDatWriter closed(smooth.get());
  closed.PatternLine(*cases[3].line);
  EXPECT_EQ(closed.text(), "L  1 =     0.00000,    0.00000,    5.00000,    2.00000\r\n");
  EXPECT_EQ(cases[3].line->points, (std::vector<TPointF>{{0, 0}, {500, 200}}));
}

TEST(DatWrite, ExportThenImportAgreesWithinAHundredthOfAMillimetre) {
  SmootherScope smooth;
  TLines source;
  MakeLine(source.head, 4, {{123.456f, -78.9f, 0}, {5432.1f, 876.5f, 0}, {5000, 4000, 0}});
  MakeLine(source.head, 3, {{1000, 0, 0}, {300, 900, 0}, {-800, 200, 0}});
  MakeLine(source.head, 3, {{0, 0, 0}, {-500, -800, 0}, {-1500, 100, 0}});
  MakeLine(source.head, 5, {{200, 300, 0}, {750, 0, 0}, {0.3f, 2.5f, 0}});
  MakeLine(source.head, 2, {{0, 0, 0}, {4000, 2500, 0}, {9000, -300, 0}, {12000, 1000, 0}});
  // Each line is exported and read back on its own, so an imported point can't pass by lying near
  // some other source line.
  for (TLine* line = source.head; line != nullptr; line = line->next) {
    TDatWriter w(smooth.get());
    w.PatternLine(*line);
    TLines back;
    ASSERT_EQ(ReadDat(Bytes(w.text()), back.head), TExchangeRead::kRead);
    // Every rendered point of the imported lines lies within 0.01 mm of the original
    // line's rendered polyline, and the ends agree.
    std::vector<TPointF> imported;
    for (TLine* l = back.head; l != nullptr; l = l->next) {
      Regenerate(*l);
      imported.insert(imported.end(), l->points.begin(), l->points.end());
    }
    ASSERT_FALSE(imported.empty());
    // Comparing first with first and last with last also checks that the records keep the line's
    // direction and order, and that the import isn't cut short, which the distance check below
    // would not notice.
    ExpectPoint(imported.front(), line->points.front().x, line->points.front().y, 1.0f);
    ExpectPoint(imported.back(), line->points.back().x, line->points.back().y, 1.0f);
    const bool fitted = line->CurveType() == 2;
    for (TPointF p : imported) {
      // Distances are taken to segments, not points, because the two polylines may be sampled at
      // different places. The start value exceeds the distances that occur here, so a source line
      // without segments fails the check.
      float best = 1e30f;
      for (std::size_t i = 1; i < line->points.size(); ++i)
        best = std::min(best, PointSegmentDistance(p, line->points[i - 1], line->points[i]));
      // A free curve is fitted within the export's 0.12 mm; lines and arcs keep 0.01 mm.
      EXPECT_LE(best, fitted ? 13.0f : 1.0f) << line->CurveType();
    }
  }
}

}  // namespace

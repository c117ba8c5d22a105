// The point buffer and the lines and parts made from it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "geometry/chain.h"
#include "geometry/smooth.h"
#include "model/line.h"
#include "model/pattern.h"
#include "model/sizesystems.h"
#include "tests/document/shell_recorder.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/validate.h"

namespace {

// Tests of how the document turns its point buffer into lines, inner lines and new parts. Most
// tests load the buffer through Buffer(), call one builder on doc and check the resulting lines,
// the part handed back and the emptied buffer. Settings reach the builders through the global
// Dat() and through doc.front.setup, so a test sets what it depends on before the call.
class PointsTest : public ::testing::Test {
 protected:
  PointsTest() {
    Dat().currentLayer = 0;
    Dat().defaultLineStyle = 2;
    Dat().defaultLineWidth = 3;
    doc.front.setup.cutFlags = 0;
  }

  // A square part (0,0)-(1000,1000) on layer 0 with a root base point.
  TPart& SquarePart() {
    // Three sides are spelled out and the fourth, from (0, 1000) back to (0, 0), is left to
    // Closed(). The part lives in doc.pattern, so the reference outlasts the local builder.
    PatternBuilder b(doc.pattern);
    b.Part(0).BasePoint({0, 0}).Line({{0, 0}, {1000, 0}}).Line({{1000, 0}, {1000, 1000}})
        .Line({{1000, 1000}, {0, 1000}}).Closed();
    return b.CurrentPart();
  }
  void Buffer(std::vector<TPointF> pts) { doc.SetPointBuffer(pts); }
  static int Count(const TLine* l) {
    int n = 0;
    for (; l != nullptr; l = l->next) ++n;
    return n;
  }
  static int PartCount(const TPattern& p) {
    // The walk starts at first.next because first is the list head stored in the pattern itself,
    // not a part; a pattern without parts counts 0.
    int n = 0;
    for (const TPart* q = p.first.next; q != nullptr; q = q->next) ++n;
    return n;
  }

  // Declared before doc, so the recorder is constructed first and destroyed last and exists for
  // the whole life of the document.
  TShellRecorder shell;
  TDocApp doc;
};

TEST_F(PointsTest, BufferGrowsForAnyLengthAndKeepsRoomForTheRubberPoint) {
  // With the two spare entries checked below, 2046 points need 2048 entries and 2047 need 2049, so
  // the pair falls on either side of 2048; 0 checks that even an empty buffer keeps the spare
  // room.
  for (int n : {0, 1, 2046, 2047, 5000}) {
    std::vector<TPointF> pts(static_cast<size_t>(n));
    // y is the negative of x, so swapped coordinates or a wrongly applied offset show up: for n =
    // 5000 the last point (4999, -4999) must arrive as (5009, -4979).
    for (int i = 0; i < n; ++i) pts[static_cast<size_t>(i)] = {static_cast<float>(i), -static_cast<float>(i)};
    doc.SetPointBufferOffset({10, 20}, pts);
    ASSERT_EQ(doc.pointCount, n);
    EXPECT_GE(doc.points.size(), static_cast<size_t>(n) + 2) << n;
    if (n > 0) {
      const TVertex& last = doc.points[static_cast<size_t>(n - 1)];
      EXPECT_EQ(last.x, static_cast<float>(n - 1) + 10);
      EXPECT_EQ(last.y, -static_cast<float>(n - 1) + 20);
      EXPECT_EQ(last.flags, 0u);
    }
  }
  // The buffer never shrinks.
  const size_t capacity = doc.points.size();
  Buffer({{1, 1}});
  EXPECT_EQ(doc.points.size(), capacity);
}

TEST_F(PointsTest, RubberPointFollowsTheCursorOnlyAwayFromASinglePoint) {
  Buffer({{100, 100}});
  // Entry 1 is the one just past the single point, where the rubber point goes. The marker -1
  // shows whether ShowCursorPosition wrote there.
  doc.points[1] = TVertex{-1, -1, 0};
  doc.cur.world = {100.005f, 100.0f};
  doc.ShowCursorPosition();
  EXPECT_EQ(doc.points[1].x, -1.0f) << "within 0.01 of the single point: no rubber point";
  doc.cur.world = {300, 400};
  doc.ShowCursorPosition();
  EXPECT_EQ(doc.points[1].x, 300.0f);
  EXPECT_EQ(doc.points[1].y, 400.0f);

  // With the buffer full to the old capacity the rubber point still has its entry.
  std::vector<TPointF> many(doc.points.size(), TPointF{1, 1});
  // As many points as the buffer has entries: the rubber point's index equals the old size, so
  // without growth the write and the read below would be out of range.
  doc.SetPointBuffer(many);
  doc.cur.world = {7, 8};
  doc.ShowCursorPosition();
  EXPECT_EQ(doc.points[many.size()].x, 7.0f);
}

TEST_F(PointsTest, CursorPositionInThePaneByDisplayUnit) {
  doc.cur.world = {12345, 6789};
  Dat().displayUnit = 1;
  doc.ShowCursorPosition();
  Dat().displayUnit = 0;
  doc.cur.world = {1250, -50};
  doc.ShowCursorPosition();
  // Both texts have one decimal. Unit 1 divides by 1000 (12345 gives 12.3, 6789 gives 6.8) and
  // unit 0 by 100 (1250 gives 12.5, -50 gives -0.5); the pane keeps them in call order.
  EXPECT_EQ(shell.Pane(4), (std::vector<std::string>{"12.3,6.8", "12.5,-0.5"}));
}

TEST_F(PointsTest, FilledLineTakesTheSettingsAndEmptiesTheBuffer) {
  struct Case {
    const char* name;
    bool base;
    uint32_t cutFlags;
    uint32_t mode;
  };
  // Either the cut flag or a base point is enough for a full cut. The third case leaves the flag
  // at 0 so that the base point alone must cause it.
  for (const Case& c : {Case{"pen", false, 0, kOutPen}, Case{"cut lines", false, kCutLines, kOutFullCut},
                        Case{"base point", true, 0, kOutFullCut}}) {
    SCOPED_TRACE(c.name);
    doc.front.setup.cutFlags = c.cutFlags;
    TBasePoint base;
    TLine line;
    Buffer({{0, 0}, {500, 0}, {500, 500}});
    doc.FillLineFromBuffer(4, c.base ? &base : nullptr, line);
    EXPECT_EQ(line.OutputMode(), c.mode);
    EXPECT_EQ(line.Style(), 2u);
    EXPECT_EQ(line.Width(), 3u);
    EXPECT_EQ(line.CurveType(), 4u);
    EXPECT_EQ(line.vertices.size(), 3u);
    EXPECT_FALSE(line.points.empty());
    EXPECT_EQ(doc.pointCount, 0);
  }
  TLine empty;
  // The last fill left the buffer empty, so this covers filling from no points: the line simply
  // gets no vertices.
  doc.FillLineFromBuffer(2, nullptr, empty);
  EXPECT_TRUE(empty.vertices.empty());
}

TEST_F(PointsTest, ChainOfTwoPointLines) {
  Buffer({{0, 0}, {100, 0}, {100, 100}});
  TLine* chain = doc.MakeLinesFromBuffer(0, 4, nullptr);
  // n points give n - 1 lines, here 3 and 2; the inner point (100, 0) is stored twice, as the end
  // of one line and the start of the next.
  ASSERT_EQ(Count(chain), 2);
  EXPECT_EQ(chain->vertices[1].Pt(), (TPointF{100, 0}));
  EXPECT_EQ(chain->next->vertices[0].Pt(), (TPointF{100, 0}));
  EXPECT_EQ(chain->next->vertices[1].Pt(), (TPointF{100, 100}));
  EXPECT_EQ(chain->colour, kLineNewColour);
  EXPECT_EQ(doc.pointCount, 0);
  // The chain was never put into the pattern, so the test has to free it.
  FreeLineList(chain);

  Buffer({{5, 5}});
  // One point spans no line, so the result is null, yet the buffer is emptied all the same.
  EXPECT_EQ(doc.MakeLinesFromBuffer(0, 4, nullptr), nullptr);
  EXPECT_EQ(doc.pointCount, 0);
}

TEST_F(PointsTest, OpenTraceOutsidePartsBecomesAClosedNewPart) {
  Buffer({{5000, 5000}, {6000, 5000}, {6000, 6000}});
  TPart* part = nullptr;
  TLine* first = doc.AddLineOrNewPart({5000, 5000}, part);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(first, part->outlineLines);
  // Two lines come from the three points and the third runs from (6000, 6000) back to (5000,
  // 5000).
  EXPECT_EQ(Count(part->outlineLines), 3) << "closed back to the first point";
  for (const TLine* l = part->outlineLines; l != nullptr; l = l->next) EXPECT_EQ(l->CurveType(), 4u);
  ASSERT_NE(part->basePoints, nullptr);
  for (const TLine* l = part->outlineLines; l != nullptr; l = l->next) EXPECT_EQ(l->basePoint, part->basePoints);
  EXPECT_NE(part->sizeLabels, nullptr);
  EXPECT_FALSE(part->outline.empty());
  EXPECT_EQ(PartCount(doc.pattern), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(PointsTest, TwoEqualPointsMakeAPartWithOneZeroLengthLine) {
  Buffer({{5000, 5000}, {5000, 5000}});
  TPart* part = nullptr;
  doc.AddLineOrNewPart({5000, 5000}, part);
  ASSERT_NE(part, nullptr);
  // The one line already ends where it starts, so no closing line is added to it.
  EXPECT_EQ(Count(part->outlineLines), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));

  // A single point makes nothing at all.
  Buffer({{9000, 9000}});
  TPart* none = nullptr;
  EXPECT_EQ(doc.AddLineOrNewPart({9000, 9000}, none), nullptr);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(PartCount(doc.pattern), 1);
}

TEST_F(PointsTest, TraceInsideAPartBecomesAnInnerLine) {
  TPart& square = SquarePart();
  // With cutFlags at 0 from the fixture, the full cut expected below can't come from the setup.
  Dat().colourIndex = 1;
  Buffer({{200, 200}, {800, 800}});
  TPart* part = nullptr;
  TLine* line = doc.AddLineOrNewPart({200, 200}, part);
  EXPECT_EQ(part, &square);
  ASSERT_EQ(line, square.innerLines);
  EXPECT_EQ(line->colour, Dat().LineColour(1));
  EXPECT_EQ(line->basePoint, square.basePoints);
  EXPECT_EQ(line->OutputMode(), kOutFullCut) << "a line with a base point is cut";
  EXPECT_EQ(PartCount(doc.pattern), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(PointsTest, ClosedCurveGetsAStraightClosingLine) {
  Buffer({{5000, 5000}, {6000, 5200}, {6500, 6000}, {5200, 6200}});
  TPart* part = nullptr;
  doc.AddClosedLineOrNewPart(part);
  ASSERT_NE(part, nullptr);
  // One curve runs through all four points, and a second line of type 4 joins the last point to
  // the first.
  ASSERT_EQ(Count(part->outlineLines), 2);
  EXPECT_EQ(part->outlineLines->CurveType(), 2u);
  const TLine* closing = part->outlineLines->next;
  EXPECT_EQ(closing->CurveType(), 4u);
  EXPECT_EQ(closing->vertices.front().Pt(), (TPointF{5200, 6200}));
  EXPECT_EQ(closing->vertices.back().Pt(), (TPointF{5000, 5000}));
  EXPECT_TRUE(PatternIsValid(doc.pattern));

  // A trace that ends where it began is one curve.
  Buffer({{8000, 8000}, {9000, 8000}, {9000, 9000}, {8000, 8000}});
  TPart* second = nullptr;
  doc.AddClosedLineOrNewPart(second);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Count(second->outlineLines), 1);
}

TEST_F(PointsTest, FindPartForBufferClosesWithinTheToleranceAndUsesTheMidpoint) {
  TPart& square = SquarePart();
  // The distances below are chosen around this value: ends 40 apart are joined, ends 60 apart are
  // not. Another tolerance would make those checks meaningless.
  ASSERT_EQ(Smoother().pointTolerance, 50.0f);
  Buffer({{500, 500}, {2000, 500}, {2000, 2000}, {540, 500}});
  EXPECT_EQ(doc.FindPartForBuffer(), &square);
  // The last point is moved exactly onto the first, from (540, 500) to (500, 500), so the trace
  // closes without a gap.
  EXPECT_EQ(doc.points[3].Pt(), (TPointF{500, 500}));

  Buffer({{500, 500}, {2000, 500}, {560, 500}});
  doc.FindPartForBuffer();
  EXPECT_EQ(doc.points[2].Pt(), (TPointF{560, 500})) << "60 apart stays open";

  // Both ends lie outside the square, but the midpoint ((-500 + 1500) / 2, 500) = (500, 500) is
  // inside, and for two points that decides.
  Buffer({{-500, 500}, {1500, 500}});
  EXPECT_EQ(doc.FindPartForBuffer(), &square);
  // A third point ends the midpoint rule: all three points are outside, and although halfway
  // between first and last, (500, 550), is inside, no part is found.
  Buffer({{-500, 500}, {1500, 500}, {1500, 600}});
  EXPECT_EQ(doc.FindPartForBuffer(), nullptr);
}

TEST_F(PointsTest, SegmentToPartFoundByItsMidpoint) {
  TPart& square = SquarePart();
  TPart* part = nullptr;
  // The end point is the first argument and the start point the last, as the vertex checks below
  // show. The midpoint (500, 500) selects the square.
  TLine* line = doc.AddSegmentToPart({1500, 500}, part, {-500, 500});
  EXPECT_EQ(part, &square);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->CurveType(), 4u);
  EXPECT_EQ(line->vertices.front().Pt(), (TPointF{-500, 500}));
  EXPECT_EQ(line->vertices.back().Pt(), (TPointF{1500, 500}));

  TPart* none = nullptr;
  // The midpoint (-500, 2500) is outside the square, so no line is made and the caller's part
  // pointer stays as it was.
  EXPECT_EQ(doc.AddSegmentToPart({-500, 3000}, none, {-500, 2000}), nullptr);
  EXPECT_EQ(none, nullptr);
}

TEST_F(PointsTest, LayerOnePartBaseModesFromTheOptions) {
  Dat().currentLayer = 1;
  Dat().optionFlags |= kOptLengthByLast | kOptWidthByGirth;
  doc.pattern.series.widthStep = 4.5f;
  Buffer({{0, 0}, {1000, 0}, {1000, 1000}});
  TPart* part = nullptr;
  doc.AddLineOrNewPart({0, 0}, part);
  ASSERT_NE(part, nullptr);
  ASSERT_EQ(part->Layer(), 1);
  const TBasePoint& base = *part->basePoints;
  // mode packs several four-bit fields, so each is shifted down and masked on its own; bits 8 to
  // 11 are left unchecked.
  EXPECT_EQ(base.mode & 0xFu, 1u);
  EXPECT_EQ((base.mode >> 4) & 0xFu, 1u);
  EXPECT_EQ((base.mode >> 12) & 0xFu, 2u);
  // The base point gets a third of the series' step: 4.5 / 3 = 1.5.
  EXPECT_FLOAT_EQ(base.widthStep, 1.5f);
}

TEST_F(PointsTest, SizeLabelOfANewPartByTheCutFlag) {
  doc.front.setup.cutFlags = kCutSizeLabels;
  Buffer({{0, 0}, {1000, 0}, {1000, 1000}});
  TPart* part = nullptr;
  doc.AddLineOrNewPart({0, 0}, part);
  ASSERT_NE(part, nullptr);
  ASSERT_NE(part->sizeLabels, nullptr);
  // flags holds other bits besides the output mode, hence the mask before comparing.
  EXPECT_EQ(part->sizeLabels->flags & kElemOutputMask, kOutHalfCut);
}

TEST_F(PointsTest, StyledLinesByInputKind) {
  Dat().traceCurveType = 1;
  doc.front.setup.cutFlags = kCutLines;
  struct Case {
    int kind;
    uint32_t type;
  };
  // Kinds 0 and 5 end up with the type set in traceCurveType, 1 here, while kinds 1 and 2 give 4
  // and 3 regardless of it.
  for (const Case& c : {Case{0, 1}, Case{1, 4}, Case{2, 3}, Case{5, 1}}) {
    Dat().inputKind = c.kind;
    TLine* list = nullptr;
    TLine* line = doc.NewStyledLine(list, nullptr);
    EXPECT_EQ(line->CurveType(), c.type) << c.kind;
    EXPECT_EQ(line->OutputMode(), kOutFullCut);
    EXPECT_EQ(line->Width(), 3u);
    EXPECT_EQ(line->Style(), 2u);
    FreeLineList(list);
  }
}

TEST_F(PointsTest, LineFromPointsAndLinesFromAChain) {
  TLine line;
  // Cleared first, so the fold bit and output mode found afterwards must come from the call.
  line.flags = 0;
  const std::vector<TPointF> pts{{0, 0}, {100, 0}, {200, 50}};
  doc.InitLineFromPoints(line, 4, 1, pts);
  EXPECT_NE(line.flags & kLineFolds, 0u);
  EXPECT_EQ(line.OutputMode(), kOutFullCut);
  EXPECT_EQ(line.CurveType(), 4u);
  ASSERT_EQ(line.vertices.size(), 3u);
  EXPECT_FALSE(line.points.empty());

  Dat().traceCurveType = 2;
  TPolyline* chain = NewPolyline({{0, 0}, {10, 0}});
  AppendToChain(chain, NewPolyline({{20, 0}, {30, 0}, {40, 5}}));
  TLine* lines = doc.MakeLinesFromChain({100, 200}, chain);
  ASSERT_EQ(Count(lines), 2);
  // Compared as a whole word: width 3 and curve type 2 are set and nothing else, so a builder that
  // adds another bit fails here.
  EXPECT_EQ(lines->flags, (3u << kLineWidthShift) | (2u << kLineCurveShift));
  // The offset (100, 200) is added to each point: (40, 5) becomes (140, 205).
  EXPECT_EQ(lines->next->vertices[2].Pt(), (TPointF{140, 205}));
  EXPECT_EQ(lines->next->vertices[2].flags, kVertexCorner);
  EXPECT_TRUE(lines->points.empty()) << "not regenerated";
  // The lines and the polyline chain are separate allocations, and the test frees both.
  FreeLineList(lines);
  FreeChain(chain);
}

TEST_F(PointsTest, DefaultSizeSeriesFromTheKeptWords) {
  doc.kept = {kSeriesComputed, 1, 2, 0x81};
  // Zeroed so that the base checked below must have been filled in by the restore.
  doc.pattern.series.base = 0;
  doc.RestoreDefaultSizeSeries();
  const TSizeSeries& s = doc.pattern.series;
  EXPECT_EQ(s.flags, kSeriesComputed);
  EXPECT_EQ(s.system, 1);
  EXPECT_EQ(s.shoeClass, 2);
  EXPECT_EQ(s.labelFlags, 0x81u);
  // The table has four classes per system, so system 1 and class 2 select entry 1 * 4 + 2 = 6.
  EXPECT_EQ(s.base, kSizeDefaults[1 * 4 + 2].base);
  EXPECT_EQ(s.step, kSizeDefaults[1 * 4 + 2].step);
  EXPECT_GT(s.baseLength, 0.0f);
  // 清屏 clears the pattern and then sets these: the undo of the first edit keeps them.
  const int32_t base = s.base;
  // Copied by value because s refers into doc.pattern and would show whatever the undo puts there.
  const float length = s.baseLength;
  SquarePart();
  doc.PushUndo();
  doc.UndoFrontScreen();
  EXPECT_EQ(doc.pattern.series.base, base);
  EXPECT_EQ(doc.pattern.series.shoeClass, 2);
  EXPECT_EQ(doc.pattern.series.baseLength, length);
}

}  // namespace

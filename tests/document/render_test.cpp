// Pixel probes of the scene buffer: the grid, parts, lines, pieces, hidden elements, the
// clipping path at high zoom, the back-screen page, pictures and the cell glyphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "geometry/chain.h"
#include "geometry/types.h"
#include "document/tpic.h"
#include "model/records.h"
#include "model/stitchmark.h"
#include "model/cutsettings.h"
#include "model/outnode.h"
#include "tests/support/band_scene.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/scene_buffers.h"
#include "tests/support/platform/fakes.h"

namespace {

constexpr TColour kBack = 0x000000;

// A document whose scene buffer is made without a canvas: a 200 x 150 client, so the buffer
// is 600 x 450, fitted to a 200 x 150 mm area at one pixel per millimetre (100 world units).
// World (0, 0) is buffer pixel (200, 300).
class SceneTest : public ::testing::Test {
 protected:
  static constexpr int kW = 200;
  static constexpr int kH = 150;

  SceneTest() {
    Dat().SetDefaults();
    Dat().CreatePens();
    Dat().displayFlags = 0;
    MakeSceneBuffers(doc, kW, kH, 0xFFFFFF);
    doc.FitArea(20000, 15000);
  }

  // Scale in pixels per world unit, fit scale unchanged, world (0, 0) at the client pixel.
  void Zoom(float times, TPointI origin) {
    doc.view.scale = doc.view.fitScale * times;
    doc.SetOrigin(origin);
  }

  TColour At(TPointF world) const {
    const TPointI p = doc.WorldToBuffer(world);
    return doc.buffers.sceneBitmap.Pixel(p.x, p.y);
  }
  TColour Px(int x, int y) const { return doc.buffers.sceneBitmap.Pixel(x, y); }
  int CountPixels(TColour c) const {
    int n = 0;
    const TBitmap& b = doc.buffers.sceneBitmap;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) n += b.Pixel(x, y) == c ? 1 : 0;
    return n;
  }

  TDocApp doc;
};

// A square part of 100 mm on layer 0 with one inner line across it.
struct SquarePart {
  explicit SquarePart(TPattern& pattern) : b(pattern) {
    b.Part(0)
        .Line({{0, 0}, {10000, 0}})
        .Line({{10000, 0}, {10000, 10000}})
        .Line({{10000, 10000}, {0, 10000}})
        .Line({{0, 10000}, {0, 0}})
        .Closed()
        .Inner({{2000, 5000}, {8000, 5000}});
    part = &b.CurrentPart();
    bottom = b.OutlineLine(0);
    inner = part->innerLines;
    bottom->colour = 0x00C000;
    inner->colour = 0xC0C000;
  }
  PatternBuilder b;
  TPart* part;
  TLine* bottom;
  TLine* inner;
};

TEST_F(SceneTest, GridNeedsNinePixelsAPitch) {
  Dat().displayFlags = kShowGrid;
  Dat().gridPitch = 1000;  // 10 mm
  struct Row {
    const char* name;
    float scale;
    bool drawn;
  } rows[] = {{"8 pixels", 0.008f, false}, {"9 pixels", 0.009f, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    doc.view.scale = doc.view.fitScale = row.scale;
    doc.SetOrigin({0, kH});
    doc.RedrawScene();
    const TPointI o = doc.view.bufferOrigin;
    const int pitch = row.drawn ? 9 : 8;
    // Line 1 each way is a thin one; line 0 (a tenth line) is the wide, lighter one.
    EXPECT_EQ(Px(o.x + pitch, o.y - 100), row.drawn ? 0x303030u : kBack);
    EXPECT_EQ(Px(o.x + 100, o.y - pitch), row.drawn ? 0x303030u : kBack);
    EXPECT_EQ(Px(o.x + 100, o.y - pitch + 1), kBack);
    EXPECT_EQ(Px(o.x - 1, o.y - 100) == 0x383838u || Px(o.x + 1, o.y - 100) == 0x383838u, row.drawn);
    // The origin axes: 20 pixels right and up from world (0, 0), the end pixel excluded.
    EXPECT_EQ(Px(o.x + 19, o.y), 0xB8B8B8u);
    EXPECT_EQ(Px(o.x, o.y - 19), 0xB8B8B8u);
    EXPECT_NE(Px(o.x + 20, o.y), 0xB8B8B8u);
  }
}

TEST_F(SceneTest, LineColourByKindAndState) {
  SquarePart sq(doc.pattern);
  TLine& line = *sq.inner;
  struct Row {
    const char* name;
    uint32_t flags;
    bool offset;
    uint32_t seriesFlags;
    TColour expected;
  } rows[] = {
      {"own colour", 0, false, 0, 0xC0C000},
      {"length line", 1u << kLineTypeShift, false, 0, Dat().lengthLineColour},
      {"width line", 2u << kLineTypeShift, false, 0, Dat().widthLineColour},
      {"auxiliary", kLineAuxiliary, false, 0, Dat().auxiliaryColour},
      {"selected before kind", kFlagSelected | (1u << kLineTypeShift), false, 0, Dat().highlightColour},
      {"with a seam copy", 0, true, 0, 0x808000},
      {"with a seam copy, pattern kind", 0, true, kSeriesPatternKind, 0xC0C000},
  };
  const uint32_t base = line.flags;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    line.flags = base | row.flags;
    line.offset.clear();
    if (row.offset) line.offset = {{2000, 6000}, {8000, 6000}};
    doc.pattern.series.flags = row.seriesFlags;
    doc.RedrawScene();
    EXPECT_EQ(At({5000, 5000}), row.expected);
    EXPECT_EQ(At({5000, 6000}), row.offset ? Dat().seamColour : kBack);
  }
}

TEST_F(SceneTest, PartLinesInTheirColoursSelectionInHighlight) {
  SquarePart sq(doc.pattern);
  doc.RedrawScene();
  EXPECT_EQ(At({5000, 0}), 0x00C000u);
  EXPECT_EQ(At({5000, 5000}), 0xC0C000u);
  EXPECT_EQ(At({3000, 3000}), kBack);

  sq.bottom->flags |= kFlagSelected;
  doc.RedrawScene();
  EXPECT_EQ(At({5000, 0}), Dat().highlightColour);
  EXPECT_EQ(At({0, 5000}), kLineNewColour);  // the other outline lines keep their colour

  // A selected part with an outline polygon shows the polygon, not its lines.
  sq.bottom->flags &= ~kFlagSelected;
  sq.part->flags |= kFlagSelected;
  ASSERT_FALSE(sq.part->outline.empty());
  doc.RedrawScene();
  EXPECT_EQ(At({0, 5000}), Dat().highlightColour);
  EXPECT_EQ(At({5000, 0}), Dat().highlightColour);

  // Parts of another layer are not drawn.
  sq.part->flags &= ~kFlagSelected;
  Dat().currentLayer = 1;
  doc.RedrawScene();
  EXPECT_EQ(At({5000, 0}), kBack);
}

TEST_F(SceneTest, HiddenLineFadesOnlyWhenShown) {
  SquarePart sq(doc.pattern);
  sq.inner->flags |= kFlagHidden;
  doc.RedrawScene();
  EXPECT_EQ(At({5000, 5000}), kBack);

  Dat().displayFlags = kShowHiddenFaded;
  doc.RedrawScene();
  EXPECT_EQ(At({5000, 5000}), 0x808000u);  // each byte of 0xC0C000 at two thirds
}

TEST_F(SceneTest, EndMarkersAndAllSizes) {
  SquarePart sq(doc.pattern);
  sq.b.BasePoint({0, 0}).Inner({{2000, 8000}, {8000, 8000}}).GradedCopies(2);
  TLine* copy = sq.part->gradedLines;
  ASSERT_NE(copy, nullptr);
  for (TPointF& p : copy->points) p.y -= 1000;  // the copy runs at y = 7000
  copy->colour = 0x0000C0;

  doc.RedrawScene();
  EXPECT_EQ(At({5000, 7000}), kBack);

  Dat().displayFlags = kShowAllSizes | kShowEndMarkers;
  doc.RedrawScene();
  EXPECT_EQ(At({5000, 7000}), 0x0000C0u);
  // End markers: the 3 x 3 outline in pen 2 around a line's first point, none on the copy.
  const TPointI p = doc.WorldToBuffer({2000, 8000});
  EXPECT_EQ(Px(p.x - 1, p.y - 1), 0x0058B4u);
  const TPointI q = doc.WorldToBuffer({2000, 7000});
  EXPECT_NE(Px(q.x - 1, q.y - 1), 0x0058B4u);
}

TEST_F(SceneTest, PointOperationDrawsOnlyTheEditedLines) {
  SquarePart sq(doc.pattern);
  sq.b.StitchMark({5000, 2000}, 400);
  BuildOutline(*sq.b.LastStitchMark());
  sq.inner->vertices = {MakeVertex({2000, 5000}, kFlagSelected), MakeVertex({5000, 5000}),
                        MakeVertex({8000, 5000})};
  TLineRef edited{sq.inner, nullptr};
  doc.tool = 35;
  doc.step = 1;
  doc.temps.Word(0) = reinterpret_cast<std::uintptr_t>(&edited);
  doc.RedrawScene();
  doc.temps.Zero();

  EXPECT_EQ(At({5000, 0}), kBack);         // the outline is not drawn
  EXPECT_EQ(At({3500, 5000}), 0x008000u);  // the control polygon in pen 0
  EXPECT_EQ(At({5000, 2000}), 0x807D80u);  // stitch marks are
  // Point boxes: the selected first point in pen 3, the middle one in pen 1, the last in pen 2.
  const auto boxCorner = [&](TPointF p) {
    const TPointI q = doc.WorldToBuffer(p);
    return Px(q.x - 1, q.y - 1);
  };
  EXPECT_EQ(boxCorner({2000, 5000}), Dat().highlightColour);
  EXPECT_EQ(boxCorner({5000, 5000}), 0xF0F0F0u);
  EXPECT_EQ(boxCorner({8000, 5000}), 0x0058B4u);
}

TEST_F(SceneTest, PieceInTypeColours) {
  TPiece* piece = new TPiece;
  doc.pattern.pieces = piece;
  piece->flags = 0x300;  // visible, outline tool 3 (full cut)
  piece->outline = {{0, 0}, {6000, 0}, {6000, 6000}, {0, 6000}, {0, 0}};
  TPieceSeg* seg = new TPieceSeg;
  piece->innerSegs = seg;
  seg->flags = kOutHalfCut;
  seg->working = {{1000, 3000}, {5000, 3000}};
  seg->mirrored = {{1000, 4000}, {5000, 4000}};

  doc.RedrawScene();
  EXPECT_EQ(At({3000, 0}), 0x0058B4u);
  EXPECT_EQ(At({3000, 3000}), 0x008080u);
  EXPECT_EQ(At({3000, 4000}), 0x5C5C5Cu);

  piece->flags |= kFlagHidden;
  doc.RedrawScene();
  EXPECT_EQ(At({3000, 0}), kBack);
}

// Above 40 times the fit scale each segment is clipped to the visible world rectangle, so
// lines reaching far outside it draw the visible part only: no overflow, no wrap-around.
TEST_F(SceneTest, FarReachingLinesAtAnyZoom) {
  // Along y = 0 out to 3e9 each way (beyond the pixel range at 100 x); a diagonal that
  // leaves the buffer at its bottom; a segment that passes wholly outside the view.
  TPart* part = new TPart;
  part->flags = 0;
  doc.pattern.first.next = part;
  const auto addLine = [&](TLine*& link, TColour colour, std::vector<TPointF> pts) {
    link = new TLine;
    link->flags = 0x10;  // width 1
    link->colour = colour;
    link->points = std::move(pts);
    return link;
  };
  TLine* line = addLine(part->innerLines, 0x00FF00, {{-3e9f, 0}, {3e9f, 0}});
  TLine* diagonal = addLine(line->next, 0x0000FF, {{0, 0}, {4e9f, -4e9f}});
  addLine(diagonal->next, 0xFF0000, {{-4e9f, 1e9f}, {4e9f, 1e9f}});
  struct Row {
    const char* name;
    float zoom;
  } rows[] = {{"fit", 1.0f}, {"40 x", 40.0f}, {"41 x", 41.0f}, {"100 x", 100.0f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Zoom(row.zoom, {kW / 2, kH / 2});
    doc.RedrawScene();
    const int y = doc.view.bufferOrigin.y;
    EXPECT_EQ(Px(0, y), 0x00FF00u);
    EXPECT_EQ(Px(3 * kW - 1, y), 0x00FF00u);
    EXPECT_EQ(CountPixels(0x00FF00), 3 * kW - 1);  // one row, less the pixel the diagonal took
    EXPECT_EQ(Px(doc.view.bufferOrigin.x + 10, y + 10), 0x0000FFu);
    EXPECT_EQ(Px(doc.view.bufferOrigin.x + 10, y + 11), kBack);
    EXPECT_EQ(CountPixels(0xFF0000), 0);
  }
}

TEST_F(SceneTest, BackScreenUsesTheLiveViewForTheMaterialOutline) {
  doc.cur.backScreen = 1;
  doc.cur.currentPage = 0;
  PLTC& page = doc.pages[0];
  page.cut.Reset();
  page.cut.flags |= kCutBorder;
  page.cut.flags &= ~kCutRuler;
  page.cut.deviceIndex = 20;
  page.cut.customWidth = 20000;
  page.cut.customHeight = 15000;
  page.cut.BuildSheetRect();
  doc.FitArea(20000, 15000);
  page.view = {};  // the stored copy is stale while the page is current
  // A one-point path shows a small cross (ends excluded), a hidden tool-1 path is dimmed.
  TOutNode* dot = NewOutNode(page.paths, std::vector<TPointF>{{5000, 5000}}, 1u << kOutToolTypeShift, 1);
  NewOutNode(page.paths, std::vector<TPointF>{{1000, 8000}, {9000, 8000}},
             (1u << kOutToolTypeShift) | kOutHidden, 2);
  ASSERT_NE(dot, nullptr);

  doc.RedrawBackScreen();
  EXPECT_EQ(At({10000, 0}), 0x808080u);  // material outline over the sheet frame
  const TPointI p = doc.WorldToBuffer({5000, 5000});
  EXPECT_EQ(Px(p.x - 1, p.y), 0x808030u);
  EXPECT_EQ(Px(p.x, p.y - 1), 0x808030u);
  EXPECT_EQ(Px(p.x + 1, p.y), kBack);
  EXPECT_EQ(Px(p.x, p.y + 1), kBack);
  EXPECT_EQ(At({5000, 8000}), MakeColour(0x30 / 2, 0x80 / 2, 0x80 / 2));
}

TEST_F(SceneTest, PointRowShapesLeaveTheRotation) {
  SquarePart sq(doc.pattern);
  TPointRow* row = new TPointRow;
  sq.part->pointRows = row;
  row->line = sq.inner;
  row->flags = 2u << kRowArrangeShift;
  row->points = {{2000, 2000}, {4000, 4000}, {6000, 2000}};
  row->shape = NewPolyline(std::vector<TPointF>{{-300, 0}, {300, 0}});
  Dat().displayFlags = kShowAuxiliary;
  CurrentRotation() = {0.6f, 0.8f};
  doc.RedrawScene();
  EXPECT_EQ(CurrentRotation().cos, 0.6f);
  EXPECT_EQ(CurrentRotation().sin, 0.8f);
  EXPECT_EQ(At({2000, 2000}), 0x807D80u);  // the shape's centre cross
  CurrentRotation() = {};
}

TEST_F(SceneTest, PictureMirroredBothWays) {
  TPIC* picture = new TPIC;
  AppendPicture(doc.pictures, picture);
  picture->deviceBitmap = TBitmap(2, 2, 0);
  picture->deviceBitmap.SetPixel(0, 0, 0x0000FF);
  picture->deviceBitmap.SetPixel(1, 0, 0x00FF00);
  picture->deviceBitmap.SetPixel(0, 1, 0xFF0000);
  picture->deviceBitmap.SetPixel(1, 1, 0xFFFFFF);
  picture->position = {1000, 1000};
  picture->worldWidth = 2000;  // 20 x 20 pixels
  picture->worldHeight = 2000;
  const TPointI ll = doc.WorldToBuffer(picture->position);
  struct Row {
    const char* name;
    uint32_t options;
    TColour topLeft, bottomRight;
  } rows[] = {{"plain", 0, 0x0000FF, 0xFFFFFF},
              {"both mirrors", kOptPicturesMirrorX | kOptPicturesMirrorY, 0xFFFFFF, 0x0000FF},
              {"left-right", kOptPicturesMirrorX, 0x00FF00, 0xFF0000}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Dat().optionFlags = row.options;
    doc.RedrawScene();
    EXPECT_EQ(Px(ll.x, ll.y - 19), row.topLeft);
    EXPECT_EQ(Px(ll.x + 19, ll.y), row.bottomRight);
    EXPECT_EQ(Px(ll.x + 20, ll.y), kBack);
    EXPECT_EQ(Px(ll.x, ll.y + 1), kBack);
  }
  // At 100 x a picture far larger than the buffer is cut to it; hidden ones are not drawn.
  Zoom(100, {kW / 2 - 2000, kH / 2 + 2000});
  Dat().optionFlags = 0;
  doc.RedrawScene();
  EXPECT_EQ(CountPixels(kBack), 0);
  picture->flags |= kPictureHidden;
  doc.RedrawScene();
  EXPECT_EQ(CountPixels(kBack), 3 * kW * 3 * kH);
}

// ---------------------------------------------------------------------------------------
// The redraw in bands

// Four threads, each drawing a band of the rows, leave the pixels, the settings' current
// colour and pen width, the scene context's pen and the current rotation as one thread does:
// at the fit, zoomed in, zoomed past the clipping scale and in the point-operation tool. At
// the fit twice: first with bands of equal rows, then with the bands the first one's work
// gave, which the other views keep.
TEST(RedrawBands, FourBandsDrawWhatOneThreadDraws) {
  TDocApp doc;
  BuildBandScene(doc);
  TLineRef edited{doc.pattern.first.innerLines, nullptr};
  struct TView {
    const char* name;
    float zoom;
    TPointI origin;
    int tool;
  };
  // Zoomed about the middle of the pattern, (300, 200) mm.
  const TView views[] = {{"fit", 1, doc.view.screenOrigin, 0},
                         {"5 x", 5, {-1200, 1200}, 0},
                         {"60 x", 60, {-17700, 12200}, 0},
                         {"point operation", 1, doc.view.screenOrigin, 35}};
  const float fit = doc.view.scale;
  const TRotation rotation{0.6f, 0.8f};
  for (const TView& v : views) {
    SCOPED_TRACE(v.name);
    doc.view.scale = fit * v.zoom;
    doc.SetOrigin(v.origin);
    doc.tool = v.tool;
    doc.step = v.tool != 0 ? 1 : 0;
    doc.temps.Word(0) = v.tool != 0 ? reinterpret_cast<std::uintptr_t>(&edited) : 0;
    const auto start = [&] {
      Dat().currentColour = 0x00ABCDEF;
      Dat().penWidth = 1;
      doc.buffers.sceneDc.SelectPen({PenDot, 1, 0x123456});
      CurrentRotation() = rotation;
    };
    start();
    const int previous = SetRedrawThreads(1);
    doc.RedrawScene();
    const TBitmap one = doc.buffers.sceneBitmap;
    const TColour colour = Dat().currentColour;
    const int32_t width = Dat().penWidth;
    const TPen pen = doc.buffers.sceneDc.Pen();
    SetRedrawThreads(4);
    for (int round = 0; round < (v.zoom == 1 && v.tool == 0 ? 2 : 1); ++round) {
      start();
      doc.RedrawScene();
      const TPointI d = FirstDifference(one, doc.buffers.sceneBitmap);
      EXPECT_EQ(d, (TPointI{-1, -1})) << "round " << round << " pixel " << d.x << ", " << d.y;
      EXPECT_EQ(Dat().currentColour, colour);
      EXPECT_EQ(Dat().penWidth, width);
      EXPECT_EQ(doc.buffers.sceneDc.Pen(), pen);
      EXPECT_EQ(CurrentRotation().cos, rotation.cos);
      EXPECT_EQ(CurrentRotation().sin, rotation.sin);
    }
    SetRedrawThreads(previous);
  }
  doc.temps.Zero();
  CurrentRotation() = {};
}

// ---------------------------------------------------------------------------------------
// Cell glyphs on any context

class GlyphTest : public ::testing::Test {
 protected:
  GlyphTest() : bitmap(40, 40, 0), dc(bitmap) { dc.SelectPen({PenSolid, 1, 0xFFFFFF}); }
  int Count() const {
    int n = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) n += bitmap.Pixel(x, y) != 0 ? 1 : 0;
    return n;
  }
  TBitmap bitmap;
  TDC dc;
};

TEST_F(GlyphTest, ScaledPolylineMapsTheReferenceCornerToTheCell) {
  const std::vector<TPointF> one{{500, 500}};
  TDocBase::DrawScaledPolyline({0.5f, 0.5f}, {500, 500}, one, dc, 10, 30);
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(dc.CurrentPos(), (TPointI{10, 30}));

  // (500, 500) at the corner; (520, 510) 10 right and 5 up; a product of 10.5 rounds away.
  const std::vector<TPointF> two{{500, 500}, {520, 510}, {521, 511}};
  TDocBase::DrawScaledPolyline({0.5f, 0.5f}, {500, 500}, two, dc, 10, 30);
  EXPECT_EQ(bitmap.Pixel(10, 30), 0xFFFFFFu);
  EXPECT_EQ(dc.CurrentPos(), (TPointI{21, 24}));

  // A point far outside the cell (at the edge of the float range) cuts the segment to the
  // context: the part inside is drawn, nothing overflows.
  bitmap = TBitmap(40, 40, 0);
  const std::vector<TPointF> far{{500, 500}, {3e38f, 500}};
  TDocBase::DrawScaledPolyline({0.5f, 0.5f}, {500, 500}, far, dc, 10, 30);
  EXPECT_EQ(bitmap.Pixel(10, 30), 0xFFFFFFu);
  EXPECT_EQ(bitmap.Pixel(39, 30), 0xFFFFFFu);
  EXPECT_EQ(Count(), 30);
}

TEST(GlyphCells, EllipseGlyphKeepsTheMotifsRatio) {
  // Cell height 30: the longer half-axis is 10, so a 2 : 1 motif gives a glyph 20 wide
  // (two thirds of the cell height) and 10 high around the cell centre; a box of no extent
  // draws the round glyph rather than dividing by zero.
  struct Row {
    const char* name;
    TPointF size;
    std::vector<int> rect;
  } rows[] = {{"wide", {2000, 1000}, {10, 10, 30, 20}},
              {"tall", {1000, 3000}, {17, 5, 23, 25}},
              {"empty box", {0, 0}, {10, 5, 30, 25}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TRecordingDC rec(40, 40, 0);
    rec.dc.SetObserver(&rec);
    TDocBase::DrawEllipseGlyph(rec.dc, row.size, {0, 0, 40, 30});
    ASSERT_EQ(rec.records.size(), 1u);
    EXPECT_EQ(rec.records[0].op, "Ellipse");
    EXPECT_EQ(rec.records[0].args, row.rect);
  }
}

}  // namespace

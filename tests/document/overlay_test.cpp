// Previews over the scene, marks on the window, value labels and the running tool's
// feedback frame.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>

#include "document/toolblock.h"
#include "geometry/smooth.h"
#include "geometry/types.h"
#include "model/line.h"
#include "model/records.h"
#include "tests/document/view_fixture.h"

namespace {

// One pixel is 10 world units and world (0, 0) is pixel (0, 600).
class OverlayTest : public ViewFixture {
 protected:
  // Scale and origin fix the mapping that World inverts. The scene is filled with one colour so
  // that any pixel painted over it can be found by counting.
  void SetUp() override {
    ViewFixture::SetUp();
    doc.view.scale = 0.1f;
    doc.view.fitScale = 0.1f;
    doc.SetOrigin({0, kHeight});
    FillScene(kScene);
  }
  // Gives the world point that lands on a window pixel. Window y runs down and world y runs up:
  // with a height of 600, pixel (100, 200) is world (1000, 4000).
  static TPointF World(int x, int y) { return {10.0f * x, 10.0f * (kHeight - y)}; }
  // The tool's words hold a float as its bit pattern, so the bits are copied here. An ordinary
  // conversion to an integer would drop the fraction and store a different pattern.
  static std::uintptr_t FloatBits(float v) { return std::bit_cast<std::uint32_t>(v); }

  static constexpr TColour kScene = 0x202020;
  const TColour highlight = Dat().highlightColour;
};

TEST_F(OverlayTest, ShowsNothingWhenTheToolHasNothingToShow) {
  struct Case {
    const char* name;
    int tool;
    int step;
  };
  const Case cases[] = {{"idle", 0, 0},         {"point input, empty buffer", 1, 0},
                        {"fold before a pick", 24, 0}, {"point operation at step 1", 35, 1},
                        {"fixed distance at step 3 without a stretch", 117, 3},
                        {"unknown tool", 999, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.tool = c.tool;
    doc.step = c.step;
    doc.pointCount = 0;
    // A result of 0 tells the caller that no frame was shown, so Present has to copy the scene.
    // When it is 1, the overlay has already presented the frame.
    EXPECT_EQ(doc.DrawToolOverlay(), 0);
    // The present then copies the scene itself.
    const int before = doc.cur.presentCount;
    EXPECT_EQ(doc.Present(), 1);
    EXPECT_EQ(doc.cur.presentCount, before + 1);
    EXPECT_EQ(CountWindowPixels(kScene), kWidth * kHeight);
  }
}

TEST_F(OverlayTest, HighlightsThePickedLinesOfEverySlotUpToTheStep) {
  for (int i = 0; i < 3; ++i) {
    TLine* line = NewLine(doc.pattern.first.innerLines, kLineNewColour);
    // The rows lie at pixel y 100, 150 and 200, so the sample at y 125 falls between two of them
    // and must stay scene.
    line->points = {World(100, 100 + 50 * i), World(300, 100 + 50 * i)};
    doc.picks[i].picked = TElemRef(line, kKindLine);
  }
  doc.tool = 105;
  doc.step = 3;
  EXPECT_EQ(doc.Present(), 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(WindowPixel(200, 100 + 50 * i), highlight) << i;
  EXPECT_EQ(WindowPixel(200, 125), kScene);
  // At step 2 only the first two.
  doc.step = 2;
  doc.Present();
  EXPECT_EQ(WindowPixel(200, 150), highlight);
  EXPECT_EQ(WindowPixel(200, 200), kScene);
}

TEST_F(OverlayTest, AOnePointLineIsNotHighlightedButTheFrameIsShown) {
  TLine& line = *NewLine(doc.pattern.first.innerLines, kLineNewColour);
  line.points = {World(50, 50)};
  doc.picks[0].picked = TElemRef(&line, kKindLine);
  doc.tool = 146;
  doc.step = 1;
  const int before = doc.cur.presentCount;
  EXPECT_EQ(doc.DrawToolOverlay(), 1);
  // A single point gives no stroke, yet the pick counts as something to show: the overlay returns
  // 1 and presents an unchanged scene once.
  EXPECT_EQ(doc.cur.presentCount, before + 1);
  EXPECT_EQ(CountWindowPixels(kScene), kWidth * kHeight);
}

TEST_F(OverlayTest, PointOperationShowsTheMarkerAndTheEditedStretch) {
  // The current line is one of a part on the layer shown (a line the pattern no longer
  // holds, or one of another layer, is not drawn).
  const int layer = Dat().currentLayer;
  Dat().currentLayer = doc.pattern.first.Layer();
  TLine& line = *NewLine(doc.pattern.first.innerLines, kLineNewColour);
  line.vertices = {MakeVertex(World(100, 300)), MakeVertex(World(200, 300)), MakeVertex(World(300, 300)),
                   MakeVertex(World(400, 300))};
  doc.tool = 35;
  doc.step = 2;
  // The word holds only the address; the pattern's list owns the line.
  doc.temps.Word(1) = reinterpret_cast<std::uintptr_t>(&line);
  doc.picks[0].filter = 1;
  // Words 4 and 5 are the end nodes of the edited stretch, counted from 0. Equal ends make an
  // empty stretch, so only the marker is drawn at first. With 2 and 3 the stretch runs from pixel
  // x 300 to 400.
  doc.temps.Word(4) = 2;
  doc.temps.Word(5) = 2;
  {
    DrawLog log(doc.buffers.work);
    EXPECT_EQ(doc.DrawToolOverlay(), 1);
    EXPECT_EQ(log.Count("LineTo"), 4);  // only the marker box
  }
  doc.temps.Word(5) = 3;
  EXPECT_EQ(doc.DrawToolOverlay(), 1);
  EXPECT_EQ(WindowPixel(350, 300), highlight);  // nodes 2 to 3
  EXPECT_EQ(WindowPixel(150, 300), kScene);
  // The marker box surrounds the vertex with index 1, at pixel (200, 300), and its corner lies 5
  // pixels out.
  EXPECT_EQ(WindowPixel(195, 295), Dat().PenAt(kPenMarker).colour);
  Dat().currentLayer = layer;
}

TEST_F(OverlayTest, FixedDistanceFirstStepPaintsInTheOverlayColour) {
  TLine& line = *NewLine(doc.pattern.first.innerLines, kLineNewColour);
  line.points = {World(100, 100), World(200, 100)};
  doc.picks[0].picked = TElemRef(&line, kKindLine);
  doc.tool = 117;
  doc.step = 1;
  // Starts from a different colour, so the check below shows that the overlay itself sets the
  // colour, and that it stays set afterwards.
  Dat().currentColour = 0x123456;
  EXPECT_EQ(doc.DrawToolOverlay(), 1);
  EXPECT_EQ(Dat().currentColour, 0xA000A0u);
  EXPECT_EQ(WindowPixel(150, 100), 0xA000A0u);
}

TEST_F(OverlayTest, FixedDistanceLaterStepsShowTheStretchAndItsPoints) {
  // The stretch is the tool's preview block.
  auto stretch = std::make_unique<TToolArray<TPointF>>();
  stretch->items = {World(100, 200), World(300, 200)};
  doc.tool = 117;
  doc.step = 3;
  // The tool word borrows the array, while `stretch` keeps ownership, so it must outlive every
  // draw that reads the word.
  doc.temps.Word(1) = BlockWord(stretch.get());
  doc.temps.Word(2) = 2;
  const TPointF a = World(100, 400), b = World(300, 400);
  // Words 3 to 6 carry the two marked points as x and y pairs of float bits.
  doc.temps.Word(3) = FloatBits(a.x);
  doc.temps.Word(4) = FloatBits(a.y);
  doc.temps.Word(5) = FloatBits(b.x);
  doc.temps.Word(6) = FloatBits(b.y);
  EXPECT_EQ(doc.DrawToolOverlay(), 1);
  EXPECT_EQ(WindowPixel(200, 200), highlight);
  // The box outline runs 3 pixels out from its point: 100 - 3 = 97 and 400 - 3 = 397.
  EXPECT_EQ(WindowPixel(97, 397), highlight);   // the box outlines
  EXPECT_EQ(WindowPixel(100, 400), Dat().backgroundColour);  // filled inside
  EXPECT_EQ(WindowPixel(297, 397), highlight);
  // The array is freed when the test body ends, before the fixture is torn down, so its address is
  // removed from the tool's words first.
  doc.temps.Word(1) = 0;
}

TEST_F(OverlayTest, InputPreviewNeedsTwoCurvePoints) {
  doc.tool = 1;
  doc.pointCount = 1;
  doc.points[0] = MakeVertex(World(100, 100));
  // The rubber point is kept in the slot just after the buffered ones, at index pointCount. Here
  // it coincides with the only buffered point, so there is no curve to draw and no frame is
  // presented.
  doc.points[1] = doc.points[0];  // the rubber point on the buffered one
  const int before = doc.cur.presentCount;
  doc.UpdateInputRubberBand();
  EXPECT_EQ(doc.cur.presentCount, before);
  EXPECT_EQ(CountWindowPixels(highlight), 0);
}

TEST_F(OverlayTest, StraightInputKindPreviewsStraightSegmentsThroughTheCursor) {
  Dat().inputKind = 1;
  Dat().traceCurveType = 2;
  doc.pointCount = 2;
  doc.points[0] = MakeVertex(World(100, 300));
  doc.points[1] = MakeVertex(World(300, 100));
  doc.points[2] = MakeVertex(World(500, 300));  // the rubber point
  const uint32_t flags = doc.points[1].flags;
  doc.UpdateInputRubberBand();
  // Straight input wins over the trace curve type set above: the smoother ends with type 4, not 2.
  EXPECT_EQ(Smoother().curveType, 4);
  // Two buffered points plus the rubber point, with no samples added between them as a curve would
  // need.
  ASSERT_EQ(doc.preview.size(), 3u);
  EXPECT_EQ(doc.preview[2], World(500, 300));
  // Points on both straight legs: (200, 200) and (400, 200).
  EXPECT_EQ(WindowPixel(200, 200), highlight);
  EXPECT_EQ(WindowPixel(400, 200), highlight);
  EXPECT_EQ(doc.points[1].flags, flags);  // the buffer is left as it was
  doc.FreePreviewLine();
  EXPECT_TRUE(doc.preview.empty());
}

TEST_F(OverlayTest, RectanglePreviewGoesTowardsTheOtherPoint) {
  DrawLog log(doc.buffers.work);
  // The size of 1000 by 500 world units is 100 by 50 pixels, and the second point only gives the
  // direction. The rectangle therefore covers x 200 to 300 and y 300 to 350, which is why (250,
  // 300) and (200, 320) lie on its edges.
  doc.DrawRectanglePreview(World(300, 300), World(100, 500), 1000, 500);  // other: lower left
  ASSERT_EQ(log.Count("LineTo"), 4);
  for (const TDrawRecord& r : log.records) {
    if (r.op != "LineTo") continue;
    // The last two arguments are the end of the stroke. No corner may lie right of or above the
    // first point.
    EXPECT_LE(r.args[2], 300);
    EXPECT_GE(r.args[3], 300);
  }
  EXPECT_EQ(doc.buffers.work.GetPixel(250, 300), 0xA000A0u);  // type 0 colour
  EXPECT_EQ(doc.buffers.work.GetPixel(200, 320), 0xA000A0u);
  log.records.clear();
  // A width of zero leaves no rectangle, so not even a flat line is drawn.
  doc.DrawRectanglePreview(World(300, 300), World(100, 500), 0, 500);
  EXPECT_EQ(log.Count("LineTo"), 0);
}

TEST_F(OverlayTest, XorCrossTwiceRestoresTheWindow) {
  doc.Present();
  doc.cur.backOrigin = {100, 100};
  doc.DrawPageOriginCross();
  EXPECT_NE(WindowPixel(95, 100), kScene);
  // Inverting the same pixels again brings back the old ones, so each cross needs a second call at
  // an unchanged origin to vanish.
  doc.DrawPageOriginCross();
  EXPECT_EQ(CountWindowPixels(kScene), kWidth * kHeight);
}

TEST_F(OverlayTest, WindowMarksDrawOnTheCanvasUntilTheNextPresent) {
  doc.Present();
  doc.DrawPointCross(World(50, 60));
  EXPECT_EQ(WindowPixel(48, 60), 0x0058B4u);
  doc.DrawMarkerBoxOnWindow(World(200, 200));
  EXPECT_EQ(WindowPixel(196, 199), Dat().PenAt(kPenMarker).colour);
  // The marks were drawn on the window and not into the scene, so copying the scene over it wipes
  // them out.
  doc.Present();
  EXPECT_EQ(CountWindowPixels(kScene), kWidth * kHeight);
}

TEST_F(OverlayTest, DirectionArrowLeavesTheCurrentRotationAlone) {
  RotationSaver keep;
  // A turned but valid rotation, as 0.36 + 0.64 = 1. The values are compared exactly afterwards,
  // since they must be untouched or restored, not recomputed.
  CurrentRotation() = {0.6f, 0.8f};
  doc.Present();
  doc.DrawDirectionArrow(World(100, 300), kPi / 2);
  EXPECT_EQ(CurrentRotation().cos, 0.6f);
  EXPECT_EQ(CurrentRotation().sin, 0.8f);
  // 10 mm up from the point: 100 pixels at this scale.
  EXPECT_EQ(WindowPixel(100, 250), highlight);
}

TEST_F(OverlayTest, FarAwayPointsAreClippedNotWalked) {
  // At this scale the ends lie 1e11 pixels away, beyond the range of a 32-bit integer, so they
  // have to be clipped before they become pixel coordinates. World y 3000 is pixel row 300.
  const TPointF pts[2] = {{-1e12f, 3000}, {1e12f, 3000}};
  doc.DrawHighlightStrokes(pts);
  EXPECT_EQ(WindowPixel(400, 300), Dat().PenAt(kPenFlash).colour);
}

TEST_F(OverlayTest, ValueLabelsFormatTheirValuesBesideTheCursor) {
  doc.cur.lastMouse = {300, 200};
  struct Case {
    const char* name;
    void (*show)(TDocApp&);
    std::vector<std::string> texts;
  };
  // Lengths get two decimals, ratios become whole per cents (0.126 gives 13%), and angles come in
  // as radians and are shown in degrees with one decimal.
  const Case cases[] = {
      {"integer", [](TDocApp& d) { d.ShowCursorInt(-42); }, {"-42"}},
      {"length", [](TDocApp& d) { d.ShowCursorLength(12.345f); }, {"12.35"}},
      {"size", [](TDocApp& d) { d.ShowCursorSize(1.5f, 2.25f); }, {"1.50", "2.25"}},
      {"ratio", [](TDocApp& d) { d.ShowCursorRatio(3.0f, 4.0f, 0.5f); }, {"3.00", "4.00", "50%"}},
      {"percent", [](TDocApp& d) { d.ShowCursorPercent(7.0f, 0.126f); }, {"7.00", "13%"}},
      {"angle", [](TDocApp& d) { d.ShowCursorAngle(1.0f, kPi / 2); }, {"1.00", "90.0°"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawLog log(doc.buffers.work);
    c.show(doc);
    EXPECT_EQ(log.Texts(), c.texts);
    ASSERT_FALSE(log.records.empty());
  }
  // Lines stand one text height apart from my - 8, 10 pixels right of the cursor, 20 while
  // the drawing cross shows.
  DrawLog log(doc.buffers.work);
  doc.ShowCursorSize(1, 2);
  // Switches to the drawing cross between the two calls. Each call writes two lines, so texts 0
  // and 1 belong to the plain cursor and 2 and 3 to the cross: x is 300 + 10, then 300 + 20, and
  // the first line's y is 200 - 8.
  doc.cur.cursor = 508;
  doc.ShowCursorSize(1, 2);
  std::vector<TDrawRecord> texts;
  for (const TDrawRecord& r : log.records)
    if (r.op == "TextOut") texts.push_back(r);
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0].args[0], 310);
  EXPECT_EQ(texts[0].args[1], 192);
  EXPECT_GT(texts[1].args[1], 192);
  EXPECT_EQ(texts[2].args[0], 320);
}

TEST_F(OverlayTest, FlashShowsTheOutlineThenPresentsItAway) {
  EXPECT_EQ(doc.FlashPartOutline(nullptr), 0);
  // The part is not in the pattern, so the flash works from the pointer alone.
  TPart part;
  part.outline = {World(100, 100), World(200, 100), World(200, 200), World(100, 100)};
  const int before = doc.cur.presentCount;
  EXPECT_EQ(doc.FlashPartOutline(&part), 1);
  // Only the closing present is counted. It covers the flashed outline, so the window shows
  // nothing but scene when the call returns.
  EXPECT_EQ(doc.cur.presentCount, before + 1);
  EXPECT_EQ(CountWindowPixels(kScene), kWidth * kHeight);
}

}  // namespace

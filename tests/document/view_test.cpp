// The back buffers and the view: the mapping between world points and pixels, fitting,
// zooming within its limits, presenting, and the moves of view words between the screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <span>
#include <vector>

#include "document/tdoc.h"
#include "document/worldpixel.h"
#include "geometry/chain.h"
#include "model/records.h"
#include "model/cutsettings.h"
#include "platform/draw.h"
#include "tests/document/view_fixture.h"

namespace {

using ViewTest = ViewFixture;

// Buffer size, scale and origins depend on each other: the scene bitmap is three windows each way,
// and the window shows its middle block, which starts at the scroll offset. World y grows upwards
// and pixel y downwards, so world (0, 0) falls on the lower left corner of the client area.
TEST_F(ViewTest, CreatesTheBuffersAndFitsTheA3FrontScreen) {
  // 30480 x 800 > 45720 x 600 is false, so the width decides the scale.
  const float s = 800.0f / 45720.0f;
  EXPECT_EQ(doc.client, (TRectI{0, 0, 800, 600}));
  EXPECT_EQ(doc.buffers.sceneBitmap.Width(), 2400);
  EXPECT_EQ(doc.buffers.sceneBitmap.Height(), 1800);
  EXPECT_EQ(doc.buffers.workBitmap.Width(), 800);
  EXPECT_EQ(doc.buffers.workBitmap.Height(), 600);
  EXPECT_EQ(doc.buffers.scroll, (TPointI{800, 600}));
  EXPECT_EQ(doc.buffers.sceneRect, (TRectI{0, 0, 2400, 1800}));
  EXPECT_FLOAT_EQ(doc.view.scale, s);
  EXPECT_FLOAT_EQ(doc.view.fitScale, s);
  EXPECT_EQ(doc.WorldToScreen({0, 0}), (TPointI{0, 600}));
  // The buffer origin is the screen origin plus the scroll offset: 0 + 800 and 600 + 600.
  EXPECT_EQ(doc.WorldToBuffer({0, 0}), (TPointI{800, 1200}));
  EXPECT_EQ(doc.view.bufferOrigin, (TPointI{800, 1200}));
  // The scene buffer covers one window size beyond every edge.
  EXPECT_FLOAT_EQ(doc.view.visible.x0, -800.0f / s);
  // The lowest buffer row is 1800 and world zero is at row 1200, so the bottom edge is (1200 -
  // 1800) / s and the top edge 1200 / s.
  EXPECT_FLOAT_EQ(doc.view.visible.y0, -600.0f / s);
  EXPECT_FLOAT_EQ(doc.view.visible.x1, 1600.0f / s);
  EXPECT_FLOAT_EQ(doc.view.visible.y1, 1200.0f / s);
  // The front screen is current with its first tool words; its record holds the fitted view.
  EXPECT_EQ(doc.prevTool, 35);
  EXPECT_EQ(doc.tool, 0);
  EXPECT_EQ(doc.step, 0);
  // The pick list is reached through a pointer into the current screen's record, so the address is
  // compared and not the contents.
  EXPECT_EQ(doc.picks, doc.front.picks.data());
  EXPECT_EQ(doc.front.view, doc.view);
  EXPECT_EQ(doc.defaultPrompt, 33001);
  // Each page got the fit of its own sheet.
  for (const PLTC& page : doc.pages) {
    // A page whose sheet has no size can't give a scale, so only its origin is checked.
    TPointF sheet = page.cut.SheetSize();
    if (sheet.x > 0 && sheet.y > 0) {
      EXPECT_GT(page.view.fitScale, 0.0f);
    }
    EXPECT_EQ(page.view.screenOrigin, (TPointI{0, 600}));
  }
}

// Rounding the product first matters for negative halves: -3 x 0.5 = -1.5 goes to -2 and gives 98,
// while rounding the sum 98.5 away from zero would give 99. In y the rounded product is
// subtracted: 5 x 0.5 = 2.5 goes to 3, and 300 - 3 = 297.
TEST_F(ViewTest, RoundsProductsHalfAwayFromZeroBeforeAddingTheOrigin) {
  doc.view.scale = 0.5f;
  doc.SetOrigin({100, 300});
  struct Probe {
    const char* name;
    TPointF world;
    TPointI screen;
  };
  const Probe probes[] = {
      {"origin", {0, 0}, {100, 300}},
      {"positive half in x rounds up", {3, 0}, {102, 300}},
      {"negative half in x rounds down", {-3, 0}, {98, 300}},
      {"positive half in y rounds up", {0, 5}, {100, 297}},
      {"negative half in y rounds down", {0, -5}, {100, 303}},
      {"below a half", {2.9f, -2.9f}, {101, 301}},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(doc.WorldToScreen(p.world), p.screen);
    // The buffer pixel is the screen pixel moved by the scroll offset.
    TPointI b = doc.WorldToBuffer(p.world);
    EXPECT_EQ(b.x - p.screen.x, doc.buffers.scroll.x);
    EXPECT_EQ(b.y - p.screen.y, doc.buffers.scroll.y);
  }
}

// Runs converted at once give what each point gives alone: halves of both signs, signed
// zeros, NaN, infinities, products beyond the int range and origins near it, in runs of
// lengths that meet the vector and the single path, in vectors of both widths.
TEST(WorldPixels, ARunConvertsEveryPointAsTheSingleMapping) {
  // The vector width is a global setting. The destructor puts it back even when an ASSERT leaves
  // the test early, so later tests run with the width they expect.
  struct TSaver {
    bool wide = WideVectors();
    ~TSaver() { SetWideVectors(wide); }
  } keep;
  for (bool wide : {false, true}) {
    SetWideVectors(wide);
    SCOPED_TRACE(wide ? "wide" : "narrow");
    // The first eight values are small and finite, and plain runs draw only on them, so new
    // ordinary cases belong in front and extreme ones behind. 0.49999997 is the float just below a
    // half: adding 0.5 and truncating would wrongly give 1. 8388607.5 is the largest float that
    // still has a fraction.
    const float specials[] = {0.0f, -0.0f, 0.5f, -0.5f, 1.5f, -2.5f, 0.49999997f, -0.49999997f,
                              1e9f, -1e9f, 3e9f, -3e9f, NAN, INFINITY, -INFINITY, 1e-40f, 8388607.5f};
    unsigned seed = 11;
    auto next = [&seed] {
      // Unsigned arithmetic wraps by definition and the seed is fixed, so each run of the test
      // meets the same points and a failure can be repeated. The shift drops the low bits, which
      // repeat after short periods in such a generator.
      seed = seed * 1103515245u + 12345u;
      return seed >> 8;
    };
    // Runs of ordinary values with the halves and signed zeros among them, and runs where every
    // kind of value turns up.
    auto make = [&](bool any) {
      std::vector<TPointF> points;
      for (int i = 0; i < 400; ++i) {
        auto value = [&] {
          // Of 24 draws, 8 give a special value in a plain run and 17 in a mixed one. The rest are
          // ordinary values, up to 370000 either way for even k and 10000 for odd k.
          const unsigned k = next() % 24;
          if (k < (any ? std::size(specials) : 8)) return specials[k];
          return (static_cast<float>(next() % 2000001) - 1000000.0f) * (k % 2 == 0 ? 0.37f : 0.01f);
        };
        points.push_back({value(), value()});
      }
      return points;
    };
    const std::vector<TPointF> plain = make(false), mixed = make(true);
    // The last origin is 647 below the largest int in x, so quite ordinary points pass the end of
    // the range there. The run has to give the same result as the single mapping even then.
    const TPointI origins[] = {{0, 0}, {800, 1200}, {-5, 7}, {1 << 30, 3}, {2147483000, -2147483000}};
    for (float s : {1.0f, 0.008f, 0.25f, 3.0f}) {
      for (TPointI origin : origins) {
        for (std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5},
                                  std::size_t{7}, std::size_t{399}, std::size_t{800}}) {
          // Counts up to 400 take only plain points. 800 takes the 400 plain ones and then the 400
          // mixed ones, so the run's length equals count in each case and out is large enough.
          std::vector<TPointF> points(plain.begin(), plain.begin() + std::min<std::size_t>(count, 400));
          if (count > 400) points.insert(points.end(), mixed.begin(), mixed.end());
          const std::span<const TPointF> run(points);
          std::vector<TPointI> out(count);
          const TPixelBounds b = WorldPixels(run, s, origin, out.data());
          // With a count of 0 the loop leaves these start values alone, so an empty run must
          // report bounds with lo at INT_MAX and hi at INT_MIN.
          TPointI lo{INT_MAX, INT_MAX}, hi{INT_MIN, INT_MIN};
          for (std::size_t i = 0; i < count; ++i) {
            const TPointI want = WorldPixel(run[i], s, origin);
            ASSERT_EQ(out[i], want) << "point " << i << " (" << run[i].x << ", " << run[i].y << ") scale "
                                    << s << " origin " << origin.x << ", " << origin.y;
            lo = {std::min(lo.x, want.x), std::min(lo.y, want.y)};
            hi = {std::max(hi.x, want.x), std::max(hi.y, want.y)};
          }
          EXPECT_EQ(b.lo, lo);
          EXPECT_EQ(b.hi, hi);
        }
      }
    }
  }
}

TEST_F(ViewTest, MapsBackAndForthWithinAPixel) {
  doc.view.scale = 0.0173f;
  doc.SetOrigin({37, 555});
  const TPointF worlds[] = {{0, 0}, {12345.6f, -789.0f}, {-40000.0f, 25000.0f}, {45720.0f, 30480.0f}};
  for (TPointF w : worlds) {
    TPointF f = w;
    doc.WorldToScreenFloat(f);
    doc.ScreenToWorld(f);
    EXPECT_NEAR(f.x, w.x, 0.5f);
    EXPECT_NEAR(f.y, w.y, 0.5f);
    TPointF back = doc.PixelToWorld(doc.WorldToScreen(w));
    // Rounding to a pixel loses up to half a pixel, which is 0.5 / 0.0173 or about 29 world units.
    // The extra 1 allows for float error at large coordinates.
    EXPECT_LE(std::fabs(back.x - w.x), 0.5f / doc.view.scale + 1.0f);
    EXPECT_LE(std::fabs(back.y - w.y), 0.5f / doc.view.scale + 1.0f);
  }
  // A screen rectangle maps with y turned over: its bottom is the world minimum.
  TBoxF b = doc.ScreenRectToWorld({37, 455, 137, 555});
  EXPECT_FLOAT_EQ(b.x0, 0.0f);
  EXPECT_FLOAT_EQ(b.y0, 0.0f);
  EXPECT_FLOAT_EQ(b.x1, 100.0f / 0.0173f);
  EXPECT_FLOAT_EQ(b.y1, 100.0f / 0.0173f);
}

TEST_F(ViewTest, PickBoxesAreAroundTheMousePixel) {
  doc.view.scale = 0.1f;
  doc.SetOrigin({0, 600});
  doc.cur.lastMouse = {100, 500};  // world (1000, 1000)
  // Five pixels at scale 0.1 are 50 world units, so the box is 1000 - 50 to 1000 + 50 each way.
  TBoxF b = doc.PickBox(5);
  EXPECT_FLOAT_EQ(b.x0, 950.0f);
  EXPECT_FLOAT_EQ(b.y0, 950.0f);
  EXPECT_FLOAT_EQ(b.x1, 1050.0f);
  EXPECT_FLOAT_EQ(b.y1, 1050.0f);
  // The node pick: 3 pixels each way about the pixel given, not the last mouse pixel.
  TBoxF p = doc.PointOpPickBox({200, 400});  // world (2000, 2000)
  EXPECT_FLOAT_EQ(p.x0, 1970.0f);
  EXPECT_FLOAT_EQ(p.y0, 1970.0f);
  EXPECT_FLOAT_EQ(p.x1, 2030.0f);
  EXPECT_FLOAT_EQ(p.y1, 2030.0f);
}

TEST_F(ViewTest, ConvertsChainsToTheScreenAndGivesTheirBoxes) {
  doc.view.scale = 0.1f;
  doc.SetOrigin({0, 600});
  TPolyline* chain = NewPolyline({{1000, 1000}, {2005, 3000}});
  AppendToChain(chain, NewPolyline({{-500, 0}}));
  TPolyline* copy = CopyChain(chain);
  // The box returned is in world units, taken over both polylines of the chain, although the
  // points themselves are pixels afterwards.
  TBoxF world = doc.ChainToScreenBounds(copy, false);
  EXPECT_EQ(world, (TBoxF{-500, 0, 2005, 3000}));
  EXPECT_FLOAT_EQ(copy->points[1].x, 200.5f);  // converted in place
  FreeChain(copy);
  // The first copy already holds pixels, and converting it again would scale it twice, so a fresh
  // one is taken.
  copy = CopyChain(chain);
  // The right edge shows the rounding: 2005 x 0.1 = 200.5 becomes 201. The top is 600 - 300, from
  // the largest world y.
  EXPECT_EQ(doc.ChainScreenBox(copy), (TRectI{-50, 300, 201, 600}));
  FreeChain(copy);
  EXPECT_EQ(doc.ChainToScreenBounds(nullptr, true), (TBoxF{0, 0, 0, 0}));
  FreeChain(chain);
}

TEST_F(ViewTest, FitsTallAndWideAreasToTheLowerLeftCorner) {
  doc.FitArea(10000, 20000);  // 20000 x 800 > 10000 x 600: the height decides
  EXPECT_FLOAT_EQ(doc.view.scale, 600.0f / 20000.0f);
  EXPECT_EQ(doc.view.screenOrigin, (TPointI{0, 600}));
  // 10000 x 800 is less than 40000 x 600, so here the width decides.
  doc.FitArea(40000, 10000);
  EXPECT_FLOAT_EQ(doc.view.scale, 800.0f / 40000.0f);
  EXPECT_EQ(doc.view.fitScale, doc.view.scale);
  // An empty area gives no scale of its own: the last one stays, never infinity.
  doc.FitArea(0, 0);
  EXPECT_FLOAT_EQ(doc.view.scale, 800.0f / 40000.0f);
  EXPECT_TRUE(std::isfinite(doc.PixelToWorld({5, 5}).x));
}

TEST_F(ViewTest, ZoomsToALayerAtNegativeCoordinatesExactly) {
  TPart* part = new TPart;
  part->outline = {{-9000, -6000}, {-1000, -6000}, {-1000, -2000}, {-9000, -2000}, {-9000, -6000}};
  // The part is linked in directly behind the list's head, so it has to be unlinked the same way
  // before it is deleted.
  part->next = doc.pattern.first.next;
  doc.pattern.first.next = part;
  doc.ZoomToLayer(0);
  // The box of 8000 x 4000 gets 1000 units added to each side length. The ratios are 45720 / 9000
  // = 5.08 and 30480 / 5000 = 6.096, and the smaller one wins so that the whole box fits.
  const float r = std::min(doc.area.y / (4000.0f + 1000.0f), doc.area.x / (8000.0f + 1000.0f));
  EXPECT_FLOAT_EQ(doc.view.scale, doc.view.fitScale * r);
  // The box centre (-5000, -4000) is in the middle of the window.
  TPointI c = doc.WorldToScreen({-5000, -4000});
  EXPECT_NEAR(c.x, 400, 1);
  EXPECT_NEAR(c.y, 300, 1);
  // A layer without parts leaves the view as it was.
  TViewWords before = doc.view;
  doc.ZoomToLayer(2);
  EXPECT_EQ(doc.view, before);
  // Only EXPECT checks come before this, so a failed one still reaches the cleanup and the
  // document never keeps a pointer to the deleted part.
  doc.pattern.first.next = part->next;
  delete part;
}

TEST_F(ViewTest, ZoomsByTheWheelWithinItsLimits) {
  CursorAt({400, 300});
  const float fit = doc.view.fitScale;
  // One counter serves both loops. Its bounds end the test if a zoom is never refused, where the
  // loops would otherwise run on.
  int steps = 0;
  while (doc.ZoomBy(1.5f, false) == 1) ASSERT_LT(++steps, 40);
  // 1.5 to the 11th is about 86.5 and to the 12th about 129.7, so eleven steps are taken and the
  // twelfth is refused. ZoomBy doesn't shorten a step to land on the limit.
  EXPECT_LE(doc.view.scale / fit, 100.0f);
  EXPECT_GT(doc.view.scale * 1.5f / fit, 100.0f);
  // The refused step leaves the view where it was.
  TViewWords atLimit = doc.view;
  doc.OnMouseWheel(1);
  EXPECT_EQ(doc.view, atLimit);
  // A wheel delta of 0 zooms out.
  doc.OnMouseWheel(0);
  EXPECT_FLOAT_EQ(doc.view.scale, atLimit.scale * 0.6666667f);
  while (doc.ZoomBy(0.5f, false) == 1) ASSERT_LT(++steps, 80);
  // From about 57.7 times the fit, ten halvings give 0.056 and an eleventh would give 0.028, below
  // the limit of 0.05.
  EXPECT_GE(doc.view.scale / fit, 0.05f);
  EXPECT_EQ(doc.ZoomBy(0.5f, false), 0);
}

TEST_F(ViewTest, ZoomKeepsThePointUnderTheCursorOrCentresIt) {
  CursorAt({200, 150});
  const TPointF p = doc.PixelToWorld({200, 150});
  ASSERT_EQ(doc.ZoomBy(2.0f, false), 1);
  TPointF q = doc.PixelToWorld({200, 150});
  // The origin is kept in whole pixels, so the point under the cursor may shift by up to a pixel,
  // which is 1 / scale in world units.
  EXPECT_NEAR(q.x, p.x, 1.0f / doc.view.scale);
  EXPECT_NEAR(q.y, p.y, 1.0f / doc.view.scale);

  CursorAt({600, 100});
  const TPointF r = doc.PixelToWorld({600, 100});
  ASSERT_EQ(doc.ZoomBy(1.5f, true), 1);
  TPointI c = doc.WorldToScreen(r);
  EXPECT_NEAR(c.x, 400, 1);
  EXPECT_NEAR(c.y, 300, 1);
  // The cursor moves to the middle along with the point, so a further zoom carries on about the
  // same place.
  EXPECT_EQ(ScreenToClient(canvas.Handle(), CursorPos()), (TPointI{400, 300}));
}

TEST_F(ViewTest, BackScreenZoomsAboutTheCursorOrTheLowerLeftCorner) {
  doc.cur.backScreen = 1;
  // The flag alone doesn't load anything: this call brings in the page's view words, and the fit
  // has to be read after it.
  doc.RestorePageView(0);
  const float fit = doc.view.fitScale;
  CursorAt({300, 200});
  const TPointF p = doc.PixelToWorld({300, 200});
  doc.OnMouseWheel(120);
  EXPECT_FLOAT_EQ(doc.view.scale, fit * 1.5f);
  TPointF q = doc.PixelToWorld({300, 200});
  EXPECT_NEAR(q.x, p.x, 1.0f / doc.view.scale);
  EXPECT_NEAR(q.y, p.y, 1.0f / doc.view.scale);
  // A negative factor zooms by its size, here from 1.5 to 3 times the fit, and puts the origin
  // back in the lower left corner instead of holding the cursor's point.
  EXPECT_EQ(doc.ZoomBackScreenBy(-2.0f), 1);
  EXPECT_FLOAT_EQ(doc.view.scale, fit * 3.0f);
  EXPECT_EQ(doc.view.screenOrigin, (TPointI{0, 600}));
  // This would give 0.03 times the fit, so it is refused and the scale stays.
  EXPECT_EQ(doc.ZoomBackScreenBy(0.01f), 0);
  EXPECT_FLOAT_EQ(doc.view.scale, fit * 3.0f);
}

TEST_F(ViewTest, ZoomsToAPixelRectangleUpToItsLimit) {
  const float fit = doc.view.fitScale;
  doc.ZoomToPixelRect({100, 100, 500, 400});  // 800/400 and 600/300: twice the scale
  EXPECT_FLOAT_EQ(doc.view.scale, fit * 2.0f);
  // One pixel would ask for 600 times the current scale. Unlike ZoomBy, which refuses a step
  // beyond the limit, this call stops at 100 times the fit.
  doc.ZoomToPixelRect({10, 10, 11, 11});
  EXPECT_FLOAT_EQ(doc.view.scale, fit * 100.0f);
  TViewWords before = doc.view;
  doc.ZoomToPixelRect({10, 10, 10, 50});  // no width: no zoom
  EXPECT_EQ(doc.view, before);
}

TEST_F(ViewTest, RestoresTheSavedZoomOnlyWhenThereIsOne) {
  TViewWords before = doc.view;
  doc.RestoreSavedZoom();
  EXPECT_EQ(doc.view, before);
  doc.view.savedScale = 0.5f;
  doc.view.savedOrigin = {10, 20};
  doc.RestoreSavedZoom();
  EXPECT_EQ(doc.view.scale, 0.5f);
  EXPECT_EQ(doc.view.screenOrigin, (TPointI{10, 20}));
  // Only the screen origin is saved. The buffer origin is worked out again from the scroll offset:
  // 10 + 800 and 20 + 600.
  EXPECT_EQ(doc.view.bufferOrigin, (TPointI{810, 620}));
}

TEST_F(ViewTest, PresentCopiesTheVisibleBlockOfTheScene) {
  FillScene(0x112233);
  // The visible block starts at (800, 600) in the scene, so this pixel must appear at (10, 20) in
  // the window.
  doc.buffers.sceneDc.SetPixel(800 + 10, 600 + 20, 0x00FF00);
  doc.buffers.sceneDc.SetPixel(800 - 1, 600, 0x0000FF);  // left of the visible block
  const int before = doc.cur.presentCount;
  EXPECT_EQ(doc.Present(), 1);
  EXPECT_EQ(doc.cur.presentCount, before + 1);
  EXPECT_EQ(WindowPixel(10, 20), 0x00FF00u);
  EXPECT_EQ(WindowPixel(0, 0), 0x112233u);
  EXPECT_EQ(WindowPixel(799, 599), 0x112233u);
  // The whole window is searched, so a block copied from the wrong offset can't hide the stray
  // pixel somewhere else.
  EXPECT_EQ(CountWindowPixels(0x0000FF), 0);
}

TEST_F(ViewTest, RubberBandFramesStartFromTheSceneAndShowTheWorkBuffer) {
  FillScene(0x445566);
  doc.BeginRubberBand();
  // Work buffer pixel (0, 0) has the scene's colour before anything is drawn, so a frame starts as
  // a copy of the scene and needs no erasing of the last one.
  EXPECT_EQ(doc.buffers.work.GetPixel(0, 0), 0x445566u);
  doc.buffers.work.SetPixel(5, 5, 0xFFFFFF);
  const int before = doc.cur.presentCount;
  doc.EndRubberBand();
  EXPECT_EQ(doc.cur.presentCount, before + 1);
  EXPECT_EQ(WindowPixel(5, 5), 0xFFFFFFu);
  EXPECT_EQ(WindowPixel(6, 5), 0x445566u);
  // The scene itself is untouched.
  EXPECT_EQ(doc.buffers.sceneDc.GetPixel(805, 605), 0x445566u);
}

TEST_F(ViewTest, ACanvasOfAnotherSizeGetsBuffersOfItsSize) {
  const float scale = doc.view.scale;
  const TPointI origin = doc.view.screenOrigin;
  MoveWin(canvas.Handle(), {0, 0, 640, 480});
  Drain();
  ASSERT_EQ(ClientRect(canvas.Handle()), (TRectI{0, 0, 640, 480}));
  // Resizing the window leaves the buffers at their old size. The next Present notices the
  // difference and rebuilds them before it copies.
  EXPECT_EQ(doc.ViewMatchesWindow(), 0);
  EXPECT_EQ(doc.Present(), 1);
  EXPECT_EQ(doc.ViewMatchesWindow(), 1);
  EXPECT_EQ(doc.buffers.sceneBitmap.Width(), 1920);
  EXPECT_EQ(doc.buffers.workBitmap.Height(), 480);
  EXPECT_EQ(doc.buffers.scroll, (TPointI{640, 480}));
  // New buffers don't mean a new fit: the user's scale and screen origin stay, and only the buffer
  // origin follows the new scroll offset.
  EXPECT_EQ(doc.view.scale, scale);
  EXPECT_EQ(doc.view.screenOrigin, origin);
  EXPECT_EQ(doc.view.bufferOrigin, (TPointI{origin.x + 640, origin.y + 480}));
  // The saved screens follow the new scroll offset too.
  EXPECT_EQ(doc.pages[0].view.bufferOrigin.x, doc.pages[0].view.screenOrigin.x + 640);
}

TEST_F(ViewTest, ScreenSwitchesMoveToolAndViewWords) {
  doc.tool = 12;
  doc.step = 2;
  doc.view.scale = 0.25f;
  // The live words must be saved before another screen is loaded, since loading overwrites them.
  doc.SaveFrontView();
  EXPECT_EQ(doc.front.tool, 12);
  EXPECT_EQ(doc.front.view.scale, 0.25f);
  doc.RestorePageView(1);
  EXPECT_EQ(doc.tool, doc.pages[1].tool);
  // A switch also repoints picks to the new screen's own array. Without that, picks would go into
  // the record of the screen just left.
  EXPECT_EQ(doc.picks, doc.pages[1].picks.data());
  EXPECT_EQ(doc.area, doc.pages[1].cut.SheetSize());
  doc.RestoreFrontView();
  EXPECT_EQ(doc.tool, 12);
  EXPECT_EQ(doc.step, 2);
  EXPECT_EQ(doc.view.scale, 0.25f);
  EXPECT_EQ(doc.area, (TPointF{45720.0f, 30480.0f}));
}

TEST_F(ViewTest, FrontSetupRefitsWithoutTouchingEitherScreensToolWords) {
  TFrontSetup setup = doc.front.setup;
  setup.inputArea = kAreaCustom;
  setup.customWidth = 0;
  setup.customHeight = 100;
  // A custom area without a width is refused as a whole, and the stored setup keeps its A3 choice.
  EXPECT_EQ(doc.ApplyFrontSetup(setup), 0);
  EXPECT_EQ(doc.front.setup.inputArea, kAreaA3);

  // On the back screen: page 0 is current with its own tool words.
  doc.SaveFrontView();
  // The front record gets tool words that differ from the live ones, so a refit that mixes up the
  // two screens shows.
  doc.front.tool = 5;
  doc.front.step = 1;
  doc.cur.backScreen = 1;
  doc.RestorePageView(0);
  doc.tool = 21;
  doc.step = 3;
  const TViewWords pageView = doc.view;
  setup.inputArea = kAreaA1;
  EXPECT_EQ(doc.ApplyFrontSetup(setup), 1);
  EXPECT_FLOAT_EQ(doc.front.view.fitScale, 800.0f / 91440.0f);
  EXPECT_EQ(doc.front.tool, 5);
  EXPECT_EQ(doc.front.step, 1);
  EXPECT_EQ(doc.tool, 21);
  EXPECT_EQ(doc.step, 3);
  EXPECT_EQ(doc.view, pageView);
  // 21 was written to the live words only. Finding it in the page's record shows that the current
  // screen is stored there during the call.
  EXPECT_EQ(doc.pages[0].tool, 21);
  // The same size again changes nothing more.
  TViewWords front = doc.front.view;
  EXPECT_EQ(doc.ApplyFrontSetup(setup), 1);
  EXPECT_EQ(doc.front.view, front);
}

TEST_F(ViewTest, PageSetupRefitsThePageViewOnly) {
  doc.pages[0].tool = 30;
  doc.pages[0].step = 2;
  doc.tool = 7;
  doc.step = 1;
  const TViewWords frontView = doc.view;
  TCutSettings cs = doc.pages[0].cut;
  // The row after the last sheet row selects the custom size, which is why the width and height
  // below take effect.
  cs.deviceIndex = kLastSheetRow + 1;
  cs.customWidth = -5;
  cs.customHeight = 100;
  EXPECT_EQ(doc.ApplyPageSetup(cs), 0);
  cs.customWidth = 80000;
  cs.customHeight = 20000;
  EXPECT_EQ(doc.ApplyPageSetup(cs), 1);
  // 20000 x 800 is less than 80000 x 600, so the width decides and the scale is 0.01.
  EXPECT_FLOAT_EQ(doc.pages[0].view.fitScale, 800.0f / 80000.0f);
  EXPECT_EQ(doc.pages[0].cut.OutlineCount(), 5);
  EXPECT_EQ(doc.pages[0].tool, 30);
  EXPECT_EQ(doc.pages[0].step, 2);
  EXPECT_EQ(doc.tool, 7);
  EXPECT_EQ(doc.step, 1);
  // The front screen is current here, so the live view, tool words and area belong to it and must
  // survive the refit of a page.
  EXPECT_EQ(doc.view, frontView);
  EXPECT_EQ(doc.area, (TPointF{45720.0f, 30480.0f}));
}

}  // namespace

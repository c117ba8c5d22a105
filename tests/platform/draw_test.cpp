// Device contexts on bitmaps, probed pixel by pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "platform/draw.h"
#include "tests/support/platform/fakes.h"

namespace {

constexpr TColour kWhite = 0xFFFFFF;
constexpr TColour kBlack = 0;
const TColour kRed = MakeColour(255, 0, 0);
const TColour kBlue = MakeColour(0, 0, 255);

int CountColour(const TBitmap& b, TColour c, TRectI r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += b.Pixel(x, y) == c;
  return n;
}

bool SameImage(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
  return true;
}

TEST(Colours, AreBlueGreenRedWordsOnEveryPath) {
  // A BMP written by ImageMagick with a red pixel at its top left: a swap of red and blue
  // anywhere between the file and the program's colour word shows here.
  TBitmap bmp;
  ASSERT_TRUE(bmp.LoadFile(std::string(QOLM_TEST_DATA) + "/bits24.bmp"));
  EXPECT_EQ(bmp.Pixel(0, 0), kRed);
  EXPECT_EQ(kRed, 0x0000FFu);
  EXPECT_EQ(bmp.Pixel(8, 4), kBlue);
}

TEST(Lines, ExcludeTheirEndPixelInEveryDirection) {
  struct Case {
    const char* name;
    TPointI from, to;
  } cases[] = {{"right", {2, 5}, {9, 5}}, {"left", {9, 5}, {2, 5}}, {"down", {5, 2}, {5, 9}},
               {"up", {5, 9}, {5, 2}},    {"diagonal", {1, 1}, {8, 8}}, {"steep", {3, 1}, {5, 9}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap b(12, 12, kWhite);
    TDC dc(b);
    dc.SelectPen(TPen{PenSolid, 1, kBlack});
    dc.MoveTo(c.from.x, c.from.y);
    dc.LineTo(c.to.x, c.to.y);
    EXPECT_EQ(b.Pixel(c.from.x, c.from.y), kBlack);
    EXPECT_EQ(b.Pixel(c.to.x, c.to.y), kWhite);
    int steps = std::max(std::abs(c.to.x - c.from.x), std::abs(c.to.y - c.from.y));
    EXPECT_EQ(CountColour(b, kBlack, {0, 0, 12, 12}), steps);
    EXPECT_EQ(dc.CurrentPos(), c.to);
  }
}

TEST(Lines, APolylineUnderXorSetsEverySharedVertexOnce) {
  TBitmap b(20, 20, kWhite);
  TDC dc(b);
  dc.SelectPen(TPen{PenSolid, 1, kWhite});
  dc.SetRop(RopXor);
  TPointI pts[] = {{2, 2}, {12, 2}, {12, 12}, {2, 12}, {2, 2}};
  dc.Polyline(pts);
  // White XOR white is black: every pixel of the closed square once, its corners included.
  EXPECT_EQ(CountColour(b, kBlack, {0, 0, 20, 20}), 40);
  for (TPointI p : pts) EXPECT_EQ(b.Pixel(p.x, p.y), kBlack);
}

TEST(Pens, ANullPenDrawsNoLineHoweverWide) {
  for (int width : {1, 2, 5}) {
    for (TRop rop : {RopCopy, RopXor}) {
      TBitmap b(30, 30, kWhite);
      TDC dc(b);
      dc.SelectPen(TPen{PenNull, width, kBlack});
      dc.SetRop(rop);
      const TPointI pts[] = {{5, 5}, {20, 5}, {20, 20}};
      dc.Polyline(pts);
      dc.PolylineWithoutRepeats(pts);
      dc.MoveTo(5, 25);
      dc.LineTo(25, 25);
      EXPECT_EQ(CountColour(b, kWhite, {0, 0, 30, 30}), 900) << "width " << width << ", rop " << rop;
    }
  }
}

TEST(Pens, ADashedPenLeavesGapsThatShowTheBackColourWhenOpaque) {
  TBitmap b(60, 3, kWhite);
  TDC dc(b);
  dc.SelectPen(TPen{PenDash, 1, kRed});
  dc.MoveTo(0, 0);
  dc.LineTo(60, 0);
  dc.SetTransparent(false);
  dc.SetBackColour(kBlue);
  dc.MoveTo(0, 2);
  dc.LineTo(60, 2);
  // 18 on, 6 off.
  for (int x = 0; x < 60; ++x) {
    bool on = x % 24 < 18;
    EXPECT_EQ(b.Pixel(x, 0), on ? kRed : kWhite) << x;
    EXPECT_EQ(b.Pixel(x, 2), on ? kRed : kBlue) << x;
  }
  TBitmap d(20, 1, kWhite);
  TDC dd(d);
  dd.SelectPen(TPen{PenDot, 1, kBlack});
  dd.MoveTo(0, 0);
  dd.LineTo(20, 0);
  for (int x = 0; x < 20; ++x) EXPECT_EQ(d.Pixel(x, 0), x % 6 < 3 ? kBlack : kWhite) << x;
}

TEST(Shapes, RectanglesExcludeRightAndBottomAndFillInside) {
  TBitmap b(12, 12, kWhite);
  TDC dc(b);
  dc.SelectPen(TPen{PenSolid, 1, kBlack});
  dc.SelectBrush(TBrush{BrushSolid, kRed});
  dc.Rectangle(TRectI{2, 3, 8, 9});
  EXPECT_EQ(b.Pixel(2, 3), kBlack);
  EXPECT_EQ(b.Pixel(7, 8), kBlack);
  EXPECT_EQ(b.Pixel(8, 8), kWhite);
  EXPECT_EQ(b.Pixel(7, 9), kWhite);
  EXPECT_EQ(CountColour(b, kRed, {0, 0, 12, 12}), 4 * 4);
  dc.FrameRect(TRectI{0, 0, 12, 12}, kBlue);
  EXPECT_EQ(CountColour(b, kBlue, {0, 0, 12, 12}), 44);
}

TEST(Shapes, ArcsRunCounterClockwiseFromTheStartRay) {
  TBitmap b(41, 41, kWhite);
  TDC dc(b);
  dc.SelectPen(TPen{PenSolid, 1, kBlack});
  dc.Arc(TRectI{0, 0, 41, 41}, {40, 20}, {20, 0});  // east to north: the upper right quarter
  EXPECT_GT(CountColour(b, kBlack, {21, 0, 41, 20}), 20);
  EXPECT_EQ(CountColour(b, kBlack, {0, 22, 41, 41}), 0);
  EXPECT_EQ(CountColour(b, kBlack, {0, 0, 19, 41}), 0);
  // An ellipse keeps inside its rectangle, right and bottom excluded.
  TBitmap e(20, 12, kWhite);
  TDC ed(e);
  ed.SelectPen(TPen{PenSolid, 1, kBlack});
  ed.SelectBrush(TBrush{BrushSolid, kRed});
  ed.Ellipse(TRectI{2, 2, 18, 10});
  EXPECT_EQ(e.Pixel(10, 6), kRed);
  EXPECT_EQ(CountColour(e, kBlack, {18, 0, 20, 12}) + CountColour(e, kBlack, {0, 10, 20, 12}), 0);
  EXPECT_GT(CountColour(e, kBlack, {17, 0, 18, 12}), 0);
}

TEST(Shapes, AHatchedPolygonFillsAlternatelyOverATransparentBackground) {
  // A five-pointed star: with alternate fill its inner pentagon stays empty.
  TBitmap b(101, 101, kWhite);
  TDC dc(b);
  dc.SelectPen(TPen{PenNull, 1, kBlack});
  dc.SelectBrush(TBrush{BrushHatchHorizontal, kBlue});
  TPointI star[] = {{50, 0}, {79, 90}, {2, 34}, {98, 34}, {21, 90}};
  dc.Polygon(star);
  // Only the hatch rows are drawn; the rows between keep the white underneath.
  for (int y = 0; y < 101; ++y)
    if (y % 8 != 0) {
      EXPECT_EQ(CountColour(b, kBlue, {0, y, 101, y + 1}), 0) << y;
    }
  EXPECT_EQ(b.Pixel(50, 56), kWhite);  // the centre, inside the inner pentagon
  EXPECT_EQ(b.Pixel(50, 16), kBlue);   // inside the top point
  EXPECT_EQ(b.Pixel(15, 40), kBlue);   // inside the left point
  EXPECT_EQ(b.Pixel(5, 80), kWhite);   // outside
  // Opaque, the gaps take the back colour inside the shape only.
  TBitmap o(40, 40, kWhite);
  TDC od(o);
  od.SelectPen(TPen{PenNull, 1, kBlack});
  od.SelectBrush(TBrush{BrushHatchDiagCross, kBlack});
  od.SetTransparent(false);
  od.SetBackColour(kRed);
  TPointI square[] = {{8, 8}, {32, 8}, {32, 32}, {8, 32}};
  od.Polygon(square);
  EXPECT_EQ(o.Pixel(16, 16), kBlack);  // on both diagonals
  EXPECT_EQ(o.Pixel(17, 16), kRed);
  EXPECT_EQ(o.Pixel(4, 4), kWhite);
}

TEST(Xor, EveryFigureDrawnTwiceRestoresTheImage) {
  TBitmap b(64, 64, kWhite);
  TDC dc(b);
  // Some content under the figures.
  dc.SelectBrush(TBrush{BrushSolid, MakeColour(30, 140, 70)});
  dc.SelectPen(TPen{PenNull, 1, 0});
  dc.Rectangle(TRectI{10, 10, 50, 40});
  TBitmap before = b;
  dc.SetRop(RopXor);
  auto figures = [&] {
    dc.SelectPen(TPen{PenDash, 1, MakeColour(160, 0, 160)});
    dc.MoveTo(0, 63);
    dc.LineTo(63, 5);
    TPointI poly[] = {{5, 5}, {40, 20}, {5, 40}, {5, 5}};
    dc.Polyline(poly);
    dc.SelectPen(TPen{PenSolid, 1, kBlue});
    dc.SelectBrush(TBrush{BrushHatchCross, kRed});
    dc.Rectangle(TRectI{3, 3, 30, 30});
    dc.SelectBrush(TBrush{BrushSolid, kRed});
    dc.Ellipse(TRectI{20, 20, 60, 50});
    TPointI star[] = {{32, 0}, {50, 60}, {2, 22}, {62, 22}, {14, 60}};
    dc.Polygon(star);
    dc.SelectPen(TPen{PenSolid, 3, kBlack});
    dc.MoveTo(10, 60);
    dc.LineTo(60, 60);
    dc.SelectPen(TPen{PenSolid, 1, kBlack});
    dc.Arc(TRectI{0, 0, 40, 40}, {40, 20}, {20, 0});
  };
  figures();
  EXPECT_FALSE(SameImage(b, before));
  figures();
  EXPECT_TRUE(SameImage(b, before));
}

TEST(Copies, AStretchedCopyWithANegativeExtentMirrors) {
  TBitmap src(4, 2, kWhite);
  TColour row[4] = {kRed, kBlue, kBlack, MakeColour(0, 255, 0)};
  for (int x = 0; x < 4; ++x) src.SetPixel(x, 0, row[x]);
  TDC s(src);
  struct Case {
    const char* name;
    int x, w;
    int order[8];
  } cases[] = {
      {"double width", 0, 8, {0, 0, 1, 1, 2, 2, 3, 3}},
      {"mirrored", 7, -8, {0, 0, 1, 1, 2, 2, 3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap d(8, 2, kWhite);
    TDC dd(d);
    dd.StretchBlt(c.x, 0, c.w, 2, s, 0, 0, 4, 2);
    for (int i = 0; i < 8; ++i) {
      int col = c.w > 0 ? c.x + i : c.x - i;
      EXPECT_EQ(d.Pixel(col, 0), row[c.order[i]]) << i;
    }
  }
  // A vertical flip by a negative source height.
  TBitmap v(4, 2, kWhite);
  TDC vd(v);
  vd.StretchBlt(0, 0, 4, 2, s, 0, 1, 4, -2);
  EXPECT_EQ(v.Pixel(0, 1), kRed);
  EXPECT_EQ(v.Pixel(0, 0), kWhite);
}

TEST(Copies, ABlockCopyWithinOneImageMayOverlap) {
  TBitmap b(10, 1, kWhite);
  for (int x = 0; x < 5; ++x) b.SetPixel(x, 0, MakeColour(x * 10, 0, 0));
  TDC dc(b);
  dc.BitBlt(2, 0, 5, 1, dc, 0, 0);
  for (int x = 0; x < 5; ++x) EXPECT_EQ(b.Pixel(x + 2, 0), MakeColour(x * 10, 0, 0));
  // XOR of a block with itself clears it.
  dc.BitBlt(0, 0, 10, 1, dc, 0, 0, BlitXor);
  EXPECT_EQ(CountColour(b, kBlack, {0, 0, 10, 1}), 10);
}

// A block transfer done the plain way: the source block read first (black outside the
// source), then applied pixel by pixel where the target has pixels.
void ReferenceBlit(TBitmap& dst, int x, int y, int w, int h, const TBitmap& src, int sx, int sy,
                   TBlit op) {
  std::vector<TColour> block;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const int px = sx + i, py = sy + j;
      const bool in = px >= 0 && py >= 0 && px < src.Width() && py < src.Height();
      block.push_back(in ? src.Pixel(px, py) : kBlack);
    }
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const int tx = x + i, ty = y + j;
      if (tx < 0 || ty < 0 || tx >= dst.Width() || ty >= dst.Height()) continue;
      const TColour c = block[static_cast<std::size_t>(j * w + i)], d = dst.Pixel(tx, ty);
      dst.SetPixel(tx, ty, op == BlitCopy ? c : op == BlitXor ? (d ^ c) : (d & c));
    }
}

TBitmap Noise(int w, int h, unsigned seed) {
  TBitmap b(w, h, kWhite);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      seed = seed * 1103515245u + 12345u;
      b.SetPixel(x, y, (seed >> 8) & 0xFFFFFFu);
    }
  return b;
}

// Every op, between two images and within one (overlapping in each direction), with the
// block partly or wholly outside the source, the target or both, and with an origin.
TEST(Copies, BlockTransfersMatchThePlainPixelByPixelTransfer) {
  struct Row { int x, y, w, h, sx, sy; } rows[] = {
      {0, 0, 17, 11, 0, 0},   {3, 2, 9, 6, 5, 1},     {-4, -3, 12, 9, 2, 2},
      {10, 6, 20, 20, 0, 0},  {2, 1, 8, 5, -3, -2},   {1, 1, 9, 7, 12, 8},
      {0, 0, 5, 5, 40, 40},   {-30, 0, 5, 5, 0, 0},   {4, 3, 10, 6, 2, 1},
      {2, 1, 10, 6, 4, 3},    {0, 3, 17, 5, 0, 0},    {0, 0, 17, 5, 0, 3},
      {5, 0, 1, 11, 4, 0},    {0, 0, 0, 5, 0, 0},
  };
  for (TBlit op : {BlitCopy, BlitXor, BlitAnd}) {
    for (const Row& r : rows) {
      for (bool same : {false, true}) {
        for (TPointI origin : {TPointI{0, 0}, TPointI{2, -1}}) {
          const TBitmap source = Noise(17, 11, 7);
          TBitmap target = Noise(17, 11, same ? 7 : 99);
          TBitmap want = target;
          ReferenceBlit(want, r.x + origin.x, r.y + origin.y, r.w, r.h, same ? want : source,
                        r.sx + (same ? origin.x : 0), r.sy + (same ? origin.y : 0), op);
          TBitmap src = source;
          TDC dc(target);
          TDC from(src);
          dc.SetOrigin(origin);
          dc.BitBlt(r.x, r.y, r.w, r.h, same ? dc : from, r.sx, r.sy, op);
          EXPECT_TRUE(SameImage(target, want)) << "op " << op << " block " << r.x << "," << r.y
                                               << " " << r.w << "x" << r.h << " from " << r.sx
                                               << "," << r.sy << (same ? " same image" : "");
        }
      }
    }
  }
}

// A solid one-pixel polyline drawn the plain way: each segment's Bresenham walk, end pixel
// excluded, every pixel tested against the bitmap.
void ReferencePolyline(TBitmap& b, std::span<const TPointI> pts, TPointI origin, TColour c) {
  for (std::size_t i = 1; i < pts.size(); ++i) {
    int x0 = pts[i - 1].x + origin.x, y0 = pts[i - 1].y + origin.y;
    const int x1 = pts[i].x + origin.x, y1 = pts[i].y + origin.y;
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    while (x0 != x1 || y0 != y1) {
      b.SetPixel(x0, y0, c);
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x0 += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y0 += sy;
      }
    }
  }
}

// Restores the vector width a test switched.
struct TWideVectorsSaver {
  bool saved = WideVectors();
  ~TWideVectorsSaver() { SetWideVectors(saved); }
};

// Polylines of random steps, from single pixels and repeated points (at the end too) to
// long runs that leave the bitmap on every side, with and without an origin, in vectors of
// both widths.
TEST(Lines, SolidPolylinesMatchThePlainPixelByPixelWalk) {
  const TWideVectorsSaver keep;
  for (bool wide : {false, true}) {
    SetWideVectors(wide);
    unsigned seed = 5;
    auto next = [&seed](int n) {
      seed = seed * 1103515245u + 12345u;
      return static_cast<int>((seed >> 8) % static_cast<unsigned>(n));
    };
    for (int round = 0; round < 80; ++round) {
      const int reach = round % 4 == 0 ? 2 : round % 4 == 1 ? 9 : round % 4 == 2 ? 60 : 1;
      std::vector<TPointI> pts{{next(40) - 5, next(30) - 5}};
      for (int i = 0; i < 80; ++i)
        pts.push_back({pts.back().x + next(2 * reach + 1) - reach, pts.back().y + next(2 * reach + 1) - reach});
      if (round % 5 == 0) pts.insert(pts.end(), static_cast<std::size_t>(round % 7), pts.back());
      const TPointI origin = round % 2 == 0 ? TPointI{0, 0} : TPointI{next(7) - 3, next(7) - 3};
      const TBitmap start = Noise(31, 23, static_cast<unsigned>(round));
      TBitmap want = start;
      ReferencePolyline(want, pts, origin, kRed);
      TBitmap got = start;
      TDC dc(got);
      dc.SetOrigin(origin);
      dc.SelectPen(TPen{PenSolid, 1, kRed});
      dc.Polyline(pts);
      EXPECT_TRUE(SameImage(got, want)) << "round " << round << (wide ? " wide" : " narrow");
    }
  }
}

// A wide copy-mode polyline drawn the plain way: a disc of the pen's width stamped at every
// pixel of each segment's walk, both ends included, every pixel tested against the bitmap.
void ReferenceWidePolyline(TBitmap& b, std::span<const TPointI> pts, TPointI origin, int width, TColour c) {
  const int lo = -(width / 2), hi = (width - 1) / 2;
  const double centre = (lo + hi) / 2.0, r = width / 2.0;
  for (std::size_t i = 1; i < pts.size(); ++i) {
    int x0 = pts[i - 1].x + origin.x, y0 = pts[i - 1].y + origin.y;
    const int x1 = pts[i].x + origin.x, y1 = pts[i].y + origin.y;
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
      for (int v = lo; v <= hi; ++v)
        for (int u = lo; u <= hi; ++u)
          if ((u - centre) * (u - centre) + (v - centre) * (v - centre) <= r * r) b.SetPixel(x0 + u, y0 + v, c);
      if (x0 == x1 && y0 == y1) break;
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x0 += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y0 += sy;
      }
    }
  }
}

// Wide pens of even and odd widths on polylines that run inside the bitmap (short steps and
// long ones), along its edges and out of it, with repeated points, a run of one repeated
// point and an origin.
TEST(Lines, WidePolylinesMatchThePlainDiscByDiscWalk) {
  unsigned seed = 9;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<unsigned>(n));
  };
  for (int width : {2, 3, 4, 5, 8}) {
    for (int round = 0; round < 16; ++round) {
      const int reach = round % 4 == 0 ? 2 : round % 4 == 1 ? 12 : 1;
      const bool inside = round % 4 >= 2;  // a short walk from the middle stays inside
      std::vector<TPointI> pts{inside ? TPointI{15 + next(3), 11 + next(3)} : TPointI{next(40) - 5, next(30) - 5}};
      const int count = inside ? 5 : 40;
      for (int i = 0; i < count; ++i)
        pts.push_back({pts.back().x + next(2 * reach + 1) - reach, pts.back().y + next(2 * reach + 1) - reach});
      if (round == 7) pts.assign(3, pts.front());
      if (round % 5 == 1) pts.insert(pts.begin() + 2, 3, pts[2]);
      const TPointI origin = round % 3 == 0 ? TPointI{next(5) - 2, next(5) - 2} : TPointI{0, 0};
      const TBitmap start = Noise(31, 23, static_cast<unsigned>(round));
      TBitmap want = start;
      ReferenceWidePolyline(want, pts, origin, width, kBlue);
      TBitmap got = start;
      TDC dc(got);
      dc.SetOrigin(origin);
      dc.SelectPen(TPen{PenSolid, width, kBlue});
      dc.Polyline(pts);
      EXPECT_TRUE(SameImage(got, want)) << "width " << width << " round " << round;
    }
  }
}

// The points as a polyline is drawn without its repeats: each point equal to the one before
// it left out.
std::vector<TPointI> WithoutRepeats(std::span<const TPointI> pts) {
  std::vector<TPointI> kept;
  for (const TPointI& p : pts)
    if (kept.empty() || p != kept.back()) kept.push_back(p);
  return kept;
}

// Leaving the repeats to the context draws what the polyline without them draws, for thin,
// dashed and wide pens in copy and XOR mode, on runs with repeats inside and at the ends,
// of one point repeated, and of one point; recorders see the points left.
TEST(Lines, APolylineWithoutRepeatsDrawsAsThePointsLeftOut) {
  const TPen pens[] = {{PenSolid, 1, kRed}, {PenDash, 1, kRed}, {PenDot, 0, kBlue}, {PenSolid, 2, kBlue},
                       {PenSolid, 5, kRed}};
  unsigned seed = 3;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<unsigned>(n));
  };
  for (const TPen& pen : pens) {
    for (TRop rop : {RopCopy, RopXor}) {
      for (int round = 0; round < 8; ++round) {
        std::vector<TPointI> pts{{next(31), next(23)}};
        const int count = round == 6 ? 0 : round == 7 ? 3 : 30;
        for (int i = 0; i < count; ++i) {
          const int k = next(3);  // a repeat, a step, or a jump
          const int reach = k == 0 ? 0 : k == 1 ? 1 : 9;
          pts.push_back({pts.back().x + next(2 * reach + 1) - reach, pts.back().y + next(2 * reach + 1) - reach});
        }
        if (round == 7) pts.assign(4, pts.front());
        if (round % 2 == 1) pts.insert(pts.end(), 2, pts.back());
        const std::vector<TPointI> kept = WithoutRepeats(pts);
        const TBitmap start = Noise(31, 23, static_cast<unsigned>(round));
        TRecordingDC want(31, 23), got(31, 23);
        for (TRecordingDC* r : {&want, &got}) {
          r->bitmap = start;
          r->dc.SelectPen(pen);
          r->dc.SetRop(rop);
          r->dc.SetObserver(round % 3 == 0 ? r : nullptr);
        }
        want.dc.Polyline(kept);
        got.dc.PolylineWithoutRepeats(pts);
        EXPECT_TRUE(SameImage(got.bitmap, want.bitmap))
            << "pen " << pen.style << "/" << pen.width << " rop " << rop << " round " << round;
        ASSERT_EQ(got.records.size(), want.records.size());
        for (std::size_t i = 0; i < got.records.size(); ++i) EXPECT_EQ(got.records[i].args, want.records[i].args);
      }
    }
  }
}

TEST(Text, ChineseTextRendersWithAnInstalledFaceAndItsExtentHoldsIt) {
  TRecordingDC r(200, 40);
  r.dc.SelectFont(TFontDesc{"宋体", 16});
  r.dc.SetTextColour(kBlack);
  TSizeI ext = r.dc.TextExtent("提问警告");
  EXPECT_GT(ext.cx, 40);
  EXPECT_GE(ext.cy, 16);
  r.dc.TextOut(5, 5, "提问警告");
  int inked = CountColour(r.bitmap, kBlack, {0, 0, 200, 40});
  EXPECT_GT(inked, 60);
  EXPECT_EQ(CountColour(r.bitmap, kBlack, {5 + ext.cx + 1, 0, 200, 40}), 0);
  // Glyphs differ from character to character (a missing face would draw equal boxes).
  TRecordingDC a(40, 40), b(40, 40);
  a.dc.SelectFont(TFontDesc{"SYSTEM", 16});
  b.dc.SelectFont(TFontDesc{"SYSTEM", 16});
  a.dc.TextOut(2, 2, "提");
  b.dc.TextOut(2, 2, "警");
  EXPECT_FALSE(SameImage(a.bitmap, b.bitmap));
  ASSERT_EQ(r.records.size(), 1u);
  EXPECT_EQ(r.records[0].op, "TextOut");
  EXPECT_EQ(r.records[0].text, "提问警告");
}

// Every kind of figure, drawn on a context: lines of every pen (wide, dashed, XOR), shapes
// laid out by QPainter (ellipses, arcs, polygons, wide XOR lines), fills, frames and text,
// each crossing the rows 30 and 61 where the bands below meet.
void DrawEveryFigure(TDC& dc) {
  dc.SelectPen(TPen{PenDash, 1, MakeColour(160, 0, 160)});
  dc.MoveTo(0, 95);
  dc.LineTo(95, 5);
  dc.SelectPen(TPen{PenSolid, 1, kBlue});
  TPointI poly[] = {{5, 5}, {70, 33}, {5, 62}, {80, 90}, {5, 5}};
  dc.Polyline(poly);
  dc.SelectPen(TPen{PenSolid, 7, kRed});
  TPointI wide[] = {{10, 20}, {40, 34}, {60, 58}, {90, 66}};
  dc.Polyline(wide);
  dc.SelectBrush(TBrush{BrushHatchCross, kRed});
  dc.SelectPen(TPen{PenSolid, 1, kBlack});
  dc.Rectangle(TRectI{3, 25, 30, 70});
  dc.SelectBrush(TBrush{BrushSolid, MakeColour(0, 200, 0)});
  dc.Ellipse(TRectI{20, 12, 77, 80});
  dc.Arc(TRectI{0, 10, 60, 70}, {60, 40}, {30, 10});
  TPointI star[] = {{48, 0}, {75, 95}, {3, 33}, {93, 33}, {21, 95}};
  dc.Polygon(star);
  dc.SetRop(RopXor);
  dc.SelectPen(TPen{PenSolid, 5, MakeColour(0, 90, 200)});
  dc.MoveTo(5, 50);
  dc.LineTo(90, 20);
  dc.SelectPen(TPen{PenDot, 1, kWhite});
  dc.MoveTo(50, 0);
  dc.LineTo(52, 95);
  dc.SetRop(RopCopy);
  dc.FrameRect(TRectI{40, 28, 70, 64}, kBlue);
  dc.FillRect(TRectI{80, 58, 94, 63}, TBrush{BrushSolid, kRed});
  dc.SetTextColour(kBlack);
  dc.TextOut(30, 24, "Qolm 排位");
}

TEST(Bands, ContextsOnRowsDrawTheirRowsOfTheWholeImage) {
  TBitmap whole(96, 96, kWhite);
  TDC all(whole);
  DrawEveryFigure(all);

  TBitmap banded(96, 96, kWhite);
  TDC dc(banded);
  dc.SelectPen(TPen{PenSolid, 2, kRed});
  dc.MoveTo(11, 12);
  const int tops[] = {0, 30, 61, 96};
  std::vector<TBitmap> rows;
  std::vector<TDC> bands;
  rows.reserve(3);
  for (int i = 0; i < 3; ++i) {
    rows.push_back(banded.Rows(tops[i], tops[i + 1]));
    ASSERT_EQ(rows.back().Height(), tops[i + 1] - tops[i]);
    bands.push_back(dc.Band(rows.back(), tops[i]));
    ASSERT_TRUE(bands.back().IsValid());
    EXPECT_EQ(bands.back().Pen().width, 2) << "the band starts from the context's state";
    EXPECT_EQ(bands.back().CurrentPos(), (TPointI{11, 12}));
  }
  for (TDC& band : bands) DrawEveryFigure(band);
  EXPECT_TRUE(SameImage(whole, banded));

  // The state the drawing left comes back to the context.
  dc.TakeState(bands[2]);
  EXPECT_EQ(dc.Pen().colour, all.Pen().colour);
  EXPECT_EQ(dc.CurrentPos(), all.CurrentPos());

  // Rows outside the bitmap, and contexts that are not on a bitmap, make no band.
  EXPECT_TRUE(banded.Rows(90, 97).IsEmpty());
  EXPECT_TRUE(banded.Rows(40, 40).IsEmpty());
  TDC none;
  TBitmap band = banded.Rows(0, 10);
  EXPECT_FALSE(none.Band(band, 0).IsValid());
}

TEST(Bitmaps, RefuseSizesBeyondTheirBound) {
  EXPECT_TRUE(TBitmap(0, 10).IsEmpty());
  EXPECT_TRUE(TBitmap(-5, 10).IsEmpty());
  EXPECT_TRUE(TBitmap(40000, 10).IsEmpty());
  EXPECT_TRUE(TBitmap(30000, 30000).IsEmpty());
  TBitmap empty;
  TDC dc(empty);
  dc.LineTo(10, 10);  // nothing to draw on: nothing happens
  EXPECT_FALSE(dc.IsValid());
  EXPECT_EQ(empty.Pixel(0, 0), 0u);
}

}  // namespace

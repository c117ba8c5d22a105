// The raster tracer on scans drawn by ImageMagick: contours, their corners, the palette,
// the resolution, speckle, the scan's handedness and centre lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "geometry/polygon.h"
#include "document/tvector.h"
#include "tests/support/platform/fakes.h"

namespace {

// Draws with ImageMagick into a 1-bit BMP; the drawing commands are -draw arguments.
std::string Scan(const TTempProgramFolder& folder, const std::string& name, const std::string& draw, int dpi = 200,
                 const std::string& extra = "-type bilevel", const std::string& size = "400x300") {
  const std::string path = folder.File(name);
  std::string density = dpi > 0 ? "-density " + std::to_string(dpi) + " -units PixelsPerInch" : "-units Undefined -density 0";
  const std::string cmd = "convert -size " + size + " xc:white -fill black " + draw + " " + density + " " + extra +
                          " BMP3:'" + path + "' 2>/dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  return path;
}

double Area(const std::vector<TPointF>& p) {
  double a = 0;
  for (std::size_t i = 0; i + 1 < p.size(); ++i) a += double(p[i].x) * p[i + 1].y - double(p[i + 1].x) * p[i].y;
  return a / 2;
}

int Count(const TPolyline* c) {
  int n = 0;
  for (; c != nullptr; c = c->next) ++n;
  return n;
}

// The world point of image pixel (column c, row r counted from the top) of an image of
// `height` rows, as the tracer maps it (rows along x, columns along y, mirrored about the
// image's centre line).
TPointF World(const TVector& v, float c, float r, int width, int height) {
  const float fromBottom = static_cast<float>(height - 1) - r;
  const float centreY = static_cast<float>((width + 2) / 2) * v.pixelX;
  return {fromBottom * v.pixelY, 2 * centreY - c * v.pixelX};
}

float Nearest(const std::vector<TPointF>& pts, TPointF q) {
  float best = 1e30f;
  for (const TPointF& p : pts) best = std::min(best, std::hypot(p.x - q.x, p.y - q.y));
  return best;
}

TEST(Tracer, AFilledRectangleIsOneContourWithItsCornersAndArea) {
  TTempProgramFolder folder;
  const std::string path = Scan(folder, "r.bmp", "-draw 'rectangle 50,50 249,199'");
  TVector v;
  v.SetDefaults();
  ASSERT_EQ(v.Trace(path, 0, 1), 1);
  EXPECT_NEAR(v.pixelX, 12.7f, 0.01f) << "200 dpi";
  ASSERT_EQ(v.results.size(), 1u);
  const TTraceResult& r = v.results[0];
  EXPECT_EQ(Count(r.pieces), 1) << "a short outline is one piece";
  const double drawn = 200.0 * 150.0 * v.pixelX * v.pixelY;
  EXPECT_NEAR(std::fabs(Area(r.outline)), drawn, drawn * 0.03);
  for (auto [c, r2] : {std::pair{50.f, 50.f}, std::pair{249.f, 50.f}, std::pair{249.f, 199.f}, std::pair{50.f, 199.f}})
    EXPECT_LT(Nearest(r.outline, World(v, c, r2, 400, 300)), 2 * v.pixelX) << c << "," << r2;

  // With a low piece threshold the outline is split at its four corners.
  v.params.minPartPixels = 3;
  ASSERT_EQ(v.Trace(path, 0, 1), 1);
  ASSERT_EQ(v.results.size(), 1u);
  EXPECT_EQ(Count(v.results[0].pieces), 4);
  // Mode 2 keeps it whole.
  v.mode = 2;
  ASSERT_EQ(v.Trace(path, 0, 1), 1);
  EXPECT_EQ(Count(v.results[0].pieces), 1);
}

TEST(Tracer, InkIsTheDarkEntryWhateverThePaletteOrder) {
  TTempProgramFolder folder;
  // -negate after the palette was made swaps the entries' order and the bits.
  const std::string plain = Scan(folder, "a.bmp", "-draw 'polygon 50,250 250,250 50,100'");
  const std::string swapped = Scan(folder, "b.bmp", "-draw 'polygon 50,250 250,250 50,100'", 200,
                                   "-type palette -colors 2 +dither -define bmp:format=bmp3");
  for (const std::string& path : {plain, swapped}) {
    TVector v;
    v.SetDefaults();
    ASSERT_EQ(v.Trace(path, 0, 1), 1) << path;
    ASSERT_EQ(v.results.size(), 1u) << path;
    const std::vector<TPointF>& o = v.results[0].outline;
    // A right triangle keeps its handedness: the vertices come out turned, not mirrored.
    const TPointF a = World(v, 50, 250, 400, 300), b = World(v, 250, 250, 400, 300), c = World(v, 50, 100, 400, 300);
    for (TPointF q : {a, b, c}) EXPECT_LT(Nearest(o, q), 3 * v.pixelX) << path;
    const double drawnSign = (250 - 50) * double(250 - 100);   // (B-A) x (C-A) with y up: CCW
    const double tracedSign = double(b.x - a.x) * (c.y - a.y) - double(b.y - a.y) * (c.x - a.x);
    EXPECT_GT(drawnSign * tracedSign, 0);
  }
}

TEST(Tracer, ResolutionSpeckleAndRefusedFiles) {
  TTempProgramFolder folder;
  const std::string bare = Scan(folder, "s.bmp", "-draw 'rectangle 20,20 200,200' -draw 'point 300,100' -draw 'point 301,100'", 0);
  TVector v;
  v.SetDefaults();
  v.resolution = 300;
  ASSERT_EQ(v.Trace(bare, 0, 1), 1);
  EXPECT_NEAR(v.pixelX, 2540.0f / 300.0f, 1e-3f) << "no resolution in the file: the setting's";
  EXPECT_EQ(v.results.size(), 1u) << "the two-pixel speck is dropped";

  const std::string colour = folder.File("c.bmp");
  ASSERT_EQ(std::system(("convert -size 50x50 xc:red BMP3:'" + colour + "' 2>/dev/null").c_str()), 0);
  EXPECT_EQ(v.Trace(colour, 0, 1), 0);
  EXPECT_EQ(v.results.size(), 1u) << "the previous result stays";
  EXPECT_EQ(v.Trace(folder.File("missing.bmp"), 0, 1), 0);

  // A name without the full-path flag is taken in the scan folder.
  v.folder = folder.Path();
  EXPECT_EQ(v.Trace("s.bmp", 0, 0), 1);
}

TEST(Tracer, CentreLinesOfStrokesAndSmallCirclesInMode1) {
  TTempProgramFolder folder;
  // A thick stroke, and a frame with a small hole-mark and a larger blob inside it.
  const std::string path =
      Scan(folder, "m.bmp",
           "-stroke black -strokewidth 7 -draw 'line 40,40 360,40' -strokewidth 3 -fill none "
           "-draw 'rectangle 60,90 340,280' -fill black -draw 'circle 100,150 104,150' -draw 'rectangle 200,150 300,250'");
  TVector v;
  v.SetDefaults();
  v.mode = 1;
  ASSERT_EQ(v.Trace(path, 0, 1), 1);
  // The stroke: an item whose inner pieces hold its centre line, within a pixel of row 40.
  const TTraceResult* stroke = nullptr;
  for (const TTraceResult& r : v.results)
    if (Nearest(r.outline, World(v, 200, 40, 400, 300)) < 6 * v.pixelX) stroke = &r;
  ASSERT_NE(stroke, nullptr);
  ASSERT_NE(stroke->inner, nullptr);
  const float lineX = World(v, 0, 40, 400, 300).x;
  int onLine = 0;
  for (const TPolyline* p = stroke->inner; p != nullptr; p = p->next)
    for (const TPointF& q : p->points) {
      EXPECT_NEAR(q.x, lineX, 1.5f * v.pixelY);
      ++onLine;
    }
  EXPECT_GT(onLine, 1);
  // The frame keeps the small circle inside it and drops the larger contour.
  const TTraceResult* frame = nullptr;
  for (const TTraceResult& r : v.results)
    if (Nearest(r.outline, World(v, 60, 90, 400, 300)) < 4 * v.pixelX) frame = &r;
  ASSERT_NE(frame, nullptr);
  // (The blob's centre lines, its skeleton, stay; its closed contour does not.)
  bool circle = false, blob = false;
  for (const TPolyline* p = frame->inner; p != nullptr; p = p->next) {
    if (Nearest(p->points, World(v, 100, 146, 400, 300)) < 3 * v.pixelX) circle = true;
    const bool closed = p->points.size() > 2 && p->points.front() == p->points.back();
    if (closed && Nearest(p->points, World(v, 250, 150, 400, 300)) < 3 * v.pixelX) blob = true;
  }
  EXPECT_TRUE(circle);
  EXPECT_FALSE(blob);
}

}  // namespace

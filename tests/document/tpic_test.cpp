/*
 * Checks a scanned picture on its own, without a canvas or document: the values it is built with,
 * the world size worked out from pixel counts, hit testing by a box, and the linked list that
 * holds pictures. Sizes come from the scan's own resolution first, then the tracer's calibration,
 * then the view scale.
 */
#include "document/tpic.h"

#include "document/globals.h"
#include "document/tvector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(Picture, BuiltEmpty) {
  TPIC pic;
  EXPECT_EQ(pic.header, nullptr);
  EXPECT_EQ(pic.planes, 1);
  EXPECT_EQ(pic.bitsPerPixel, 1);
  EXPECT_EQ(pic.pixelsPerMetreX, 10000);
  EXPECT_EQ(pic.worldWidth, 0.0f);
  EXPECT_EQ(pic.flags, 0u);
  EXPECT_EQ(pic.next, nullptr);
}

TEST(Picture, SizeFromScan) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* label;
    TScanHeader header;
    TScanCalibration tracer;
    float scale;
    float w, h;
  };
  // World units are hundredths of a millimetre: 1000 pixels at 300 dpi give 1000 / 300 * 2540 =
  // 8466.7. With no usable resolution the pixels are divided by the scale, so 1000 / 0.5 = 2000; a
  // zero scale counts as 1, as do NaN or negative factors.
  const Case cases[] = {
      {"header at 300 dpi", {1000, 500, 11811, 11811}, {0, 1.0f, 1.0f}, 1.0f, 8466.7f, 4233.4f},
      {"tracer at 300 dpi", {1000, 500, 0, 0}, {300, 1.0f, 1.0f}, 1.0f, 8466.7f, 4233.3f},
      {"tracer scale factors", {1000, 500, 0, 0}, {300, 2.0f, 0.5f}, 1.0f, 16933.3f, 2116.7f},
      {"one header direction missing", {1000, 500, 11811, 0}, {300, 1.0f, 1.0f}, 1.0f, 8466.7f, 4233.3f},
      {"by the view scale", {1000, 500, 0, 0}, {0, 1.0f, 1.0f}, 0.5f, 2000.0f, 1000.0f},
      {"negative resolution", {1000, 500, -5, -5}, {-300, 1.0f, 1.0f}, 2.0f, 500.0f, 250.0f},
      {"zero scale", {1000, 500, 0, 0}, {0, 1.0f, 1.0f}, 0.0f, 1000.0f, 500.0f},
      {"broken factors", {1000, 500, 0, 0}, {300, nan, -1.0f}, 1.0f, 8466.7f, 4233.3f},
  };
  for (const Case& c : cases) {
    TPIC pic;
    pic.SetSizeFromScan(c.header, c.tracer, c.scale);
    EXPECT_NEAR(pic.worldWidth, c.w, 0.06f) << c.label;
    EXPECT_NEAR(pic.worldHeight, c.h, 0.06f) << c.label;
    EXPECT_TRUE(std::isfinite(pic.worldWidth) && std::isfinite(pic.worldHeight)) << c.label;
  }
}

TEST(Picture, CalibrationFromTheInstalledTracer) {
  TVector tracer;
  tracer.resolution = 300;
  tracer.sx = 2.0f;
  tracer.sy = 0.5f;
  // TracerCalibration takes no argument, so the scope must be in place before the call.
  VectorScope scope(tracer);
  const TScanCalibration c = TracerCalibration();
  EXPECT_EQ(c.resolution, 300);
  EXPECT_EQ(c.scaleX, 2.0f);
  EXPECT_EQ(c.scaleY, 0.5f);
}

TEST(Picture, PickedByABoxCorner) {
  TPIC pic;
  pic.position = {100, 100};
  pic.worldWidth = 200;
  pic.worldHeight = 100;
  EXPECT_TRUE(pic.HitsRect(TBoxF{50, 50, 150, 150}));     // upper right corner inside
  EXPECT_TRUE(pic.HitsRect(TBoxF{250, 150, 400, 400}));   // lower left corner inside
  // The picture spans x 100 to 300 and y 100 to 200; this box overlaps it, but its corners lie at
  // x 50 and 400, outside.
  EXPECT_FALSE(pic.HitsRect(TBoxF{50, 120, 400, 130}));   // only crosses it
}

TEST(Picture, ListPrimitives) {
  TPIC* list = nullptr;
  auto* a = new TPIC;
  auto* b = new TPIC;
  auto* c = new TPIC;
  AppendPicture(list, a);
  AppendPicture(list, b);
  AppendPicture(list, c);
  EXPECT_EQ(list, a);
  EXPECT_EQ(a->next, b);
  EXPECT_EQ(RemovePicture(list, b), 1);
  EXPECT_EQ(a->next, c);
  // Never linked, so removal must report 0 and leave a and c in the list.
  TPIC stranger;
  EXPECT_EQ(RemovePicture(list, &stranger), 0);
  FreePictureList(list);
  EXPECT_EQ(list, nullptr);
}

}  // namespace

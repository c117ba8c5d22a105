// Background pictures: inserting BMP files drawn by ImageMagick, refusing what is no
// readable bitmap, hiding and showing them with Space, and the picture tool's corner
// drags, moves, turns and deletes.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "io/tdocfil.h"
#include "document/tpic.h"
#include "document/tvector.h"
#include "resources/posdialogs.h"
#include "shell/dlgprefile.h"
#include "tests/document/tool_fixture.h"

namespace {

std::string Draw(const TTempProgramFolder& folder, const std::string& name, const std::string& args) {
  const std::string path = folder.File(name);
  const std::string cmd = "convert " + args + " BMP3:'" + path + "' 2>/dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  return path;
}

std::vector<char> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const std::string& path, const std::vector<char>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class PictureTest : public TCanvasDocTest {
 protected:
  PictureTest() : TCanvasDocTest("QolmPictureTest") {}
  void SetUp() override {
    TCanvasDocTest::SetUp();
    Vector().SetDefaults();
  }
  // A 100 x 50 pixel picture of 1000 x 500 units at the origin (100 x 50 pixels on screen).
  TPIC& Add(TPointF origin = {0, 0}) {
    const std::string path = Draw(folder, "p.bmp", "-size 100x50 xc:gray -density 254 -units PixelsPerInch");
    TPIC* p = doc.InsertPicture(path);
    EXPECT_NE(p, nullptr);
    p->position = origin;
    p->outline = {TPointF{origin.x, origin.y}, {origin.x + 1000, origin.y}, {origin.x + 1000, origin.y + 500},
                  {origin.x, origin.y + 500}, {origin.x, origin.y}};
    return *p;
  }
  // A rectangle drawn from (2000, 1500) to (6000, 2500), and the picture inserted by 插入背景.
  TPIC& DrawAndInsert() {
    Start(9);
    script.Click(W(), 'L', 200, 450).Click(W(), 'L', 600, 350);
    Run();
    host.AnswerFileDialog(Draw(folder, "p.bmp", "-size 100x50 xc:gray -density 254 -units PixelsPerInch"));
    doc.OnImportFile(kCmdInsertPicture);
    EXPECT_NE(doc.pictures, nullptr);
    return *doc.pictures;
  }
  // 比例 on the rectangle's bottom line: 40 mm to 44 mm.
  void ScaleTheRectangle() {
    Start(151);
    host.OnNextDialog([](TDialog& d) {
      d.UserSetText(kPrmSclLength, "44");
      d.UserClick(kIdOk);
    });
    script.Click(W(), 'L', 400, 450);
    Run();
  }
  // The canvas pixel of a world point at the round view.
  static TPointI Px(TPointF w) { return {static_cast<int>(w.x / 10), kHeight - static_cast<int>(w.y / 10)}; }
  TTempProgramFolder folder;
};

TEST_F(PictureTest, InsertSizesFromTheFileAndMakesTheDeviceBitmap) {
  const std::string path =
      Draw(folder, "photo.bmp", "-size 1000x500 xc:white -fill red -draw 'point 0,0' -density 100 -units PixelsPerInch");
  TPIC* p = doc.InsertPicture(path);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(doc.pictures, p);
  EXPECT_NEAR(p->worldWidth, 25400.05f, 0.5f);
  EXPECT_NEAR(p->worldHeight, 12700.03f, 0.5f);
  EXPECT_EQ(p->position, (TPointF{0, 0}));
  EXPECT_EQ(p->outline[2], (TPointF{p->worldWidth, p->worldHeight}));
  EXPECT_EQ(p->outline[4], p->outline[0]);
  EXPECT_EQ(p->pixelWidth, 1000);
  EXPECT_EQ(p->pixelHeight, 500);
  EXPECT_EQ(p->deviceBitmap.Pixel(0, 0), 0x0000FFu) << "red, top left";
  EXPECT_EQ(p->deviceBitmap.Pixel(1, 0), 0xFFFFFFu);
  // Without a resolution in the file: the tracer's.
  Vector().resolution = 300;
  TPIC* bare = doc.InsertPicture(Draw(folder, "bare.bmp", "-size 300x150 xc:white -units Undefined -density 0"));
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(doc.pictures->next, bare) << "appended";
  EXPECT_NEAR(bare->worldWidth, 2540.0f, 0.5f);
  EXPECT_NEAR(bare->worldHeight, 1270.0f, 0.5f);
}

TEST_F(PictureTest, WhatIsNoReadableBitmapAddsNothing) {
  const std::string good = Draw(folder, "g.bmp", "-size 64x64 xc:white -type bilevel");
  const std::vector<char> bytes = Bytes(good);
  std::vector<char> cut(bytes.begin(), bytes.begin() + 80);
  Write(folder.File("cut.bmp"), cut);
  std::vector<char> huge = bytes;
  huge[18] = huge[19] = huge[20] = 0;
  huge[21] = 0x40;   // width 2^30
  Write(folder.File("huge.bmp"), huge);
  std::vector<char> offset = bytes;
  offset[10] = offset[11] = offset[12] = static_cast<char>(0xFF);   // bits far past the end
  Write(folder.File("offset.bmp"), offset);
  Write(folder.File("text.bmp"), {'h', 'e', 'l', 'l', 'o'});
  for (const char* name : {"cut.bmp", "huge.bmp", "offset.bmp", "text.bmp", "missing.bmp"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(doc.InsertPicture(folder.File(name)), nullptr);
    EXPECT_EQ(doc.pictures, nullptr);
    EXPECT_EQ(Vector().Trace(folder.File(name), 0, 1), 0);
  }
}

TEST_F(PictureTest, TheInsertCommandRemembersThePictureFolder) {
  const std::string path = Draw(folder, "p.bmp", "-size 20x10 xc:gray");
  Dat().optionFlags &= ~kOptDefaultFolders;
  host.AnswerFileDialog(path);
  doc.OnImportFile(kCmdInsertPicture);
  ASSERT_NE(doc.pictures, nullptr);
  EXPECT_EQ(Dat().folders[kFolderPicture], folder.Path());
  EXPECT_EQ(Snapshots(), 1) << "pictures are not in the undo ring";
}

TEST_F(PictureTest, SpaceHidesAndShowsEveryPicture) {
  TPIC& a = Add();
  TPIC& b = Add({2000, 0});
  b.flags |= kPictureHidden;
  Dat().displayFlags &= ~0x200u;
  script.Key(W(), KeySpace);
  Run();
  EXPECT_TRUE(a.Hidden() && b.Hidden());
  script.Key(W(), KeySpace);
  Run();
  EXPECT_FALSE(a.Hidden() || b.Hidden());
}

TEST_F(PictureTest, CornerDragsResizeAndAMoveMoves) {
  struct Row {
    const char* name;
    TPointF origin;
    TPointF from;
    TPointF to;
    TPointF position;
    float width, height;
  };
  const Row rows[] = {
      {"corner 2", {0, 1000}, {1000, 1500}, {1200, 1800}, {0, 1000}, 1200, 800},
      {"corner 0", {1000, 1000}, {1000, 1000}, {1100, 1050}, {1100, 1050}, 900, 450},
      {"corner 1", {1000, 1000}, {2000, 1000}, {2500, 900}, {1000, 900}, 1500, 600},
      {"corner 2 past corner 0", {1000, 1000}, {2000, 1500}, {500, 500}, {500, 500}, 500, 500},
      {"a move", {1000, 1000}, {1500, 1200}, {1700, 1100}, {1200, 900}, 1000, 500},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    doc.CancelStep();
    FreePictureList(doc.pictures);
    TPIC& p = Add(r.origin);
    Start(177);
    const TPointI inside = Px({r.origin.x + 300, r.origin.y + 200});
    const TPointI from = Px(r.from), to = Px(r.to);
    script.Click(W(), 'L', inside.x, inside.y).Drag(W(), 'L', from, to);
    Run();
    EXPECT_EQ(doc.step, 1) << "the picture stays picked";
    ExpectNear(p.position, r.position, 0.01f);
    EXPECT_NEAR(p.worldWidth, r.width, 0.01f);
    EXPECT_NEAR(p.worldHeight, r.height, 0.01f);
    ExpectNear(p.outline[2], {r.position.x + r.width, r.position.y + r.height}, 0.01f);
    EXPECT_EQ(p.outline[4], p.outline[0]);
  }
}

TEST_F(PictureTest, ShiftTurnsOnlyThePreviewAndDeleteRemovesThePicture) {
  TPIC& p = Add({1000, 1000});
  Start(177);
  // Step 0: Delete and a click outside do nothing.
  EXPECT_EQ(doc.PictureKeys(KeyDelete), 0);
  script.Click(W(), 'L', 500, 100);
  Run();
  EXPECT_EQ(doc.step, 0);
  const TPointI inside = Px({1750, 1250});
  const TPointI quarter = Px({1500, 1500});   // from the centre (1500, 1250): +x to +y
  script.Click(W(), 'L', inside.x, inside.y)
      .Click(W(), 'L', inside.x, inside.y, KeyStateShift)
      .Click(W(), 'L', quarter.x, quarter.y);
  Run();
  EXPECT_EQ(doc.step, 2);
  ExpectNear(doc.preview[1], {1750, 1750}, 0.5f);   // corner 1 turned a quarter about the centre
  EXPECT_EQ(p.position, (TPointF{1000, 1000}));
  EXPECT_EQ(p.worldWidth, 1000.0f);
  script.Key(W(), KeyDelete);
  Run();
  EXPECT_EQ(doc.pictures, nullptr);
  EXPECT_EQ(doc.step, 0);
  // Esc cancels a pick; the right button too.
  TPIC& q = Add({1000, 1000});
  (void)q;
  script.Click(W(), 'L', inside.x, inside.y).Key(W(), KeyEscape);
  Run();
  EXPECT_EQ(doc.step, 0);
  script.Click(W(), 'L', inside.x, inside.y).Click(W(), 'R', inside.x, inside.y);
  Run();
  EXPECT_EQ(doc.step, 0);
  EXPECT_NE(doc.pictures, nullptr);
}

// 比例 right after 插入背景: the undo gives the picture back as it was inserted, the redo
// scales it again.
TEST_F(PictureTest, UndoOfAScaleRightAfterTheInsertGivesThePictureBackAsInserted) {
  TPIC& p = DrawAndInsert();
  const std::array<TPointF, 5> inserted = p.outline;
  const TPointF at = p.position;
  ASSERT_EQ(p.worldWidth, 1000.0f);
  ASSERT_EQ(p.worldHeight, 500.0f);
  ScaleTheRectangle();
  ASSERT_NEAR(p.worldWidth, 1100.0f, 0.05f);
  const TPicturePlace scaled = PicturePlaces(doc.pictures).front();
  doc.UndoFrontScreen();
  EXPECT_EQ(p.worldWidth, 1000.0f);
  EXPECT_EQ(p.worldHeight, 500.0f);
  EXPECT_EQ(p.position, at);
  EXPECT_EQ(p.outline, inserted);
  doc.RedoFrontScreen();
  EXPECT_EQ(PicturePlaces(doc.pictures).front(), scaled);
}

// 比例 on a line scales its part and the pictures; one undo takes back both, redo gives
// both again. A move of the picture tool before the scale is no undo step, and the undo
// leaves the picture where that move put it.
TEST_F(PictureTest, UndoOfAScaleTakesThePicturesBack) {
  TPIC& p = DrawAndInsert();
  ASSERT_NE(doc.pattern.first.next, nullptr);
  Start(177);
  const TPointI inside = Px({300, 200});
  script.Click(W(), 'L', inside.x, inside.y).Drag(W(), 'L', inside, Px({3300, 3200}));
  Run();
  doc.CancelStep();
  ASSERT_EQ(p.position, (TPointF{3000, 3000}));
  ASSERT_EQ(p.worldWidth, 1000.0f);
  const int snapshots = Snapshots();
  ScaleTheRectangle();
  ASSERT_EQ(Snapshots(), snapshots + 1);
  ASSERT_NEAR(p.worldWidth, 1100.0f, 0.05f);
  const float height = p.worldHeight;
  const TPointF scaled = p.position;
  ASSERT_NE(scaled, (TPointF{3000, 3000}));
  doc.UndoFrontScreen();
  EXPECT_EQ(p.position, (TPointF{3000, 3000}));
  EXPECT_EQ(p.worldWidth, 1000.0f);
  EXPECT_EQ(p.worldHeight, 500.0f);
  EXPECT_EQ(doc.pictures, &p) << "the picture itself, not a copy";
  doc.RedoFrontScreen();
  EXPECT_EQ(p.position, scaled);
  EXPECT_NEAR(p.worldWidth, 1100.0f, 0.05f);
  EXPECT_EQ(p.worldHeight, height);
  // The picture tool picks it where it now lies, also outside where it lay before.
  const TPointF within{scaled.x + p.worldWidth / 2, scaled.y + height - 30};
  ASSERT_GT(within.y, 3500.0f);
  Start(177);
  script.Click(W(), 'L', Px(within).x, Px(within).y);
  Run();
  EXPECT_EQ(doc.step, 1);
  ExpectNear(doc.preview[2], {scaled.x + p.worldWidth, scaled.y + height}, 0.01f);
}

}  // namespace

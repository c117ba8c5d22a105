// Scan input on scans drawn by ImageMagick: a traced scan into parts, loose lines, stitch
// marks or reference-line groups by layer and tracer mode, the numbered series side by side,
// the scan command's file dialog, and the move-and-turn tool of a reference-line group.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "document/globals.h"
#include "document/tdat.h"
#include "geometry/chain.h"
#include "geometry/polygon.h"
#include "io/tvector.h"
#include "model/elements.h"
#include "model/line.h"
#include "model/pattern.h"
#include "platform/resources.h"
#include "shell/dlgprefile.h"
#include "tests/document/tool_fixture.h"

namespace {

// Draws with ImageMagick into a 1-bit BMP of 200 dpi; the drawing commands are -draw arguments.
std::string Scan(const TTempProgramFolder& folder, const std::string& name, const std::string& draw,
                 const std::string& size = "400x300") {
  const std::string path = folder.File(name);
  const std::string cmd = "convert -size " + size + " xc:white -fill black " + draw +
                          " -density 200 -units PixelsPerInch -type bilevel BMP3:'" + path + "' 2>/dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  return path;
}

// A filled sheet with a small round hole (a stitch mark) and a square window (an inner line).
const char* const kSheet =
    "-draw 'rectangle 20,20 379,279' -fill white -draw 'circle 100,150 105,150' -draw 'rectangle 200,100 300,200'";

TBoxF Bounds(const TPolyline* chain) {
  TBoxF box{};
  ChainBoundingBox(chain, box);
  return box;
}

int Parts(const TDocApp& doc) { return CountList(doc.pattern.first.next); }

class ScanInputTest : public TCanvasDocTest {
 protected:
  ScanInputTest() : TCanvasDocTest("QolmScanInputTest") {}
  void SetUp() override {
    TCanvasDocTest::SetUp();
    Vector().SetDefaults();
    Vector().folder = folder.Path();
  }
  TTempProgramFolder folder;
};

TEST_F(ScanInputTest, LayerAndModeChooseWhatTheScanBecomes) {
  const std::string path = Scan(folder, "sheet.bmp", kSheet);
  struct Row {
    const char* name;
    int layer;
    int mode;
    int parts;
    int partMarks;
    int partInner;
    int firstInner;
    int firstMarks;
    int groups;
  };
  const Row rows[] = {
      {"outlines: a part with its mark and window", 0, 0, 1, 1, 1, 0, 0, 0},
      {"centre lines: the inside becomes a group", 0, 1, 1, 0, 0, 0, 0, 1},
      {"outlines kept whole: a group", 1, 2, 0, 0, 0, 0, 0, 1},
      {"layer 3, outlines: loose lines and a mark", 3, 0, 0, 0, 0, 2, 1, 0},
      {"layer 3, centre lines: a group", 3, 1, 0, 0, 0, 0, 0, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Clear(doc.pattern);
    FreeRefGroupList(doc.refGroups);
    Dat().currentLayer = r.layer;
    Vector().mode = r.mode;
    const int before = Snapshots();
    ASSERT_EQ(doc.LoadScanFile(path), 1);
    EXPECT_EQ(Snapshots(), before + 1);
    EXPECT_TRUE(Vector().results.empty()) << "the builders free the result";
    ASSERT_EQ(Parts(doc), r.parts);
    if (r.parts > 0) {
      const TPart& part = *doc.pattern.first.next;
      EXPECT_EQ(part.Layer(), r.layer);
      ASSERT_NE(part.outlineLines, nullptr);
      EXPECT_NE(part.basePoints, nullptr) << "the part is completed";
      EXPECT_NE(part.sizeLabels, nullptr);
      EXPECT_EQ(CountList(part.stitchMarks), r.partMarks);
      EXPECT_EQ(CountList(part.innerLines), r.partInner);
      // The outline is the drawn sheet, 260 rows along x and 360 columns along y of 0.127 mm,
      // within 3 % (the rendered curve swings out a little at the corners).
      TBoxF box{1e30f, 1e30f, -1e30f, -1e30f};
      for (const TLine* l = part.outlineLines; l != nullptr; l = l->next)
        for (const TPointF& p : l->points)
          box = {std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x), std::max(box.y1, p.y)};
      EXPECT_NEAR(box.x1 - box.x0, 259 * 12.7f, 0.03f * 259 * 12.7f);
      EXPECT_NEAR(box.y1 - box.y0, 359 * 12.7f, 0.03f * 359 * 12.7f);
      if (r.partMarks > 0) {
        const TDZ& mark = *part.stitchMarks;
        EXPECT_NEAR(mark.diameter, 11 * 12.7f, 3 * 12.7f);
        EXPECT_EQ(mark.basePoint, part.basePoints) << "bound to the main base point";
        EXPECT_FALSE(mark.points.empty());
      }
    }
    EXPECT_EQ(CountList(doc.pattern.first.innerLines), r.firstInner);
    EXPECT_EQ(CountList(doc.pattern.first.stitchMarks), r.firstMarks);
    ASSERT_EQ(CountList(doc.refGroups), r.groups);
    if (r.groups > 0) {
      EXPECT_EQ(doc.refGroups->colour, 0x808080u);
    }
  }
}

TEST_F(ScanInputTest, TracedLinesTakeTheSettingsCurveTypeWhateverTheInputKind) {
  // The input kind is trace input's: after 直线 or 圆弧 a scan is still traced as curves.
  const std::string path = Scan(folder, "sheet.bmp", kSheet);
  for (int kind : {0, 1, 2}) {
    SCOPED_TRACE(kind);
    Clear(doc.pattern);
    Dat().inputKind = kind;
    for (int layer : {0, 3}) {
      Dat().currentLayer = layer;
      ASSERT_EQ(doc.LoadScanFile(path), 1);
    }
    int lines = 0;
    for (const TPart* p = &doc.pattern.first; p != nullptr; p = p->next)
      for (const TLine* list : {p->outlineLines, p->innerLines})
        for (const TLine* l = list; l != nullptr; l = l->next, ++lines)
          EXPECT_EQ(l->CurveType(), static_cast<uint32_t>(Dat().traceCurveType));
    EXPECT_GE(lines, 4);
  }
  Dat().inputKind = 0;
}

TEST_F(ScanInputTest, OneUndoTakesTheScanOutAndAFailedTraceStillPushes) {
  const int before = Snapshots();
  EXPECT_EQ(doc.LoadScanFile(folder.File("missing.bmp")), 0);
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_EQ(Parts(doc), 0);
  const std::string path = Scan(folder, "sheet.bmp", kSheet);
  ASSERT_EQ(doc.LoadScanFile(path), 1);
  ASSERT_EQ(Parts(doc), 1);
  EXPECT_EQ(Snapshots(), before + 2);
  doc.UndoFrontScreen();
  EXPECT_EQ(Parts(doc), 0);
  doc.RedoFrontScreen();
  EXPECT_EQ(Parts(doc), 1);
}

TEST_F(ScanInputTest, TheSeriesLiesSideBySideAndSkipsMissingScans) {
  // Images of 100 rows by 200 columns: 1270 units along x, 2540 along y.
  Scan(folder, "1.bmp", "-draw 'rectangle 20,20 179,79'", "200x100");
  Scan(folder, "3.bmp", "-draw 'rectangle 20,20 179,79'", "200x100");
  Vector().mode = 2;
  struct Row {
    const char* name;
    char digit;
    int all;
    bool alongY;
    int groups;
    TPointF secondShift;
  };
  const Row rows[] = {
      {"Alt+3: only 3.bmp", '3', 0, false, 1, {}},
      {"Ctrl+3: 3.bmp where 2.bmp would have gone", '3', 1, false, 2, {1270, 0}},
      {"Ctrl+3 along y", '3', 1, true, 2, {0, 2540}},
      {"Alt+2: nothing to trace", '2', 0, false, 0, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    FreeRefGroupList(doc.refGroups);
    Dat().optionFlags = r.alongY ? (Dat().optionFlags | kOptScanSeriesAlongY) : (Dat().optionFlags & ~kOptScanSeriesAlongY);
    const int before = Snapshots();
    doc.LoadScanSeries(r.digit, r.all);
    EXPECT_EQ(Snapshots(), before + (r.groups > 0 ? 1 : 0));
    ASSERT_EQ(CountList(doc.refGroups), r.groups);
    if (r.groups == 0) continue;
    const TBoxF first = Bounds(doc.refGroups->chain);
    EXPECT_NEAR(first.x0, 20 * 12.7f, 2 * 12.7f);
    if (r.groups < 2) continue;
    const TBoxF second = Bounds(doc.refGroups->next->chain);
    EXPECT_NEAR(second.x0 - first.x0, r.secondShift.x, 1.0f);
    EXPECT_NEAR(second.y0 - first.y0, r.secondShift.y, 1.0f);
  }
}

TEST_F(ScanInputTest, TheScanCommandTracesTheChosenFileAndKeepsItsFolderAndMirrors) {
  const std::string path = Scan(folder, "sheet.bmp", kSheet);
  Vector().folder = "d:\\pwak\\bmp\\";
  Dat().optionFlags &= ~(kOptDefaultFolders | kOptPicturesMirrorX | kOptPicturesMirrorY);
  host.AnswerFileDialog(path, {true, false});
  doc.OnImportFile(kCmdScanInput);
  ASSERT_EQ(host.files.size(), 1u);
  EXPECT_EQ(host.files[0].filters.size(), 1u);
  EXPECT_EQ(Parts(doc), 1);
  EXPECT_TRUE(Dat().HasOption(kOptPicturesMirrorX));
  EXPECT_FALSE(Dat().HasOption(kOptPicturesMirrorY));
  EXPECT_EQ(Vector().folder, folder.Path());
  // On the back screen the command does nothing.
  doc.cur.backScreen = 1;
  doc.OnImportFile(kCmdScanInput);
  EXPECT_EQ(host.files.size(), 1u);
  doc.cur.backScreen = 0;
}

// ---- the move-and-turn tool ----

class RefGroupToolTest : public ScanInputTest {
 protected:
  void SetUp() override {
    ScanInputTest::SetUp();
    group = NewRefGroup(doc.refGroups);
    group->chain = NewPolyline({{2000, 3000}, {4000, 3000}});
    doc.cur.lastMouse = {300, 300};
    doc.TrackCursor();
  }
  TRefGroup* group = nullptr;
};

TEST_F(RefGroupToolTest, ArrowsMoveAPixelEachAsOneStepAndEscEndsWithTheLowTone) {
  const int before = Snapshots();
  script.Key(W(), KeyLeft).Key(W(), KeyUp).Key(W(), KeyDelete).Key(W(), KeyEscape);
  doc.MoveRotateRefGroup(*group);
  // One pixel is 10 units at the round view.
  EXPECT_EQ(group->chain->points[0], (TPointF{1990, 3010}));
  EXPECT_EQ(Snapshots(), before + 2);
  EXPECT_EQ(Tones(80), 1);
  EXPECT_EQ(group->colour, 0x808080u) << "the group's own colour again";
  ASSERT_FALSE(shell.Pane(3).empty());
  EXPECT_EQ(shell.Pane(3).back(), LoadString(doc.lastPrompt)) << "the prompt as it was";
}

TEST_F(RefGroupToolTest, ACentreAndADirectionTurnTheGroup) {
  const int before = Snapshots();
  // Centre at pixel (200, 300) = world (2000, 3000); direction along +x; turned to +y.
  script.Click(W(), 'L', 200, 300)
      .Move(W(), 300, 300)
      .Click(W(), 'L', 300, 300)
      .Move(W(), 200, 200)
      .Press(W(), 'L', 200, 200)
      .Release(W(), 'L', 200, 200)
      .Click(W(), 'R', 400, 400);   // a right click without a pan ends the tool silently
  doc.MoveRotateRefGroup(*group);
  ExpectNear(group->chain->points[0], {2000, 3000}, 0.5f);
  ExpectNear(group->chain->points[1], {2000, 5000}, 0.5f);
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_EQ(Tones(80), 0);
}

TEST_F(RefGroupToolTest, TheRotateToolsShiftClickOnAGroupStartsIt) {
  Start(21);
  script.Click(W(), 'L', 300, 300, KeyStateShift).Key(W(), KeyRight).Key(W(), KeyEscape);
  Run();
  EXPECT_EQ(group->chain->points[0], (TPointF{2010, 3000}));
  EXPECT_EQ(Tones(80), 1);
}

}  // namespace

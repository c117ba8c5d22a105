// Scan input on scans drawn by ImageMagick: a traced scan into parts, loose lines, stitch
// marks or reference-line groups by layer and tracer mode, the numbered series side by side,
// the scan command's file dialog, and the move-and-turn tool of a reference-line group.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "geometry/chain.h"
#include "geometry/polygon.h"
#include "document/tvector.h"
#include "model/elements.h"
#include "model/line.h"
#include "model/pattern.h"
#include "platform/resources.h"
#include "shell/dlgprefile.h"
#include "tests/document/tool_fixture.h"
#include "tests/support/drawn_scan.h"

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

// The drawn pattern's 15 punched holes of 2.54 mm: larger than the standard "极大针径" of
// 2 mm they are inner lines of the part; with 3 mm they are its stitch marks. Its specks of
// dust of 0.5 to 0.8 mm are neither.
TEST_F(ScanInputTest, PunchedHolesBecomeStitchMarksUpToTheLargestSizeAndDustNever) {
  const drawn::TSheet sheet = drawn::Pattern();
  const std::string path = folder.File("pattern.bmp");
  ASSERT_TRUE(drawn::WriteScan(sheet, 200, path));
  for (float largest : {200.0f, 300.0f}) {
    SCOPED_TRACE(largest);
    Clear(doc.pattern);
    Vector().params.maxStitchSize = largest;
    ASSERT_EQ(doc.LoadScanFile(path), 1);
    ASSERT_EQ(Parts(doc), 4) << "the part, the zigzag, the ellipse and the crossing strokes";
    int marks = 0, inner = 0;
    for (const TPart* p = doc.pattern.first.next; p != nullptr; p = p->next) {
      marks += CountList(p->stitchMarks);
      inner += CountList(p->innerLines);
      for (const TDZ* m = p->stitchMarks; m != nullptr; m = m->next) EXPECT_NEAR(m->diameter, 254, 20);
    }
    // Inner lines besides the holes: the inside edges of the closed strokes and the edges
    // of the style line and the slot.
    EXPECT_EQ(marks, largest > 254 ? 15 : 0);
    EXPECT_EQ(inner - (largest > 254 ? 0 : 15), 5);
  }
}

// A drawing with more ink than the centre-line pass thins keeps its outline and says that
// its centre lines were left out; a drawing within the bound is thinned and says nothing.
// (The bound is about an A3 sheet at 300 dpi all black; here it is a sheet of 200 x 150.)
TEST_F(ScanInputTest, TooMuchInkForCentreLinesIsSaid) {
  const std::string path = Scan(folder, "black.bmp", "-draw 'rectangle 1,1 398,298'");
  Vector().mode = 1;
  struct TRestore {
    std::size_t bound = Vector().mostThinnedPixels;
    ~TRestore() { Vector().mostThinnedPixels = bound; }
  } restore;
  for (std::size_t bound : {std::size_t{30000}, std::size_t{200000}}) {
    SCOPED_TRACE(bound);
    Clear(doc.pattern);
    FreeRefGroupList(doc.refGroups);
    host.boxes.clear();
    Vector().mostThinnedPixels = bound;
    if (bound < 398 * 298) host.AnswerMessageBox(kIdOk);
    ASSERT_EQ(doc.LoadScanFile(path), 1);
    ASSERT_EQ(Parts(doc), 1) << "the sheet's outline";
    if (bound < 398 * 298) {
      ASSERT_EQ(host.boxes.size(), 1u);
      EXPECT_EQ(host.boxes[0].text, LoadString(33090));
      EXPECT_EQ(CountList(doc.refGroups), 0) << "no centre lines";
    } else {
      EXPECT_TRUE(host.boxes.empty());
      EXPECT_EQ(CountList(doc.refGroups), 1) << "the centre lines";
    }
  }
}

// The inside of a part traced in centre lines (style lines, an ellipse, a slot and the
// punched holes) is reference lines; a save with the program's defaults keeps them, and the
// file brings them back whole.
TEST_F(ScanInputTest, TracedReferenceLinesComeBackWithTheSavedPattern) {
  const std::string scan = folder.File("pattern.bmp");
  ASSERT_TRUE(drawn::WriteScan(drawn::Pattern(), 300, scan));
  Vector().mode = 1;
  ASSERT_EQ(doc.LoadScanFile(scan), 1);
  ASSERT_NE(doc.pattern.first.next, nullptr);
  ASSERT_NE(doc.refGroups, nullptr);
  struct TGroup {
    uint32_t colour;
    std::vector<std::vector<TPointF>> lines;
  };
  auto groups = [&] {
    std::vector<TGroup> out;
    for (const TRefGroup* g = doc.refGroups; g != nullptr; g = g->next) {
      out.push_back({g->colour, {}});
      for (const TPolyline* c = g->chain; c != nullptr; c = c->next) out.back().lines.push_back(c->points);
    }
    return out;
  };
  const std::vector<TGroup> traced = groups();

  const std::string path = folder.File("traced.XIE");
  ASSERT_EQ(doc.SaveXie(path, 0), 1);
  FreeRefGroupList(doc.refGroups);
  ASSERT_EQ(doc.OpenXie(path, 0), 1);
  const std::vector<TGroup> back = groups();
  ASSERT_EQ(back.size(), traced.size());
  for (std::size_t i = 0; i < traced.size(); ++i) {
    EXPECT_EQ(back[i].colour, traced[i].colour) << i;
    EXPECT_EQ(back[i].lines, traced[i].lines) << i;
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

// The headers of a 1-bit BMP of width x height pixels (40-byte info header, two-colour
// table) into a file whose size is what the headers say, its pixels left a hole of zeros.
void WriteBitmapHeaders(const std::string& path, std::uint32_t width, std::uint32_t height) {
  const std::uint64_t stride = (static_cast<std::uint64_t>(width) + 31) / 32 * 4;
  const std::uint64_t size = 62 + stride * height;
  std::vector<std::uint8_t> h(62, 0);
  auto put = [&](std::size_t at, std::uint32_t v, int n) {
    for (int k = 0; k < n; ++k) h[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
  };
  put(0, 0x4D42, 2);
  put(2, static_cast<std::uint32_t>(size), 4);
  put(10, 62, 4);
  put(14, 40, 4);
  put(18, width, 4);
  put(22, height, 4);
  put(26, 1, 2);
  put(28, 1, 2);
  put(58, 0xFFFFFF, 4);  // the second colour white
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(h.data()), 62);
  std::filesystem::resize_file(path, size);
}

// A file the scan input cannot take is named with the reason, with the refusal tone; a file
// of too many pixels is refused from its headers (its 250 MB of pixels are not read). A
// numbered scan that is not there is passed over in silence, one that is there is named.
TEST_F(ScanInputTest, ABitmapItCannotTakeIsNamedWithTheReason) {
  const std::string colour = folder.File("colour.bmp");
  const std::string cmd = "convert -size 40x30 xc:white -fill black -draw 'rectangle 5,5 30,20' -type truecolor BMP3:'" +
                          colour + "' 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string wide = folder.File("wide.bmp");
  WriteBitmapHeaders(wide, 2000000000u, 1);
  const std::string text = folder.File("text.bmp");
  std::ofstream(text) << "not a bitmap\n";
  const std::string good = Scan(folder, "sheet.bmp", kSheet);
  const struct {
    const char* name;
    std::string path;
    std::vector<std::string> why;
  } cases[] = {
      {"24 bits", colour, {"1 位", "24 位"}},
      {"two thousand million pixels in a row", wide, {"图象太大", "2000000000 × 1"}},
      {"not a bitmap", text, {"不是能读入的 BMP 位图"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(doc.LoadScanFile(good), 1);
    const std::size_t results = Vector().results.size();
    const int parts = Parts(doc);
    const int snapshots = Snapshots();
    host.boxes.clear();
    tones.tones.clear();
    host.AnswerMessageBox(kIdOk);
    EXPECT_EQ(doc.LoadScanFile(c.path), 0);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_NE(host.boxes[0].text.find(std::filesystem::path(c.path).filename().string()), std::string::npos)
        << host.boxes[0].text;
    for (const std::string& why : c.why) EXPECT_NE(host.boxes[0].text.find(why), std::string::npos) << host.boxes[0].text;
    EXPECT_EQ(Tones(500), 1);
    EXPECT_EQ(Parts(doc), parts);
    EXPECT_EQ(Vector().results.size(), results);
    EXPECT_EQ(Snapshots(), snapshots + 1);  // pushed all the same
  }
  // The series: 1.bmp is not there, 2.bmp is in colour.
  std::filesystem::copy_file(colour, folder.File("2.bmp"));
  host.boxes.clear();
  host.AnswerMessageBox(kIdOk);
  doc.LoadScanSeries('2', 1);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_NE(host.boxes[0].text.find("2.bmp"), std::string::npos) << host.boxes[0].text;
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

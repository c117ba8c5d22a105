// The import commands of the exchange files on both screens with their undo steps, and the
// DXF and wire-cut exports (the DXF output checked by ezdxf's auditor).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "document/globals.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "geometry/arcs.h"
#include "geometry/chain.h"
#include "geometry/font.h"
#include "geometry/list.h"
#include "geometry/measures.h"
#include "geometry/transform.h"
#include "io/datfile.h"
#include "io/dxffile.h"
#include "io/tdocfil.h"
#include "model/line.h"
#include "model/copy.h"
#include "model/pattern.h"
#include "platform/dialogs.h"
#include "platform/resources.h"
#include "resources/qolm_resources.h"
#include "shell/dlgprefile.h"
#include "tests/document/shell_recorder.h"
#include "tests/support/compare.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/platform/fakes.h"
#include "tests/support/platform/test_dialog_host.h"

namespace {

namespace fs = std::filesystem;

constexpr int kAccepted = 150;
constexpr int kRefused = 500;

std::string Fixture(const std::string& name) { return std::string(QOLM_TEST_DATA) + "/dxf/" + name; }

std::string TestFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string("qolm-import-") + info->test_suite_name() + "-" + info->name() + "-" +
                     std::to_string(getpid());
  for (char& c : name)
    if (c == '/') c = '_';
  const fs::path p = fs::temp_directory_path() / name;
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string() + "/";
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

int Count(const TPolyline* chain) {
  int n = 0;
  for (; chain != nullptr; chain = chain->next) ++n;
  return n;
}

class ImportTest : public ::testing::Test {
 protected:
  ImportTest() : dir(TestFolder()), font_(std::string(QOLM_SOURCE_DIR) + "/resources/data/"), fontScope_(font_),
                 previousResources_(SetResources(&QolmResources())) {
    TDat& dat = Dat();
    dat.folders[kFolderData] = dir;
    dat.optionFlags &= ~(kOptDefaultFolders | kOptCorrectDxf);
    dat.dxfUnit = 0;
    doc.picks = doc.front.picks.data();
    // As at start: the ring holds the empty pattern.
    doc.RestartUndoRing();
    // Size 23.5 is the current size: files NNN = 235.
    TSizeSeries& s = doc.pattern.series;
    s.base = s.smallest = 225;
    s.largest = 245;
    s.step = 10;
    s.count = 3;
    s.current = 1;
  }
  ~ImportTest() override {
    SetResources(previousResources_);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  int Tones(int frequency) const {
    int n = 0;
    for (const auto& [f, ms] : tones.tones) n += f == frequency;
    return n;
  }
  PLTC& Page() { return doc.pages[0]; }
  std::vector<TPointF> PagePoints() {
    std::vector<TPointF> v;
    for (const TOutNode* n = Page().paths; n != nullptr; n = n->next) v.insert(v.end(), n->points.begin(), n->points.end());
    return v;
  }
  int InnerLines() const {
    int n = 0;
    for (const TLine* l = doc.pattern.first.innerLines; l != nullptr; l = l->next) ++n;
    return n;
  }
  void Import(int command, const std::string& path) {
    host.AnswerFileDialog(path);
    doc.OnImportFile(command);
  }

  TTestDialogHost host;
  TShellRecorder shell;
  TToneRecorder tones;
  TDocApp doc;
  std::string dir;

 private:
  TFont font_;
  FontScope fontScope_;
  const TResourceSet* previousResources_;
};

// ---- DXF onto the screens ----

TEST_F(ImportTest, DxfOnTheFrontScreenIsOneReferenceGroupThatOneUndoTakesOut) {
  host.AnswerMessageBox(kIdOk);
  Import(kCmdImportDxf, Fixture("r2000_lf.dxf"));
  ASSERT_EQ(host.files.size(), 1u);
  // What was read is kept; one box says what was left out.
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "以下图形没有转入：LWPOLYLINE 1 个，CIRCLE 1 个。");
  EXPECT_EQ(host.boxes[0].icon, BoxIconInformation);
  EXPECT_EQ(Tones(kRefused), 0);
  EXPECT_EQ(Dat().folders[kFolderDxf], Fixture(""));
  ASSERT_NE(doc.refGroups, nullptr);
  EXPECT_EQ(doc.refGroups->next, nullptr);
  EXPECT_EQ(doc.refGroups->colour, 0x808080u);
  TPolyline* direct = doc.ReadDxfFile(Fixture("r2000_lf.dxf"));
  EXPECT_EQ(Count(doc.refGroups->chain), Count(direct));
  FreeChain(direct);
  EXPECT_EQ(doc.pattern.modified, 1);

  doc.UndoFrontScreen();
  EXPECT_EQ(doc.refGroups, nullptr);
  doc.RedoFrontScreen();
  ASSERT_NE(doc.refGroups, nullptr);
  EXPECT_GT(Count(doc.refGroups->chain), 8);

  // A second drawing is a group of its own behind the first.
  host.AnswerMessageBox(kIdOk);
  Import(kCmdImportDxf, Fixture("r12_crlf.dxf"));
  ASSERT_NE(doc.refGroups->next, nullptr);
  doc.UndoFrontScreen();
  EXPECT_EQ(doc.refGroups->next, nullptr);
}

TEST_F(ImportTest, FilesTheDxfImportDoesNotTakeChangeNothingAndSayWhy) {
  WriteText(dir + "a.txt", "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 11\n1\n  0\nENDSEC\n");
  Import(kCmdImportDxf, dir + "a.txt");        // not a DXF by its name
  Import(kCmdImportDxf, dir + "missing.dxf");  // not there
  EXPECT_TRUE(host.boxes.empty());
  // Each refused file: one warning naming the file and why, and nothing changed.
  const std::string entities = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nLINE\r\n";
  const struct {
    const char* name;
    std::string text;
    const char* why;
    int refusedTones;
  } rows[] = {
      {"empty.dxf", "  0\nEOF\n", "没有可以转入的图形", 0},
      {"comma.DXF", "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n1,5\n  0\nENDSEC\n", "第 8 行应当是数字：“1,5”", 1},
      {"code.dxf", entities + "ten\r\n1\r\n", "第 7 行应当是组码（整数）：“ten”", 1},
      {"huge.dxf", entities + " 20\r\n1e30\r\n", "第 8 行的数值太大", 1},
      {"cr.dxf", "  0\rSECTION\r  2\rENTITIES\r  0\rLINE\r 10\r1\r 20\r1\r 11\r5\r 21\r5\r  0\rENDSEC\r  0\rEOF\r",
       "回车符（CR）", 0},
      {"noise.dxf", std::string("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR", 16), "组码", 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    WriteText(dir + row.name, row.text);
    tones.tones.clear();
    host.boxes.clear();
    host.AnswerMessageBox(kIdOk);
    Import(kCmdImportDxf, dir + row.name);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_NE(host.boxes[0].text.find(dir + row.name), std::string::npos) << host.boxes[0].text;
    EXPECT_NE(host.boxes[0].text.find(row.why), std::string::npos) << host.boxes[0].text;
    EXPECT_EQ(Tones(kRefused), row.refusedTones);
    EXPECT_EQ(doc.refGroups, nullptr);
    EXPECT_EQ(doc.pattern.modified, 0);
  }
  // On the back screen the page keeps its paths and its ring.
  doc.cur.backScreen = 1;
  const TPageSnapshot* current = Page().current;
  const TPageSnapshot* writeCursor = Page().writeCursor;
  host.AnswerMessageBox(kIdOk);
  Import(kCmdImportDxf, dir + "comma.DXF");
  EXPECT_EQ(Page().paths, nullptr);
  EXPECT_EQ(Page().current, current);
  EXPECT_EQ(Page().writeCursor, writeCursor);
}

TEST_F(ImportTest, DxfOnTheBackScreenIsOutlinePathsThatOnePageUndoTakesOut) {
  doc.cur.backScreen = 1;
  host.AnswerMessageBox(kIdOk);
  Import(kCmdImportDxf, Fixture("r12_lf.dxf"));
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "以下图形没有转入：CIRCLE 1 个。");
  TPolyline* direct = doc.ReadDxfFile(Fixture("r12_lf.dxf"));
  ASSERT_NE(Page().paths, nullptr);
  EXPECT_EQ(CountOutNodes(Page().paths), Count(direct));
  const TPolyline* p = direct;
  for (const TOutNode* n = Page().paths; n != nullptr && p != nullptr; n = n->next, p = p->next) {
    EXPECT_EQ(n->flags, static_cast<uint32_t>(kOutKindOutline));
    EXPECT_EQ(n->itemId, 0);
    EXPECT_EQ(n->points, p->points);
  }
  FreeChain(direct);
  EXPECT_EQ(doc.refGroups, nullptr);  // nothing on the front screen
  EXPECT_EQ(Page().modified, 1);

  doc.UndoBackScreen();
  EXPECT_EQ(Page().paths, nullptr);
  EXPECT_EQ(Page().modified, 0);
  doc.RedoBackScreen();
  const std::vector<TPointF> imported = PagePoints();
  EXPECT_FALSE(imported.empty());

  // Onto a page with paths: behind them, and undone alone.
  host.AnswerMessageBox(kIdOk);
  Import(kCmdImportDxf, Fixture("r12_crlf.dxf"));
  EXPECT_EQ(PagePoints().size(), 2 * imported.size());
  doc.UndoBackScreen();
  EXPECT_EQ(PagePoints(), imported);
}

// A drawing whose circles are closed by LINEs of one point: none of them becomes a path of
// the page, and the box counts them with what was not read; texts in UTF-8 come in, and
// the box counts the characters GBK lacks.
TEST_F(ImportTest, DxfImportLeavesOutPathsOfOnePointAndTellsOfLostCharacters) {
  doc.cur.backScreen = 1;
  host.AnswerMessageBox(kIdOk);
  Import(kCmdImportDxf, Fixture("one_point_paths.dxf"));
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "以下图形没有转入：LINE（只有一个点） 3 个，POLYLINE（只有一个点） 1 个。");
  ASSERT_NE(Page().paths, nullptr);
  EXPECT_EQ(CountOutNodes(Page().paths), 1);
  for (const TOutNode* n = Page().paths; n != nullptr; n = n->next) EXPECT_GE(n->points.size(), 2u);

  host.boxes.clear();
  host.AnswerMessageBox(kIdOk);
  Import(kCmdImportDxf, Fixture("texts_r2007.dxf"));
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "文字中有 2 个字符不在 GBK 字符集中，没有转入。");
  EXPECT_GT(CountOutNodes(Page().paths), 1);

  // "Café ー € 5": characters GBK holds that the stroke font does not draw are told in the
  // same box; an R12 drawing of ANSI_1252 tells both kinds.
  for (const auto& [file, says] :
       {std::pair{"texts_undrawn_r2007.dxf", "文字中有 3 个字符字库里没有，没有转入。"},
        std::pair{"codepage_ansi_1252.dxf", "文字中有 4 个字符没有转入：1 个不在 GBK 字符集中，3 个字库里没有。"}}) {
    host.boxes.clear();
    host.AnswerMessageBox(kIdOk);
    const int before = CountOutNodes(Page().paths);
    Import(kCmdImportDxf, Fixture(file));
    ASSERT_EQ(host.boxes.size(), 1u) << file;
    EXPECT_EQ(host.boxes[0].text, says);
    EXPECT_GT(CountOutNodes(Page().paths), before) << file;
  }
}

// A pattern exchange file keeps every piece in a block: through the command each piece
// comes in where it lies, as paths of the page.
TEST_F(ImportTest, PiecesInBlocksComeInWhereTheyLie) {
  doc.cur.backScreen = 1;
  Import(kCmdImportDxf, Fixture("pieces_in_blocks.dxf"));
  EXPECT_TRUE(host.boxes.empty());
  std::vector<std::vector<TPointF>> outlines;
  for (const TOutNode* n = Page().paths; n != nullptr; n = n->next)
    if (n->points.size() >= 4 && n->points.front() == n->points.back() && n->points[1].y == n->points[0].y)
      outlines.push_back(n->points);
  ASSERT_EQ(outlines.size(), 3u);
  const float firstX[] = {0, 15000, 30000};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(outlines[k][0].x, firstX[k], 0.05f) << k;
    EXPECT_NEAR(outlines[k][0].y, 0, 0.05f) << k;
  }
}

// What the DXF import tells: the reason for a file it refuses (a binary DXF, a block that
// inserts itself, a section inside another, a file over the size it reads, each with the
// refusal tone; nothing to import and what the file holds) and a header unit that is not
// the chosen one; the chosen unit is kept.
TEST_F(ImportTest, DxfImportTellsWhatItDidNotTakeAndWhy) {
  const std::string header = "  0\nSECTION\n  2\nHEADER\n  9\n$INSUNITS\n 70\n1\n  0\nENDSEC\n";
  const std::string line = "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n0\n 20\n0\n 11\n1\n 21\n0\n  0\nENDSEC\n  0\nEOF\n";
  WriteText(dir + "inches.dxf", header + line);
  WriteText(dir + "shapes.dxf", "  0\nSECTION\n  2\nENTITIES\n  0\nLWPOLYLINE\n 90\n1\n  0\nCIRCLE\n 40\n1\n  0\nCIRCLE\n"
                                " 40\n2\n  0\nENDSEC\n  0\nEOF\n");
  WriteText(dir + "self.dxf", "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  2\nLOOP\n  0\nINSERT\n  2\nLOOP\n  0\nENDBLK\n"
                              "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n  0\nINSERT\n  2\nLOOP\n  0\nENDSEC\n");
  {
    std::ofstream(dir + "huge.dxf") << "  0\nEOF\n";
    fs::resize_file(dir + "huge.dxf", kMaxExchangeFileBytes + 1);  // sparse: nothing is written
  }
  const struct {
    const char* name;
    std::string file;
    const char* says;
    int refusedTones;
  } rows[] = {
      {"binary", Fixture("binary_r12.dxf"), "二进制 DXF", 1},
      {"a block inserting itself", dir + "self.dxf", "块“LOOP”插入了它自己", 1},
      {"a BLOCKS section inside ENTITIES", Fixture("blocks_inside_entities.dxf"),
       "第 962 行的“SECTION”不在它该在的地方", 1},
      {"too large", dir + "huge.dxf", "文件超过 64 MB，太大了，读不进来。", 1},
      {"nothing to import",
       dir + "shapes.dxf", "文件里没有可以转入的图形（LINE、ARC、POLYLINE、TEXT、MTEXT，或 INSERT 放置的块中的这些图形）；"
                          "文件里有：LWPOLYLINE 1 个，CIRCLE 2 个。", 0},
      // ARCs of radius 0 and -1: each the one point at its centre.
      {"only arcs of no radius", Fixture("no_radius_arcs.dxf"), "文件里有：ARC（只有一个点） 2 个。", 0},
      // One TEXT "한국" of a UTF-8 drawing: what became of its characters is told too.
      {"only characters GBK cannot hold", Fixture("texts_all_lost_r2007.dxf"),
       "文件里没有可以转入的图形（LINE、ARC、POLYLINE、TEXT、MTEXT，或 INSERT 放置的块中的这些图形）。\n"
       "文字中有 2 个字符不在 GBK 字符集中，没有转入。", 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    host.boxes.clear();
    tones.tones.clear();
    host.AnswerMessageBox(kIdOk);
    Import(kCmdImportDxf, r.file);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_NE(host.boxes[0].text.find(r.says), std::string::npos) << host.boxes[0].text;
    EXPECT_EQ(Tones(kRefused), r.refusedTones);
    EXPECT_EQ(doc.refGroups, nullptr);
  }

  // A drawing in inches read in millimetres, as chosen: imported, and the box says so.
  host.boxes.clear();
  host.AnswerMessageBox(kIdOk);
  Import(kCmdImportDxf, dir + "inches.dxf");
  ASSERT_NE(doc.refGroups, nullptr);
  EXPECT_EQ(doc.refGroups->chain->points[1].x, 100);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "文件注明的单位是英寸，与所选的导入单位（毫米）不同；图形已按毫米转入。");
  // Chosen in inches: nothing to tell. A file without $INSUNITS: nothing either.
  Dat().dxfUnit = 2;
  host.boxes.clear();
  Import(kCmdImportDxf, dir + "inches.dxf");
  WriteText(dir + "plain.dxf", line);
  Import(kCmdImportDxf, dir + "plain.dxf");
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(doc.refGroups->next->chain->points[1].x, 2540);
}

// ---- DXF export ----

// The exported file as ezdxf reads it, or a skip when ezdxf is missing outside `make test`.
struct TEzdxfView {
  bool ran = false;
  int errors = -1;
  std::vector<double> extents;
  int insUnits = -1, measurement = -1;
  std::vector<std::vector<double>> polylines, lines;
  int others = 0;
};

TEzdxfView ReadWithEzdxf(const std::string& path) {
  TEzdxfView view;
  const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  const std::string out = path + ".ezdxf";
  const std::string command = python + " " + Fixture("check_export.py") + " '" + path + "' > '" + out + "' 2>&1";
  const int status = std::system(command.c_str());
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 3) return view;
  view.ran = true;
  std::istringstream in(FileText(out));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    std::vector<double> values;
    for (double v; words >> v;) values.push_back(v);
    if (kind == "errors") view.errors = static_cast<int>(values.at(0));
    else if (kind == "extmin" || kind == "extmax") view.extents.insert(view.extents.end(), values.begin(), values.end());
    else if (kind == "insunits") view.insUnits = static_cast<int>(values.at(0));
    else if (kind == "measurement") view.measurement = static_cast<int>(values.at(0));
    else if (kind == "POLYLINE") view.polylines.push_back(values);
    else if (kind == "LINE") view.lines.push_back(values);
    else ++view.others;
  }
  return view;
}

TEST_F(ImportTest, DxfExportsAreReadByEzdxfWithoutErrorsAndAgreeWithThePage) {
  NewOutNode(Page().paths, std::vector<TPointF>{{123.45f, -6789.01f}, {5000, 250.5f}, {4321, 9876.54f}}, kOutKindOutline, 1);
  NewOutNode(Page().paths, std::vector<TPointF>{{-2500, 100}, {-2400, 300}}, kOutKindInner | kOutNotDrawn, 1);
  NewOutNode(Page().paths, std::vector<TPointF>{{99999, 99999}, {99998, 99999}}, kOutKindOutline | kOutHidden, 2);
  // A whole circle, 40 mm across: every point goes out, the last on the first.
  std::vector<TPointF> circle;
  EllipsePolygon(circle, 4000, 4000);
  MovePoints(circle, 1000, 1000);
  NewOutNode(Page().paths, circle, kOutKindOutline, 3);
  doc.cur.backScreen = 1;
  fs::create_directories(dir + "DXF");
  const std::string file = dir + "DXF/235.DXF";
  for (bool lineForm : {false, true}) {
    if (lineForm) {
      host.AnswerMessageBox(kIdYes);  // the first export's file is there
      doc.ExportDxfLines();
    } else {
      doc.ExportDxfPolylines();
    }
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(FileText(file), lineForm ? WriteDxfLines(Page().paths) : WriteDxfPolylines(Page().paths));
    const TEzdxfView view = ReadWithEzdxf(file);
    if (!view.ran) {
      if (std::getenv("QOLM_MAKE_TEST") != nullptr) FAIL() << "ezdxf is missing: `make deps` installs python3-ezdxf";
      GTEST_SKIP() << "python3-ezdxf is not installed: the export is not checked by ezdxf";
    }
    EXPECT_EQ(view.errors, 0);
    EXPECT_EQ(view.others, 0);
    // Named millimetres, metric: no reader takes its own default unit.
    EXPECT_EQ(view.insUnits, 4);
    EXPECT_EQ(view.measurement, 1);
    // The extents: every path but the hidden one, in millimetres.
    const std::vector<double> extents = {-25.0, -67.8901, 50.0, 98.7654};
    ASSERT_EQ(view.extents.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(view.extents[i], extents[i], 0.001) << i;
    // The entities: every path as a polyline, or every segment of the drawn paths as a line.
    std::vector<std::vector<double>> expected;
    for (const TOutNode* n = Page().paths; n != nullptr; n = n->next) {
      if (!lineForm) {
        std::vector<double> v;
        for (TPointF p : n->points) v.insert(v.end(), {p.x / 100.0, p.y / 100.0});
        expected.push_back(v);
      } else if ((n->flags & kOutNotDrawn) == 0) {
        for (std::size_t i = 1; i < n->points.size(); ++i)
          expected.push_back({n->points[i - 1].x / 100.0, n->points[i - 1].y / 100.0, n->points[i].x / 100.0,
                              n->points[i].y / 100.0});
      }
    }
    const auto& got = lineForm ? view.lines : view.polylines;
    EXPECT_TRUE((lineForm ? view.polylines : view.lines).empty());
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i].size(), expected[i].size());
      for (std::size_t k = 0; k < got[i].size(); ++k) EXPECT_NEAR(got[i][k], expected[i][k], 0.001);
    }
  }
  EXPECT_EQ(Tones(kAccepted), 2);
}

// The export's "DXF" folder is the import's "dxf" folder when that is there (one folder, as
// on a case-blind system), and the prompt pane says where the file went.
TEST_F(ImportTest, DxfExportWritesIntoTheImportFolderAndSaysWhere) {
  NewOutNode(Page().paths, std::vector<TPointF>{{0, 0}, {100, 0}}, kOutKindOutline, 1);
  doc.cur.backScreen = 1;
  fs::create_directories(dir + "dxf");
  doc.ExportDxfPolylines();
  EXPECT_TRUE(fs::exists(dir + "dxf/235.DXF"));
  EXPECT_FALSE(fs::exists(dir + "DXF"));
  EXPECT_EQ(shell.Pane(3).back(), "已保存到 " + dir + "dxf/235.DXF");
  EXPECT_EQ(Tones(kAccepted), 1);
}

// A file of that name is there (in the folder the export writes to, whatever its case):
// the export asks as the wire-cut export does; No keeps the file, Yes replaces it.
TEST_F(ImportTest, DxfExportAsksBeforeReplacingAFile) {
  NewOutNode(Page().paths, std::vector<TPointF>{{0, 0}, {100, 0}}, kOutKindOutline, 1);
  doc.cur.backScreen = 1;
  fs::create_directories(dir + "dxf");
  WriteText(dir + "dxf/235.DXF", "kept");
  host.AnswerMessageBox(kIdNo);
  doc.ExportDxfPolylines();
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "复盖已有文件？");
  EXPECT_EQ(FileText(dir + "dxf/235.DXF"), "kept");
  EXPECT_TRUE(tones.tones.empty());
  host.AnswerMessageBox(kIdYes);
  doc.ExportDxfLines();
  ASSERT_EQ(host.boxes.size(), 2u);
  EXPECT_NE(FileText(dir + "dxf/235.DXF").find("LINE"), std::string::npos);
  EXPECT_EQ(Tones(kAccepted), 1);
}

TEST_F(ImportTest, DxfExportWritesNothingForAnEmptyPageAndTellsWhenItCannotWrite) {
  doc.cur.backScreen = 1;
  doc.ExportDxfPolylines();
  EXPECT_TRUE(tones.tones.empty());
  NewOutNode(Page().paths, std::vector<TPointF>{{0, 0}, {100, 0}}, kOutKindOutline, 1);
  host.AnswerMessageBox(kIdOk);
  doc.ExportDxfLines();  // no "DXF" folder: the system makes none
  EXPECT_EQ(Tones(kRefused), 1);
  EXPECT_EQ(host.boxes.size(), 1u);
  EXPECT_FALSE(fs::exists(dir + "DXF"));
}

// ---- USM3 and wire-cut ----

TEST_F(ImportTest, Usm3AndWireCutLinesJoinTheLooseLinesAsOneUndoStep) {
  WriteText(dir + "a.3T2", "\"<<LINES>>\"\r\n2\r\n3\r\n0,0\r\n10,5\r\n20,0\r\n2\r\n0,0\r\n0,10\r\n");
  WriteText(dir + "b.DAT", "L  1 = 0,0,10,0\r\nA  1 = 0,0,10,0,0,10,N\r\n");
  Import(kCmdImportUsm3, dir + "a.3T2");
  ASSERT_EQ(InnerLines(), 2);
  for (const TLine* l = doc.pattern.first.innerLines; l != nullptr; l = l->next) EXPECT_GE(l->points.size(), 2u);
  EXPECT_EQ(doc.pattern.modified, 1);

  // On the back screen the wire-cut lines still go to the front screen's pattern.
  doc.cur.backScreen = 1;
  Import(kCmdImportWireCut, dir + "b.DAT");
  ASSERT_EQ(InnerLines(), 4);
  const TLine* arc = doc.pattern.first.innerLines->next->next->next;
  EXPECT_EQ(arc->flags, kDatArcFlags);
  EXPECT_FALSE(arc->points.empty());
  doc.cur.backScreen = 0;
  doc.UndoFrontScreen();
  EXPECT_EQ(InnerLines(), 2);
  doc.UndoFrontScreen();
  EXPECT_EQ(InnerLines(), 0);

  // USM3 is a front-screen command; a damaged file is refused whole.
  doc.cur.backScreen = 1;
  doc.OnImportFile(kCmdImportUsm3);
  EXPECT_EQ(host.files.size(), 2u);
  doc.cur.backScreen = 0;
  WriteText(dir + "bad.3T2", "\"<<LINES>>\"\n1\n2\n0,0\nx,1\n");
  host.AnswerMessageBox(kIdOk);
  Import(kCmdImportUsm3, dir + "bad.3T2");
  EXPECT_EQ(Tones(kRefused), 1);
  EXPECT_EQ(InnerLines(), 0);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_NE(host.boxes[0].text.find("已损坏"), std::string::npos);
  // A wire-cut file whose lines end in CR alone reads as nothing: the warning says so.
  WriteText(dir + "cr.DAT", "L  1 = 0,0,10,0\rL  2 = 10,0,10,10\r");
  host.AnswerMessageBox(kIdOk);
  Import(kCmdImportWireCut, dir + "cr.DAT");
  EXPECT_EQ(InnerLines(), 0);
  ASSERT_EQ(host.boxes.size(), 2u);
  EXPECT_NE(host.boxes[1].text.find("回车符（CR）"), std::string::npos);
}

TEST_F(ImportTest, AWireCutCircleGoesBackOutWholeAsTwoHalves) {
  // A circle of radius 10 mm about (5, 5) mm, clockwise, as a centre arc of the loose lines.
  WriteText(dir + "c.DAT", "A  1 = 5,5,15,5,15,5,S\r\n");
  Import(kCmdImportWireCut, dir + "c.DAT");
  ASSERT_EQ(InnerLines(), 1);
  doc.ExportDatArcsOfSizes(true);
  const std::string text = FileText(dir + "225.dat");  // the base size
  EXPECT_EQ(text,
            "A  1 =     5.00000,    5.00000,   15.00000,    5.00000,   -5.00000,    5.00000,S\r\n"
            "A  2 =     5.00000,    5.00000,   -5.00000,    5.00000,   15.00000,    5.00000,S\r\n");
  // Read back, the two halves go all round: points at every side of the centre.
  TLine* back = nullptr;
  ASSERT_EQ(ReadDat(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), back), TExchangeRead::kRead);
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  for (TLine* l = back; l != nullptr; l = l->next) {
    Regenerate(*l);
    for (TPointF p : l->points) {
      EXPECT_NEAR(Distance(p, {500, 500}), 1000, 1);
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
  }
  FreeLineList(back);
  EXPECT_NEAR(x0, -500, 1);
  EXPECT_NEAR(x1, 1500, 1);
  EXPECT_NEAR(y0, -500, 1);
  EXPECT_NEAR(y1, 1500, 1);
}

// One range for the imports and the pattern file: what an import takes, up to the range's
// edges, saves and opens again equal; a coordinate a hundredth of a millimetre beyond (the
// 31-byte USM3 and 55-byte wire-cut files) or a control point an import would make beyond
// (a circle's radius, an arc's middle) refuses the file with the reason, adding nothing.
TEST_F(ImportTest, ImportsTakeWhatThePatternFileHoldsAndSayWhyTheyRefuseMore) {
  struct TRow {
    const char* what;
    int command;
    const char* name;
    std::string text;
    bool taken;
  };
  const TRow rows[] = {
      {"USM3 at the edges", kCmdImportUsm3, "edge.3T2", "\"<<LINES>>\"\n1\n3\n-10000,10000\n10000,-10000\n0,0\n", true},
      {"wire-cut at the edges", kCmdImportWireCut, "edge.DAT",
       "L  1 = -10000.00000, -10000.00000, 10000.00000, 10000.00000\r\n"
       "A  1 = 0.00000, 0.00000, 10000.00000, 0.00000, 0.00000, 10000.00000,N\r\n", true},
      {"USM3 of 31 bytes", kCmdImportUsm3, "far.3T2", "\"<<LINES>>\"\n1\n2\n0,0\n10000.01,0\n", false},
      {"wire-cut of 55 bytes", kCmdImportWireCut, "far.DAT", "L  1 =     0.00000,    0.00000,10000.01000,    0.00000\n",
       false},
      {"a circle's radius", kCmdImportWireCut, "circle.DAT", "A  1 = -9000,0,9000,0,9000,0,N\r\n", false},
      {"an arc's middle", kCmdImportWireCut, "bulge.DAT", "A  1 = 0,9000,5000,9000,-5000,9000,N\r\n", false},
  };
  ASSERT_EQ(std::string(rows[2].text).size(), 31u);
  ASSERT_EQ(std::string(rows[3].text).size(), 55u);
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.what);
    doc.ClearPatternState(nullptr);
    doc.RestartUndoRing();
    host.boxes.clear();
    tones.tones.clear();
    WriteText(dir + r.name, r.text);
    if (!r.taken) host.AnswerMessageBox(kIdOk);
    Import(r.command, dir + r.name);
    if (!r.taken) {
      EXPECT_EQ(InnerLines(), 0);
      EXPECT_EQ(Tones(kRefused), 1);
      ASSERT_EQ(host.boxes.size(), 1u);
      EXPECT_NE(host.boxes[0].text.find("米范围"), std::string::npos) << host.boxes[0].text;
      continue;
    }
    ASSERT_GE(InnerLines(), 1);
    EXPECT_TRUE(host.boxes.empty());
    const std::string saved = dir + "saved.xie";
    ASSERT_EQ(doc.SaveXie(saved, 0), 1);
    TPattern before;
    CopyFrom(before, doc.pattern);
    ASSERT_EQ(doc.OpenXie(saved, 0), 1);
    TCompareOptions opts;
    opts.skipModified = opts.skipComputed = true;
    EXPECT_TRUE(PatternsEqual(before, doc.pattern, opts));
    Clear(before);
  }
}

// Parts laid side by side past the range: the save says why and writes nothing, and the
// pattern stays as it was.
TEST_F(ImportTest, APatternBeyondTheRangeIsNotSavedAndTheUserIsTold) {
  PatternBuilder b(doc.pattern);
  for (int i = 0; i < 401; ++i) {
    const float x = 2500.0f * static_cast<float>(i);
    b.Part(0).Line({{x, 0}, {x + 2000, 0}, {x + 2000, 1000}});
  }
  doc.pattern.modified = 1;
  const std::string path = dir + "wide.xie";
  host.AnswerMessageBox(kIdOk);
  EXPECT_EQ(doc.SaveXie(path, 0), 0);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(Tones(kRefused), 1);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_NE(host.boxes[0].text.find("米的范围"), std::string::npos) << host.boxes[0].text;
  EXPECT_EQ(doc.pattern.modified, 1);
  EXPECT_EQ(ListLength(doc.pattern.first.next), 401u);
}

TEST_F(ImportTest, WireCutArcExportWritesEverySizeAndAsksBeforeReplacing) {
  PatternBuilder(doc.pattern).Part(0).Line({{0, 0}, {1000, 0}}).Line({{1000, 0}, {1000, 800}});
  for (TLine* l = doc.pattern.first.next->outlineLines; l != nullptr; l = l->next) {
    l->SetCurveType(4);
    Regenerate(*l);
  }
  doc.ExportDatArcsOfSizes(true);
  // No graded copies: only the base size's file holds records; the others stay empty.
  EXPECT_EQ(FileText(dir + "225.dat"),
            "L  1 =     0.00000,    0.00000,   10.00000,    0.00000\r\n"
            "L  2 =    10.00000,    0.00000,   10.00000,    8.00000\r\n");
  EXPECT_EQ(FileText(dir + "235.dat"), "");
  EXPECT_EQ(FileText(dir + "245.dat"), "");
  EXPECT_EQ(Tones(kAccepted), 3);

  // Files that exist: one question for the command; No writes nothing.
  WriteText(dir + "235.dat", "kept");
  host.AnswerMessageBox(kIdNo);
  doc.ExportDatArcsOfSizes(false);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "复盖已有文件？");
  EXPECT_EQ(FileText(dir + "235.dat"), "kept");

  // The page's paths as lines: one record per segment, numbered from 1.
  doc.cur.backScreen = 1;
  NewOutNode(Page().paths, std::vector<TPointF>{{0, 0}, {100, 0}, {100, 100}}, kOutKindOutline, 1);
  NewOutNode(Page().paths, std::vector<TPointF>{{0, 0}, {0, 50}}, kOutKindOutline | kOutHidden, 1);
  host.AnswerMessageBox(kIdYes);
  doc.ExportDatLines();
  EXPECT_EQ(FileText(dir + "235.dat"),
            "L  1 =     0.00000,    0.00000,    1.00000,    0.00000\r\n"
            "L  2 =     1.00000,    0.00000,    1.00000,    1.00000\r\n"
            "L  3 =     0.00000,    0.00000,    0.00000,    0.50000\r\n");
}

}  // namespace

// The print command on a PDF printer, read back with poppler: the page at true size and
// through its calibration, a large sheet in tiles, what stays off the paper, the refusals
// and Esc, and the cut that follows a print.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/measures.h"
#include "geometry/polygon.h"
#include "model/grade.h"
#include "output/tdocplot.h"
#include "output/tdocplot_print.h"
#include "platform/feedback.h"
#include "platform/system.h"
#include "tests/document/output_wait.h"
#include "tests/document/tool_fixture.h"
#include "tests/support/pattern_builder.h"

namespace {

bool Exists(const std::string& path) { return std::ifstream(path).good(); }

int PdfPages(const std::string& pdf) {
  std::smatch m;
  const std::string info = CommandOutput("pdfinfo '" + pdf + "' 2>&1");
  return std::regex_search(info, m, std::regex("Pages: +([0-9]+)")) ? std::stoi(m[1]) : -1;
}

// One stroked path of a printed page: its points in mm from the paper's top left corner
// and its colour as 0x00BBGGRR.
struct TStroke {
  std::vector<TPointF> points;
  TColour colour = 0;
  float Left() const { return Extreme([](TPointF p) { return p.x; }, true); }
  float Right() const { return Extreme([](TPointF p) { return p.x; }, false); }
  float Top() const { return Extreme([](TPointF p) { return p.y; }, true); }
  float Bottom() const { return Extreme([](TPointF p) { return p.y; }, false); }
  template <class F>
  float Extreme(F f, bool least) const {
    float v = f(points.front());
    for (TPointF p : points) v = least ? std::min(v, f(p)) : std::max(v, f(p));
    return v;
  }
};

// The strokes of one page of the PDF, from poppler's SVG rendering of its vector content
// (absolute path commands, each path with its own transform matrix to points).
std::vector<TStroke> Strokes(const std::string& pdf, int page) {
  const std::string svg = pdf + "." + std::to_string(page) + ".svg";
  CommandOutput("pdftocairo -svg -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf + "' '" + svg + "'");
  std::ifstream in(svg);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<TStroke> out;
  const std::regex element("<path([^>]*)/>");
  const std::regex strokeRgb("stroke(?:=\"|:)rgb\\(([0-9.]+)%, ?([0-9.]+)%, ?([0-9.]+)%\\)");
  const std::regex data(" d=\"([^\"]*)\"");
  const std::regex matrix("transform=\"matrix\\(([^)]*)\\)\"");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), element); it != std::sregex_iterator(); ++it) {
    const std::string attrs = (*it)[1];
    std::smatch c, d, t;
    if (!std::regex_search(attrs, c, strokeRgb) || !std::regex_search(attrs, d, data)) continue;
    double m[6] = {1, 0, 0, 1, 0, 0};
    if (std::regex_search(attrs, t, matrix)) {
      std::string ms = t[1];
      for (char& ch : ms)
        if (ch == ',') ch = ' ';
      std::sscanf(ms.c_str(), "%lf %lf %lf %lf %lf %lf", &m[0], &m[1], &m[2], &m[3], &m[4], &m[5]);
    }
    TStroke s;
    auto byte = [&](int i) { return static_cast<int>(std::lround(std::stod(c[i]) * 2.55)); };
    s.colour = MakeColour(byte(1), byte(2), byte(3));
    std::string ds = d[1];
    for (char& ch : ds)
      if (ch == ',') ch = ' ';
    std::istringstream tokens(ds);
    std::string tok;
    while (tokens >> tok) {
      if (tok == "M" || tok == "L") continue;
      if (tok == "Z") {
        s.points.push_back(s.points.front());
        continue;
      }
      std::string ytok;
      tokens >> ytok;
      const double x = std::stod(tok), y = std::stod(ytok);
      const double px = m[0] * x + m[2] * y + m[4], py = m[1] * x + m[3] * y + m[5];
      s.points.push_back({static_cast<float>(px * 25.4 / 72), static_cast<float>(py * 25.4 / 72)});
    }
    if (!s.points.empty()) out.push_back(std::move(s));
  }
  return out;
}

class PagePrint : public TCanvasDocTest {
 protected:
  PagePrint() : TCanvasDocTest("PagePrintCanvas") {}

  void SetUp() override {
    TCanvasDocTest::SetUp();
    doc.cur.backScreen = 1;
    doc.cur.currentPage = 0;
    // As the device dialog leaves a page set to a printer: the custom sheet of its paper.
    PLTC& page = Page();
    page.cut.Reset();
    page.cut.flags &= ~kCutDirect;
    page.cut.deviceIndex = 15;
    page.cut.customWidth = 21000;
    page.cut.customHeight = 29700;
    page.cut.BuildSheetRect();
    doc.printers = {Pdf(pdf)};
  }
  void TearDown() override {
    WaitOutputIdle(doc);
    TCanvasDocTest::TearDown();
  }

  static CPrinterList Pdf(const std::string& path) { return {"PDF:" + path, "file", 1, 210, 297, 2480, 3508, 300, 300}; }
  PLTC& Page() { return doc.pages[0]; }

  TOutNode* Add(uint32_t toolType, uint32_t tool, std::vector<TPointF> pts, int32_t item = 1, uint32_t extra = 0) {
    const uint32_t flags = (toolType << kOutToolTypeShift) | (tool << kOutToolNumberShift) | kOutKindInner | extra;
    return NewOutNode(Page().paths, pts, flags, item);
  }
  // A square of side mm with its lower left corner at (x, y) mm, as one pen path.
  TOutNode* Square(float x, float y, float side, uint32_t tool = 2) {
    const float a = x * 100, b = y * 100, s = side * 100;
    return Add(kToolTypePen, tool, {{a, b}, {a + s, b}, {a + s, b + s}, {a, b + s}, {a, b}});
  }
  bool MarksCleared() {
    for (const TOutNode* n = Page().paths; n != nullptr; n = n->next)
      if ((n->flags & (kOutSend | kOutSkip)) != 0) return false;
    return true;
  }
  TTempProgramFolder folder;
  std::string pdf = folder.File("page.pdf");
};

TEST_F(PagePrint, ASquareComesOutAtTrueSizeAndTheCalibrationMovesAndScalesIt) {
  // The sheet is the paper: world (x, y) mm lands at (x, 297 - y) mm from the paper's top
  // left. The calibration counters as the dialog stores them: scale 1 + n / 10000, offset
  // n / 10000 (metres, so a step is 0.1 mm).
  struct Row {
    const char* name;
    int scaleX, scaleY, offsetX, offsetY;
    float left, top, width, height, tolerance;
  } rows[] = {
      {"true size", 0, 0, 0, 0, 50, 147, 100, 100, 0.2f},
      {"1 % longer", 100, 0, 0, 0, 50.5f, 147, 101, 100, 0.02f},
      {"0.5 % narrower", 0, -50, 0, 0, 50, 297 * 0.995f - 150 * 0.995f, 100, 99.5f, 0.02f},
      {"3 mm right, 2 mm up", 0, 0, 30, 20, 53, 145, 100, 100, 0.02f},
      {"counters at the ends", 199, -199, -199, 199, 50 * 1.0199f - 19.9f, 297 * 0.9801f - 150 * 0.9801f - 19.9f,
       101.99f, 98.01f, 0.02f},
  };
  Square(50, 50, 100);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    PLTC& page = Page();
    page.cut.printScaleX = 1 + static_cast<float>(r.scaleX) / 10000;
    page.cut.printScaleY = 1 + static_cast<float>(r.scaleY) / 10000;
    page.cut.printOffsetX = static_cast<float>(r.offsetX) / 10000;
    page.cut.printOffsetY = static_cast<float>(r.offsetY) / 10000;
    std::remove(pdf.c_str());
    doc.OnPrint();
    ASSERT_EQ(PdfPages(pdf), 1);
    const std::vector<TStroke> strokes = Strokes(pdf, 1);
    ASSERT_EQ(strokes.size(), 1u);
    const TStroke& s = strokes[0];
    EXPECT_NEAR(s.Left(), r.left, r.tolerance);
    EXPECT_NEAR(s.Top(), r.top, r.tolerance);
    EXPECT_NEAR(s.Right() - s.Left(), r.width, r.tolerance);
    EXPECT_NEAR(s.Bottom() - s.Top(), r.height, r.tolerance);
    // Pen 2 is the second line colour of the default pen table: maroon.
    EXPECT_EQ(s.colour, 0x000080u);
    EXPECT_TRUE(MarksCleared());
  }
  EXPECT_EQ(shell.Pane(3).back(), "打印完成，共 1 页");
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(PagePrint, OnlyTheMarkedPathsReachThePaperEachInItsPensColour) {
  Square(20, 20, 30, 1);                                                    // pen 1: black
  Add(kToolTypeFullCut, 3, {{10000, 10000}, {12000, 10000}});              // knife 3: green
  Add(kToolTypePen, 4, {{5000, 20000}}, 2);                                // one point: olive cross
  Add(kToolTypePen, 1, {{3000, 3000}, {4000, 4000}}, 3, kOutHidden);      // hidden
  Add(kToolTypeNone, 1, {{3000, 5000}, {4000, 6000}}, 4);                  // no tool
  Add(kToolTypePen, 1, {{-100, 3000}, {4000, 3000}}, 5);                   // off the sheet
  Add(kToolTypePen, 1, {{6000, 3000}, {7000, 3000}}, 6, kOutNotDrawn);    // not drawn
  doc.OnPrint();
  ASSERT_EQ(PdfPages(pdf), 1);
  std::vector<TStroke> strokes = Strokes(pdf, 1);
  std::sort(strokes.begin(), strokes.end(), [](const TStroke& a, const TStroke& b) { return a.Left() < b.Left(); });
  ASSERT_EQ(strokes.size(), 4u);
  EXPECT_EQ(strokes[0].colour, 0x000000u);
  EXPECT_NEAR(strokes[0].Right() - strokes[0].Left(), 30, 0.2f);
  // The cross about (50, 297 - 200) mm, 1 mm wide.
  EXPECT_EQ(strokes[1].colour, 0x008080u);
  EXPECT_NEAR(strokes[1].Left(), 49.5f, 0.02f);
  EXPECT_NEAR(strokes[1].Right(), 50.5f, 0.02f);
  EXPECT_NEAR(strokes[1].Top(), 97, 0.02f);
  EXPECT_EQ(strokes[2].colour, 0x008080u);
  EXPECT_NEAR(strokes[2].Top(), 96.5f, 0.02f);
  EXPECT_NEAR(strokes[2].Bottom(), 97.5f, 0.02f);
  EXPECT_EQ(strokes[3].colour, 0x008000u);
  EXPECT_NEAR(strokes[3].Left(), 100, 0.02f);
  EXPECT_NEAR(strokes[3].Right(), 120, 0.02f);
  EXPECT_TRUE(MarksCleared());
}

TEST_F(PagePrint, ASheetLargerThanThePaperIsTiledWithLabelsAndCropMarks) {
  // 400 x 500 mm on A4: tiles of 186 x 273 mm (12 mm kept free on every side), so three
  // columns and two rows. A line across the top row and one across the bottom row, whole
  // or a third of the way: tiles that nothing crosses are left out.
  struct Row {
    const char* name;
    float bottomLineEnd;  // mm
    int pages;
    const char* lastLabel;
  } rows[] = {{"every tile", 390, 6, "第2行 第3列 (共2行3列)"}, {"two bottom tiles empty", 100, 4, "第2行 第1列 (共2行3列)"}};
  PLTC& page = Page();
  page.cut.customWidth = 40000;
  page.cut.customHeight = 50000;
  page.cut.BuildSheetRect();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    FreeOutNodeList(page.paths);
    Add(kToolTypePen, 2, {{1000, 40000}, {39000, 40000}});                       // 100 mm from the top
    Add(kToolTypePen, 2, {{1000, 10000}, {r.bottomLineEnd * 100, 10000}}, 2);   // 400 mm from the top
    std::remove(pdf.c_str());
    doc.OnPrint();
    ASSERT_EQ(PdfPages(pdf), r.pages);
    const std::string text = CommandOutput("pdftotext '" + pdf + "' - 2>&1");
    EXPECT_NE(text.find("第1行 第1列 (共2行3列)"), std::string::npos) << text;
    EXPECT_NE(text.find(r.lastLabel), std::string::npos) << text;
    // The top line's three pieces meet at the tile edges: 10..186, 186..372, 372..390 mm of
    // the sheet, each 12 mm in from its paper's edge and 100 mm down the tile.
    const float from[] = {22, 12, 12}, to[] = {198, 198, 30};
    for (int c = 0; c < 3; ++c) {
      SCOPED_TRACE(c + 1);
      std::vector<TStroke> strokes = Strokes(pdf, c + 1);
      std::vector<TStroke> pen, marks;
      for (TStroke& s : strokes) (s.colour == 0 ? marks : pen).push_back(s);
      ASSERT_EQ(pen.size(), 1u);
      EXPECT_NEAR(pen[0].Left(), from[c], 0.02f);
      EXPECT_NEAR(pen[0].Right(), to[c], 0.02f);
      EXPECT_NEAR(pen[0].Top(), 112, 0.02f);
      // Two strokes at each corner of the tile (12, 12) - (198, 285), 1 mm off it.
      ASSERT_EQ(marks.size(), 8u);
      for (const TStroke& m : marks) {
        EXPECT_NEAR(std::max(m.Right() - m.Left(), m.Bottom() - m.Top()), 6, 0.02f);
        const bool nearLeft = m.Right() <= 11.01f, nearRight = m.Left() >= 198.99f;
        const bool nearTop = m.Bottom() <= 11.01f, nearBottom = m.Top() >= 285.99f;
        EXPECT_TRUE(nearLeft || nearRight || nearTop || nearBottom) << m.Left() << "," << m.Top();
      }
    }
  }
  EXPECT_TRUE(MarksCleared());
}

TEST_F(PagePrint, ThePlanOfTheTiles) {
  const TBoxF none{};
  struct Row {
    const char* name;
    float sheetW, sheetH;  // mm
    double paperW, paperH; // mm
    int scaleX, offsetX;    // calibration counters
    TBoxF printed;          // mm of the sheet that carry paths, or none
    int ok, columns, rows;
    bool tiled;
  } rows[] = {
      {"A4 on A4", 210, 297, 210, 297, 0, 0, none, 1, 1, 1, false},
      {"rounded paper size", 216, 279, 215.9, 279.4, 0, 0, none, 1, 1, 1, false},
      // Calibrated, a sheet as large as the paper reaches past it: tiles, unless what is on
      // the sheet still lies on the paper.
      {"calibrated larger than the paper", 210, 297, 210, 297, 199, 0, none, 1, 2, 2, true},
      {"calibrated larger, the paths on the paper", 210, 297, 210, 297, 199, 0, {10, 10, 200, 287}, 1, 1, 1, false},
      {"calibrated larger, a path at the far edge", 210, 297, 210, 297, 199, 0, {10, 10, 208, 287}, 1, 2, 2, true},
      {"calibrated, a path less than 1 mm past the far edge", 210, 297, 210, 297, 50, 0, {170, 10, 209.5f, 287}, 1, 2, 2,
       true},
      {"moved past the far edge", 210, 297, 210, 297, 0, 150, {10, 10, 200, 287}, 1, 2, 2, true},
      {"moved past the near edge", 210, 297, 210, 297, 0, -150, {1, 10, 200, 287}, 1, 2, 2, true},
      {"just two tiles", 372, 273, 210, 297, 0, 0, none, 1, 2, 1, true},
      {"calibration asks a third column", 372, 273, 210, 297, 100, 0, none, 1, 3, 1, true},
      {"an offset asks a third column", 372, 273, 210, 297, 0, 10, none, 1, 3, 1, true},
      {"a cutting table", 1600, 1000, 210, 297, 0, 0, none, 1, 9, 4, true},
      {"too many pages", 10000, 10000, 210, 297, 0, 0, none, 0, 54, 37, true},
      {"paper too small for a tile", 100, 100, 30, 30, 0, 0, none, 0, 0, 0, false},
      {"no sheet", 0, 100, 210, 297, 0, 0, none, 0, 0, 0, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TCutSettings cut;
    cut.Reset();
    cut.printScaleX = 1 + static_cast<float>(r.scaleX) / 10000;
    cut.printOffsetX = static_cast<float>(r.offsetX) / 10000;
    const TBoxF printed{r.printed.x0 * 100, r.printed.y0 * 100, r.printed.x1 * 100, r.printed.y1 * 100};
    const bool hasPrinted = r.printed.x1 > r.printed.x0;
    TPrintPlan plan;
    EXPECT_EQ(PlanPrint({r.sheetW * 100, r.sheetH * 100}, cut, r.paperW, r.paperH, plan, hasPrinted ? &printed : nullptr),
              r.ok);
    EXPECT_EQ(plan.columns, r.columns);
    EXPECT_EQ(plan.rows, r.rows);
    if (r.ok) {
      EXPECT_EQ(plan.Tiled(), r.tiled);
    }
  }
}

// A sheet as large as the paper with the calibration at its ends: the calibrated sheet
// reaches past the paper, so it goes on tiles and no part of a line is lost.
TEST_F(PagePrint, ACalibratedSheetAsLargeAsThePaperLosesNothing) {
  PLTC& page = Page();
  page.cut.printScaleX = page.cut.printScaleY = 1.0199f;
  page.cut.printOffsetX = 0.0199f;    // 19.9 mm right
  page.cut.printOffsetY = -0.0199f;   // 19.9 mm down
  Add(kToolTypePen, 2, {{500, 1000}, {20500, 1000}});  // 200 mm along the bottom
  doc.OnPrint();
  const int pages = PdfPages(pdf);
  ASSERT_GT(pages, 1);
  double length = 0;
  for (int p = 1; p <= pages; ++p)
    for (const TStroke& s : Strokes(pdf, p))
      if (s.colour != 0) length += s.Right() - s.Left();
  EXPECT_NEAR(length, 200 * 1.0199, 0.05);
  EXPECT_TRUE(host.boxes.empty());
}

// A part put on the page by the output command and moved to 1 mm above the sheet's lower
// edge, printed 0.5 % larger and 5 mm to the right: the scale takes its lowest edge less
// than a millimetre past the paper, so the page goes on tiles and every path is whole.
TEST_F(PagePrint, ACalibratedPrintOfAPartAtTheSheetsEdgeKeepsEveryPathWhole) {
  PatternBuilder(doc.pattern).OutputSquare(kOutFullCut, kOutPen);  // 40 mm square, 20 mm inner line
  ASSERT_TRUE(Grade(doc.pattern));
  doc.OutputCurrentSize();
  PLTC& page = Page();
  TBoxF box{1e9f, 1e9f, -1e9f, -1e9f};
  ExtendBoxByNodes(page.paths, box);
  page.MoveItem(-1, 5000 - box.x0, 100 - box.y0);
  page.cut.printScaleX = page.cut.printScaleY = 1.005f;
  page.cut.printOffsetX = 0.005f;
  doc.OnPrint();
  const int pages = PdfPages(pdf);
  ASSERT_GE(pages, 2);
  // The knife outline in maroon; the black inner line apart from the crop marks, which lie
  // wholly in the tile's margin.
  double outline = 0, inner = 0;
  for (int p = 1; p <= pages; ++p)
    for (const TStroke& s : Strokes(pdf, p)) {
      double length = 0;
      for (std::size_t i = 1; i < s.points.size(); ++i) length += Distance(s.points[i - 1], s.points[i]);
      if (s.colour == 0x000080u) outline += length;
      else if (s.Right() > 12.5f && s.Left() < 197.5f && s.Bottom() > 12.5f && s.Top() < 284.5f) inner += length;
    }
  EXPECT_NEAR(outline, 160 * 1.005, 0.1);
  EXPECT_NEAR(inner, 20 * 1.005, 0.05);
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(PagePrint, RefusalsTheChosenPrinterAndEsc) {
  Square(50, 50, 100);
  // The front screen keeps its tone, with or without printers.
  doc.cur.backScreen = 0;
  doc.OnPrint();
  EXPECT_EQ(Tones(80), 1);
  doc.cur.backScreen = 1;
  // No printer: 33077.
  doc.printers.clear();
  host.AnswerMessageBox(kIdOk);
  doc.OnPrint();
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "目前尚无安装任何打印设备!");
  doc.printers = {{"no printer of this name", "lp", 1, 210, 297, 2480, 3508, 300, 300}, Pdf(pdf)};
  // The first printer is not there.
  host.AnswerMessageBox(kIdOk);
  doc.OnPrint();
  ASSERT_EQ(host.boxes.size(), 2u);
  EXPECT_EQ(host.boxes[1].text, "不能打开打印机 no printer of this name");
  EXPECT_TRUE(MarksCleared());
  EXPECT_FALSE(Exists(pdf));
  // The page's printer index chooses the printer.
  Page().cut.printerIndex = 1;
  doc.OnPrint();
  EXPECT_EQ(PdfPages(pdf), 1);
  std::remove(pdf.c_str());
  // Nothing to print, hidden, across the sheet's edge or no path at all: the refusal tone,
  // why, and no job.
  const std::string notPrinted = "没有可打印的路径：超出图纸边界、隐藏、不画出或没有刀具的路径都不打印。";
  const struct {
    int paths;
    uint32_t flag;
    std::string why;
  } nothing[] = {{1, kOutHidden, notPrinted}, {1, 0u, notPrinted}, {0, 0u, "没有可打印的路径：这一页上没有任何路径。"}};
  for (const auto& c : nothing) {
    FreeOutNodeList(Page().paths);
    if (c.paths > 0) Add(kToolTypePen, 1, {{-100, 3000}, {4000, 3000}}, 1, c.flag);
    host.AnswerMessageBox(kIdOk);
    doc.OnPrint();
    EXPECT_FALSE(Exists(pdf));
    ASSERT_EQ(host.boxes.size(), 3u) << c.why;
    EXPECT_EQ(host.boxes.back().text, c.why);
    EXPECT_EQ(host.boxes.back().caption, "提示");
    host.boxes.pop_back();
  }
  EXPECT_EQ(Tones(500), 3);
  FreeOutNodeList(Page().paths);
  Square(50, 50, 100);
  // Esc while printing abandons the job: nothing reaches the printer.
  PostMsg(canvas.Handle(), MsgKeyDown, KeyEscape);
  doc.OnPrint();
  EXPECT_FALSE(Exists(pdf));
  EXPECT_EQ(Tones(80), 2);
  EXPECT_EQ(shell.Pane(3).back(), "打印已取消");
  EXPECT_TRUE(MarksCleared());
  bool shown = false;
  for (const auto& [pane, text] : shell.panes) shown = shown || text.find("打印... 0/1  ESC键取消") != std::string::npos;
  EXPECT_TRUE(shown);
  EXPECT_EQ(host.boxes.size(), 2u);
}

TEST_F(PagePrint, ADirectOutputPageGoesOnTheChosenPrinterInTilesAndNotToTheCutter) {
  // The cutting table's sheet, 923 x 618 mm, on A4: tiles of 186 x 273 mm, five columns
  // and three rows; a square in the top left and one in the bottom right corner.
  const std::string port = folder.File("lpt1");
  WriteProfileString("Ports", "LPT1", port);
  PLTC& page = Page();
  page.cut.Reset();
  ASSERT_NE(page.cut.flags & kCutDirect, 0u);
  page.cut.portIndex = 1;
  doc.printers = {{"no printer of this name", "lp", 1, 210, 297, 2480, 3508, 300, 300}, Pdf(pdf)};
  page.cut.printerIndex = 1;  // as the device dialog leaves it
  Square(10, 598, 10);
  Square(900, 10, 10);
  doc.OnPrint();
  EXPECT_FALSE(doc.OutputWorkerAlive(0));
  EXPECT_FALSE(Exists(port)) << "nothing goes to the cutter";
  ASSERT_EQ(PdfPages(pdf), 2);
  const std::string text = CommandOutput("pdftotext '" + pdf + "' - 2>&1");
  EXPECT_NE(text.find("第1行 第1列 (共3行5列)"), std::string::npos) << text;
  EXPECT_NE(text.find("第3行 第5列 (共3行5列)"), std::string::npos) << text;
  // The first square 10 mm in from the sheet's top left corner, at true size.
  std::vector<TStroke> pen;
  for (TStroke& s : Strokes(pdf, 1))
    if (s.colour != 0) pen.push_back(s);
  ASSERT_EQ(pen.size(), 1u);
  EXPECT_NEAR(pen[0].Left(), 22, 0.02f);
  EXPECT_NEAR(pen[0].Top(), 22, 0.02f);
  EXPECT_NEAR(pen[0].Right() - pen[0].Left(), 10, 0.2f);
  EXPECT_TRUE(MarksCleared());
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(PagePrint, ACutAfterAPrintSendsWhatACutAloneSends) {
  // Pen and knife paths of two items in an order the output order changes; the menu's cut
  // sends the knives only, so a pen path the print left marked would show.
  const std::string port = folder.File("lpt1");
  WriteProfileString("Ports", "LPT1", port);
  auto cut = [&](bool printFirst) {
    PLTC& page = Page();
    FreeOutNodeList(page.paths);
    page.ordered = 0;
    Add(kToolTypePen, 1, {{2000, 2000}, {3000, 2500}}, 2);
    Add(kToolTypeFullCut, 3, {{1000, 1000}, {5000, 1000}, {5000, 4000}, {1000, 1000}}, 2);
    Add(kToolTypeHalfCut, 2, {{6000, 6000}, {7000, 6000}}, 1);
    Add(kToolTypePen, 4, {{6500, 6500}, {6800, 6900}}, 1);
    if (printFirst) {
      page.cut.flags &= ~kCutDirect;
      doc.OnPrint();
      EXPECT_EQ(PdfPages(pdf), 1);
    }
    page.cut.flags |= kCutDirect;
    page.cut.portIndex = 1;
    std::ofstream(port, std::ios::trunc).flush();
    doc.OnCut();
    EXPECT_TRUE(WaitOutputIdle(doc));
    std::ifstream in(port, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const std::string alone = cut(false);
  const std::string afterPrint = cut(true);
  ASSERT_GT(alone.size(), 20u);
  EXPECT_EQ(afterPrint, alone);
  EXPECT_TRUE(MarksCleared());
}

}  // namespace


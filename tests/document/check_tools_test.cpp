// The check tools of the test menu: the G-code export, the trajectory fill and the packed
// preview of the check view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "controls/common.h"
#include "controls/controls.h"
#include "dialogs/valuedlgs.h"
#include "document/globals.h"
#include "output/tdocrng.h"
#include "platform/windows.h"
#include "resources/outdialogs.h"
#include "shell/cstb.h"
#include "shell/help.h"
#include "tests/document/tool_fixture.h"
#include "tests/support/machine_run.h"
#include "tests/support/pattern_builder.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// One parsed line of a G-code program.
struct TCode {
  int g = 0;
  double u = 0, w = 0, i = 0, k = 0, r = 0;
};

std::vector<TCode> Parse(const std::string& text) {
  std::vector<TCode> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] != 'L') continue;
    TCode c;
    if (std::sscanf(line.c_str(), "L%*d G0%d U%lf W%lf I%lf K%lf R%lf", &c.g, &c.u, &c.w, &c.i, &c.k, &c.r) < 3)
      continue;
    out.push_back(c);
  }
  return out;
}

// How far (x, y) lies from the polyline.
double PolylineDistance(const std::vector<TPointF>& pts, double x, double y) {
  double best = INFINITY;
  for (std::size_t i = 1; i < pts.size(); ++i) {
    const double ax = pts[i - 1].x, ay = pts[i - 1].y, dx = pts[i].x - ax, dy = pts[i].y - ay;
    const double len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0, 1.0) : 0.0;
    best = std::min(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
  }
  return best;
}

TEST(Trajectory, ARectangleInsetByTheSpacingGivesAZigZagOfColumns) {
  // 100 x 50 mm at 10 mm: inset to 80 x 30, columns from 20 to 80 mm.
  for (bool clockwise : {true, false}) {
    std::vector<TPointF> rect = {{0, 0}, {10000, 0}, {10000, 5000}, {0, 5000}, {0, 0}};
    if (clockwise) std::reverse(rect.begin(), rect.end());
    std::vector<TPointF> out;
    TrajectoryPoints(rect, 1000, out);
    ASSERT_EQ(out.size(), 14u) << clockwise;
    for (std::size_t i = 0; i < out.size(); ++i) {
      EXPECT_NEAR(out[i].x, 2000 + 1000 * static_cast<float>(i / 2), 0.5f);
      // Low to high in the first column, then alternating.
      const bool up = (i / 2) % 2 == 0;
      EXPECT_NEAR(out[i].y, (i % 2 == 0) == up ? 1000 : 4000, 0.5f);
    }
  }
  std::vector<TPointF> out;
  TrajectoryPoints(std::vector<TPointF>{{0, 0}, {10000, 0}, {10000, 5000}, {0, 0}}, 0, out);
  EXPECT_TRUE(out.empty());
}

TEST(SkylinePack, EqualBoxesSideBySideThenOnTheLowestLevelWideEnough) {
  std::vector<TPackBox> boxes = {{0, 0, 400, 300}, {0, 0, 300, 400}, {0, 0, 400, 100}, {0, 0, 2000, 1500}};
  EXPECT_EQ(SkylinePack(boxes, 1000), 1);
  EXPECT_TRUE(boxes[0].placed);
  EXPECT_EQ(boxes[0].x, 0);
  EXPECT_EQ(boxes[0].y, 0);
  EXPECT_EQ(boxes[0].w, 400);
  // Turned so that its longer side lies along the sheet, beside the first.
  EXPECT_EQ(boxes[1].x, 400);
  EXPECT_EQ(boxes[1].y, 0);
  EXPECT_EQ(boxes[1].w, 400);
  EXPECT_EQ(boxes[1].h, 300);
  // The rest of the level-0 segment is 200 wide: the third goes on the lowest wide one.
  EXPECT_EQ(boxes[2].x, 0);
  EXPECT_EQ(boxes[2].y, 300);
  EXPECT_FALSE(boxes[3].placed);
}

class CheckTools : public TCanvasDocTest {
 protected:
  CheckTools() : TCanvasDocTest("CheckToolsCanvas") {}
  void SetUp() override {
    TCanvasDocTest::SetUp();
    Dat().lengthUnit = 2;   // mm
    Dat().folders[0] = folder.Path();
  }
  void ClickAt(TPointF p, uint32_t keys = 0) {
    script.Click(W(), 'L', static_cast<int>(std::lround(p.x / 10)), static_cast<int>(std::lround(kHeight - p.y / 10)), keys);
    Run();
  }
  // A part whose outline is the rectangle (1000, 1000)-(6000, 4000) in four lines.
  TPart& Rectangle() {
    PatternBuilder b(doc.pattern);
    b.Part(0).BasePoint({0, 0})
        .Line({{1000, 1000}, {6000, 1000}})
        .Line({{6000, 1000}, {6000, 4000}})
        .Line({{6000, 4000}, {1000, 4000}})
        .Line({{1000, 4000}, {1000, 1000}})
        .Closed();
    return *doc.pattern.first.next;
  }
  std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  TTempProgramFolder folder;
};

TEST_F(CheckTools, GCodeOfAClickedLineMatchesItsGoldenFileAndShowsIt) {
  // A straight stretch, a quarter circle of radius 20 mm and another straight stretch.
  std::vector<TPointF> pts = {{1000, 1000}, {3000, 1000}};
  for (int i = 1; i <= 24; ++i) {
    const double a = -kPi / 2 + kPi / 2 * i / 24;
    pts.push_back({3000 + 2000 * static_cast<float>(std::cos(a)), 3000 + 2000 * static_cast<float>(std::sin(a))});
  }
  pts.push_back({5000, 5000});
  PatternBuilder b(doc.pattern);
  b.Part(0).BasePoint({0, 0});
  TLine* line = AddStraightInner(*doc.pattern.first.next, {});
  line->points = pts;
  std::vector<std::string> titles;
  host.OnNextDialog([&](TDialog& d) {
    titles.push_back(dynamic_cast<CDlgHelp&>(d).title);
    d.UserClick(kIdOk);
  });
  Start(192);
  ClickAt({1100, 1000});
  const std::string got = ReadFile(folder.File("Qolm.nbc"));
  EXPECT_EQ(got, ReadFile(std::string(QOLM_TEST_DATA) + "/gcode/quarter.nbc"));
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(titles[0], "G代码");
  // The start and the end of every arc lie equally far from its centre, R rounds that.
  for (const TCode& c : Parse(got))
    if (c.g != 1) {
      EXPECT_NEAR(std::hypot(c.i, c.k), std::hypot(c.i - c.u, c.k - c.w), 0.001);
      EXPECT_NEAR(std::hypot(c.i, c.k), c.r, 0.05);
    }
  // From the other end the same line runs backwards: its file starts at (50, 50) mm.
  host.OnNextDialog([&](TDialog& d) { d.UserClick(kIdOk); });
  ClickAt({5000, 4900});
  EXPECT_EQ(ReadFile(folder.File("Qolm.nbc")), ReadFile(std::string(QOLM_TEST_DATA) + "/gcode/quarter_reversed.nbc"));
  EXPECT_EQ(line->points, pts) << "the line is as it was";
  // Nothing there: refused.
  ClickAt({7000, 5500});
  EXPECT_EQ(Tones(500), 1);
}

// Circles of the circle tool, 2 mm, 80 mm and 10 m across, run as the machine runs their
// G-code: clicked on their first and their second half (so that they run backwards) in mm,
// and once in the default unit, cm, where a step is a millimetre.
TEST_F(CheckTools, TheGCodeOfACircleToolCircleCutsTheCircle) {
  struct Click {
    int unit;
    double perUnit;   // model units in one length unit
    double at;        // where on the circle, as an angle
    double path;      // how far the cut may stray, in the unit
  } clicks[] = {{2, 100, kPi / 2, 0.25}, {2, 100, -kPi / 4, 0.25}, {3, 1000, kPi / 4, 0.1}};
  for (const float radius : {100.0f, 4000.0f, 500000.0f}) {
    SCOPED_TRACE(radius);
    Clear(doc.pattern);
    // The circle 200 pixels round on the canvas.
    doc.view.scale = doc.view.fitScale = 200 / radius;
    doc.SetOrigin({0, kHeight});
    host.OnNextDialog([&](TDialog& d) {
      dynamic_cast<CDist&>(d).value = 2 * radius;
      d.EndDialog(kIdOk);
    });
    Start(7);
    script.Click(W(), 'L', 400, 300).Move(W(), 420, 310).Key(W(), KeySpace);
    Run();
    ASSERT_NE(doc.pattern.first.next, nullptr);
    const TLine& circle = *doc.pattern.first.next->outlineLines;
    TPointF centre{400, 300};
    doc.ScreenToWorld(centre);
    Start(192);
    for (const Click& c : clicks) {
      SCOPED_TRACE(c.unit);
      Dat().lengthUnit = c.unit;
      host.OnNextDialog([](TDialog& d) { d.UserClick(kIdOk); });
      const TPointI click = doc.WorldToScreen({centre.x + radius * static_cast<float>(std::cos(c.at)),
                                               centre.y + radius * static_cast<float>(std::sin(c.at))});
      script.Click(W(), 'L', click.x, click.y);
      Run();
      const std::string text = ReadFile(folder.File("Qolm.nbc"));
      const TTrueArc arc{centre.x / c.perUnit, centre.y / c.perUnit, radius / c.perUnit, 0, 2 * kPi};
      const TPointF from = circle.points.front();
      const TMachineRun run = RunGCode(text, arc, from.x / c.perUnit, from.y / c.perUnit);
      ASSERT_TRUE(run.read) << text;
      EXPECT_LE(run.path, c.path) << run.worst;
      EXPECT_LE(run.centreGap, 1 / c.perUnit) << text;
      EXPECT_LE(run.closing, 0.05) << text;
      EXPECT_NEAR(std::fabs(run.turned), 2 * kPi, 0.01) << text;
      if (c.unit == 2) {
        EXPECT_LE(run.flatSagitta, 0.05) << text;
      }
    }
    EXPECT_EQ(Tones(500), 0);
  }
}

// Straight-type lines of several vertices, drawn with the straight input (a vertex at each
// click), run as a machine runs their G-code by I and K and by R: every drawn vertex lies
// on the cut and the cut on the line, within the rounding of the program's tenths.
TEST_F(CheckTools, TheGCodeOfAStraightLineCutsThroughEveryCorner) {
  struct Row {
    std::string name;
    std::vector<TPointI> clicks;  // pixels; the first row is the part's outline
  };
  // The closed rectangle (10, 10)-(60, 10)-(60, 40)-(10, 40) mm, and lines inside it.
  auto px = [](double x, double y) { return TPointI{static_cast<int>(std::lround(x * 10)), static_cast<int>(std::lround(kHeight - y * 10))}; };
  const std::vector<TPointI> rectangle = {px(10, 10), px(60, 10), px(60, 40), px(10, 40)};
  std::vector<Row> rows = {
      {"closed rectangle", {}},
      {"L of five vertices", {px(15, 35), px(15, 25), px(15, 15), px(35, 15), px(55, 15)}},
      {"zig-zag", {px(12, 12), px(20, 38), px(28, 12), px(36, 38), px(44, 12), px(52, 38), px(58, 12)}},
  };
  // A twelve-gon whose vertices lie on a circle (within the pixels): still its edges.
  Row polygon{"twelve-gon", {}};
  for (int i = 0; i < 12; ++i) polygon.clicks.push_back(px(35 + 12 * std::cos(i * kPi / 6), 25 + 12 * std::sin(i * kPi / 6)));
  polygon.clicks.push_back(polygon.clicks.front());
  rows.push_back(polygon);
  // Random polylines that run left to right, so that a click on the first segment finds it.
  std::mt19937 random(70);
  for (int k = 0; k < 12; ++k) {
    std::uniform_real_distribution<double> step(1.5, 8), height(12, 38);
    Row r{"random polyline " + std::to_string(k), {}};
    for (double x = 12; x < 58; x += step(random)) r.clicks.push_back(px(x, height(random)));
    rows.push_back(r);
  }
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Clear(doc.pattern);
    doc.trace = TTraceContinuation{};
    InitOutputSetup(doc.front.setup);  // the program's buttons: point, back, finish, close, special
    Dat().inputKind = 1;
    Start(1);
    for (const TPointI p : rectangle) script.Click(W(), 'L', p.x, p.y);
    script.Click(W(), 'R', rectangle.back().x, rectangle.back().y);
    for (const TPointI p : r.clicks) script.Click(W(), 'L', p.x, p.y);
    if (!r.clicks.empty()) script.Click(W(), 'R', r.clicks.back().x, r.clicks.back().y);
    Run();
    ASSERT_NE(doc.pattern.first.next, nullptr);
    const TPart& part = *doc.pattern.first.next;
    const TLine* line = r.clicks.empty() ? part.outlineLines : part.innerLines;
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->CurveType(), 4u);
    ASSERT_EQ(line->vertices.size(), r.clicks.empty() ? 5u : r.clicks.size());
    // 看程序 on the middle of the first segment: the program runs from the first vertex.
    Start(192);
    host.OnNextDialog([](TDialog& d) { d.UserClick(kIdOk); });
    const TPointF a = line->points[0], b = line->points[1];
    const TPointI click = doc.WorldToScreen({(a.x + b.x) / 2, (a.y + b.y) / 2});
    script.Click(W(), 'L', click.x, click.y);
    Run();
    ASSERT_EQ(Tones(500), 0);
    const std::string text = ReadFile(folder.File("Qolm.nbc"));
    // The clicked vertices, in mm.
    std::vector<TPointF> drawn;
    for (const TVertex& v : line->vertices) drawn.push_back({v.x / 100, v.y / 100});
    for (const TCentreBy by : {TCentreBy::kIK, TCentreBy::kR}) {
      const TMachineRun run = RunGCode(text, TTrueArc{}, drawn[0].x, drawn[0].y, by);
      ASSERT_TRUE(run.read) << text;
      double vertex = 0, cut = 0;
      for (const TPointF p : drawn) vertex = std::max(vertex, run.DistanceToCut(p.x, p.y));
      for (const auto& [x, y] : run.Cut(0.01)) cut = std::max(cut, PolylineDistance(drawn, x, y));
      EXPECT_LE(vertex, 0.1) << text;
      EXPECT_LE(cut, 0.1) << text;
    }
  }
}

// A three-point arc of 5 m radius and all but a tenth of a degree of a turn, drawn with the
// arc input on the loose-lines layer (a pixel is a millimetre): its G-code, run by I and K
// and by R, follows the drawn line, and every point of the line lies on the cut.
TEST_F(CheckTools, TheGCodeOfANearlyClosedFiveMetreArcFollowsTheDrawnLine) {
  doc.view.scale = doc.view.fitScale = 0.01f;
  doc.SetOrigin({0, kHeight});
  Dat().currentLayer = 3;
  InitOutputSetup(doc.front.setup);
  Dat().inputKind = 2;
  Start(1);
  // From (700, 300) round a centre 5000 pixels to the left, back to 8.7 pixels below the start.
  script.Click(W(), 'L', 700, 300).Click(W(), 'L', -9300, 296).Click(W(), 'L', 700, 309).Key(W(), KeyEscape);
  Run();
  const TLine* line = doc.pattern.first.innerLines;
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->CurveType(), 3u);
  Start(192);
  host.OnNextDialog([](TDialog& d) { d.UserClick(kIdOk); });
  const TPointI click = doc.WorldToScreen(line->points[1]);
  script.Click(W(), 'L', click.x, click.y);
  Run();
  ASSERT_EQ(Tones(500), 0);
  const std::string text = ReadFile(folder.File("Qolm.nbc"));
  // The arc through the three clicked points, in mm, and the points drawn on it.
  const auto& v = line->vertices;
  const double turn = (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[1].y - v[0].y) * (v[2].x - v[0].x);
  const TTrueArc arc = ArcThrough(v[0].x / 100.0, v[0].y / 100.0, v[1].x / 100.0, v[1].y / 100.0, v[2].x / 100.0,
                                  v[2].y / 100.0, turn > 0);
  ASSERT_NEAR(arc.radius, 5000, 1);
  ASSERT_NEAR(std::fabs(arc.sweep), 2 * kPi - 0.1 * kPi / 180, 0.0001);
  for (const TCentreBy by : {TCentreBy::kIK, TCentreBy::kR}) {
    const TMachineRun run = RunGCode(text, arc, by);
    ASSERT_TRUE(run.read) << text;
    EXPECT_LE(run.path, 0.15) << text;
    EXPECT_LE(run.end, 0.1) << text;
    for (const TPointF p : line->points) EXPECT_LE(run.DistanceToCut(p.x / 100.0, p.y / 100.0), 0.15) << text;
  }
}

// In the default unit, the centimetre, a step of a line shorter than half a millimetre
// rounds to nothing: the program has no move for it.
TEST_F(CheckTools, TheGCodeInCentimetresWritesNoMoveThatRoundsToNothing) {
  Dat().lengthUnit = TDat().lengthUnit;
  PatternBuilder b(doc.pattern);
  b.Part(0).BasePoint({0, 0});
  // 0.3 mm along, then 20 mm up: the first step stays on the same tenth of a centimetre.
  AddStraightInner(*doc.pattern.first.next, {{1000, 1000}, {1030, 1000}, {1030, 3000}});
  Start(192);
  host.OnNextDialog([](TDialog& d) { d.UserClick(kIdOk); });
  ClickAt({1030, 2500});
  ASSERT_EQ(Tones(500), 0);
  const std::string text = ReadFile(folder.File("Qolm.nbc"));
  EXPECT_EQ(text.find("U0.0     W0.0"), std::string::npos) << text;
  EXPECT_EQ(text.rfind("L1 ", 0), 0u) << text;
  EXPECT_EQ(text.find("L2 "), std::string::npos) << text;
}

// In any unit but the millimetre the program's tenth is coarse: the title says which unit
// it is in and that the millimetre gives more. The default unit is the centimetre.
TEST_F(CheckTools, TheGCodeTitleNamesAUnitCoarserThanTheMillimetre) {
  Dat().lengthUnit = TDat().lengthUnit;
  PatternBuilder b(doc.pattern);
  b.Part(0).BasePoint({0, 0});
  AddStraightInner(*doc.pattern.first.next, {{1000, 1000}, {3000, 1000}});
  std::vector<std::string> titles;
  Start(192);
  for (const int unit : {-1, 2, 0}) {
    if (unit >= 0) Dat().lengthUnit = unit;
    host.OnNextDialog([&](TDialog& d) {
      titles.push_back(dynamic_cast<CDlgHelp&>(d).title);
      d.UserClick(kIdOk);
    });
    ClickAt({2000, 1000});
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"G代码(单位：厘米，步长0.1厘米；要更精确请选毫米)", "G代码",
                                               "G代码(单位：英寸，步长0.1英寸；要更精确请选毫米)"}));
}

TEST_F(CheckTools, AFolderThatCannotTakeTheFileIsReported) {
  Dat().folders[0] = folder.File("missing/");
  PatternBuilder b(doc.pattern);
  b.Part(0).BasePoint({0, 0});
  AddStraightInner(*doc.pattern.first.next, {{1000, 1000}, {3000, 1000}});
  host.AnswerMessageBox(kIdOk);
  Start(192);
  ClickAt({2000, 1000});
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_NE(host.boxes[0].text.find("Qolm.nbc"), std::string::npos);
  EXPECT_TRUE(host.dialogs.empty());
}

TEST_F(CheckTools, TheTrajectoryFillAddsOneAuxiliaryInnerLineAsOneUndoStep) {
  TPart& part = Rectangle();
  doc.pages[0].cut.knifeSpacing = 1000;
  const int before = Snapshots();
  Start(175);
  ClickAt({3000, 1000});
  ASSERT_NE(part.innerLines, nullptr);
  const TLine& fill = *part.innerLines;
  EXPECT_NE(fill.flags & kLineAuxiliary, 0u);
  // 50 x 30 mm inset to 30 x 10 mm: columns at 30 and 40 mm.
  ASSERT_EQ(fill.points.size(), 4u);
  EXPECT_NEAR(fill.points[0].x, 3000, 0.5f);
  EXPECT_EQ(Snapshots(), before + 1);
  // The fill itself is auxiliary and cannot be filled again.
  ClickAt({3000, 3000});
  EXPECT_EQ(Tones(500), 1);
}

// A fresh page has no knife spacing: the fill is refused with the tone, the message and a
// prompt that says where the spacing is set; set there, in the back screen's cut setup for
// sheet metal, the fill is made.
TEST_F(CheckTools, TheTrajectoryWithoutAKnifeSpacingIsRefusedAndSaysWhereToSetIt) {
  TPart& part = Rectangle();
  doc.pages[0].cut.Reset();
  const int before = Snapshots();
  Start(175);
  host.AnswerMessageBox(kIdOk);
  ClickAt({3000, 1000});
  EXPECT_EQ(Tones(500), 1);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "请将刀距设置好！");
  ASSERT_FALSE(shell.Pane(3).empty());
  EXPECT_NE(shell.Pane(3).back().find("铁皮板"), std::string::npos) << shell.Pane(3).back();
  EXPECT_EQ(part.innerLines, nullptr);
  EXPECT_EQ(Snapshots(), before);

  doc.cur.backScreen = 1;
  RegisterCanvasClass(kOutSpinnerClass);
  host.OnNextDialog([](TDialog& d) {
    auto* material = dynamic_cast<CDdlb*>(WindowObject(d.ItemWindow(kCutMaterial)));
    auto* spacing = dynamic_cast<CInteger*>(WindowObject(d.ItemWindow(kCutSpacing)));
    ASSERT_NE(material, nullptr);
    ASSERT_NE(spacing, nullptr);
    for (int i = 0; i < 8 && !d.IsItemVisible(kCutSpacing); ++i) material->Step(1);  // on to 铁皮板
    ASSERT_TRUE(d.IsItemVisible(kCutSpacing));
    for (int i = 0; i < 500; ++i) spacing->Step(1);   // 5 mm
    d.UserClick(kIdOk);
  });
  {
    DocScope scope(doc);
    CStb().OnCommand(kCmdCutSetup);
  }
  ASSERT_EQ(doc.pages[0].cut.knifeSpacing, 500);
  doc.cur.backScreen = 0;
  ClickAt({3000, 1000});
  ASSERT_NE(part.innerLines, nullptr);
  EXPECT_NE(part.innerLines->flags & kLineAuxiliary, 0u);
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_EQ(Tones(500), 1);
}

// The wire-cut file holds what the cutter cuts: after a trajectory fill and a circle hole
// with its centre cross, every record starts and ends on the outline or the hole (and a
// straight record runs along them), none across the part.
TEST_F(CheckTools, TheWireCutFileLeavesOutTheFillAndTheCentreCross) {
  TPart& part = Rectangle();
  doc.pages[0].cut.knifeSpacing = 1000;
  Start(175);
  ClickAt({3000, 1000});
  ASSERT_NE(part.innerLines, nullptr);
  // A circle of radius 1 mm about (35, 25) mm with its centre cross.
  Dat().optionFlags |= kOptCentreCross;
  Start(7);
  script.Click(W(), 'L', 350, 350).Move(W(), 360, 350).Click(W(), 'L', 360, 350);
  Run();
  Dat().optionFlags &= ~kOptCentreCross;
  const TLine* hole = part.innerLines->next;
  ASSERT_NE(hole, nullptr);
  ASSERT_NE(hole->next, nullptr) << "the cross";
  ASSERT_NE(hole->next->next, nullptr) << "the cross";
  EXPECT_NEAR(Distance(hole->points.front(), {3500, 2500}), 100, 1);

  doc.ExportDatArcs();
  std::string text;
  for (const auto& e : std::filesystem::directory_iterator(folder.Path()))
    if (e.path().extension() == ".dat") text += ReadFile(e.path().string());
  const std::vector<TPointF> outline = {{1000, 1000}, {6000, 1000}, {6000, 4000}, {1000, 4000}, {1000, 1000}};
  // In mm: how far a point lies from the part's lines.
  const auto off = [&](double x, double y) {
    return std::min(PolylineDistance(outline, x * 100, y * 100), PolylineDistance(hole->points, x * 100, y * 100)) /
           100;
  };
  std::istringstream in(text);
  std::string line;
  int records = 0;
  while (std::getline(in, line)) {
    double v[6] = {};
    if (line[0] == 'L' && std::sscanf(line.c_str(), "L%*d = %lf,%lf,%lf,%lf", &v[0], &v[1], &v[2], &v[3]) == 4) {
      EXPECT_LT(off((v[0] + v[2]) / 2, (v[1] + v[3]) / 2), 0.12) << line;
    } else {
      ASSERT_EQ(std::sscanf(line.c_str(), "A%*d = %lf,%lf,%lf,%lf,%lf,%lf", &v[4], &v[5], &v[0], &v[1], &v[2], &v[3]), 6)
          << line;
    }
    EXPECT_LT(off(v[0], v[1]), 0.01) << line;
    EXPECT_LT(off(v[2], v[3]), 0.01) << line;
    ++records;
  }
  EXPECT_GE(records, 5) << text;
}

TEST_F(CheckTools, LineColourTogglesWithCtrlAndTakesAChosenColourAsOneUndoStepEach) {
  TPart& part = Rectangle();
  TLine* inner = AddStraightInner(part, {{2000, 2000}, {5000, 2000}});
  inner->colour = 0x8000;
  Dat().lineColours[static_cast<std::size_t>(Dat().colourIndex)] = 0x0000FF;
  const uint32_t current = Dat().LineColour(Dat().colourIndex);
  ASSERT_EQ(current, 0x0000FFu);
  const int before = Snapshots();
  Start(34);
  ClickAt({3000, 2000}, KeyStateCtrl);
  EXPECT_EQ(inner->colour, current);
  ClickAt({3000, 2000}, KeyStateCtrl);
  EXPECT_EQ(inner->colour, 0x8000u);
  EXPECT_EQ(Snapshots(), before + 2);
  // A plain click opens the colour dialog; a new colour is one more step.
  host.AnswerColour(0x123456);
  ClickAt({3000, 2000});
  EXPECT_EQ(inner->colour, 0x123456u);
  EXPECT_EQ(Snapshots(), before + 3);
  // Alt: every outline line of the part.
  ClickAt({3000, 3000}, KeyStateAlt);
  for (const TLine* l = part.outlineLines; l != nullptr; l = l->next) EXPECT_EQ(l->colour, current);
  EXPECT_EQ(Snapshots(), before + 4);
  // Nothing there and nothing selected: refused.
  ClickAt({7500, 5500});
  EXPECT_EQ(Tones(500), 1);

  // On layer 3 the selected loose lines take the chosen colour, and lose their selection.
  Dat().currentLayer = 3;
  TLine* loose = AddStraightInner(doc.pattern.first, {{2000, 5000}, {5000, 5000}});
  TLine* other = AddStraightInner(doc.pattern.first, {{2000, 5500}, {5000, 5500}});
  loose->flags |= kFlagSelected;
  other->flags |= kFlagSelected;
  host.AnswerColour(0x654321);
  ClickAt({3000, 5000});
  EXPECT_EQ(loose->colour, 0x654321u);
  EXPECT_EQ(other->colour, 0x654321u);
  EXPECT_EQ(loose->flags & kFlagSelected, 0u);
  EXPECT_EQ(other->flags & kFlagSelected, 0u);
  EXPECT_EQ(Snapshots(), before + 5);
}

TEST_F(CheckTools, TheBasePointPathShowsTheChainToTheRootUntilTheMouseLeaves) {
  PatternBuilder b(doc.pattern);
  b.Part(0).BasePoint({2000, 2000}).BasePoint({3000, 2500});
  TPart& part = *doc.pattern.first.next;
  TBasePoint* child = part.basePoints->next;
  ASSERT_NE(child, nullptr);
  child->parent = part.basePoints;
  Start(191);
  script.Move(W(), 300, kHeight - 250);
  Run();
  EXPECT_EQ(doc.step, 1);
  ASSERT_EQ(doc.picks[0].filter, 2u);
  EXPECT_EQ(doc.points[0].x, 3000);
  EXPECT_EQ(doc.points[1].x, 2000);
  EXPECT_EQ(shell.Pane(3).back(), "正在查看基点路径！");
  // Within 16 pixels the display stays; beyond them it ends.
  script.Move(W(), 312, kHeight - 250);
  Run();
  EXPECT_EQ(doc.step, 1);
  script.Move(W(), 330, kHeight - 250);
  Run();
  EXPECT_EQ(doc.step, 0);
}

// 基点关联: over a base point its own lines show in the highlight pen until the mouse moves
// more than 16 pixels away; a line of another base point stays as drawn.
TEST_F(CheckTools, TheBasePointLinksShowWhatHangsOnTheBasePointUntilTheMouseLeaves) {
  PatternBuilder b(doc.pattern);
  b.Part(0).BasePoint({2000, 2000}).Inner({{1000, 4000}, {5000, 4000}});
  TPart& part = *doc.pattern.first.next;
  TLine* other = AddStraightInner(part, {{1000, 5000}, {5000, 5000}});
  other->basePoint = nullptr;
  const TColour highlight = Dat().PenAt(4).colour;
  doc.RedrawScene();
  doc.Present();
  ASSERT_NE(doc.buffers.window.GetPixel(300, kHeight - 400), highlight);
  Start(190);
  script.Move(W(), 200, kHeight - 200);
  script.Do([&] {
    EXPECT_EQ(doc.buffers.window.GetPixel(300, kHeight - 400), highlight);
    EXPECT_NE(doc.buffers.window.GetPixel(300, kHeight - 500), highlight);
  });
  script.Move(W(), 212, kHeight - 200);   // within 16 pixels: still shown
  script.Do([&] { EXPECT_EQ(doc.buffers.window.GetPixel(300, kHeight - 400), highlight); });
  script.Move(W(), 230, kHeight - 200);   // beyond: the loop ends and the scene comes back
  Run();
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_NE(doc.buffers.window.GetPixel(300, kHeight - 400), highlight);
  EXPECT_EQ(Dat().currentColour, 255u);
}

// 主从关系: over a line driven by a fixed-distance rule its master line shows until the
// mouse leaves the driven line.
TEST_F(CheckTools, TheMasterOfADrivenLineShowsWhileTheMouseStaysOnIt) {
  PatternBuilder b(doc.pattern);
  b.Part(0).BasePoint({2000, 2000}).Inner({{1000, 4000}, {5000, 4000}});
  TPart& part = *doc.pattern.first.next;
  TLine* master = b.LastLine();
  TLine* driven = AddStraightInner(part, {{1000, 3000}, {5000, 3000}});
  TFixDist* rule = new TFixDist;
  rule->driven = TElemRef(driven, kKindLine);
  rule->master = master;
  part.fixDists = rule;
  const TColour highlight = Dat().PenAt(4).colour;
  doc.RedrawScene();
  doc.Present();
  Start(150);
  script.Move(W(), 200, kHeight - 400);   // the master itself drives nothing: nothing shows
  Run();
  EXPECT_NE(doc.buffers.window.GetPixel(300, kHeight - 400), highlight);
  script.Move(W(), 200, kHeight - 300);   // the driven line
  script.Do([&] { EXPECT_EQ(doc.buffers.window.GetPixel(300, kHeight - 400), highlight); });
  script.Move(W(), 400, kHeight - 300);   // still on it
  script.Do([&] { EXPECT_EQ(doc.buffers.window.GetPixel(300, kHeight - 400), highlight); });
  script.Move(W(), 400, kHeight - 100);   // off it: the loop ends
  Run();
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_NE(doc.buffers.window.GetPixel(300, kHeight - 400), highlight);
}

}  // namespace


// The shape tools driven by scripted clicks, keys and typed values: each finished shape is
// checked by its geometry, the validator, one undo snapshot and the tones; refused input
// changes nothing.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "dialogs/valuedlgs.h"
#include "geometry/arcs.h"
#include "geometry/polygon.h"
#include "tests/document/shape_fixture.h"

namespace {

// Each case queues clicks, moves, keys and dialog answers, hands them to the document with Run,
// and then inspects the pattern, the step, the tones and the undo count. A square part is made
// first, so a shape drawn within its pixels 100 to 500 becomes an inner line of that part. Start
// chooses the tool and empties the recorded tones, so tone counts run from the latest Start. A
// dialog answer has to be queued before Run, since the tool opens the dialog while the script
// plays. Expected coordinates follow from ten units to a pixel, with world y pointing up.
class ShapeToolsTest : public ShapeToolsFixture {
 protected:
  // Side lengths and corner angles of a closed point list (last point = first).
  static void SidesAndAngles(const std::vector<TPointF>& pts, std::vector<float>& sides,
                             std::vector<float>& angles) {
    // The closing point repeats the first corner and is left out of the count. The list must not
    // be empty, because the unsigned size() - 1 would wrap round.
    const std::size_t n = pts.size() - 1;
    for (std::size_t i = 0; i < n; ++i) {
      // Adding n before taking 1 keeps the unsigned index from wrapping: for i = 0 in a triangle,
      // (0 + 3 - 1) % 3 = 2, the last corner.
      const TPointF a = pts[(i + n - 1) % n], b = pts[i], c = pts[(i + 1) % n];
      sides.push_back(Distance(b, c));
      const float ux = a.x - b.x, uy = a.y - b.y, vx = c.x - b.x, vy = c.y - b.y;
      // The absolute cross product over the dot product gives an angle from 0 to pi whichever way
      // the outline runs. A reflex corner would come out as its smaller angle, so the result suits
      // convex shapes.
      angles.push_back(std::atan2(std::abs(ux * vy - uy * vx), ux * vx + uy * vy));
    }
  }
};

// All seven polygons collect in the same square, so inner lines and snapshots are compared with
// counts read before each one. The digit goes between the two clicks, while the shape is in
// progress.
TEST_F(ShapeToolsTest, ARegularPolygonHasEqualSidesAndAnglesForEveryCornerCount) {
  TPart& part = SquarePart();
  for (int n = 3; n <= 9; ++n) {
    Start(12);
    const int before = Snapshots();
    const int lines = Count(part.innerLines);
    script.Click(W(), 'L', 300, 300).Move(W(), 380, 300).Key(W(), static_cast<uint32_t>('0' + n)).Click(W(), 'L', 380, 300);
    Run();
    ASSERT_EQ(Count(part.innerLines), lines + 1) << n;
    const TLine& line = *Last(part.innerLines);
    const std::vector<TPointF> pts = Controls(line);
    ASSERT_EQ(pts.size(), static_cast<std::size_t>(n + 1)) << n;
    EXPECT_EQ(line.CurveType(), 4u);
    Near(pts.front(), P(380, 300));
    std::vector<float> sides, angles;
    SidesAndAngles(pts, sides, angles);
    // For n = 6 this is pi * 4 / 6, or 120 degrees.
    const float interior = std::numbers::pi_v<float> * static_cast<float>(n - 2) / static_cast<float>(n);
    for (float s : sides) EXPECT_NEAR(s, sides.front(), 0.5f) << n;
    for (float a : angles) EXPECT_NEAR(a, interior, 1e-3f) << n;
    // The second click is 80 pixels from the centre, so each corner lies 800 units out.
    for (TPointF p : pts) EXPECT_NEAR(Distance(p, P(300, 300)), 800.0f, 0.5f) << n;
    EXPECT_EQ(Snapshots(), before + 1) << n;
    EXPECT_EQ(doc.step, 0);
    EXPECT_TRUE(PatternIsValid(doc.pattern));
  }
  EXPECT_TRUE(tones.tones.empty());
}

// The first shape takes the digit 4 and has 5 control points, its first one repeated at the end.
// The second shape gets only refused digits and must show neither the 4 nor the 1 or 2.
TEST_F(ShapeToolsTest, PolygonKeysOneAndTwoAreRefusedAndEachShapeStartsWithSixCorners) {
  TPart& part = SquarePart();
  Start(12);
  script.Click(W(), 'L', 300, 300).Key(W(), '4').Click(W(), 'L', 350, 300);
  script.Click(W(), 'L', 300, 300).Key(W(), '1').Key(W(), '2').Click(W(), 'L', 350, 300);
  Run();
  ASSERT_EQ(Count(part.innerLines), 2);
  EXPECT_EQ(part.innerLines->vertices.size(), 5u);
  EXPECT_EQ(part.innerLines->next->vertices.size(), 7u) << "a new shape starts with 6 corners";
  // One tone for each refused digit; the shape goes on and the next click still finishes it.
  EXPECT_EQ(Tones(kHigh), 2);
  EXPECT_EQ(Dat().currentLayer, 0) << "the digits are the tool's while it steps";
  // Right click: at step 1 the cancel tone and nothing made, at step 0 the refusal tone.
  tones.tones.clear();
  const int before = Snapshots();
  script.Click(W(), 'L', 300, 300).Click(W(), 'R', 350, 300).Click(W(), 'R', 350, 300);
  Run();
  EXPECT_EQ(Tones(kLow), 1);
  EXPECT_EQ(Tones(kHigh), 1);
  EXPECT_EQ(Count(part.innerLines), 2);
  EXPECT_EQ(Snapshots(), before);
}

TEST_F(ShapeToolsTest, TypedPointsMakeTheSameShapeAsTheClicksTheyReplace) {
  // Each row: a tool, its clicks, and the same clicks with the last point typed instead
  // (8 mm along x from the step's reference point).
  struct Row {
    const char* name;
    int tool;
    std::vector<TPointI> clicks;  // the last one is the one typed
  } rows[] = {
      {"polygon", 12, {{300, 300}, {380, 300}}},
      {"parallelogram", 13, {{200, 300}, {300, 250}, {280, 300}}},
      {"triangle base", 11, {{200, 300}, {280, 300}}},
      {"trapezoid top", 14, {{200, 300}, {280, 300}}},
  };
  // The clicked pass has to come first, because it fills the points that the typed pass is
  // compared with.
  for (const Row& r : rows) {
    std::vector<TPointF> clicked;
    for (bool typed : {false, true}) {
      // A new square for each pass means its first inner line is the shape just made. The undo
      // ring is not restarted here, so snapshots are counted from a value read before the script.
      Clear(doc.pattern);
      TPart& part = SquarePart();
      Start(r.tool);
      const int before = Snapshots();
      for (std::size_t i = 0; i + 1 < r.clicks.size(); ++i) script.Click(W(), 'L', r.clicks[i].x, r.clicks[i].y);
      const TPointI last = r.clicks.back();
      if (typed) {
        // The offset is taken from the first click even for the parallelogram, where the third
        // point is the typed one: (2000, 3000) to (2800, 3000) gives dx = 800, dy = 0.
        const TPointF from = P(r.clicks[0].x, r.clicks[0].y);
        const TPointF to = P(last.x, last.y);
        AnswerDialog<CCond>([from, to](CCond& c) {
          c.mode = 1;
          c.dx = to.x - from.x;
          c.dy = to.y - from.y;
        });
        // The cursor is parked at (250, 250), away from the expected point, so a match can come
        // only from the typed offset.
        script.Move(W(), 250, 250).Key(W(), KeySpace);
      } else {
        script.Click(W(), 'L', last.x, last.y);
      }
      // The triangle and the trapezoid take one more click to finish.
      if (r.tool == 11 || r.tool == 14) script.Click(W(), 'L', 240, 200);
      Run();
      ASSERT_NE(part.innerLines, nullptr) << r.name << typed;
      const std::vector<TPointF> pts = Controls(*part.innerLines);
      if (!typed) clicked = pts;
      ASSERT_EQ(pts.size(), clicked.size()) << r.name;
      for (std::size_t i = 0; i < pts.size(); ++i) Near(pts[i], clicked[i], 1.0f);
      EXPECT_EQ(Snapshots(), before + 1) << r.name << typed;
      EXPECT_TRUE(PatternIsValid(doc.pattern)) << r.name;
    }
  }
}

// The place of the clicks decides the outcome. The first rectangle lies within the square; the
// second runs from world (6000, 1000) to (7000, 1500), beyond the square's right edge at x = 5000.
TEST_F(ShapeToolsTest, RectangleInsideAPartIsAnInnerLineAndOnEmptyGroundANewPart) {
  TPart& part = SquarePart();
  Start(9);
  const int before = Snapshots();
  script.Click(W(), 'L', 200, 400).Move(W(), 300, 300).Click(W(), 'L', 300, 300);
  Run();
  ASSERT_EQ(Count(part.innerLines), 1);
  EXPECT_EQ(Controls(*part.innerLines),
            (std::vector<TPointF>{P(200, 400), P(300, 400), P(300, 300), P(200, 300), P(200, 400)}));
  // The count includes the pattern's built-in first part, which is why the real parts are reached
  // through its next pointer.
  const int parts = Count(&doc.pattern.first);
  script.Click(W(), 'L', 600, 500).Click(W(), 'L', 700, 450);
  Run();
  ASSERT_EQ(Count(&doc.pattern.first), parts + 1);
  // The new part is expected at the end of the list, after the square.
  const TPart* made = doc.pattern.first.next;
  while (made->next != nullptr) made = made->next;
  EXPECT_EQ(Count(made->outlineLines), 4);
  EXPECT_NE(made->basePoints, nullptr);
  EXPECT_NE(made->sizeLabels, nullptr);
  EXPECT_EQ(Snapshots(), before + 2);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  // The second part is painted whole, its base point and size label with it: the scene
  // around it is what a full redraw paints there.
  auto around = [&] {
    std::vector<TColour> pixels;
    // The window reaches 20 pixels past the rectangle at the sides and 30 above and below, so
    // anything painted just outside the outline is compared too. Adding the scroll offset turns
    // client pixels into scene pixels.
    for (int y = 420; y <= 530; ++y)
      for (int x = 580; x <= 720; ++x)
        pixels.push_back(doc.buffers.sceneDc.GetPixel(x + doc.buffers.scroll.x, y + doc.buffers.scroll.y));
    return pixels;
  };
  // These pixels have to be read before RedrawScene; afterwards the full redraw would be compared
  // with itself.
  const std::vector<TColour> painted = around();
  doc.RedrawScene();
  EXPECT_EQ(painted, around());
}

TEST_F(ShapeToolsTest, TypedRectangleSizeAndCentreLines) {
  TPart& part = SquarePart();
  Start(9);
  const int before = Snapshots();
  // A typed length keeps its fraction of 0.01 mm.
  AnswerDialog<CLenWid>([](CLenWid& d) { d.values = {1500.5f, 800}; });
  Dat().optionFlags |= kOptCentreLines;
  // The rectangle reaches toward the cursor: left and down of the first corner.
  script.Click(W(), 'L', 400, 200).Move(W(), 300, 300).Key(W(), KeySpace);
  Run();
  ASSERT_EQ(Count(part.innerLines), 3);
  const TPointF c = P(400, 200);
  // The first corner is (4000, 4000) and the cursor is at (3000, 3000), so both sizes are
  // subtracted: the far corner is (2499.5, 3200). The exact comparison shows that the half unit is
  // not rounded away.
  EXPECT_EQ(Controls(*part.innerLines),
            (std::vector<TPointF>{c, {c.x - 1500.5f, c.y}, {c.x - 1500.5f, c.y - 800}, {c.x, c.y - 800}, c}));
  // The centre lines end on the rectangle.
  const TLine& h = *part.innerLines->next;
  const TLine& v = *h.next;
  EXPECT_NE(h.flags & kLineAuxiliary, 0u);
  auto ends = [](const TLine& l) {
    // Sorting by x + y puts the left or lower end first, so the check does not depend on the
    // direction in which a centre line was drawn.
    std::vector<TPointF> e = Controls(l);
    std::sort(e.begin(), e.end(), [](TPointF a, TPointF b) { return a.x + a.y < b.x + b.y; });
    return e;
  };
  // The horizontal line runs at half the height, y = 4000 - 400 = 3600, and the vertical one at
  // half the length, x = 4000 - 750.25 = 3249.75.
  EXPECT_EQ(ends(h), (std::vector<TPointF>{{c.x - 1500.5f, c.y - 400}, {c.x, c.y - 400}}));
  EXPECT_EQ(ends(v), (std::vector<TPointF>{{c.x - 750.25f, c.y - 800}, {c.x - 750.25f, c.y}}));
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  Dat().optionFlags &= ~kOptCentreLines;
}

TEST_F(ShapeToolsTest, DegenerateShapesAreRefusedWithTheRefusalTone) {
  TPart& part = SquarePart();
  struct Row {
    const char* name;
    int tool;
    std::vector<TPointI> clicks;
    int step;  // the step left after the clicks
  } rows[] = {
      {"rectangle without width", 9, {{200, 300}, {200, 200}}, 0},
      {"triangle base of no length", 11, {{200, 300}, {200, 300}}, 1},
      {"trapezoid top of no length", 14, {{200, 300}, {200, 300}}, 1},
      {"parallelogram on one line", 13, {{200, 300}, {250, 300}, {300, 300}}, 0},
      {"arc with equal ends", 6, {{200, 300}, {200, 300}}, 1},
      {"two-point arc with equal ends", 5, {{200, 300}, {200, 300}}, 1},
      {"strip of no width", 156, {{200, 300}, {200, 300}}, 1},
      {"strip of no length", 156, {{200, 300}, {220, 300}, {200, 300}}, 0},
      {"polygon of no size", 12, {{200, 300}, {200, 300}}, 0},
  };
  for (const Row& r : rows) {
    Start(r.tool);
    const int before = Snapshots();
    for (TPointI c : r.clicks) script.Click(W(), 'L', c.x, c.y);
    Run();
    // Start empties the tones for each row, so this is exactly one refusal per shape.
    EXPECT_EQ(Tones(kHigh), 1) << r.name;
    EXPECT_EQ(part.innerLines, nullptr) << r.name;
    // The built-in first part and the square: a refused shape must not leave an empty part behind
    // either.
    EXPECT_EQ(Count(&doc.pattern.first), 2) << r.name;
    // At 1 the tool keeps its first point and waits for a better second one; at 0 the whole shape
    // has been dropped.
    EXPECT_EQ(doc.step, r.step) << r.name;
    EXPECT_EQ(Snapshots(), before) << r.name;
    // Rows that end at step 1 would otherwise carry a half-made shape into the next row.
    doc.CancelStep();
  }
}

TEST_F(ShapeToolsTest, TriangleIsIsoscelesAndTakesATypedHeight) {
  TPart& part = SquarePart();
  Start(11);
  // A slanted base; the apex stands on its bisector.
  script.Click(W(), 'L', 200, 400).Click(W(), 'L', 300, 350).Click(W(), 'L', 280, 250);
  Run();
  ASSERT_NE(part.innerLines, nullptr);
  std::vector<TPointF> pts = Controls(*part.innerLines);
  ASSERT_EQ(pts.size(), 4u);
  // The clicked apex (2800, 3500) is 1700 from one end of the base and about 1020 from the other.
  // Equal legs therefore show that the tool moved it onto the bisector.
  EXPECT_NEAR(Distance(pts[0], pts[2]), Distance(pts[1], pts[2]), 0.5f);
  EXPECT_EQ(Snapshots(), 1);
  // Typed height 20 mm.
  AnswerDialog<CDist>([](CDist& d) { d.value = 2000; });
  script.Click(W(), 'L', 200, 300).Click(W(), 'L', 400, 300).Move(W(), 300, 250).Key(W(), KeySpace);
  Run();
  ASSERT_EQ(Count(part.innerLines), 2);
  pts = Controls(*part.innerLines->next);
  // The base runs from (2000, 3000) to (4000, 3000), so its middle is (3000, 3000). The cursor is
  // above it, and the typed 2000 puts the apex at y = 5000.
  Near(pts[2], {3000, 5000});
  EXPECT_EQ(Snapshots(), 2);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(ShapeToolsTest, ParallelogramAndTrapezoidCorners) {
  TPart& part = SquarePart();
  Start(13);
  script.Click(W(), 'L', 200, 400).Click(W(), 'L', 300, 400).Click(W(), 'L', 250, 300);
  Run();
  ASSERT_NE(part.innerLines, nullptr);
  const TPointF first = P(200, 400), second = P(300, 400), third = P(250, 300);
  // The stored line begins at the second click, not the first. The fourth corner is second + third
  // - first: (3000, 2000) + (2500, 3000) - (2000, 2000) = (3500, 3000).
  EXPECT_EQ(Controls(*part.innerLines),
            (std::vector<TPointF>{second, first, third,
                                  {second.x + third.x - first.x, second.y + third.y - first.y}, second}));
  Start(14);
  script.Click(W(), 'L', 200, 200).Click(W(), 'L', 300, 200).Click(W(), 'L', 180, 300);
  Run();
  ASSERT_EQ(Count(part.innerLines), 2);
  const std::vector<TPointF> t = Controls(*part.innerLines->next);
  ASSERT_EQ(t.size(), 5u);
  // The bottom is parallel to the top and mirrored about the top's bisector.
  Near(t[2], P(180, 300));
  // The bisector of the top is at pixel x = 250, so the click at 180, which is 70 to its left, is
  // mirrored to 320.
  Near(t[3], P(320, 300));
  // Typed: bottom 20 mm, height 10 mm, below the top (right of its direction).
  AnswerDialog<CLenWid>([](CLenWid& d) { d.values = {2000, 1000}; });
  script.Click(W(), 'L', 200, 200).Click(W(), 'L', 300, 200).Move(W(), 250, 300).Key(W(), KeySpace);
  Run();
  ASSERT_EQ(Count(part.innerLines), 3);
  const std::vector<TPointF> typed = Controls(*Last(part.innerLines));
  // The typed bottom of 2000 is centred on x = 2500, giving 1500 to 3500, and the height of 1000
  // takes y from 4000 down to 3000.
  Near(typed[2], {1500, 3000});
  Near(typed[3], {3500, 3000});
  EXPECT_EQ(Snapshots(), 3);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

// The order of the rows matters: a repeated row makes the size left by the typed row before it.
TEST_F(ShapeToolsTest, CirclesAndEllipsesHaveTheirSizesWhetherClickedTypedOrRepeated) {
  TPart& part = SquarePart();
  struct Row {
    const char* name;
    int tool;
    bool typed;
    bool repeat;  // Ctrl-click at step 0
    float width, height;
  } rows[] = {
      {"clicked circle", 7, false, false, 1200, 1200},
      {"typed circle", 7, true, false, 700, 700},
      {"repeated circle", 7, false, true, 700, 700},
      {"clicked ellipse", 8, false, false, 1200, 800},
      {"typed ellipse", 8, true, false, 1500, 600},
      {"repeated ellipse", 8, false, true, 1500, 600},
  };
  for (const Row& r : rows) {
    Start(r.tool);
    const int before = Snapshots();
    const int lines = Count(part.innerLines);
    if (r.repeat) {
      script.Click(W(), 'L', 300, 300, KeyStateCtrl);
    } else if (r.typed) {
      // The circle's typed value is its diameter. The answers hold the row by reference, so they
      // must be used up by Run within this turn of the loop.
      if (r.tool == 7) AnswerDialog<CDist>([&](CDist& d) { d.value = r.width; });
      else AnswerDialog<CLenWid>([&](CLenWid& d) { d.values = {r.width, r.height}; });
      // The cursor stops where a click would give another size, so the typed values must win.
      script.Click(W(), 'L', 300, 300).Move(W(), 320, 310).Key(W(), KeySpace);
    } else {
      // The distance from the centre gives half the size: 60 pixels make a circle 1200 across, and
      // 60 by 40 pixels make an ellipse of 1200 by 800.
      script.Click(W(), 'L', 300, 300).Move(W(), 360, r.tool == 7 ? 300 : 260).Click(W(), 'L', 360, r.tool == 7 ? 300 : 260);
    }
    Run();
    ASSERT_EQ(Count(part.innerLines), lines + 1) << r.name;
    const TLine& line = *Last(part.innerLines);
    EXPECT_EQ(line.CurveType(), 2u) << r.name;
    // Axes: the extent along x and y; every control point on the ellipse.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const TVertex& v : line.vertices) {
      x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
      // With the offsets from the centre (3000, 3000) divided by the half-axes, a point on the
      // ellipse satisfies ex * ex + ey * ey = 1.
      const float ex = (v.x - 3000) / (r.width / 2), ey = (v.y - 3000) / (r.height / 2);
      EXPECT_NEAR(ex * ex + ey * ey, 1.0f, 0.01f) << r.name;
    }
    EXPECT_NEAR(x1 - x0, r.width, 1.0f) << r.name;
    EXPECT_NEAR(y1 - y0, r.height, 1.0f) << r.name;
    EXPECT_EQ(Snapshots(), before + 1) << r.name;
    EXPECT_EQ(doc.step, 0);
    EXPECT_TRUE(PatternIsValid(doc.pattern));
  }
  EXPECT_EQ(Dat().ellipseWidth, 1500.0f);
  EXPECT_EQ(Dat().circleDiameter, 700.0f);
  EXPECT_TRUE(tones.tones.empty());
}

TEST_F(ShapeToolsTest, CirclesAndEllipsesWithoutSizeAreMadeAtTheLeastSize) {
  // A side below 40 units (none included) is made at 40: the shape never goes missing.
  TPart& part = SquarePart();
  struct Row {
    const char* name;
    int tool;
    TPointI second;  // the click after the centre at (300, 300)
    float width, height;
  } rows[] = {
      {"circle of no radius", 7, {300, 300}, 40, 40},
      {"ellipse of no height", 8, {360, 300}, 1200, 40},
      {"ellipse of no width", 8, {300, 240}, 40, 1200},
  };
  for (const Row& r : rows) {
    Start(r.tool);
    const int before = Snapshots();
    script.Click(W(), 'L', 300, 300).Click(W(), 'L', r.second.x, r.second.y);
    Run();
    ASSERT_EQ(Count(part.innerLines), 1) << r.name;
    // The box is taken from the points of the drawn curve, not from its control points, so it
    // measures the shape as it appears.
    TBoxF box{};
    BoundingBox(box, part.innerLines->points);
    EXPECT_NEAR(box.x1 - box.x0, r.width, 1.0f) << r.name;
    EXPECT_NEAR(box.y1 - box.y0, r.height, 1.0f) << r.name;
    EXPECT_EQ(Snapshots(), before + 1) << r.name;
    EXPECT_EQ(doc.step, 0) << r.name;
    EXPECT_EQ(Tones(kHigh), 0) << r.name;
    // Ctrl repeats the size made.
    script.Click(W(), 'L', 250, 250, KeyStateCtrl);
    Run();
    ASSERT_EQ(Count(part.innerLines), 2) << r.name;
    BoundingBox(box, part.innerLines->next->points);
    EXPECT_NEAR(box.x1 - box.x0, r.width, 1.0f) << r.name;
    // The next row expects to find its shape as the only inner line.
    FreeLineList(part.innerLines);
    // The last click held Ctrl. Without this the next row's first click could count as another
    // repeat.
    ReleaseKeys();
  }
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(ShapeToolsTest, AnArcWithItsCentreCrossIsPaintedAtOnceIntoAnExistingPart) {
  SquarePart();
  Dat().optionFlags |= kOptCentreCross;
  // Both arc tools take three clicks here: the two ends, then a point that shapes the arc.
  for (int tool : {5, 6}) {
    Start(tool);
    script.Click(W(), 'L', 200, 300).Click(W(), 'L', 400, 300).Click(W(), 'L', 300, 250);
    Run();
    ASSERT_EQ(doc.step, 0) << tool;
    // The scene along the arc is what a full redraw paints there: the arc is in it.
    const TLine& arc = *doc.pattern.first.next->innerLines;
    auto along = [&] {
      std::vector<TColour> pixels;
      for (TPointF p : arc.points) {
        const TPointI px = Px(p);
        pixels.push_back(doc.buffers.sceneDc.GetPixel(px.x + doc.buffers.scroll.x, px.y + doc.buffers.scroll.y));
      }
      return pixels;
    };
    const std::vector<TColour> painted = along();
    doc.RedrawScene();
    EXPECT_EQ(painted, along()) << tool;
    // At least one sampled pixel must differ from the background; otherwise two blank scenes would
    // pass the comparison above.
    EXPECT_NE(std::count(painted.begin(), painted.end(), Dat().backgroundColour),
              static_cast<std::ptrdiff_t>(painted.size())) << tool;
    // The arc is freed and then the scene repainted, so the second tool starts without the first
    // one's pixels.
    FreeLineList(doc.pattern.first.next->innerLines);
    doc.RedrawScene();
  }
  Dat().optionFlags &= ~kOptCentreCross;
}

TEST_F(ShapeToolsTest, ACancelledDialogLeavesTheStep) {
  TPart& part = SquarePart();
  for (int tool : {7, 8, 9, 12}) {
    Start(tool);
    CancelDialog();
    script.Click(W(), 'L', 300, 300).Move(W(), 350, 250).Key(W(), KeySpace);
    Run();
    // The first click is kept, so the user could still finish the shape with the mouse.
    EXPECT_EQ(doc.step, 1) << tool;
    EXPECT_EQ(part.innerLines, nullptr) << tool;
    doc.CancelStep();
  }
  EXPECT_EQ(Snapshots(), 0);
}

TEST_F(ShapeToolsTest, AThreePointArcPassesThroughItsPointsWithItsCrossAtTheCentre) {
  TPart& part = SquarePart();
  Dat().optionFlags |= kOptCentreCross;
  Start(6);
  const TPointF a = P(200, 300), b = P(400, 300), m = P(300, 250);
  script.Click(W(), 'L', 200, 300).Click(W(), 'L', 400, 300).Move(W(), 300, 250).Click(W(), 'L', 300, 250);
  Run();
  // The arc comes first, followed by the two lines of its cross.
  ASSERT_EQ(Count(part.innerLines), 3);
  const TLine& arc = *part.innerLines;
  EXPECT_EQ(arc.CurveType(), 2u);
  TPointF centre;
  // The half chord is 1000 and the rise 500, so the radius is (1000 * 1000 + 500 * 500) / (2 *
  // 500) = 1250, with the centre at (3000, 2250).
  const float radius = CircleFrom3Points(a, m, b, centre);
  Near(arc.vertices.front().Pt(), a, 1.0f);
  Near(arc.vertices.back().Pt(), b, 1.0f);
  // The control points lie on the circle; the curve keeps within the 2 mm the arc is
  // simplified to, through the third point too.
  for (const TVertex& v : arc.vertices) EXPECT_NEAR(Distance(v.Pt(), centre), radius, 1.0f);
  float nearest = 1e9f;
  for (TPointF p : arc.points) {
    EXPECT_NEAR(Distance(p, centre), radius, 200.0f);
    nearest = std::min(nearest, Distance(p, m));
  }
  EXPECT_LT(nearest, 200.0f) << "the arc passes through the third point";
  // The cross marks the circle's centre.
  const TLine& cross = *arc.next;
  // Taking y from one end works because the first line of the cross is the horizontal one; its
  // middle gives the centre's x.
  Near(TPointF{(cross.vertices.front().x + cross.vertices.back().x) / 2, cross.vertices.front().y}, centre, 1.0f);
  EXPECT_EQ(Snapshots(), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  Dat().optionFlags &= ~kOptCentreCross;
}

TEST_F(ShapeToolsTest, ATwoPointArcEndsOnItsPointsAboutTheGuideOnTheBisector) {
  TPart& part = SquarePart();
  Start(5);
  const TPointF a = P(200, 300), b = P(400, 300);
  // The guide at (320, 400) projects onto the bisector x = 300 at (300, 400).
  script.Click(W(), 'L', 200, 300).Click(W(), 'L', 400, 300).Move(W(), 320, 400).Click(W(), 'L', 320, 400);
  Run();
  ASSERT_EQ(Count(part.innerLines), 1);
  const TLine& arc = *part.innerLines;
  Near(arc.points.front(), a, 1.0f);
  Near(arc.points.back(), b, 1.0f);
  // The projected guide is the arc's centre. From (3000, 2000) to the start (2000, 3000) the
  // radius is about 1414.
  for (const TVertex& v : arc.vertices) EXPECT_NEAR(Distance(v.Pt(), P(300, 400)), Distance(a, P(300, 400)), 1.0f);
  EXPECT_EQ(Snapshots(), 1);
  // Right clicks: step 2 back to 1, step 1 cancels, step 0 refuses.
  tones.tones.clear();
  script.Click(W(), 'L', 200, 300).Click(W(), 'L', 400, 300).Click(W(), 'R', 300, 300);
  Run();
  EXPECT_EQ(doc.step, 1);
  script.Click(W(), 'R', 300, 300).Click(W(), 'R', 300, 300);
  Run();
  EXPECT_EQ(doc.step, 0);
  // One low tone for stepping back from 2 to 1 and one for the cancel at step 1.
  EXPECT_EQ(Tones(kLow), 2);
  EXPECT_EQ(Tones(kHigh), 1);
  EXPECT_EQ(Snapshots(), 1);
}

// The width click lies above the start in both rows, yet the strip changes sides. The click sets
// only the width; the side follows from the direction between start and end.
TEST_F(ShapeToolsTest, ARoundStripLiesRightOfTheEndToStartDirection) {
  struct Row {
    const char* name;
    TPointI start, end;
    float side;  // sign of the far side's y against the clicked segment
  } rows[] = {{"left to right", {200, 300}, {400, 300}, 1.0f}, {"right to left", {400, 300}, {200, 300}, -1.0f}};
  for (const Row& r : rows) {
    Clear(doc.pattern);
    TPart& part = SquarePart();
    Start(156);
    // The width is the distance of the second click from the start: 5 mm.
    script.Click(W(), 'L', r.start.x, r.start.y).Click(W(), 'L', r.start.x, r.start.y - 50).Click(W(), 'L', r.end.x, r.end.y);
    Run();
    ASSERT_EQ(Count(part.innerLines), 4) << r.name;
    const TLine* sides[4];
    const TLine* l = part.innerLines;
    // The lines come in the order clicked side, half circle at the end, far side, half circle at
    // the start. The count checked above keeps this walk from running off the list.
    for (auto& s : sides) s = l, l = l->next;
    EXPECT_EQ(Controls(*sides[0]), (std::vector<TPointF>{P(r.start.x, r.start.y), P(r.end.x, r.end.y)}));
    EXPECT_EQ(sides[1]->CurveType(), 3u);
    // The far side lies 500 away, on the right of end -> start.
    for (const TVertex& v : sides[2]->vertices) EXPECT_NEAR(v.y - 3000.0f, r.side * 500.0f, 0.5f) << r.name;
    // The half-circle apexes lie w/2 beyond the ends.
    const TPointF apex = sides[1]->vertices[1].Pt();
    EXPECT_NEAR(std::abs(apex.x - P(r.end.x, 0).x), 250.0f, 0.5f) << r.name;
    EXPECT_EQ(Snapshots(), 1) << r.name;
    EXPECT_TRUE(PatternIsValid(doc.pattern)) << r.name;
    // Emptying the ring and pushing one starting snapshot brings Snapshots back to 0, so the next
    // row can again expect exactly 1.
    doc.ClearUndoRing();
    doc.PushUndo(false);
  }
}

// These tools drop a step without a sound, unlike the polygon (12) and the two-point arc (5),
// which give the low tone.
TEST_F(ShapeToolsTest, TheSharedRightClickCancelsAStepAndRefusesAtStepZero) {
  SquarePart();
  for (int tool : {7, 8, 9, 11, 13, 14, 156}) {
    Start(tool);
    script.Click(W(), 'L', 300, 300).Click(W(), 'R', 320, 320);
    Run();
    EXPECT_EQ(doc.step, 0) << tool;
    EXPECT_TRUE(tones.tones.empty()) << tool;
    script.Click(W(), 'R', 320, 320);
    Run();
    EXPECT_EQ(Tones(kHigh), 1) << tool;
  }
  EXPECT_EQ(Snapshots(), 0);
  EXPECT_EQ(doc.pattern.first.next->innerLines, nullptr);
}

}  // namespace

// The function and construction line tools driven by scripted clicks, keys and typed values:
// fillet, cutter, stitching and free connecting lines; perpendicular, middle, centre and
// division lines. Each result is checked by its geometry, the validator, one undo snapshot
// and the tones.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "dialogs/posdlgs.h"
#include "dialogs/valuedlgs.h"
#include "geometry/nearest.h"
#include "tests/document/shape_fixture.h"
#include "tests/document/view_fixture.h"

namespace {

constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;

TPointF Mid(TPointF a, TPointF b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

TPointF FootOnSegmentLine(TPointF a, TPointF b, TPointF p) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
  return {a.x + dx * t, a.y + dy * t};
}

class LineToolsTest : public ShapeToolsFixture {
 protected:
  static float DistanceToLine(TPointF p, const TLine& line) {
    TPointF q = p;
    NearestOnPolyline(q, line.points);
    return Distance(p, q);
  }
  // The angle between two directions as lines, 0 .. 90 degrees.
  static float LineAngle(TPointF a0, TPointF a1, TPointF b0, TPointF b1) {
    float d = std::fmod(std::abs(SegmentAngle(a0, a1) - SegmentAngle(b0, b1)), std::numbers::pi_v<float>);
    if (d > std::numbers::pi_v<float> / 2) d = std::numbers::pi_v<float> - d;
    return d / kDegree;
  }
};

TEST_F(LineToolsTest, AFilletEndsOnBothLinesWithTheirTangents) {
  struct Row {
    const char* name;
    TPointF a0, a1, b0, b1;  // the two lines, meeting at (2000, 2000)
    TPointF cursor;
  } rows[] = {
      {"square corner", {2000, 2000}, {4500, 2000}, {2000, 2000}, {2000, 4500}, {2600, 2600}},
      {"wide corner", {2000, 2000}, {4500, 2000}, {2000, 2000}, {1000, 4000}, {2900, 3000}},
      {"sharp corner", {2000, 2000}, {4500, 2000}, {2000, 2000}, {4500, 3500}, {3500, 2400}},
  };
  for (const Row& r : rows) {
    Clear(doc.pattern);
    TPart& part = SquarePart();
    TLine* a = AddInner(part, {r.a0, r.a1});
    TLine* b = AddInner(part, {r.b0, r.b1});
    Start(148);
    const int before = Snapshots();
    ClickAt(Mid(r.a0, r.a1));
    ClickAt({r.b0.x + (r.b1.x - r.b0.x) * 0.7f, r.b0.y + (r.b1.y - r.b0.y) * 0.7f});
    script.Move(W(), Px(r.cursor).x, Px(r.cursor).y);
    ClickAt(r.cursor);
    Run();
    ASSERT_EQ(Count(part.innerLines), 3) << r.name;
    const TLine& fillet = *Last(part.innerLines);
    EXPECT_EQ(fillet.CurveType(), 2u);
    const std::vector<TPointF>& pts = fillet.points;
    ASSERT_GE(pts.size(), 3u) << r.name;
    // One end on each line, and the curve leaves each line along it: its first rendered
    // chord turns from the tangent by half a sample step at most.
    const TLine& onFirst = DistanceToLine(pts.front(), *a) < 1.0f ? *a : *b;
    const TLine& onLast = &onFirst == a ? *b : *a;
    EXPECT_LT(DistanceToLine(pts.front(), onFirst), 1.0f) << r.name;
    EXPECT_LT(DistanceToLine(pts.back(), onLast), 1.0f) << r.name;
    EXPECT_LT(LineAngle(pts[0], pts[1], onFirst.points.front(), onFirst.points.back()), 10.0f) << r.name;
    EXPECT_LT(LineAngle(pts[pts.size() - 2], pts.back(), onLast.points.front(), onLast.points.back()), 10.0f) << r.name;
    EXPECT_EQ(Snapshots(), before + 1) << r.name;
    EXPECT_TRUE(PatternIsValid(doc.pattern)) << r.name;
    EXPECT_TRUE(tones.tones.empty()) << r.name;
  }
}

// The preview at the cursor is the line a click there makes: a curve where it bulges, its
// chord where it bulges less than the smoother keeps.
TEST_F(LineToolsTest, TheFilletPreviewIsTheLineTheClickMakes) {
  struct Row {
    const char* name;
    TPointF a0, a1, b0, b1;
    TPointF cursor;
    bool straight;
  } rows[] = {
      {"square corner", {2000, 2000}, {4500, 2000}, {2000, 2000}, {2000, 4500}, {2600, 2600}, false},
      {"shallow bend", {3000, 2000}, {4500, 2000}, {3000, 2000}, {1500, 2100}, {3000, 2100}, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Clear(doc.pattern);
    TPart& part = SquarePart();
    AddInner(part, {r.a0, r.a1});
    AddInner(part, {r.b0, r.b1});
    Start(148);
    ClickAt(Mid(r.a0, r.a1));
    ClickAt({r.b0.x + (r.b1.x - r.b0.x) * 0.7f, r.b0.y + (r.b1.y - r.b0.y) * 0.7f});
    script.Move(W(), Px(r.cursor).x, Px(r.cursor).y);
    Run();
    ASSERT_EQ(doc.step, 2);
    const std::vector<TPointF> preview = doc.preview;
    ClickAt(r.cursor);
    Run();
    ASSERT_EQ(Count(part.innerLines), 3);
    const TLine& fillet = *Last(part.innerLines);
    EXPECT_EQ(fillet.vertices.size() == 2, r.straight);
    ASSERT_EQ(preview.size(), fillet.points.size());
    for (std::size_t i = 0; i < preview.size(); ++i) Near(preview[i], fillet.points[i], 1e-3f);
  }
}

// The first line stays marked while the tool waits for the second, also when the screen is
// drawn again after going to the back screen and back.
TEST_F(LineToolsTest, TheFilletsFirstLineIsMarkedAfterTheScreenComesBack) {
  TPart& part = SquarePart();
  AddInner(part, {{2000, 2000}, {4500, 2000}});
  AddInner(part, {{2000, 2000}, {2000, 4500}});
  Start(148);
  script.Click(W(), 'L', 350, 400);
  Run();
  ASSERT_EQ(doc.step, 1);
  doc.SwitchScreen();
  doc.SwitchScreen();
  Drain();
  EXPECT_EQ(TDC::ForWindow(W()).GetPixel(300, 400), Dat().highlightColour);
  EXPECT_NE(TDC::ForWindow(W()).GetPixel(200, 300), Dat().highlightColour);
  script.Click(W(), 'L', 200, 250);
  Run();
  EXPECT_EQ(doc.step, 2);
  EXPECT_EQ(Tones(kHigh), 0);
}

TEST_F(LineToolsTest, TypedFilletOffsetsAndTheOnesTheLinesCannotHold) {
  TPart& part = SquarePart();
  AddInner(part, {{2000, 2000}, {4500, 2000}});
  AddInner(part, {{2000, 2000}, {2000, 4500}});
  Start(148);
  // Space before the second line has nothing to measure from.
  script.Click(W(), 'L', 350, 400).Key(W(), KeySpace).Click(W(), 'L', 200, 250).Move(W(), 260, 340);
  AnswerDialog<CLenWid>([](CLenWid& d) { d.values = {1000, 500}; });
  script.Key(W(), KeySpace);
  Run();
  EXPECT_EQ(Tones(kHigh), 1);
  ASSERT_EQ(Count(part.innerLines), 3);
  const TLine& fillet = *Last(part.innerLines);
  const std::vector<TPointF> ends{fillet.points.front(), fillet.points.back()};
  EXPECT_TRUE(std::find(ends.begin(), ends.end(), TPointF{3000, 2000}) != ends.end());
  EXPECT_TRUE(std::find(ends.begin(), ends.end(), TPointF{2000, 2500}) != ends.end());
  EXPECT_EQ(Snapshots(), 1);
  // 30 mm along a line that reaches 25 mm: refused, the step stays.
  tones.tones.clear();
  AnswerDialog<CLenWid>([](CLenWid& d) { d.values = {3000, 500}; });
  script.Click(W(), 'L', 350, 400).Click(W(), 'L', 200, 250).Move(W(), 260, 340).Key(W(), KeySpace);
  Run();
  EXPECT_EQ(Tones(kHigh), 1);
  EXPECT_EQ(doc.step, 2);
  EXPECT_EQ(Count(part.innerLines), 3);
  EXPECT_EQ(Snapshots(), 1);
  // The same line twice gives the cancel tone; wrong kinds the refusal tone.
  doc.CancelStep();
  tones.tones.clear();
  script.Click(W(), 'L', 350, 400).Click(W(), 'L', 350, 400).Click(W(), 'L', 450, 150);
  Run();
  EXPECT_EQ(Tones(kLow), 1);
  EXPECT_EQ(Tones(kHigh), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(LineToolsTest, CutterTicksAreEvenlySpacedOnTheCursorsSide) {
  TPart& part = SquarePart();
  AddInner(part, {{1500, 3000}, {4500, 3000}});
  Start(176);
  AnswerDialog<CNum>([](CNum& d) { d.value = 3; });
  // The line, then 10 mm and 25 mm from its start, above it.
  script.Click(W(), 'L', 200, 300).Move(W(), 250, 290).Click(W(), 'L', 250, 290).Move(W(), 400, 290).Click(W(), 'L', 400, 290);
  Run();
  ASSERT_EQ(Count(part.innerLines), 4);
  const TLine* tick = part.innerLines->next;
  const float xs[] = {2500, 3250, 4000};
  for (float x : xs) {
    ASSERT_NE(tick, nullptr);
    EXPECT_NE(tick->flags & kLineAuxiliary, 0u);
    ASSERT_EQ(tick->vertices.size(), 2u);
    Near(tick->vertices[0].Pt(), {x, 3000});
    EXPECT_NEAR(tick->vertices[1].x, x, 0.5f);
    EXPECT_GT(tick->vertices[1].y, 3000.0f) << "on the cursor's side";
    tick = tick->next;
  }
  EXPECT_EQ(Snapshots(), 1);
  EXPECT_EQ(doc.step, 0);
  // Right clicks: step 2 goes back to 1, step 1 cancels, step 0 refuses.
  script.Click(W(), 'L', 200, 300).Click(W(), 'L', 250, 290).Click(W(), 'R', 250, 290);
  Run();
  EXPECT_EQ(doc.step, 1);
  script.Click(W(), 'R', 250, 290).Click(W(), 'R', 250, 290);
  Run();
  EXPECT_EQ(doc.step, 0);
  EXPECT_EQ(Tones(kHigh), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(LineToolsTest, TheCutterLabelShowsTheDistanceAndTheShareOfTheLine) {
  // A line 30 mm long; the cursor 10 mm from its start: 10.00 and a third of it.
  TPart& part = SquarePart();
  AddInner(part, {{1500, 3000}, {4500, 3000}});
  Start(176);
  script.Click(W(), 'L', 200, 300);
  Run();
  ASSERT_EQ(doc.step, 1);
  DrawLog log(doc.buffers.work);
  script.Move(W(), 250, 290);
  Run();
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{"10.00", "33%"}));
  doc.CancelStep();
}

TEST_F(LineToolsTest, TheStitchingLineChangesNothing) {
  TPart& part = SquarePart();
  AddInner(part, {{1500, 3000}, {4500, 3000}});
  Start(143);
  script.Click(W(), 'L', 200, 300).Click(W(), 'L', 700, 300);
  Run();
  EXPECT_EQ(Count(part.innerLines), 1);
  EXPECT_EQ(Tones(kHigh), 1);
  EXPECT_EQ(Snapshots(), 0);
}

TEST_F(LineToolsTest, FreeLinesChainUntilASegmentLeavesEveryPart) {
  TPart& part = SquarePart();
  Start(123);
  script.Click(W(), 'L', 200, 300).Move(W(), 300, 300).Click(W(), 'L', 300, 300).Click(W(), 'L', 300, 200);
  Run();
  ASSERT_EQ(Count(part.innerLines), 2);
  EXPECT_EQ(Controls(*part.innerLines), (std::vector<TPointF>{P(200, 300), P(300, 300)}));
  EXPECT_EQ(Controls(*part.innerLines->next), (std::vector<TPointF>{P(300, 300), P(300, 200)}));
  EXPECT_EQ(Snapshots(), 2);
  EXPECT_EQ(doc.step, 1);
  // A segment far outside the part: the cancel tone ends the chain.
  doc.CancelStep();
  script.Click(W(), 'L', 600, 300).Click(W(), 'L', 700, 200);
  Run();
  EXPECT_EQ(Tones(kLow), 1);
  EXPECT_EQ(doc.step, 0);
  // A typed segment 10 mm along x from the start.
  AnswerDialog<CCond>([](CCond& c) {
    c.mode = 1;
    c.dx = 1000;
    c.dy = 0;
  });
  script.Click(W(), 'L', 200, 400).Key(W(), KeySpace).Key(W(), KeyEscape);
  Run();
  ASSERT_EQ(Count(part.innerLines), 3);
  EXPECT_EQ(Controls(*Last(part.innerLines)), (std::vector<TPointF>{P(200, 400), P(300, 400)}));
  EXPECT_EQ(Snapshots(), 3);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(LineToolsTest, ShiftAndAltClicksAddReferenceLinesAcrossTheView) {
  SquarePart();
  Start(123);
  script.Click(W(), 'L', 300, 250, KeyStateShift).Click(W(), 'L', 320, 250, KeyStateAlt);
  Run();
  ASSERT_NE(doc.refGroups, nullptr);
  ASSERT_NE(doc.refGroups->next, nullptr);
  const std::vector<TPointF>& h = doc.refGroups->chain->points;
  const std::vector<TPointF>& v = doc.refGroups->next->chain->points;
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0].y, h[1].y);
  EXPECT_NEAR(h[0].y, P(0, 250).y, 0.5f);
  EXPECT_NEAR(std::abs(h[1].x - h[0].x), kWidth * 10.0f, 10.0f);
  EXPECT_EQ(v[0].x, v[1].x);
  EXPECT_NEAR(v[0].x, 3200.0f, 0.5f);
  EXPECT_EQ(doc.pattern.first.next->innerLines, nullptr) << "no pattern line";
  EXPECT_EQ(Snapshots(), 2);
  EXPECT_EQ(doc.step, 0);
}

TEST_F(LineToolsTest, PerpendicularsMeetTheirLineAtRightAngles) {
  struct Row {
    const char* name;
    TPointF a, b;      // the line
    TPointF cursor;
    bool segmentMode;  // Ctrl at the first click
  } rows[] = {
      {"horizontal", {1500, 3000}, {4500, 3000}, {2700, 4000}, false},
      {"slanted", {1500, 1500}, {4500, 3200}, {2200, 3600}, false},
      {"steep, segment mode", {2000, 1200}, {2600, 4800}, {3800, 2500}, true},
  };
  for (const Row& r : rows) {
    Clear(doc.pattern);
    TPart& part = SquarePart();
    AddInner(part, {r.a, r.b});
    Start(145);
    const int before = Snapshots();
    ClickAt(Mid(r.a, r.b), r.segmentMode ? static_cast<uint32_t>(KeyStateCtrl) : 0u);
    ClickAt(r.cursor);
    Run();
    ASSERT_EQ(Count(part.innerLines), 2) << r.name;
    const TLine& perp = *Last(part.innerLines);
    ASSERT_EQ(perp.vertices.size(), 2u);
    const TPointF far = perp.vertices[0].Pt(), foot = perp.vertices[1].Pt();
    const float angle = LineAngle(far, foot, r.a, r.b);
    EXPECT_NEAR(angle, 90.0f, 0.01f) << r.name;
    EXPECT_LT(DistanceToLine(foot, *part.innerLines), 0.5f) << r.name;
    if (!r.segmentMode) Near(far, P(Px(r.cursor).x, Px(r.cursor).y));
    EXPECT_EQ(Snapshots(), before + 1) << r.name;
    EXPECT_TRUE(PatternIsValid(doc.pattern)) << r.name;
  }
}

TEST_F(LineToolsTest, APerpendicularTooShortIsRefusedAndATypedOneHasItsLength) {
  TPart& part = SquarePart();
  AddInner(part, {{1500, 3000}, {4500, 3000}});
  Start(145);
  script.Click(W(), 'L', 250, 300).Click(W(), 'L', 260, 300);
  Run();
  EXPECT_EQ(Tones(kLow), 1);
  EXPECT_EQ(Count(part.innerLines), 1);
  // Typed in the positioning dialog, which opens with the foot's offset from the nearer end,
  // the height and the percentage; the new one goes to the cursor's side.
  float offset = 0, height = 0, percent = 0;
  AnswerDialog<CInpTpl>([&](CInpTpl& d) {
    offset = d.offset;
    height = d.height;
    percent = d.percent;
    d.height = 1200;
  });
  script.Click(W(), 'L', 250, 300).Move(W(), 260, 280).Key(W(), KeySpace);
  Run();
  EXPECT_NEAR(offset, 1100.0f, 0.5f);
  EXPECT_NEAR(height, 200.0f, 0.5f);
  EXPECT_NEAR(percent, 1100.0f / 30.0f, 0.05f);
  ASSERT_EQ(Count(part.innerLines), 2);
  EXPECT_EQ(Controls(*Last(part.innerLines)), (std::vector<TPointF>{{2600, 4200}, {2600, 3000}}));
  EXPECT_EQ(Snapshots(), 1);
  // Nearer the line's end the offset counts from the end; below the line, the other side.
  AnswerDialog<CInpTpl>([&](CInpTpl& d) {
    offset = d.offset;
    d.offset = 1000;
    d.height = 800;
  });
  script.Click(W(), 'L', 250, 300).Move(W(), 400, 320).Key(W(), KeySpace);
  Run();
  EXPECT_NEAR(offset, 500.0f, 0.5f);
  ASSERT_EQ(Count(part.innerLines), 3);
  EXPECT_EQ(Controls(*Last(part.innerLines)), (std::vector<TPointF>{{3500, 2200}, {3500, 3000}}));
  EXPECT_EQ(Snapshots(), 2);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  // Right click at step 0 refuses.
  script.Click(W(), 'R', 250, 300);
  Run();
  EXPECT_EQ(Tones(kHigh), 1);
}

TEST_F(LineToolsTest, MiddleLinesLieEvenlyBetweenLinesDrawnEitherWay) {
  TPart& part = SquarePart();
  // Long lines in opposite directions: more points than a fixed 2,048-point buffer holds.
  TLine* a = NewLine(part.innerLines, kLineNewColour);
  TLine* b = NewLine(part.innerLines, kLineNewColour);
  for (int i = 0; i <= 3000; ++i) {
    const float x = 1500.0f + static_cast<float>(i);
    a->vertices.push_back({x, 2000.0f + 100.0f * std::sin(x / 300.0f), 0});
    b->vertices.push_back({6000.0f - x, 4000.0f, 0});
  }
  for (TLine* l : {a, b}) {
    l->SetCurveType(4);
    l->basePoint = part.basePoints;
    Regenerate(*l);
  }
  Start(146);
  AnswerDialog<CNum>([](CNum& d) { d.value = 3; });
  script.Click(W(), 'L', 300, 400 - static_cast<int>(std::lround(10 * std::sin(3000.0f / 300.0f)))).Click(W(), 'L', 300, 200);
  Run();
  ASSERT_EQ(Count(part.innerLines), 5);
  const TLine* m = b->next;
  for (float t : {0.25f, 0.5f, 0.75f}) {
    ASSERT_NE(m, nullptr);
    // The near ends pair up: the middle lines run from x 1500 to 4500 without crossing.
    Near(m->points.front(), {4500, a->points.back().y + t * (4000 - a->points.back().y)}, 2.0f);
    Near(m->points.back(), {1500, a->points.front().y + t * (4000 - a->points.front().y)}, 2.0f);
    m = m->next;
  }
  EXPECT_EQ(Snapshots(), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  // Ctrl: one line half way without a dialog; the first line picked again: the cancel tone.
  const int aPixelY = 400 - static_cast<int>(std::lround(10 * std::sin(3000.0f / 300.0f)));
  script.Click(W(), 'L', 300, aPixelY).Click(W(), 'L', 300, 200, KeyStateCtrl);
  script.Click(W(), 'L', 300, aPixelY).Click(W(), 'L', 300, aPixelY).Key(W(), KeyEscape);
  Run();
  EXPECT_EQ(Count(part.innerLines), 6);
  EXPECT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(Tones(kLow), 1);
  EXPECT_EQ(Snapshots(), 2);
}

TEST_F(LineToolsTest, ACentreLineFollowsOrCrossesTheAxisByTheStrokesDirection) {
  struct Row {
    const char* name;
    float stroke, axis;  // degrees
    bool along;
  } rows[] = {
      {"30 degrees to the axis", 30, 0, true},
      {"60 degrees to the axis", 60, 0, false},
      {"against the axis", 190, 0, true},
      {"three quarters of a turn off", -126, 143, false},
  };
  for (const Row& r : rows) {
    Clear(doc.pattern);
    TPart& part = SquarePart();
    part.basePoints->angle = r.axis * kDegree;
    Start(147);
    const int before = Snapshots();
    const float th = r.stroke * kDegree;
    const int hx = static_cast<int>(std::lround(280 * std::cos(th))), hy = static_cast<int>(std::lround(280 * std::sin(th)));
    script.Click(W(), 'L', 300 - hx, 300 + hy).Move(W(), 300 + hx, 300 - hy).Click(W(), 'L', 300 + hx, 300 - hy);
    Run();
    ASSERT_EQ(Count(part.innerLines), 1) << r.name;
    const TLine& line = *part.innerLines;
    EXPECT_NE(line.flags & kLineAuxiliary, 0u);
    const float off = LineAngle(line.points.front(), line.points.back(), {0, 0},
                                {std::cos(r.axis * kDegree), std::sin(r.axis * kDegree)});
    EXPECT_NEAR(off, r.along ? 0.0f : 90.0f, 0.05f) << r.name;
    // Cut to the outline: both ends on the square's sides, through its centre.
    for (TPointF p : {line.points.front(), line.points.back()})
      EXPECT_TRUE(std::abs(p.x - 1000) < 1 || std::abs(p.x - 5000) < 1 || std::abs(p.y - 1000) < 1 ||
                  std::abs(p.y - 5000) < 1)
          << r.name;
    Near(Mid(line.points.front(), line.points.back()), {3000, 3000}, 1.0f);
    EXPECT_EQ(Snapshots(), before + 1) << r.name;
    EXPECT_TRUE(PatternIsValid(doc.pattern)) << r.name;
  }
}

TEST_F(LineToolsTest, DivisionTicksAndConnectingLinesAtEqualArcLengths) {
  TPart& part = SquarePart();
  // A bent line: 2000 along x, then 2000 up; length 4000.
  TLine* bent = AddInner(part, {{1500, 1500}, {3500, 1500}, {3500, 3500}});
  Start(171);
  AnswerDialog<CNum>([](CNum& d) { d.value = 4; });
  script.Click(W(), 'L', 250, 450).Key(W(), KeyReturn);
  Run();
  ASSERT_EQ(Count(part.innerLines), 4);
  const TPointF centres[] = {{2500, 1500}, {3500, 1500}, {3500, 2500}};
  const TLine* tick = bent->next;
  for (TPointF c : centres) {
    ASSERT_NE(tick, nullptr);
    EXPECT_NE(tick->flags & kLineAuxiliary, 0u);
    EXPECT_NEAR(Distance(tick->vertices[0].Pt(), tick->vertices[1].Pt()), 1000.0f, 0.5f);
    Near(Mid(tick->vertices[0].Pt(), tick->vertices[1].Pt()), c, 0.5f);
    tick = tick->next;
  }
  EXPECT_EQ(Snapshots(), 1);
  EXPECT_EQ(Dat().divisionCount, 4);
  // Two lines (the second drawn the other way): three lines between corresponding quarters.
  TLine* top = AddInner(part, {{4500, 4500}, {1500, 4500}});
  AnswerDialog<CNum>([](CNum& d) { d.value = 4; });
  script.Click(W(), 'L', 250, 450).Click(W(), 'L', 250, 150).Key(W(), KeySpace);
  Run();
  ASSERT_EQ(Count(part.innerLines), 8);
  const TLine* joint = top->next;
  const TPointF tops[] = {{2250, 4500}, {3000, 4500}, {3750, 4500}};
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(Controls(*joint), (std::vector<TPointF>{centres[i], tops[i]}));
    joint = joint->next;
  }
  EXPECT_EQ(Snapshots(), 2);
  // Ctrl with the remembered count; a line picked twice gives the cancel tone.
  script.Click(W(), 'L', 250, 150, KeyStateCtrl);
  script.Click(W(), 'L', 250, 150).Click(W(), 'L', 250, 150).Key(W(), KeyEscape);
  Run();
  EXPECT_EQ(Count(part.innerLines), 11);
  EXPECT_EQ(Tones(kLow), 1);
  EXPECT_EQ(Snapshots(), 3);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(LineToolsTest, ASeventhDivisionClickDoesNothing) {
  TPart& part = SquarePart();
  for (int i = 0; i < 7; ++i) AddInner(part, {{1500, 1500.0f + 400.0f * i}, {4500, 1500.0f + 400.0f * i}});
  Start(171);
  for (int i = 0; i < 7; ++i) ClickAt({3000, 1500.0f + 400.0f * i});
  Run();
  EXPECT_EQ(doc.step, 6);
  EXPECT_TRUE(tones.tones.empty());
  EXPECT_NE(doc.picks[5].picked.record, nullptr);
}

TEST_F(LineToolsTest, CrossLineChordsMoveAndTurnByTheArrowKeysAndStayPerpendicular) {
  TPart& part = SquarePart();
  Start(125);
  // A drag across the square; two steps up, one turn, then Enter.
  script.Drag(W(), 'L', {150, 300}, {450, 300}).Key(W(), KeyRight).Key(W(), KeyRight).Key(W(), KeyDown).Key(W(), KeyReturn);
  Run();
  ASSERT_EQ(Count(part.innerLines), 2);
  const TLine& first = *part.innerLines;
  const TLine& second = *first.next;
  const TPointF a = first.vertices[0].Pt(), b = first.vertices[1].Pt();
  const TPointF c = second.vertices[0].Pt(), d = second.vertices[1].Pt();
  EXPECT_NEAR(LineAngle(a, b, {0, 0}, {1, 0}), 180.0f / 1000.0f, 0.01f) << "turned by pi/1000";
  EXPECT_NEAR(Mid(a, b).y, 3020.0f, 0.5f) << "moved by 0.2 mm";
  EXPECT_NEAR(LineAngle(a, b, c, d), 90.0f, 0.01f);
  Near(Mid(a, b), FootOnSegmentLine(c, d, Mid(a, b)), 0.5f);
  for (TPointF p : {a, b, c, d})
    EXPECT_TRUE(std::abs(p.x - 1000) < 1 || std::abs(p.x - 5000) < 1 || std::abs(p.y - 1000) < 1 ||
                std::abs(p.y - 5000) < 1);
  EXPECT_EQ(Snapshots(), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  // Esc leaves nothing; a drag outside every part is refused.
  script.Drag(W(), 'L', {150, 300}, {450, 300}).Key(W(), KeyEscape);
  script.Drag(W(), 'L', {600, 300}, {750, 300});
  Run();
  EXPECT_EQ(Count(part.innerLines), 2);
  EXPECT_EQ(Tones(kHigh), 1);
  EXPECT_EQ(Snapshots(), 1);
}

TEST_F(LineToolsTest, ACrossLineClickedOnAStraightInnerLineSpansThePart) {
  TPart& part = SquarePart();
  AddInner(part, {{2000, 2500}, {3000, 2500}});
  AddInner(part, {{2000, 4000}, {3000, 4000}, {4000, 4200}});
  Start(125);
  script.Click(W(), 'L', 250, 350).Click(W(), 'L', 250, 200);
  Run();
  ASSERT_EQ(Count(part.innerLines), 3);
  EXPECT_EQ(Controls(*Last(part.innerLines)), (std::vector<TPointF>{{2500, 1000}, {2500, 5000}}));
  EXPECT_EQ(Tones(kHigh), 1) << "a line of more than two points is refused";
  EXPECT_EQ(Snapshots(), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

}  // namespace

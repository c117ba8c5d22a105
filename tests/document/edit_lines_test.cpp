// The tools that change existing lines, driven by scripted clicks, drags, keys and dialog
// answers: offset, replace, parallel, fold, close, break and base-point lines, then extend
// one end, extend both ends and scale. Each result is checked by its geometry, the
// validator, the undo ring and the tones.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "dialogs/extenddlg.h"
#include "dialogs/posdlgs.h"
#include "dialogs/valuedlgs.h"
#include "geometry/nearest.h"
#include "geometry/polygon.h"
#include "document/tpic.h"
#include "resources/extenddialog.h"
#include "resources/posdialogs.h"
#include "model/basepoint.h"
#include "model/elements.h"
#include "model/features.h"
#include "model/merge.h"
#include "model/pattern.h"
#include "model/piece.h"
#include "model/pieceseg.h"
#include "model/propagate.h"
#include "model/stitchmark.h"
#include "tests/document/shape_fixture.h"
#include "tests/support/platform/fakes.h"

namespace {

TPointF Mid(TPointF a, TPointF b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

class EditLinesTest : public ShapeToolsFixture {
 protected:
  void RightClickAt(TPointF world) {
    const TPointI p = Px(world);
    script.Click(W(), 'R', p.x, p.y);
  }
  static float DistanceToPoints(TPointF p, std::span<const TPointF> points) {
    TPointF q = p;
    NearestOnPolyline(q, points);
    return Distance(p, q);
  }
  // A line of the part through the points with a curve type of straight segments.
  static TLine* AddPolyline(TPart& part, std::initializer_list<TPointF> pts) { return AddStraightInner(part, pts); }
  static TLine* Nth(TLine* list, int n) {
    while (list != nullptr && n-- > 0) list = list->next;
    return list;
  }
  void ExpectOneEdit(int before, const char* name = "") {
    EXPECT_EQ(Snapshots(), before + 1) << name;
    EXPECT_TRUE(PatternIsValid(doc.pattern)) << name;
  }
};

// ---------------------------------------------------------------------------------------
// Offset

TEST_F(EditLinesTest, OffsetCopiesLieTheSpacingFromTheLineExceptAtJoins) {
  struct Row {
    const char* name;
    std::initializer_list<TPointF> points;
    float spacing;
  } rows[] = {
      {"convex corner", {{1500, 1500}, {4000, 1500}, {4000, 4000}}, 300},
      {"concave zigzag", {{1500, 2000}, {2500, 3500}, {3500, 2000}, {4500, 3500}}, 250},
      {"self-touching hook", {{1500, 1500}, {4000, 1500}, {4000, 3000}, {2500, 3000}, {2500, 1200}}, 200},
      {"inward corner", {{1500, 4000}, {4000, 4000}, {4000, 1500}}, -350},
  };
  for (const Row& r : rows) {
    Clear(doc.pattern);
    TPart& part = SquarePart();
    TLine* source = AddPolyline(part, r.points);
    Dat().equalDistance = std::abs(r.spacing);
    Start(26);
    const int before = Snapshots();
    const TPointF grip = source->points.size() > 1 ? Mid(source->points[0], source->points[1]) : TPointF{};
    // Ctrl copies to the right of the line; a negative row is the same line reversed.
    if (r.spacing < 0) std::reverse(source->vertices.begin(), source->vertices.end()), Regenerate(*source);
    ClickAt(grip, KeyStateCtrl);
    Run();
    ASSERT_EQ(Count(part.innerLines), 2) << r.name;
    const TLine& copy = *part.innerLines->next;
    const float d = std::abs(r.spacing);
    ASSERT_GE(copy.points.size(), 2u) << r.name;
    for (TPointF p : copy.points) {
      bool atJoin = false;
      for (std::size_t i = 1; i + 1 < source->vertices.size(); ++i)
        atJoin |= Distance(p, source->vertices[i].Pt()) < 2.0f * d;
      const float off = DistanceToPoints(p, source->points);
      EXPECT_GE(off, d - 1.0f) << r.name;
      if (!atJoin) {
        EXPECT_NEAR(off, d, 1.0f) << r.name << " at " << p.x << "," << p.y;
      }
    }
    // The copy lies on the right of the source's first segment.
    const TPointF s0 = source->points[0], s1 = source->points[1];
    const TPointF c0 = copy.points[0];
    EXPECT_LT((s1.x - s0.x) * (c0.y - s0.y) - (s1.y - s0.y) * (c0.x - s0.x), 0.0f) << r.name;
    EXPECT_EQ(copy.flags & kLineAuxiliary, 0u);
    ExpectOneEdit(before, r.name);
    EXPECT_TRUE(tones.tones.empty()) << r.name;
  }
}

TEST_F(EditLinesTest, DraggedOffsetProposesTheCursorDistanceAndCopiesToItsSide) {
  TPart& part = SquarePart();
  AddPolyline(part, {{1500, 3000}, {4500, 3000}});
  Dat().equalDistance = 400;
  Start(26);
  // Released 10 mm above the line after a drag of 0.1 mm along it: the whole line, two
  // copies above it, the first at the proposed 10 mm.
  float proposed = 0;
  host.OnNextDialog([&](TDialog& d) {
    auto& e = static_cast<CEliPrm&>(d);
    proposed = e.spacing;
    e.count = 2;
    d.EndDialog(kIdOk);
  });
  script.Press(W(), 'L', 300, 300).Move(W(), 301, 200).Release(W(), 'L', 301, 200);
  Run();
  EXPECT_NEAR(proposed, 1000.0f, 15.0f);
  ASSERT_EQ(Count(part.innerLines), 3);
  const float above1 = part.innerLines->next->points.front().y - 3000.0f;
  const float above2 = part.innerLines->next->next->points.front().y - 3000.0f;
  EXPECT_NEAR(above1, proposed, 0.5f);
  EXPECT_NEAR(above2, 2 * proposed, 0.5f);
  EXPECT_NEAR(part.innerLines->next->points.front().x, 1500.0f, 0.5f);
  EXPECT_NEAR(part.innerLines->next->points.back().x, 4500.0f, 0.5f);
  EXPECT_EQ(Snapshots(), 1);

  // Released half a millimetre below: the remembered spacing; a stretch of 10 mm copied.
  host.OnNextDialog([&](TDialog& d) {
    proposed = static_cast<CEliPrm&>(d).spacing;
    d.EndDialog(kIdOk);
  });
  script.Press(W(), 'L', 200, 300).Move(W(), 250, 300).Move(W(), 300, 300).Release(W(), 'L', 300, 300);
  // A release on the line is on its right: below.
  Run();
  EXPECT_FLOAT_EQ(proposed, 400.0f);
  ASSERT_EQ(Count(part.innerLines), 4);
  const TLine& stretch = *Last(part.innerLines);
  EXPECT_NEAR(stretch.points.front().y, 2600.0f, 0.5f);
  EXPECT_NEAR(std::abs(stretch.points.back().x - stretch.points.front().x), 1000.0f, 11.0f);
  EXPECT_EQ(Snapshots(), 2);

  // A cancelled dialog changes nothing; Shift offsets the line itself.
  CancelDialog();
  script.Press(W(), 'L', 300, 300).Release(W(), 'L', 300, 300).Click(W(), 'L', 350, 300, KeyStateShift);
  Run();
  EXPECT_EQ(Count(part.innerLines), 4);
  EXPECT_NEAR(part.innerLines->points.front().y, 2600.0f, 0.5f);
  EXPECT_EQ(Snapshots(), 3);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  // Wrong kinds: the refusal tone.
  script.Click(W(), 'L', 700, 100);
  Run();
  EXPECT_EQ(Tones(kHigh), 1);
}

// ---------------------------------------------------------------------------------------
// Replace

TEST_F(EditLinesTest, ReplaceFitsTheFirstLineBetweenTheEndsOfTheSecond) {
  // The source bulges 6 mm over a 10 mm chord, the target 2 mm over 20 mm.
  struct Row {
    const char* name;
    uint32_t keys;
    float typed;     // 0: none typed
    float height;    // of the new middle point over the target's chord
  } rows[] = {
      {"scaled copy", 0, 0, 1200},
      {"the source's bulge", KeyStateShift, 0, 600},
      {"the target's bulge", KeyStateCtrl, 0, 200},
      {"a typed height", 0, 350, 350},
  };
  for (const Row& r : rows) {
    Clear(doc.pattern);
    TPart& part = SquarePart();
    TLine* source = AddPolyline(part, {{1500, 2000}, {2000, 2600}, {2500, 2000}});
    // The target runs right to left: the new line follows it, the source stays as it is.
    TLine* target = AddPolyline(part, {{4000, 3500}, {3000, 3700}, {2000, 3500}});
    const std::vector<TPointF> sourceBefore = Controls(*source);
    Start(165);
    const int before = Snapshots();
    ClickAt({2000, 2600});
    if (r.typed != 0) {
      AnswerDialog<CDist>([&](CDist& d) { d.value = r.typed; });
      script.Key(W(), KeySpace);
    }
    ClickAt({3500, 3600}, r.keys);
    Run();
    const std::vector<TPointF> now = Controls(*target);
    ASSERT_EQ(now.size(), 3u) << r.name;
    Near(now[0], {4000, 3500});
    Near(now[2], {2000, 3500});
    Near(now[1], {3000, 3500 + r.height}, 1.0f);
    EXPECT_EQ(Controls(*source), sourceBefore) << r.name;
    EXPECT_EQ(doc.step, 0);
    ExpectOneEdit(before, r.name);
  }
}

TEST_F(EditLinesTest, ReplaceByAFixedLineMovesItOnceAndKeepsOutlinesClosed) {
  TPart& part = SquarePart();
  TLine* fixed = AddPolyline(part, {{1500, 2000}, {2000, 2600}, {2500, 2000}});
  fixed->flags |= kLineFixedLength;
  TLine* target = AddPolyline(part, {{3000, 1500}, {4500, 1500}});
  Start(165);
  ClickAt({2000, 2600});
  ClickAt({3750, 1500});
  Run();
  // The fixed line left its place; the target holds one copy of its points and flags,
  // turned to start at the end nearer its own former start.
  ASSERT_EQ(Count(part.innerLines), 1);
  EXPECT_EQ(part.innerLines, target);
  EXPECT_EQ(Controls(*target), (std::vector<TPointF>{{2500, 2000}, {2000, 2600}, {1500, 2000}}));
  EXPECT_NE(target->flags & kLineFixedLength, 0u);
  EXPECT_EQ(Snapshots(), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));

  // An outline line of fixed length replacing an inner line stays in its outline.
  TLine* edge = part.outlineLines;
  edge->flags |= kLineFixedLength;
  ClickAt({3000, 1000});
  ClickAt({2000, 2600});
  Run();
  EXPECT_EQ(Count(part.outlineLines), 4);
  EXPECT_EQ(Controls(*target), (std::vector<TPointF>{{5000, 1000}, {1000, 1000}}));
  EXPECT_FALSE(IsRingOpen(part.outlineLines));
  EXPECT_EQ(Snapshots(), 2);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(EditLinesTest, ReplacingAnOutlineLineHandsItsShapeToTheInnerLine) {
  TPart& part = SquarePart();
  TLine* source = AddPolyline(part, {{2000, 2000}, {2500, 2500}, {3000, 2000}});
  TLine* bottom = part.outlineLines;
  Start(165);
  ClickAt({2500, 2500});
  ClickAt({3000, 1000}, KeyStateShift);
  Run();
  // The outline line takes the bump between its own ends; the outline stays closed.
  const std::vector<TPointF> edge = Controls(*bottom);
  ASSERT_EQ(edge.size(), 3u);
  Near(edge.front(), {1000, 1000});
  Near(edge.back(), {5000, 1000});
  Near(edge[1], {3000, 1500}, 1.0f);
  EXPECT_FALSE(IsRingOpen(part.outlineLines));
  // Nothing drawn is lost: the inner line now holds the former outline line.
  EXPECT_EQ(Controls(*source), (std::vector<TPointF>{{1000, 1000}, {5000, 1000}}));
  EXPECT_EQ(Snapshots(), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  // The same line twice: the cancel tone, the step stays; a right click cancels it.
  AddPolyline(part, {{2000, 2500}, {3000, 2500}});
  ClickAt({2500, 2500});
  ClickAt({2500, 2500});
  Run();
  EXPECT_EQ(Tones(kLow), 1);
  EXPECT_EQ(doc.step, 1);
  RightClickAt({2500, 2500});
  RightClickAt({2500, 2500});
  Run();
  EXPECT_EQ(doc.step, 0);
  EXPECT_EQ(Tones(kHigh), 1);
  EXPECT_EQ(Snapshots(), 1);
}

// ---------------------------------------------------------------------------------------
// Parallel

TEST_F(EditLinesTest, ParallelTurnsTheSecondLineAboutItsNearerEnd) {
  struct Row {
    const char* name;
    TPointF r0, r1;     // reference
    TPointF l0, l1;     // the line turned
    TPointF click;      // on the line
    TPointF fixed;      // the end that stays
  } rows[] = {
      {"near its start", {1500, 4500}, {4500, 4500}, {2000, 2000}, {3000, 2800}, {2200, 2160}, {2000, 2000}},
      {"near its end", {1500, 4500}, {4500, 4500}, {2000, 2000}, {3000, 2800}, {2800, 2640}, {3000, 2800}},
      {"reference the other way", {4500, 1500}, {2000, 4000}, {1500, 2000}, {3000, 2000}, {1700, 2000}, {1500, 2000}},
  };
  for (const Row& r : rows) {
    Clear(doc.pattern);
    TPart& part = SquarePart();
    AddPolyline(part, {r.r0, r.r1});
    TLine* line = AddPolyline(part, {r.l0, r.l1});
    const float length = Distance(r.l0, r.l1);
    Start(170);
    const int before = Snapshots();
    ClickAt(Mid(r.r0, r.r1));
    ClickAt(r.click);
    Run();
    const std::vector<TPointF> now = Controls(*line);
    ASSERT_EQ(now.size(), 2u);
    const TPointF kept = Distance(now[0], r.fixed) < 1.0f ? now[0] : now[1];
    Near(kept, r.fixed);
    EXPECT_NEAR(Distance(now[0], now[1]), length, 0.5f) << r.name;
    // Parallel to the reference, with the same sense along it as before.
    const float cross = (now[1].x - now[0].x) * (r.r1.y - r.r0.y) - (now[1].y - now[0].y) * (r.r1.x - r.r0.x);
    EXPECT_NEAR(cross / (length * Distance(r.r0, r.r1)), 0.0f, 1e-4f) << r.name;
    const float senseBefore = (r.l1.x - r.l0.x) * (r.r1.x - r.r0.x) + (r.l1.y - r.l0.y) * (r.r1.y - r.r0.y);
    const float senseAfter = (now[1].x - now[0].x) * (r.r1.x - r.r0.x) + (now[1].y - now[0].y) * (r.r1.y - r.r0.y);
    EXPECT_EQ(senseBefore > 0, senseAfter > 0) << r.name;
    ExpectOneEdit(before, r.name);
  }
}

// ---------------------------------------------------------------------------------------
// Fold

TEST_F(EditLinesTest, FoldCopiesOrMirrorsElementsAboutAStraightAxis) {
  TPart& part = SquarePart();
  TLine* axis = AddPolyline(part, {{3000, 1200}, {3000, 4800}});
  TLine* line = AddPolyline(part, {{1500, 2000}, {2500, 2500}});
  NewStitchMarkAt(part.stitchMarks, {2000, 4000}, part.basePoints, false, 100);
  Start(24);
  ClickAt({3000, 3000});
  ClickAt({2000, 2250});                 // a mirrored copy of the line
  ClickAt({2000, 4000});                 // a mirrored copy of the stitch mark
  ClickAt({3000, 2000});                 // the axis itself: the cancel tone
  Run();
  ASSERT_EQ(Count(part.innerLines), 3);
  ASSERT_EQ(Last(part.innerLines)->vertices.size(), 2u);
  Near(Last(part.innerLines)->vertices[0].Pt(), {4500, 2000}, 0.05f);
  Near(Last(part.innerLines)->vertices[1].Pt(), {3500, 2500}, 0.05f);
  ASSERT_EQ(Count(part.stitchMarks), 2);
  EXPECT_NEAR(part.stitchMarks->next->x, 4000.0f, 0.01f);
  EXPECT_FALSE(part.stitchMarks->next->points.empty());
  EXPECT_EQ(Tones(kLow), 1);
  EXPECT_EQ(doc.step, 1);
  EXPECT_EQ(Snapshots(), 2);
  // Ctrl mirrors in place.
  ClickAt({2000, 2250}, KeyStateCtrl);
  Run();
  Near(line->vertices[0].Pt(), {4500, 2000}, 0.05f);
  Near(line->vertices[1].Pt(), {3500, 2500}, 0.05f);
  EXPECT_EQ(Snapshots(), 3);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  // A right click ends the step; Ctrl on an inner line at step 0 turns its direction.
  RightClickAt({3000, 3000});
  Run();
  EXPECT_EQ(doc.step, 0);
  ClickAt({3000, 3000}, KeyStateCtrl);
  Run();
  EXPECT_EQ(Controls(*axis), (std::vector<TPointF>{{3000, 4800}, {3000, 1200}}));
  EXPECT_EQ(doc.step, 0);
  EXPECT_EQ(Snapshots(), 4);
}

TEST_F(EditLinesTest, FoldRefusesACurvedAxisAndUnfoldsAnOutlineWithAlt) {
  TPart& part = SquarePart();
  TLine* curve = AddPolyline(part, {{1500, 2000}, {2500, 3500}, {3500, 2000}});
  curve->SetCurveType(2);
  Regenerate(*curve);
  Start(24);
  host.AnswerMessageBox(kIdOk);
  ClickAt({2500, 3500});
  Run();
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "对称轴必须是直线！");
  EXPECT_EQ(host.boxes[0].caption, "提示");
  EXPECT_EQ(doc.step, 0);
  EXPECT_EQ(Snapshots(), 0);

  // The right edge is the axis: the outline runs once round the doubled shape.
  TLine* right = part.outlineLines->next;
  const float area = std::abs(PolygonAreaScan(part.outline));
  ClickAt({5000, 3000}, KeyStateAlt);
  Run();
  EXPECT_EQ(Count(part.outlineLines), 6);
  EXPECT_NEAR(std::abs(PolygonAreaScan(part.outline)), 2 * area, area * 1e-4f);
  EXPECT_FALSE(IsRingOpen(part.outlineLines));
  EXPECT_EQ(Last(part.innerLines), right);
  EXPECT_EQ(right->flags & 0x3u, 2u);
  EXPECT_EQ(Snapshots(), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

// ---------------------------------------------------------------------------------------
// Close, break, base-point lines

TEST_F(EditLinesTest, CloseJoinsTheEndsAndASecondClickOpensTheLine) {
  TPart& part = SquarePart();
  TLine* line = AddPolyline(part, {{1500, 1500}, {4000, 1500}, {4000, 4000}});
  // Ends within the point tolerance: the last point snaps onto the first.
  TLine* near = AddPolyline(part, {{1500, 4500}, {2500, 4500}, {2500, 3500}, {1520, 4480}});
  Start(25);
  ClickAt({2750, 1500});
  ClickAt({2000, 4500});
  Run();
  ASSERT_EQ(line->vertices.size(), 4u);
  EXPECT_EQ(line->vertices.back().Pt(), line->vertices.front().Pt());
  ASSERT_EQ(near->vertices.size(), 4u);
  EXPECT_EQ(near->vertices.back().Pt(), (TPointF{1500, 4500}));
  EXPECT_EQ(Snapshots(), 2);
  ClickAt({2750, 1500});
  Run();
  EXPECT_EQ(Controls(*line), (std::vector<TPointF>{{1500, 1500}, {4000, 1500}, {4000, 4000}}));
  EXPECT_EQ(Snapshots(), 3);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  // A two-point line or an outline line: refused.
  AddPolyline(part, {{1500, 2500}, {3000, 2500}});
  ClickAt({2200, 2500});
  ClickAt({3000, 1000});
  Run();
  EXPECT_EQ(Tones(kHigh), 2);
  EXPECT_EQ(Snapshots(), 3);
}

TEST_F(EditLinesTest, BreakByDraggingCutsTheLinesOfEveryPartInOneStep) {
  TPart& left = SquarePart();
  AddPolyline(left, {{3000, 2000}, {3000, 4000}});
  PatternBuilder b(doc.pattern);
  b.Part(0).BasePoint({5500, 1000}).Line({{5500, 1000}, {7500, 1000}}).Line({{7500, 1000}, {7500, 5000}})
      .Line({{7500, 5000}, {5500, 5000}}).Line({{5500, 5000}, {5500, 1000}}).Closed();
  TPart& right = b.CurrentPart();
  for (TLine* l = right.outlineLines; l; l = l->next) l->SetCurveType(4), Regenerate(*l);
  AddPolyline(right, {{6500, 2000}, {6500, 4000}});
  Start(27);
  script.Drag(W(), 'L', Px({2000, 3200}), Px({7000, 2800}), 6);
  Run();
  EXPECT_EQ(Count(left.innerLines), 2);
  EXPECT_EQ(Count(right.innerLines), 2);
  EXPECT_EQ(Count(left.outlineLines), 5) << "the right edge of the left part is cut too";
  EXPECT_EQ(Count(right.outlineLines), 5);
  EXPECT_EQ(Snapshots(), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

// A rectangle drawn with the rectangle tool has its base point below its size label. A break
// of its bottom edge puts the point on the outline's corner, as every change of the outline
// does: its glyph is drawn there at once, and stays with it through undo, redo and a reopen.
TEST_F(EditLinesTest, ABreakOfAnOutlineLineDrawsTheBasePointWhereItMoved) {
  Start(9);
  ClickAt({1000, 1000});
  ClickAt({5000, 5000});
  Run();
  ASSERT_NE(doc.pattern.first.next, nullptr);
  auto base = [this]() -> const TBasePoint& { return *doc.pattern.first.next->basePoints; };
  ASSERT_NE(doc.pattern.first.next->basePoints, nullptr);
  // The glyph's bars cross at the point it was built at.
  auto expectDrawnAtOrigin = [&](const char* when) {
    SCOPED_TRACE(when);
    const TBasePoint& b = base();
    ASSERT_NE(b.glyph, nullptr);
    Near(Mid(b.glyph->points.front(), b.glyph->points.back()), {b.x, b.y}, 0.01f);
  };
  expectDrawnAtOrigin("drawn");
  const TPointF placed{base().x, base().y};
  Start(27);
  script.Drag(W(), 'L', Px({3000, 1400}), Px({3000, 600}), 6);
  Run();
  ASSERT_EQ(Count(doc.pattern.first.next->outlineLines), 5);
  const TPointF moved{base().x, base().y};
  ASSERT_GT(Distance(placed, moved), 100.0f) << "the break moved the point";
  expectDrawnAtOrigin("broken");
  doc.UndoFrontScreen();
  Near({base().x, base().y}, placed, 0.01f);
  expectDrawnAtOrigin("undone");
  doc.RedoFrontScreen();
  Near({base().x, base().y}, moved, 0.01f);
  expectDrawnAtOrigin("redone");
  TTempProgramFolder folder;
  const std::string file = folder.File("broken.XIE");
  ASSERT_EQ(doc.SaveXie(file, 0), 1);
  Clear(doc.pattern);
  ASSERT_EQ(doc.OpenXie(file, 0), 1);
  ASSERT_NE(doc.pattern.first.next, nullptr);
  Near({base().x, base().y}, moved, 0.01f);
  expectDrawnAtOrigin("reopened");
}

TEST_F(EditLinesTest, BreakByClickCutsTheChosenLinesAtTheCutter) {
  TPart& part = SquarePart();
  TLine* cutter = AddPolyline(part, {{3000, 1200}, {3000, 4800}});
  AddPolyline(part, {{1500, 2000}, {4500, 2000}});
  AddPolyline(part, {{1500, 4000}, {4500, 4000}});
  Start(27);
  ClickAt({3000, 3000});
  ClickAt({2000, 2000});
  ClickAt({2000, 4000});
  script.Key(W(), KeyReturn);
  Run();
  EXPECT_EQ(Count(part.innerLines), 5);
  EXPECT_EQ(Controls(*cutter).size(), 2u);
  EXPECT_EQ(Snapshots(), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  // Esc ends the choice with nothing cut.
  ClickAt({3000, 3000});
  ClickAt({4000, 2000});
  script.Key(W(), KeyEscape);
  Run();
  EXPECT_EQ(Count(part.innerLines), 5);
  EXPECT_EQ(Snapshots(), 1);
}

TEST_F(EditLinesTest, BasePointLinesShowOnlyWhatThePointGrades) {
  TPart& part = SquarePart();
  TLine* own = AddPolyline(part, {{1500, 2000}, {4500, 2000}});
  TBasePoint* second = NewBasePoint(part.basePoints);
  second->x = 3000;
  second->y = 3000;
  TLine* other = AddPolyline(part, {{1500, 4000}, {4500, 4000}});
  other->basePoint = second;
  own->basePoint = part.basePoints;
  Start(161);
  ClickAt({3000, 3000});
  Run();
  EXPECT_NE(own->flags & kFlagHidden, 0u);
  EXPECT_EQ(other->flags & kFlagHidden, 0u);
  EXPECT_EQ(Snapshots(), 0);
  ClickAt({2000, 3000});
  Run();
  EXPECT_EQ(Tones(kHigh), 1);
}

// ---------------------------------------------------------------------------------------
// Extend and scale

TEST_F(EditLinesTest, ExtendOneEndMovesOrAddsAnEndPointAtTheChosenFoot) {
  TPart& part = SquarePart();
  TLine* line = AddPolyline(part, {{1500, 3000}, {3000, 3000}});
  Start(101);
  // The end, then a point 10 mm further along and 3 mm off: 移点 moves the end to the foot.
  host.OnNextDialog([](TDialog& d) { d.UserClick(kIdOk); });
  ClickAt({3000, 3000});
  script.Move(W(), 400, 270);
  ClickAt({4000, 3300});
  Run();
  EXPECT_EQ(Controls(*line), (std::vector<TPointF>{{1500, 3000}, {4000, 3000}}));
  EXPECT_EQ(doc.step, 0);
  EXPECT_EQ(Snapshots(), 1);
  // 加点 adds the foot before the start.
  host.OnNextDialog([](TDialog& d) { d.UserClick(kExtPlAddPoint); });
  ClickAt({1500, 3000});
  ClickAt({1200, 2800});
  Run();
  EXPECT_EQ(Controls(*line), (std::vector<TPointF>{{1200, 3000}, {1500, 3000}, {4000, 3000}}));
  EXPECT_EQ(Snapshots(), 2);
  // 取消 changes nothing.
  host.OnNextDialog([](TDialog& d) { d.UserClick(kIdCancel); });
  ClickAt({4000, 3000});
  ClickAt({4500, 3000});
  Run();
  EXPECT_EQ(Controls(*line).back(), (TPointF{4000, 3000}));
  EXPECT_EQ(Snapshots(), 2);
  // A typed increment carries the end further along its segment.
  AnswerDialog<CDist>([](CDist& d) { d.value = 250; });
  ClickAt({4000, 3000});
  script.Key(W(), KeySpace);
  Run();
  Near(Controls(*line).back(), {4250, 3000}, 0.01f);
  EXPECT_EQ(Snapshots(), 3);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  EXPECT_TRUE(tones.tones.empty());
}

TEST_F(EditLinesTest, ClicksAwayFromTheEndsStepTheNearerEndByOneMillimetre) {
  TPart& part = SquarePart();
  TLine* line = AddPolyline(part, {{1500, 3000}, {2500, 3000}, {2500, 4000}});
  TLine* stub = AddPolyline(part, {{3000, 1500}, {3000, 1550}, {4000, 1550}});
  Start(101);
  ClickAt({1700, 3000});       // nearer the start: 1 mm further left at once
  RightClickAt({2500, 3800});  // nearer the end: 1 mm shorter
  Run();
  Near(Controls(*line).front(), {1400, 3000}, 0.01f);
  Near(Controls(*line).back(), {2500, 3900}, 0.01f);
  EXPECT_EQ(doc.step, 0);
  EXPECT_EQ(Snapshots(), 2);
  // Shortening an end segment of 0.5 mm is refused; outline lines are not extended.
  RightClickAt({3200, 1550});
  ClickAt({3000, 1000});
  Run();
  EXPECT_EQ(Controls(*stub).front(), (TPointF{3000, 1500}));
  EXPECT_EQ(Tones(kHigh), 2);
  EXPECT_EQ(Snapshots(), 2);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(EditLinesTest, ExtendBothEndsStretchesALineOrEveryLineOfAPart) {
  TPart& part = SquarePart();
  TLine* a = AddPolyline(part, {{1500, 3000}, {4500, 3000}});
  TLine* b = AddPolyline(part, {{2000, 2000}, {2000, 4000}});
  Start(102);
  ClickAt({3000, 3000});
  Run();
  EXPECT_EQ(Controls(*a), (std::vector<TPointF>{{1400, 3000}, {4600, 3000}}));
  RightClickAt({2000, 3500});
  Run();
  EXPECT_EQ(Controls(*b), (std::vector<TPointF>{{2000, 2100}, {2000, 3900}}));
  EXPECT_EQ(Snapshots(), 2);
  // Inside the part away from its lines: every open inner line.
  ClickAt({4000, 4500});
  Run();
  EXPECT_EQ(Controls(*a), (std::vector<TPointF>{{1300, 3000}, {4700, 3000}}));
  EXPECT_EQ(Controls(*b), (std::vector<TPointF>{{2000, 2000}, {2000, 4000}}));
  EXPECT_EQ(Snapshots(), 3);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  ClickAt({7000, 500});
  Run();
  EXPECT_EQ(Tones(kHigh), 1);
}

TEST_F(EditLinesTest, ScalingALineScalesItsPartAndThePicturesAboutItsStart) {
  TPart& part = SquarePart();
  TLine* line = AddPolyline(part, {{2000, 3000}, {4000, 3000}});
  TLine* other = AddPolyline(part, {{2000, 2000}, {2000, 4000}});
  auto picture = std::make_unique<TPIC>();
  picture->worldWidth = 1000;
  picture->worldHeight = 500;
  picture->position = {3000, 3000};
  AppendPicture(doc.pictures, picture.release());
  Start(151);
  float start = 0;
  host.OnNextDialog([&](TDialog& d) {
    auto& s = static_cast<CPrmScl&>(d);
    start = s.startLength;
    s.UserSetText(kPrmSclLength, "22");  // 20 mm to 22 mm, the width by the same ratio
    s.UserClick(kIdOk);
  });
  ClickAt({3000, 3000});
  Run();
  EXPECT_FLOAT_EQ(start, 2000.0f);
  Near(Controls(*line).back(), {4200, 3000}, 0.05f);
  Near(Controls(*other).back(), {2000, 4100}, 0.05f);
  EXPECT_NEAR(doc.pictures->worldWidth, 1100.0f, 0.05f);
  EXPECT_NEAR(doc.pictures->worldHeight, 550.0f, 0.05f);
  Near(doc.pictures->position, {3100, 3000}, 0.05f);
  EXPECT_EQ(Snapshots(), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  // A cancelled dialog and a closed line change nothing.
  CancelDialog();
  ClickAt({3000, 3000});
  TLine* ring = AddPolyline(part, {{1500, 1500}, {1800, 1500}, {1800, 1800}, {1500, 1500}});
  ClickAt({1650, 1500});
  Run();
  EXPECT_EQ(Controls(*ring).size(), 4u);
  EXPECT_EQ(Snapshots(), 1);
}

// A scale that would take the part past the pattern file's range (20 mm to 100 km) is
// refused with a message and changes nothing: its curves would have been sampled into
// millions of points, and the pattern could not have been saved.
TEST_F(EditLinesTest, AScaleBeyondTheRangeIsRefusedWithAMessage) {
  TPart& part = SquarePart();
  TLine* line = AddPolyline(part, {{2000, 3000}, {4000, 3000}});
  const std::vector<TPointF> before = Controls(*line);
  Start(151);
  host.OnNextDialog([&](TDialog& d) {
    d.UserSetText(kPrmSclLength, "100000000");
    d.UserClick(kIdOk);
  });
  host.AnswerMessageBox(kIdOk);
  ClickAt({3000, 3000});
  Run();
  EXPECT_EQ(Controls(*line), before);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_NE(host.boxes[0].text.find("米的范围"), std::string::npos) << host.boxes[0].text;
  EXPECT_EQ(Tones(kHigh), 1);
  EXPECT_EQ(Snapshots(), 0);
}

TEST_F(EditLinesTest, ShiftScalesTheSelectionAlongTheDrawnDirection) {
  TPart& part = SquarePart();
  TLine* line = AddPolyline(part, {{2000, 2000}, {3000, 2000}});
  line->flags |= kFlagSelected;
  Start(151);
  float length = 0, width = 0;
  host.OnNextDialog([&](TDialog& d) {
    auto& s = static_cast<CPrmScl&>(d);
    length = s.startLength;
    width = s.startWidth;
    s.UserClick(kPrmSclKeepRatio);  // off: only the length changes
    s.UserSetText(kPrmSclLengthPercent, "50");
    s.UserClick(kIdOk);
  });
  // The reference at (2000, 2500), the direction along +x.
  ClickAt({2000, 2500}, KeyStateShift);
  script.Move(W(), 400, 350);
  ClickAt({4000, 2500});
  Run();
  EXPECT_NEAR(length, 1000.0f, 0.5f);
  EXPECT_NEAR(width, 0.0f, 0.5f);
  EXPECT_EQ(Controls(*line), (std::vector<TPointF>{{2000, 2000}, {3500, 2000}}));
  EXPECT_EQ(line->flags & kFlagSelected, 0u);
  EXPECT_EQ(Snapshots(), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The free connecting line's right-click menu

namespace {

class TMenuAnswer : public TPopupChooser {
 public:
  explicit TMenuAnswer(TDocApp& doc) : doc_(doc), previous_(SetPopupChooser(this)) {}
  ~TMenuAnswer() override { SetPopupChooser(previous_); }
  int Choose(std::span<const TPopupItem> items) override {
    ids.clear();
    greyed.clear();
    for (const TPopupItem& item : items) {
      ids.push_back(item.id);
      if (doc_.PopupItemState(item.id) == 0) greyed.push_back(item.id);
    }
    return answer;
  }
  int answer = 0;
  std::vector<int> ids;
  std::vector<int> greyed;

 private:
  TDocApp& doc_;
  TPopupChooser* previous_;
};

}  // namespace

TEST_F(EditLinesTest, TheFreeLineMenuGreysWhatDoesNotApplyToTheLine) {
  TPart& part = SquarePart();
  AddPolyline(part, {{2000, 2000}, {2000, 4000}});
  AddPolyline(part, {{3000, 2000}, {3500, 2500}, {4000, 2000}});
  TMenuAnswer menu(doc);
  Start(123);
  struct Row {
    TPointF click;
    std::vector<int> greyed;
  } rows[] = {
      {{2000, 3000}, {32838, 32839}},  // two points, one x: not 直线, not 竖线
      {{3250, 2250}, {32840}},         // both ends on one y: not 横线
      {{3000, 1000}, {32838, 32840, 34171}},  // a two-point outline line: not 节点反序 either
  };
  for (const Row& r : rows) {
    RightClickAt(r.click);
    Run();
    EXPECT_EQ(menu.ids, (std::vector<int>{34176, 34177, 32841, 34171, 32838, 32839, 32840}));
    std::vector<int> greyed = menu.greyed;
    std::sort(greyed.begin(), greyed.end());
    EXPECT_EQ(greyed, r.greyed) << r.click.x << "," << r.click.y;
  }
  // The menu is closed again: its items are no longer the tool's to answer.
  EXPECT_EQ(doc.PopupItemState(32838), -1);
  EXPECT_EQ(Snapshots(), 0);
  EXPECT_EQ(doc.step, 0);
}

TEST_F(EditLinesTest, TheFreeLineMenuOperationsReshapeTheLine) {
  struct Row {
    const char* name;
    int command;
    std::initializer_list<TPointF> before;
    TPointF click;
    std::vector<TPointF> after;
  } rows[] = {
      {"头尾镜像", 34176, {{1500, 2000}, {2000, 2600}, {3500, 2000}}, {1750, 2300}, {{1500, 2000}, {3000, 2600}, {3500, 2000}}},
      {"左右镜像", 34177, {{1500, 2000}, {2000, 2600}, {3500, 2000}}, {1750, 2300}, {{1500, 2000}, {2000, 1400}, {3500, 2000}}},
      {"节点反序", 34171, {{1500, 2000}, {2000, 2600}, {3500, 2000}}, {1750, 2300}, {{3500, 2000}, {2000, 2600}, {1500, 2000}}},
      {"直线", 32838, {{1500, 2000}, {2000, 2600}, {3500, 2000}}, {1750, 2300}, {{1500, 2000}, {3500, 2000}}},
      {"竖线 near the start", 32839, {{2000, 2000}, {2600, 3000}}, {2150, 2250}, {{2000, 2000}, {2000, 3000}}},
      {"横线 near the end", 32840, {{2000, 2000}, {2600, 3000}}, {2450, 2750}, {{2000, 3000}, {2600, 3000}}},
  };
  for (const Row& r : rows) {
    Clear(doc.pattern);
    TPart& part = SquarePart();
    TLine* line = AddPolyline(part, r.before);
    TMenuAnswer menu(doc);
    menu.answer = r.command;
    Start(123);
    const int before = Snapshots();
    RightClickAt(r.click);
    Run();
    const std::vector<TPointF> now = Controls(*line);
    ASSERT_EQ(now.size(), r.after.size()) << r.name;
    for (std::size_t i = 0; i < now.size(); ++i) Near(now[i], r.after[i], 0.05f);
    ExpectOneEdit(before, r.name);
  }
}

// 节点反序 turns what stands along the line with it: at the line's next rebuild a slot, a
// one-sided slot, a mark, a seam allowance of growing width and a piece whose outline runs
// along the line are where they were.
TEST_F(EditLinesTest, ReversedNodesKeepWhatStandsAlongTheLine) {
  TPart& part = SquarePart();
  TLine* line = AddPolyline(part, {{1500, 3000}, {3000, 3000}, {4500, 3000}});
  TLine* cross = AddPolyline(part, {{4000, 2000}, {4000, 4000}});
  TLine* up = AddPolyline(part, {{4500, 3000}, {3000, 4500}});
  TLine* down = AddPolyline(part, {{3000, 4500}, {1500, 3000}});
  auto slotAt = [&](float from, float to, uint32_t flags, float depth) {
    TSlot* slot = NewSlot(part.slots);
    slot->source = LineRef(line);
    slot->from = from;
    slot->to = to;
    slot->flags = flags;
    slot->offset = 50;
    slot->depth = depth;
    return slot;
  };
  TSlot* slot = slotAt(0.1f, 0.3f, 0, 100);
  TSlot* oneSided = slotAt(0.5f, 0.7f, kSlotOneSided, 150);
  TMark* mark = new TMark;
  mark->first = LineRef(line);
  mark->second = LineRef(cross);
  mark->fraction = 0.25f;
  mark->depth = 100;
  mark->width = 200;
  part.marks = mark;
  TSeamAllow* allowance = NewSeamAllow(part.seamAllows);
  allowance->line = line;
  allowance->from = 0.6f;
  allowance->to = 0.9f;
  allowance->positions = {0, 1};
  allowance->widths = {100, 300};
  PatternBuilder b(doc.pattern);
  b.Piece(1).Seg(LineRef(line)).Seg(LineRef(up)).Seg(LineRef(down));
  TPiece& piece = b.CurrentPiece();
  LineChanged(part, *line, doc.pattern.pieces);
  RebuildSegments(piece);
  UpdateOutline(piece);
  auto box = [](std::span<const TPointF> points) {
    TBoxF b{};
    BoundingBox(b, points);
    return b;
  };
  const TBoxF slotBox = box(slot->points), oneSidedBox = box(oneSided->points);
  const TBoxF markBox = box(mark->points), allowanceBox = box(allowance->points);
  const std::vector<TPointF> outline = piece.outline;
  ASSERT_GT(slot->points.size(), 2u);
  ASSERT_EQ(mark->points.size(), 3u);
  ASSERT_GT(outline.size(), 3u);

  TMenuAnswer menu(doc);
  menu.answer = 34171;
  Start(123);
  const int before = Snapshots();
  RightClickAt({2250, 3000});
  Run();
  EXPECT_EQ(Controls(*line), (std::vector<TPointF>{{4500, 3000}, {3000, 3000}, {1500, 3000}}));
  ExpectOneEdit(before);
  // The piece was rebuilt at once: the same outline, not one doubling back along the line.
  ASSERT_EQ(piece.outline.size(), outline.size());
  for (std::size_t i = 0; i < outline.size(); ++i) Near(piece.outline[i], outline[i], 0.05f);

  LineChanged(part, *line, doc.pattern.pieces);
  auto same = [](const TBoxF& a, const TBoxF& b, const char* what) {
    EXPECT_NEAR(a.x0, b.x0, 0.5f) << what;
    EXPECT_NEAR(a.x1, b.x1, 0.5f) << what;
    EXPECT_NEAR(a.y0, b.y0, 0.5f) << what;
    EXPECT_NEAR(a.y1, b.y1, 0.5f) << what;
  };
  same(box(slot->points), slotBox, "slot");
  same(box(oneSided->points), oneSidedBox, "one-sided slot");
  same(box(mark->points), markBox, "mark");
  same(box(allowance->points), allowanceBox, "seam allowance");
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

// After 节点反序 the variable seam allowance's controls still run along the line in order:
// a new control in the middle takes the mean of the widths on either side, and Ctrl on an
// end asks for its width instead of deleting it, as on a line never reversed.
TEST_F(EditLinesTest, AReversedLinesSeamWidthsEditAsBefore) {
  TPart& part = SquarePart();
  TLine* line = AddPolyline(part, {{1500, 3000}, {3000, 3000}, {4500, 3000}});
  TSeamAllow* allowance = NewSeamAllow(part.seamAllows);
  allowance->line = line;
  allowance->from = 0;
  allowance->to = 1;
  allowance->positions = {0, 1};
  allowance->widths = {200, 400};  // below the line, 2 mm at (1500, 3000) to 4 mm at the end
  Rebuild(*allowance);
  TMenuAnswer menu(doc);
  menu.answer = 34171;
  Start(123);
  RightClickAt({2250, 3000});
  Run();
  ASSERT_EQ(Controls(*line).front(), (TPointF{4500, 3000}));

  Start(107);
  const int before = Snapshots();
  CancelDialog();
  // On the allowance's middle (3 mm below the line), again there to add a control, then Ctrl
  // on the end at (1500, 3000).
  ClickAt({3000, 2700});
  ClickAt({3000, 2700});
  ClickAt({1500, 2900}, KeyStateCtrl);
  script.Key(W(), KeyEscape);
  Run();
  EXPECT_EQ(allowance->positions.size(), 3u);
  EXPECT_TRUE(std::is_sorted(allowance->positions.begin(), allowance->positions.end()));
  ASSERT_EQ(allowance->widths.size(), 3u);
  EXPECT_FLOAT_EQ(allowance->widths[0], -400);
  EXPECT_FLOAT_EQ(allowance->widths[1], -300);
  EXPECT_FLOAT_EQ(allowance->widths[2], -200);
  EXPECT_EQ(host.dialogs.size(), 1u);
  // The allowance is where it was: 3 mm below the line at its middle.
  ASSERT_EQ(allowance->points.size(), 3u);
  Near(allowance->points[1], {3000, 2700}, 1.0f);
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(EditLinesTest, TheFreeLineMenuSetsATypedLengthAndADismissedMenuChangesNothing) {
  TPart& part = SquarePart();
  TLine* line = AddPolyline(part, {{1500, 3000}, {3500, 3000}});
  TMenuAnswer menu(doc);
  Start(123);
  RightClickAt({2000, 3000});
  Run();
  EXPECT_EQ(Controls(*line), (std::vector<TPointF>{{1500, 3000}, {3500, 3000}}));
  EXPECT_EQ(Snapshots(), 0);
  // 长度 from a click near the start: the far end goes to the typed length.
  menu.answer = 32841;
  float shown = 0;
  host.OnNextDialog([&](TDialog& d) {
    auto& dist = static_cast<CDist&>(d);
    shown = dist.value;
    dist.value = 3000;
    d.EndDialog(kIdOk);
  });
  RightClickAt({2000, 3000});
  Run();
  EXPECT_NEAR(shown, 2000.0f, 0.5f);
  ASSERT_GE(line->vertices.size(), 2u);
  Near(line->vertices.front().Pt(), {1500, 3000}, 0.05f);
  Near(line->vertices.back().Pt(), {4500, 3000}, 0.5f);
  EXPECT_NEAR(PolylineLength(line->points), 3000.0f, 0.5f);
  EXPECT_EQ(Snapshots(), 1);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(EditLinesTest, EachToolHasItsStatusTextAndStepPrompts) {
  struct Row {
    int command;
    const char* status;
  } rows[] = {
      {32916, "生成给定间距的等距线"},       {34159, "用一条线代替另一条线"},
      {34161, "使两条线保持端点连线的平行"}, {32855, "以对称轴对折线条或图案"},
      {32915, "将线段进行头尾相接或断开"},   {32856, "分离线段"},
      {32807, "显示基点相关的线"},           {32857, "延伸线段的头或尾"},
      {34156, "同时延伸线段的两头"},         {34105, "根据比例改变部位或线组的大小"},
  };
  for (const Row& r : rows) EXPECT_EQ(LoadString(r.command), r.status) << r.command;

  TPart& part = SquarePart();
  AddPolyline(part, {{3000, 1200}, {3000, 4800}});
  struct Step {
    int state;
    const char* prompt;
  } steps[] = {
      {165, "选择被取代的线段...按住Ctrl、Shift键或空格键可控制高度！"},
      {170, "请选择平行线！"},
      {24, "选择需对折的线、定针或图案！"},
  };
  for (const Step& s : steps) {
    Start(s.state);
    ClickAt({3000, 3000});
    Run();
    EXPECT_EQ(doc.step, 1) << s.state;
    ASSERT_FALSE(shell.Pane(3).empty());
    EXPECT_EQ(shell.Pane(3).back(), s.prompt) << s.state;
    RightClickAt({3000, 3000});
    Run();
    EXPECT_EQ(doc.step, 0) << s.state;
  }
  EXPECT_EQ(Snapshots(), 0);
}

TEST_F(EditLinesTest, OutlineLinesTakeTheirNeighboursAlongAndTheOutlineStaysClosed) {
  TPart& part = SquarePart();
  AddPolyline(part, {{1500, 1500}, {4500, 2500}});
  TLine* bottom = part.outlineLines;
  TLine* right = bottom->next;
  TLine* top = right->next;
  // Parallel: the bottom edge turns about its left end; the right edge's start follows.
  Start(170);
  ClickAt({3000, 2000});
  ClickAt({1500, 1000});
  Run();
  const TPointF d = bottom->vertices.back().Pt();
  EXPECT_NEAR(std::atan2(d.y - 1000.0f, d.x - 1000.0f), std::atan2(1000.0f, 3000.0f), 1e-4f);
  EXPECT_EQ(right->vertices.front().Pt(), d);
  EXPECT_FALSE(IsRingOpen(part.outlineLines));
  EXPECT_EQ(Snapshots(), 1);
  // Shift in the offset tool moves the top edge out; its neighbours meet it again.
  Dat().equalDistance = 500;
  Start(26);
  ClickAt({3000, 5000}, KeyStateShift);
  Run();
  EXPECT_NEAR(top->vertices.front().y, 5500.0f, 0.5f);
  EXPECT_EQ(right->vertices.back().Pt(), top->vertices.front().Pt());
  EXPECT_EQ(top->next->vertices.front().Pt(), top->vertices.back().Pt());
  EXPECT_FALSE(IsRingOpen(part.outlineLines));
  EXPECT_EQ(Snapshots(), 2);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

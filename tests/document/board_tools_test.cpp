// The board tools (分板, 叠板, 截角) and the part order tool driven by scripted clicks. The
// results are checked against Clipper as an oracle: the region the pattern holds after a cut
// or a stack must match Clipper's difference or union of the same rectangles, so that
// area(A - B) = area(A) - area(A ∩ B) and area(A ∪ B) = area(A) + area(B) - area(A ∩ B).
#include <polyclipping/clipper.hpp>

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <span>
#include <vector>

#include "geometry/chain.h"
#include "geometry/polygon.h"
#include "model/elements.h"
#include "model/frontstate.h"
#include "model/outline.h"
#include "model/part.h"
#include "model/piece.h"
#include "tests/document/shape_fixture.h"
#include "tests/support/compare.h"
#include "resources/rowdialogs.h"
#include "model/copy.h"
#include "model/grade.h"
#include "model/series.h"
#include "tests/support/platform/fakes.h"

namespace {

using ClipperLib::Paths;

ClipperLib::Path ToPath(std::span<const TPointF> points) {
  ClipperLib::Path path;
  for (TPointF p : points) path.push_back({std::llround(p.x), std::llround(p.y)});
  if (path.size() > 1 && path.front() == path.back()) path.pop_back();
  return path;
}

Paths Rect(float x0, float y0, float x1, float y1) {
  return {ToPath(std::vector<TPointF>{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}})};
}

Paths Clip(const Paths& a, const Paths& b, ClipperLib::ClipType type,
           ClipperLib::PolyFillType fill = ClipperLib::pftNonZero) {
  ClipperLib::Clipper c;
  c.AddPaths(a, ClipperLib::ptSubject, true);
  c.AddPaths(b, ClipperLib::ptClip, true);
  Paths out;
  c.Execute(type, out, fill, fill);
  return out;
}

double NetArea(const Paths& paths) {
  double a = 0;
  for (const auto& p : paths) a += ClipperLib::Area(p);
  return std::fabs(a);
}

// The joined rendered points of a list of lines.
std::vector<TPointF> Joined(const TLine* lines) {
  std::vector<TPointF> out;
  for (const TLine* l = lines; l != nullptr; l = l->next) out.insert(out.end(), l->points.begin(), l->points.end());
  return out;
}

class BoardToolsTest : public ShapeToolsFixture {
 protected:
  // A part of straight lines round the rectangle, counter-clockwise from (x0, y0).
  // With seam, a seam allowance on its top line; with piece, a piece of its outline; with
  // mark, a stitch mark at its centre.
  TPart& RectPart(float x0, float y0, float x1, float y1, int layer = 0, bool seam = false, bool piece = false,
                  bool mark = false) {
    PatternBuilder b(doc.pattern);
    b.Part(layer).BasePoint({x0, y0}).Line({{x0, y0}, {x1, y0}}).Line({{x1, y0}, {x1, y1}}).Line({{x1, y1}, {x0, y1}});
    if (seam) b.SeamAllow();
    b.Line({{x0, y1}, {x0, y0}}).Closed();
    if (mark) b.StitchMark({(x0 + x1) / 2, (y0 + y1) / 2});
    if (piece) b.Piece(CountList(doc.pattern.pieces) + 1).Segs();
    TPart& part = b.CurrentPart();
    for (TLine* l = part.outlineLines; l; l = l->next) {
      l->SetCurveType(4);
      Regenerate(*l);
    }
    UpdateOutline(part);
    return part;
  }
  // The pixel of a world point at the fixture's view.
  static TPointI Px(float x, float y) { return {static_cast<int>(x / 10), kHeight - static_cast<int>(y / 10)}; }
  void Click(TPointF w, uint32_t keys = 0) {
    const TPointI p = Px(w.x, w.y);
    script.Click(W(), 'L', p.x, p.y, keys);
  }
  void RightClick(TPointF w) {
    const TPointI p = Px(w.x, w.y);
    script.Click(W(), 'R', p.x, p.y);
  }
  // The region the part list holds on layer 0: every outline, with the inner lines of a
  // part as its holes (even-odd).
  Paths Region() const {
    Paths all;
    for (const TPart* p = doc.pattern.first.next; p; p = p->next) {
      if (p->Layer() != 0) continue;
      all.push_back(ToPath(Joined(p->outlineLines)));
      if (p->innerLines != nullptr) all.push_back(ToPath(Joined(p->innerLines)));
    }
    return Clip(all, {}, ClipperLib::ctUnion, ClipperLib::pftEvenOdd);
  }
  // Area of the symmetric difference between what the pattern holds and what is expected.
  double Mismatch(const Paths& expected) const { return NetArea(Clip(Region(), expected, ClipperLib::ctXor)); }
  // A part drawn with the straight input through the corners, closed by the right button.
  void DrawClosed(std::initializer_list<TPointF> corners) {
    Dat().inputKind = 1;
    Start(1);
    for (TPointF c : corners) ClickAt(c);
    const TPointI close = ShapeToolsFixture::Px(*corners.begin());
    script.Click(W(), 'R', close.x, close.y);
    Run();
  }
  static double Area(std::span<const TPointF> outline) { return std::fabs(ClipperLib::Area(ToPath(outline))); }
  int PartsOnLayer(int layer) const {
    int n = 0;
    for (const TPart* p = doc.pattern.first.next; p; p = p->next) n += p->Layer() == layer;
    return n;
  }
};

// ---------------------------------------------------------------------------------------
// 分板

struct TCutCase {
  const char* name;
  float x0, y0, x1, y1;  // the cutting board
  TPointF click;         // a point on its outline outside the first part
  int parts;             // parts left on the layer
  int innerLines;        // inner lines the first part has afterwards
};

TEST_F(BoardToolsTest, CuttingABoardLeavesTheDifferenceAndRemovesTheCuttingBoardInOneStep) {
  const TCutCase cases[] = {
      {"over a corner", 4000, 4000, 6000, 5500, {6000, 4500}, 1, 0},
      {"wholly inside: a hole", 2000, 2000, 3000, 3000, {3000, 2500}, 1, 4},
      {"across: two regions", 500, 2500, 6000, 3500, {6000, 3000}, 2, 0},
      {"beside it", 6000, 1000, 7000, 2000, {7000, 1500}, 1, 0},
  };
  for (const TCutCase& c : cases) {
    SCOPED_TRACE(c.name);
    FreePartList(doc.pattern.first.next);
    while (doc.pattern.pieces != nullptr) RemovePiece(doc.pattern.pieces, doc.pattern.pieces);
    // A seam allowance on the first part's top line and a piece of the cutting board's
    // outline go with the lines they stand on.
    TPart& first = RectPart(1000, 1000, 5000, 5000, 0, true, false);
    RectPart(c.x0, c.y0, c.x1, c.y1, 0, false, true);
    const Paths expected = Clip(Rect(1000, 1000, 5000, 5000), Rect(c.x0, c.y0, c.x1, c.y1), ClipperLib::ctDifference);
    const double areaA = 4000.0 * 4000.0;
    const double common = NetArea(Clip(Rect(1000, 1000, 5000, 5000), Rect(c.x0, c.y0, c.x1, c.y1), ClipperLib::ctIntersection));
    Start(132);
    const int before = Snapshots();
    Click({3000, 1000});
    Click(c.click);
    Run();
    EXPECT_EQ(PartsOnLayer(0), c.parts);
    EXPECT_EQ(doc.pattern.first.next, &first);
    EXPECT_EQ(CountList(first.innerLines), c.innerLines);
    EXPECT_LT(Mismatch(expected), 1.0);
    EXPECT_NEAR(NetArea(Region()), areaA - common, 1.0);
    EXPECT_EQ(first.flags & kFlagSelected, 0u);
    EXPECT_EQ(Snapshots(), before + 1);
    EXPECT_EQ(doc.step, 0);
    EXPECT_TRUE(tones.tones.empty());
    EXPECT_TRUE(PatternIsValid(doc.pattern));
  }
}

// A rectangle drawn with its centre lines, and a second one drawn beside it over a part of
// it: 分板 leaves the centre lines running from edge to edge of what is left, the one the
// board crossed ending on the board's edge. Undone they run to the old edges, redone and
// reopened to the new ones, and the part grades.
TEST_F(BoardToolsTest, CuttingABoardEndsTheCentreLinesOnTheNewOutline) {
  struct Row {
    const char* name;
    TPointF from, to;                          // the board's corners, as clicked
    std::array<TPointF, 4> ends;  // the horizontal centre line's ends, then the vertical one's
  };
  const Row rows[] = {
      {"over the right side", {4000, 500}, {7000, 5500}, {{{1000, 3000}, {4000, 3000}, {3000, 1000}, {3000, 5000}}}},
      {"over the top right", {2500, 4400}, {7000, 5900}, {{{1000, 3000}, {5000, 3000}, {3000, 1000}, {3000, 4400}}}},
  };
  const std::array<TPointF, 4> whole{{{1000, 3000}, {5000, 3000}, {3000, 1000}, {3000, 5000}}};
  TTempProgramFolder folder;
  const std::string file = folder.File("board.XIE");
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ClearDrawing();
    Dat().optionFlags |= kOptCentreLines;
    Start(9);
    ClickAt({1000, 1000});
    ClickAt({5000, 5000});
    Run();
    Dat().optionFlags &= ~kOptCentreLines;
    ClickAt(r.from);
    ClickAt(r.to);
    Run();
    ASSERT_EQ(PartsOnLayer(0), 2);
    // The part's centre lines, horizontal first, each from its lower or left end.
    auto expectCentreLines = [&](const std::array<TPointF, 4>& ends, const char* when) {
      SCOPED_TRACE(when);
      const TPart& part = *doc.pattern.first.next;
      ASSERT_EQ(CountList(part.innerLines), 2);
      for (const TLine* l = part.innerLines; l != nullptr; l = l->next) {
        EXPECT_NE(l->flags & kLineAuxiliary, 0u);
        ASSERT_EQ(l->vertices.size(), 2u);
        TPointF a = l->vertices.front().Pt(), b = l->vertices.back().Pt();
        if (a.x + a.y > b.x + b.y) std::swap(a, b);
        const std::size_t e = std::fabs(a.y - b.y) < 1 ? 0 : 2;
        Near(a, ends[e], 1.0f);
        Near(b, ends[e + 1], 1.0f);
        EXPECT_EQ(l->points.size(), 2u);
      }
      EXPECT_TRUE(PatternIsValid(doc.pattern));
    };
    expectCentreLines(whole, "drawn");
    const int snapshots = Snapshots();
    Start(132);
    ClickAt({2000, 1000});
    ClickAt(r.to);
    Run();
    EXPECT_TRUE(tones.tones.empty());
    EXPECT_EQ(Snapshots(), snapshots + 1);
    ASSERT_EQ(PartsOnLayer(0), 1);
    expectCentreLines(r.ends, "cut");
    doc.UndoFrontScreen();
    ASSERT_EQ(PartsOnLayer(0), 2);
    expectCentreLines(whole, "undone");
    doc.RedoFrontScreen();
    ASSERT_EQ(PartsOnLayer(0), 1);
    expectCentreLines(r.ends, "redone");
    ASSERT_EQ(doc.SaveXie(file, 0), 1);
    Clear(doc.pattern);
    ASSERT_EQ(doc.OpenXie(file, 0), 1);
    ASSERT_EQ(PartsOnLayer(0), 1);
    expectCentreLines(r.ends, "reopened");
    doc.OnGrade();
    EXPECT_NE(doc.pattern.series.flags & kSeriesHasGraded, 0u);
    EXPECT_TRUE(PatternIsValid(doc.pattern));
  }
}

TEST_F(BoardToolsTest, ACuttingBoardCoveringTheWholePartIsRefusedAndBothPartsStay) {
  TPart& first = RectPart(1000, 1000, 5000, 5000);
  TPart& cutting = RectPart(500, 500, 5500, 5500);
  const std::vector<TPointF> outline = first.outline;
  Start(132);
  const int before = Snapshots();
  Click({3000, 1000});
  Click({5500, 3000});
  Run();
  EXPECT_EQ(Tones(80), 1);
  EXPECT_EQ(PartsOnLayer(0), 2);
  EXPECT_EQ(first.next, &cutting);
  EXPECT_EQ(first.outline, outline);
  EXPECT_EQ(Snapshots(), before);
  EXPECT_EQ(doc.step, 0);
  EXPECT_EQ((first.flags | cutting.flags) & kFlagSelected, 0u);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(BoardToolsTest, TheSamePartTwiceSoundsLowAndARightClickCancels) {
  TPart& first = RectPart(1000, 1000, 5000, 5000);
  Start(132);
  Click({3000, 1000});
  Run();
  ASSERT_FALSE(shell.Pane(3).empty());
  EXPECT_EQ(shell.Pane(3).back(), "继续选择另一部位...");
  Click({3000, 3000});
  Run();
  EXPECT_EQ(Tones(80), 1);
  EXPECT_EQ(doc.step, 1);
  EXPECT_NE(first.flags & kFlagSelected, 0u);
  RightClick({3000, 3000});
  Run();
  EXPECT_EQ(doc.step, 0);
  EXPECT_EQ(first.flags & kFlagSelected, 0u);
  RightClick({3000, 3000});
  Click({7000, 500});
  Run();
  EXPECT_EQ(Tones(500), 2);
}

// Two parts drawn with the straight input, the board across the first, and a corner of the
// first (where its line closes) nudged 0.2 mm off with 点操作: 分板 and 叠板 close that gap within
// their one step. Ctrl+Z gives back the pattern before, Ctrl+Y the pattern after, exactly.
TEST_F(BoardToolsTest, CuttingOrStackingPartsWithANudgedCornerIsOneUndoStep) {
  InitOutputSetup(doc.front.setup);  // the program's trace buttons
  for (int tool : {132, 164}) {
    SCOPED_TRACE(tool);
    Clear(doc.pattern);
    doc.trace = TTraceContinuation{};
    doc.RestartUndoRing();
    DrawClosed({{1000, 1000}, {5000, 1000}, {5000, 5000}, {1000, 5000}});
    DrawClosed({{500, 2500}, {6000, 2500}, {6000, 3500}, {500, 3500}});
    ASSERT_EQ(PartsOnLayer(0), 2);
    const TPart& first = *doc.pattern.first.next;
    Dat().optionFlags &= ~kOptMoveCoincident;  // a node moves alone
    Start(35);
    script.Drag(W(), 'L', {40, 40}, {700, 560});
    Run();
    ASSERT_EQ(doc.step, 1);
    SetRoundView(doc, kHeight);
    const TPointI grip = ShapeToolsFixture::Px(TPointF{1000, 1000});  // a press on the node itself
    script.Drag(W(), 'L', grip, {grip.x + 2, grip.y});
    script.Click(W(), 'R', 300, 300);
    Run();
    ASSERT_EQ(doc.step, 0);
    SetRoundView(doc, kHeight);
    int gaps = 0;
    for (const TLine* l = first.outlineLines; l; l = l->next) {
      const TPointF end = l->points.back(), next = (l->next ? l->next : first.outlineLines)->points.front();
      if (PtDiffer(end, next)) {
        ++gaps;
        EXPECT_NEAR(Distance(end, next), 20, 1);
      }
    }
    ASSERT_EQ(gaps, 1);

    TPattern before;
    CopyFrom(before, doc.pattern);
    const int snapshots = Snapshots();
    Start(tool);
    ClickAt({3000, 5000});
    ClickAt({6000, 3000});
    if (tool == 164) RightClick({3000, 3000});
    Run();
    EXPECT_EQ(Snapshots(), snapshots + 1);
    EXPECT_EQ(PartsOnLayer(0), tool == 132 ? 2 : 1);
    TPattern after;
    CopyFrom(after, doc.pattern);
    doc.UndoFrontScreen();
    EXPECT_TRUE(PatternsEqual(before, doc.pattern));
    doc.RedoFrontScreen();
    EXPECT_TRUE(PatternsEqual(after, doc.pattern));
    EXPECT_TRUE(PatternIsValid(doc.pattern));
    Clear(before);
    Clear(after);
  }
}

// ---------------------------------------------------------------------------------------
// 叠板

TEST_F(BoardToolsTest, StackingOverlappingBoardsLeavesOnePartWithTheUnionAndBothContents) {
  TPart& target = RectPart(1000, 1000, 5000, 5000);
  RectPart(4000, 2000, 7000, 4000, 0, true, true, true);
  const Paths expected = Clip(Rect(1000, 1000, 5000, 5000), Rect(4000, 2000, 7000, 4000), ClipperLib::ctUnion);
  const double common = 1000.0 * 2000.0;
  Start(164);
  const int before = Snapshots();
  Click({3000, 1000});
  Click({7000, 3000});
  Run();
  EXPECT_EQ(doc.step, 1);
  ASSERT_FALSE(shell.Pane(3).empty());
  EXPECT_EQ(shell.Pane(3).back(), "继续选择需叠加的部位！按鼠标右键完成.");
  RightClick({3000, 3000});
  Run();
  EXPECT_EQ(PartsOnLayer(0), 1);
  EXPECT_EQ(doc.pattern.first.next, &target);
  EXPECT_EQ(target.innerLines, nullptr);
  EXPECT_EQ(CountList(target.stitchMarks), 1);
  EXPECT_LT(Mismatch(expected), 1.0);
  EXPECT_NEAR(NetArea(Region()), 4000.0 * 4000.0 + 3000.0 * 2000.0 - common, 1.0);
  for (const TLine* l = target.outlineLines; l; l = l->next) EXPECT_EQ(l->basePoint, target.basePoints);
  EXPECT_EQ(target.flags & kFlagSelected, 0u);
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_EQ(doc.step, 0);
  EXPECT_TRUE(tones.tones.empty());
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(BoardToolsTest, StackingDisjointBoardsKeepsTheOtherOutlineAsInnerLines) {
  TPart& target = RectPart(1000, 1000, 3000, 3000);
  RectPart(5000, 1000, 7000, 3000);
  Start(164);
  Click({2000, 1000});
  Click({6000, 1000});
  RightClick({4000, 4000});
  Run();
  EXPECT_EQ(PartsOnLayer(0), 1);
  EXPECT_EQ(CountList(target.outlineLines), 4);
  EXPECT_EQ(CountList(target.innerLines), 4);
  EXPECT_LT(Mismatch(Clip(Rect(1000, 1000, 3000, 3000), Rect(5000, 1000, 7000, 3000), ClipperLib::ctUnion)), 1.0);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(BoardToolsTest, StackingLeavesSelectedPartsOfOtherLayersAndHiddenParts) {
  TPart& target = RectPart(1000, 1000, 5000, 5000);
  TPart& other = RectPart(4000, 2000, 7000, 4000);
  TPart& hidden = RectPart(2000, 2000, 6000, 6000);
  TPart& otherLayer = RectPart(2000, 2000, 6000, 6000, 1);
  hidden.flags |= kFlagHidden | kFlagSelected;
  otherLayer.flags |= kFlagSelected;
  const std::vector<TPointF> hiddenOutline = hidden.outline;
  Start(164);
  Click({3000, 1000});
  Click({7000, 3000});
  RightClick({3000, 3000});
  Run();
  EXPECT_EQ(PartsOnLayer(0), 2);
  EXPECT_EQ(PartsOnLayer(1), 1);
  EXPECT_EQ(target.next, &hidden);
  EXPECT_EQ(hidden.next, &otherLayer);
  EXPECT_EQ(hidden.outline, hiddenOutline);
  EXPECT_NE(otherLayer.outlineLines, nullptr);
  EXPECT_TRUE(PatternIsValid(doc.pattern));
  (void)other;
}

TEST_F(BoardToolsTest, StackRightClickAndEscapeWithoutATarget) {
  TPart& part = RectPart(1000, 1000, 5000, 5000);
  Start(164);
  RightClick({3000, 3000});
  Run();
  EXPECT_EQ(Tones(500), 1);
  part.flags |= kFlagSelected;
  RightClick({3000, 3000});
  Run();
  EXPECT_EQ(part.flags & kFlagSelected, 0u);
  Click({3000, 1000});
  Run();
  EXPECT_EQ(doc.step, 1);
  script.Key(W(), KeyEscape);
  Run();
  EXPECT_EQ(doc.step, 0);
  EXPECT_EQ(part.flags & kFlagSelected, 0u);
  EXPECT_EQ(CountList(part.outlineLines), 4);
}

TEST_F(BoardToolsTest, CtrlOnASelectedReferenceGroupMergesTheSelectedGroupsIntoItAsOneStep) {
  auto group = [&](std::vector<TPointF> pts, bool selected) {
    TRefGroup* g = NewRefGroup(doc.refGroups);
    g->chain = NewPolyline(std::move(pts));
    if (selected) g->flags |= kFlagSelected;
    return g;
  };
  TRefGroup* a = group({{1000, 1000}, {2000, 1000}}, false);
  group({{1000, 3000}, {2000, 3000}}, true);
  group({{1000, 4000}, {2000, 4000}}, false);
  group({{1000, 5000}, {2000, 5000}}, true);
  Start(164);
  const int before = Snapshots();
  Click({1500, 1000});
  Run();
  EXPECT_NE(a->flags & kFlagSelected, 0u);
  Click({1500, 1000}, KeyStateCtrl);
  Run();
  EXPECT_EQ(CountList(doc.refGroups), 2);
  EXPECT_EQ(CountList(a->chain), 3);
  EXPECT_EQ(a->flags & kFlagSelected, 0u);
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_EQ(a->chain->next->points.front().y, 3000.0f);
  EXPECT_EQ(a->chain->next->next->points.front().y, 5000.0f);
}

// ---------------------------------------------------------------------------------------
// 截角

struct TCornerCase {
  const char* name;
  std::vector<std::vector<TPointF>> lines;  // the inner lines picked, in order
  std::vector<TPointF> clicks;              // where each is clicked
  TPointF vertexClick;                      // on the outline line next to the corner
  std::vector<TPointF> corner;              // the piece cut away
};

TEST_F(BoardToolsTest, ACornerCutRemovesTheCornerAlongThePickedLinesInOneStep) {
  const TCornerCase cases[] = {
      {"one line, top right", {{{3000, 5500}, {5500, 3000}}}, {{4250, 4250}}, {5000, 4800},
       {{3500, 5000}, {5000, 3500}, {5000, 5000}}},
      {"one line, bottom left", {{{500, 2500}, {2500, 500}}}, {{1500, 1500}}, {1000, 1200},
       {{1000, 1000}, {2000, 1000}, {1000, 2000}}},
      {"two lines meeting inside", {{{3800, 5300}, {4600, 4100}}, {{4100, 4600}, {5300, 3800}}},
       {{4100, 4850}, {4700, 4200}}, {5000, 4900},
       {{4000, 5000}, {4400, 4400}, {5000, 4000}, {5000, 5000}}},
  };
  for (const TCornerCase& c : cases) {
    SCOPED_TRACE(c.name);
    FreePartList(doc.pattern.first.next);
    while (doc.pattern.pieces != nullptr) RemovePiece(doc.pattern.pieces, doc.pattern.pieces);
    TPart& part = RectPart(1000, 1000, 5000, 5000, 0, false, true);
    for (const auto& l : c.lines) {
      TLine* line = NewLine(part.innerLines, kLineNewColour);
      for (TPointF p : l) line->vertices.push_back({p.x, p.y, 0});
      line->SetCurveType(4);
      line->basePoint = part.basePoints;
      Regenerate(*line);
    }
    const Paths expected = Clip(Rect(1000, 1000, 5000, 5000), {ToPath(c.corner)}, ClipperLib::ctDifference);
    const double cornerArea = std::fabs(ClipperLib::Area(ToPath(c.corner)));
    Start(105);
    const int before = Snapshots();
    for (TPointF p : c.clicks) Click(p);
    Run();
    EXPECT_EQ(doc.step, static_cast<int>(c.clicks.size()));
    ASSERT_FALSE(shell.Pane(3).empty());
    EXPECT_EQ(shell.Pane(3).back(), "继续选择线条或角点位置！");
    Click(c.vertexClick);
    Run();
    ASSERT_EQ(PartsOnLayer(0), 1);
    const TPart& cut = *doc.pattern.first.next;
    EXPECT_LT(NetArea(Clip({ToPath(cut.outline)}, expected, ClipperLib::ctXor)), 1.0);
    EXPECT_NEAR(std::fabs(ClipperLib::Area(ToPath(cut.outline))), 4000.0 * 4000.0 - cornerArea, 1.0);
    // What is left of the picked lines lies outside the corner.
    const Paths cornerPath = {ToPath(c.corner)};
    for (const TLine* l = cut.innerLines; l; l = l->next) {
      const Paths inCorner = Clip({ToPath(l->points)}, cornerPath, ClipperLib::ctIntersection);
      EXPECT_LT(NetArea(inCorner), 1.0);
    }
    // Every corner of the cut stays a control point of the new outline.
    for (TPointF p : c.corner) {
      bool found = false;
      for (const TLine* l = cut.outlineLines; l && !found; l = l->next)
        for (const TVertex& v : l->vertices) found |= std::fabs(v.x - p.x) < 1 && std::fabs(v.y - p.y) < 1;
      const bool isCorner = std::fabs(p.x - 5000) < 1 && std::fabs(p.y - 5000) < 1;
      const bool isOld = std::fabs(p.x - 1000) < 1 && std::fabs(p.y - 1000) < 1;
      if (!isCorner && !isOld) {
        EXPECT_TRUE(found) << p.x << "," << p.y;
      }
    }
    EXPECT_EQ(Snapshots(), before + 1);
    EXPECT_EQ(doc.step, 0);
    EXPECT_TRUE(tones.tones.empty());
    EXPECT_TRUE(PatternIsValid(doc.pattern));
  }
}

// A rectangle drawn with the rectangle tool and a straight line drawn across one corner: a
// click on the line, then one on either edge at that corner beside it, cuts that corner off
// and keeps the part, whichever way the edge runs. One undo step gives the corner back, a
// redo takes it again, and the cut part is what a reopen reads and what grading puts out.
TEST_F(BoardToolsTest, ACornerCutThroughATwoPointEdgeCutsTheCornerBesideTheClick) {
  struct Row {
    const char* name;
    TPointF corner;
    bool onLevelEdge;  // the click on the bottom or top edge, else on the left or right one
  };
  const Row rows[] = {
      {"bottom left, bottom edge", {1000, 1000}, true},  {"bottom left, left edge", {1000, 1000}, false},
      {"bottom right, bottom edge", {5000, 1000}, true}, {"bottom right, right edge", {5000, 1000}, false},
      {"top right, top edge", {5000, 5000}, true},       {"top right, right edge", {5000, 5000}, false},
      {"top left, top edge", {1000, 5000}, true},        {"top left, left edge", {1000, 5000}, false},
  };
  constexpr float kWhole = 4000.0f * 4000.0f;
  constexpr float kReach = 850;  // where the line crosses the two edges, from the corner
  constexpr float kCorner = kReach * kReach / 2;
  InitOutputSetup(doc.front.setup);  // the program's trace buttons
  TTempProgramFolder folder;
  const std::string file = folder.File("corner.XIE");
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ClearDrawing();
    Start(9);
    ClickAt({1000, 1000});
    ClickAt({5000, 5000});
    Run();
    ASSERT_EQ(PartsOnLayer(0), 1);
    TPart* part = doc.pattern.first.next;
    ASSERT_EQ(CountList(part->outlineLines), 4);
    // Inward from the corner along x and y.
    const float ix = r.corner.x < 3000 ? 1.0f : -1.0f, iy = r.corner.y < 3000 ? 1.0f : -1.0f;
    auto in = [&](float dx, float dy) { return TPointF{r.corner.x + ix * dx, r.corner.y + iy * dy}; };
    Dat().inputKind = 1;
    Start(1);
    ClickAt(in(600, 250));
    ClickAt(in(250, 600));
    script.Click(W(), 'R', ShapeToolsFixture::Px(in(250, 600)).x, ShapeToolsFixture::Px(in(250, 600)).y);
    Run();
    ASSERT_EQ(CountList(part->innerLines), 1);
    const int snapshots = Snapshots();
    Start(105);
    ClickAt(in(425, 425));
    ClickAt(r.onLevelEdge ? in(200, 0) : in(0, 200));
    Run();
    EXPECT_TRUE(tones.tones.empty());
    EXPECT_EQ(Snapshots(), snapshots + 1);
    // The part that is left is the rectangle without the corner's triangle.
    auto expectCut = [&](const char* when) {
      SCOPED_TRACE(when);
      ASSERT_EQ(PartsOnLayer(0), 1);
      const TPart& cut = *doc.pattern.first.next;
      EXPECT_EQ(CountList(cut.outlineLines), 5);
      EXPECT_NEAR(Area(cut.outline), kWhole - kCorner, 100.0f);
      EXPECT_EQ(WindingNumber(cut.outline, in(100, 100)), 0) << "the corner is cut off";
      EXPECT_NE(WindingNumber(cut.outline, {3000, 3000}), 0) << "the part stays";
      EXPECT_NE(WindingNumber(cut.outline, in(kReach + 100, 100)), 0);
      EXPECT_NE(WindingNumber(cut.outline, in(100, kReach + 100)), 0);
      EXPECT_EQ(cut.innerLines, nullptr);
      EXPECT_TRUE(PatternIsValid(doc.pattern));
    };
    expectCut("cut");
    ASSERT_EQ(doc.pattern.first.next, part) << "the part itself remains";
    doc.UndoFrontScreen();
    ASSERT_EQ(PartsOnLayer(0), 1);
    EXPECT_EQ(CountList(doc.pattern.first.next->outlineLines), 4);
    EXPECT_NEAR(Area(doc.pattern.first.next->outline), kWhole, 1.0f);
    EXPECT_EQ(CountList(doc.pattern.first.next->innerLines), 1);
    doc.RedoFrontScreen();
    expectCut("redone");
    ASSERT_EQ(doc.SaveXie(file, 0), 1);
    Clear(doc.pattern);
    ASSERT_EQ(doc.OpenXie(file, 0), 1);
    expectCut("reopened");
    doc.OnGrade();
    ASSERT_NE(doc.pattern.series.flags & kSeriesHasGraded, 0u);
    TPart& graded = *doc.pattern.first.next;
    ASSERT_EQ(GradeToSize(BaseIndex(doc.pattern.series), graded, 0, 0, GradeSizeOps()), 0);
    EXPECT_NEAR(Area(graded.outline), kWhole - kCorner, 100.0f);
    EXPECT_EQ(WindingNumber(graded.outline, in(100, 100)), 0);
  }
}

TEST_F(BoardToolsTest, ACornerCutOnAChamferElementRoundsTheCornerAsOneStep) {
  TPart& part = RectPart(1000, 1000, 5000, 5000);
  TChamfer* chamfer = NewChamfer(part.chamfers);
  chamfer->first = LineRef(part.outlineLines->next);        // the right line ends at the corner
  chamfer->second = LineRef(part.outlineLines->next->next);  // where the top line starts
  chamfer->flags = kChamferFirstOtherEnd;
  chamfer->radius = 500;
  chamfer->points = {{5000, 4500}, {4850, 4850}, {4500, 5000}};
  Start(105);
  const int before = Snapshots();
  Click({4850, 4850});
  Run();
  EXPECT_EQ(part.chamfers, nullptr);
  EXPECT_EQ(CountList(part.outlineLines), 5);
  EXPECT_EQ(Snapshots(), before + 1);
  EXPECT_TRUE(tones.tones.empty());
  EXPECT_TRUE(PatternIsValid(doc.pattern));
}

TEST_F(BoardToolsTest, ACornerCutThatDoesNotCrossTheOutlineTwiceChangesNothing) {
  TPart& part = RectPart(1000, 1000, 5000, 5000);
  TLine* line = AddInner(part, {{3000, 3000}, {4000, 4000}});
  const std::vector<TPointF> controls = Controls(*line);
  Start(105);
  const int before = Snapshots();
  Click({3500, 3500});
  Click({5000, 4800});
  Run();
  EXPECT_EQ(Tones(80), 1);
  ASSERT_EQ(CountList(part.innerLines), 1);
  EXPECT_EQ(Controls(*part.innerLines), controls);
  EXPECT_EQ(CountList(part.outlineLines), 4);
  EXPECT_EQ(PartsOnLayer(0), 1);
  EXPECT_EQ(Snapshots(), before);
  EXPECT_EQ(doc.step, 0);
}

TEST_F(BoardToolsTest, ACornerCutStartsOnlyFromAnInnerLine) {
  RectPart(1000, 1000, 5000, 5000);
  Start(105);
  Click({5000, 4800});
  Click({7000, 500});
  Run();
  EXPECT_EQ(Tones(80), 1);
  EXPECT_EQ(Tones(500), 1);
  EXPECT_EQ(doc.step, 0);
}

// ---------------------------------------------------------------------------------------
// 图层

class PartOrderTest : public BoardToolsTest {
 protected:
  void SetUp() override {
    BoardToolsTest::SetUp();
    for (int i = 0; i < 4; ++i) parts[i] = &RectPart(1000.0f + 1500 * i, 1000, 2000.0f + 1500 * i, 2000);
  }
  TPointF Inside(int i) const { return {1500.0f + 1500 * i, 1500}; }
  std::vector<TPart*> Order() const {
    std::vector<TPart*> out;
    for (TPart* p = doc.pattern.first.next; p; p = p->next) out.push_back(p);
    return out;
  }
  TPart* parts[4] = {};
};

TEST_F(PartOrderTest, ClickedPartsFollowOneAnotherFromTheHeadAsOneStep) {
  Start(33);
  const int before = Snapshots();
  Click(Inside(2));
  Click(Inside(0));
  Click(Inside(1));
  Click(Inside(1));
  script.Key(W(), KeyEscape);
  Run();
  EXPECT_EQ(Order(), (std::vector<TPart*>{parts[2], parts[0], parts[1], parts[3]}));
  EXPECT_EQ(Tones(500), 1);
  EXPECT_EQ(Tones(80), 1);
  EXPECT_EQ(Snapshots(), before + 1);
  for (TPart* p : parts) EXPECT_EQ(p->flags & kFlagSelected, 0u);
  const std::vector<std::string> prompts = shell.Pane(3);
  ASSERT_GE(prompts.size(), 2u);
  EXPECT_EQ(prompts[prompts.size() - 2], " 请往上选择部位！");
  EXPECT_EQ(prompts.back(), LoadString(doc.lastPrompt));
}

TEST_F(PartOrderTest, CtrlKeepsTheFirstPartInPlace) {
  Start(33);
  Click(Inside(1), KeyStateCtrl);
  Click(Inside(3));
  script.Deactivate({W()});
  Run();
  EXPECT_EQ(Order(), (std::vector<TPart*>{parts[0], parts[1], parts[3], parts[2]}));
}

TEST_F(PartOrderTest, OnThePiecesLayerAndOnNothingTheOrderStays) {
  Start(33);
  const int before = Snapshots();
  Click({7500, 5000});
  Run();
  Dat().currentLayer = 3;
  Click(Inside(1));
  Run();
  Dat().currentLayer = 0;
  EXPECT_EQ(Order(), (std::vector<TPart*>{parts[0], parts[1], parts[2], parts[3]}));
  EXPECT_EQ(Tones(500), 1);
  EXPECT_EQ(Snapshots(), before);
}

class TTextRecorder : public TDrawObserver {
 public:
  void OnDraw(const TDrawRecord& rec) override {
    if (rec.op == "TextOut") records.push_back(rec);
  }
  std::vector<TDrawRecord> records;
};

TEST_F(PartOrderTest, NumbersCountTheLayersPartsAndHiddenOnesShowNone) {
  parts[1]->flags |= kFlagHidden;
  SetLayer(*parts[3], 1);
  TTextRecorder recorder;
  doc.buffers.window.SetObserver(&recorder);
  doc.NumberParts();
  doc.buffers.window.SetObserver(nullptr);
  ASSERT_EQ(recorder.records.size(), 2u);
  EXPECT_EQ(recorder.records[0].text, "1  ");
  EXPECT_EQ(recorder.records[1].text, "3  ");
  const TPointI at = Px(parts[2]->basePoints->x, parts[2]->basePoints->y);
  ASSERT_GE(recorder.records[1].args.size(), 2u);
  EXPECT_EQ(recorder.records[1].args[0], at.x);
  EXPECT_EQ(recorder.records[1].args[1], at.y);
}

}  // namespace

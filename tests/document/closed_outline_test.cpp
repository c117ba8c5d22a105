// Tools that act on an edge of a part's outline, on parts drawn as one closed line (直线 or
// 曲线 clicked round and closed with the right button, both ways round) and on the same part
// drawn with 矩形: what the tool does follows the edge clicked, never where the line starts.
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/polygon.h"
#include "model/frontstate.h"
#include "model/grade.h"
#include "model/outline.h"
#include "model/part.h"
#include "model/propagate.h"
#include "model/series.h"
#include "tests/document/closed_line_fixture.h"
#include "tests/document/popup_answer.h"
#include "tests/support/course.h"

namespace {

using ClipperLib::Paths;

ClipperLib::Path ToPath(const std::vector<TPointF>& points) {
  ClipperLib::Path path;
  for (TPointF p : points) path.push_back({std::llround(p.x), std::llround(p.y)});
  if (path.size() > 1 && path.front() == path.back()) path.pop_back();
  return path;
}

double XorArea(const std::vector<TPointF>& a, const Paths& b) {
  ClipperLib::Clipper c;
  c.AddPath(ToPath(a), ClipperLib::ptSubject, true);
  c.AddPaths(b, ClipperLib::ptClip, true);
  Paths out;
  c.Execute(ClipperLib::ctXor, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  double area = 0;  // outer paths count up, holes down
  for (const auto& p : out) area += ClipperLib::Area(p);
  return std::fabs(area);
}

double Area(const std::vector<TPointF>& outline) { return std::fabs(ClipperLib::Area(ToPath(outline))); }

TPointF Lerp(TPointF a, TPointF b, float t) { return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)}; }

// How a part is drawn: with 矩形 from its first node to its third, or clicked round its
// nodes with 直线 (curve type -1) or 曲线 of a curve type and closed on the first.
struct TShape {
  const char* id;
  int curveType;  // -2 矩形, -1 直线, else 曲线 of that type
  std::vector<TPointF> nodes;
};

void PrintTo(const TShape& shape, std::ostream* os) { *os << shape.id; }

std::vector<TPointF> Backwards(std::vector<TPointF> nodes) {
  std::reverse(nodes.begin() + 1, nodes.end());
  return nodes;
}

const TShape kShapes[] = {
    {"Rectangle", -2, kClosedSquare},
    {"StraightSquare", -1, kClosedSquare},
    {"StraightSquareClockwise", -1, Backwards(kClosedSquare)},
    {"CurveOctagonType0", 0, kClosedOctagon},
    {"CurveOctagonType1", 1, kClosedOctagon},
    {"CurveOctagonType2", 2, kClosedOctagon},
    {"CurveOctagonType0Clockwise", 0, Backwards(kClosedOctagon)},
    {"CurveOctagonType1Clockwise", 1, Backwards(kClosedOctagon)},
    {"CurveOctagonType2Clockwise", 2, Backwards(kClosedOctagon)},
};

class ClosedOutlineTest : public ClosedLineFixture {
 protected:
  // The shape drawn on an empty drawing by the input tools; the part it makes.
  TPart* Draw(const TShape& shape) {
    ClearDrawing();
    if (shape.curveType != -2) {
      const TClosedDrawing drawing{shape.id, shape.curveType == -1 ? 1 : 0, std::max(shape.curveType, 0), &shape.nodes};
      return DrawClosed(drawing, false);
    }
    Start(9);
    ClickAt(shape.nodes[0]);
    ClickAt(shape.nodes[2]);
    Run();
    TPart* part = OnlyPart();
    if (part != nullptr) EXPECT_EQ(Count(part->outlineLines), 4);
    return part;
  }
  // The areas of the only part at every size after 鞋样扩缩 at real steps.
  std::vector<double> GradedAreas() {
    GradeAtRealSteps();
    std::vector<double> areas;
    TPart* part = OnlyPart();
    if (part == nullptr || (doc.pattern.series.flags & kSeriesHasGraded) == 0) return areas;
    for (int k = 0; k < SizeCount(doc.pattern.series); ++k) {
      EXPECT_EQ(GradeToSize(k, *part, 0, 0, GradeSizeOps()), 0);
      areas.push_back(Area(part->outline));
    }
    GradeToSize(BaseIndex(doc.pattern.series), *part, 0, 0, GradeSizeOps());
    return areas;
  }
  // A straight inner line from a to b drawn with 直线.
  void DrawStraight(TPointF a, TPointF b) {
    Dat().inputKind = 1;
    Start(1);
    ClickAt(a);
    ClickAt(b);
    RightClickAt(b);
    Run();
  }
  // The point of the part's outline nearest to p.
  static TPointF OnOutline(const TPart& part, TPointF p) {
    NearestOnPolyline(p, part.outline);
    return p;
  }
};

// ---------------------------------------------------------------------------------------
// 截角

// A straight line across the corner at node c, crossing the edge towards node c - 1 and the
// edge towards node c + 1 at `reach` of each edge from the corner (short, or 0.7 of the edge:
// past its middle), and a click on one of the two edges, near the corner or far from it on
// the stretch the line cuts off: the corner goes, the part stays, one undo step.
class CornerCutTest : public ClosedOutlineTest, public testing::WithParamInterface<TShape> {};

TEST_P(CornerCutTest, TakesTheCornerOfTheClickedEdgeOnTheClicksSideOfTheCut) {
  const TShape& shape = GetParam();
  const bool curve = shape.curveType >= 0;
  const int n = static_cast<int>(shape.nodes.size());
  // The straight shapes keep the drawn course exactly; a curve's stretches keep within
  // 0.1 mm of it, and the cut line lies within a pixel of where it was meant.
  const double tolerance = curve ? 30000.0 : 1000.0;
  ASSERT_NE(Draw(shape), nullptr);
  const std::vector<double> uncutSizes = GradedAreas();
  ASSERT_GT(uncutSizes.size(), 2u);
  EXPECT_GT(std::fabs(uncutSizes.back() - uncutSizes.front()), 0.02 * uncutSizes.front()) << "the sizes differ";
  double worst = 0;
  TPart* part = nullptr;
  for (int c = 0; c < n; ++c) {
    for (bool previous : {false, true}) {
      // A short cut across a smooth curve's node lies too near the outline to pick.
      for (float reach : {curve ? 0.45f : 0.25f, 0.7f}) {
        // Far from the corner, yet clear of the picked line near its crossing.
        for (float click : {0.08f, reach - (curve ? 0.2f : 0.15f)}) {
          SCOPED_TRACE(testing::Message() << "corner " << c << (previous ? " edge before" : " edge after")
                                          << " reach " << reach << " click " << click);
          // Each cut starts from the shape as drawn: drawn anew after a reopen, else the
          // undo of the cut and of its line gives it back.
          if (part == nullptr) part = Draw(shape);
          ASSERT_NE(part, nullptr);
          const std::vector<TPointF> before = part->outline;
          const TPointF corner = shape.nodes[static_cast<std::size_t>(c)];
          const TPointF prev = shape.nodes[static_cast<std::size_t>((c + n - 1) % n)];
          const TPointF next = shape.nodes[static_cast<std::size_t>((c + 1) % n)];
          const TPointF at = OnOutline(*part, corner);
          const TPointF xa = OnOutline(*part, Lerp(corner, prev, reach));
          const TPointF xb = OnOutline(*part, Lerp(corner, next, reach));
          const TPointF hit = OnOutline(*part, Lerp(corner, previous ? prev : next, click));
          // The line drawn inside the part, 1.5 mm short of the outline at both ends.
          const float len = Distance(xa, xb);
          const TPointF d{(xb.x - xa.x) / len, (xb.y - xa.y) / len};
          DrawStraight({xa.x + 150 * d.x, xa.y + 150 * d.y}, {xb.x - 150 * d.x, xb.y - 150 * d.y});
          ASSERT_EQ(Count(part->innerLines), 1);
          // The part less what lies on the corner's side of the line.
          const TPointF nrm{-d.y, d.x};
          const float side = (at.x - xa.x) * nrm.x + (at.y - xa.y) * nrm.y > 0 ? 1.0f : -1.0f;
          const float far = 20000;
          const std::vector<TPointF> cornerSide = {
              {xa.x - far * d.x, xa.y - far * d.y},
              {xb.x + far * d.x, xb.y + far * d.y},
              {xb.x + far * d.x + side * far * nrm.x, xb.y + far * d.y + side * far * nrm.y},
              {xa.x - far * d.x + side * far * nrm.x, xa.y - far * d.y + side * far * nrm.y}};
          Paths expected;
          ClipperLib::Clipper clip;
          clip.AddPath(ToPath(before), ClipperLib::ptSubject, true);
          clip.AddPath(ToPath(cornerSide), ClipperLib::ptClip, true);
          clip.Execute(ClipperLib::ctDifference, expected, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
          const TPointF inCorner{(at.x + xa.x + xb.x) / 3, (at.y + xa.y + xb.y) / 3};
          const int snapshots = Snapshots();
          Start(105);
          ClickAt(Lerp(xa, xb, 0.5f));
          ClickAt(hit);
          Run();
          EXPECT_TRUE(tones.tones.empty());
          EXPECT_EQ(Snapshots(), snapshots + 1);
          auto expectCut = [&](const char* when) {
            SCOPED_TRACE(when);
            const TPart* cut = OnlyPart();
            ASSERT_NE(cut, nullptr);
            const double mismatch = XorArea(cut->outline, expected);
            worst = std::max(worst, mismatch);
            EXPECT_LT(mismatch, tolerance);
            EXPECT_EQ(WindingNumber(cut->outline, inCorner), 0) << "the corner is cut off";
            EXPECT_NE(WindingNumber(cut->outline, {3000, 3000}), 0) << "the part stays";
            EXPECT_TRUE(PatternIsValid(doc.pattern));
          };
          expectCut("cut");
          doc.UndoFrontScreen();
          ASSERT_NE(OnlyPart(), nullptr);
          EXPECT_NEAR(Area(OnlyPart()->outline), Area(before), 1.0);
          EXPECT_EQ(Count(OnlyPart()->innerLines), 1);
          doc.RedoFrontScreen();
          expectCut("redone");
          if (c != 1 || previous || reach < 0.5f || click < 0.3f) {
            doc.UndoFrontScreen();
            doc.UndoFrontScreen();
            part = OnlyPart();
            ASSERT_NE(part, nullptr);
            ASSERT_EQ(part->innerLines, nullptr);
            ASSERT_EQ(part->outline, before);
            continue;
          }
          // A long cut clicked far from the corner, reopened and graded: at every size the
          // part less the corner, in the same share as at the base size.
          ASSERT_NO_FATAL_FAILURE(SaveAndReopen());
          expectCut("reopened");
          const double share = Area(OnlyPart()->outline) / Area(before);
          const std::vector<double> cutSizes = GradedAreas();
          ASSERT_EQ(cutSizes.size(), uncutSizes.size());
          for (std::size_t k = 0; k < cutSizes.size(); ++k) {
            EXPECT_NEAR(cutSizes[k] / uncutSizes[k], share, 0.01) << "size " << k;
          }
          part = nullptr;
        }
      }
    }
  }
  RecordProperty("worst_mismatch_mm2", std::to_string(worst / 10000));
}

INSTANTIATE_TEST_SUITE_P(Shapes, CornerCutTest, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<TShape>& info) { return std::string(info.param.id); });

// The 矩形 from (10, 10) to (50, 50) mm and a 直线 at 45° from (18, 7) to (53, 42), crossing
// the bottom edge at x 21 and the right edge at y 39: clicked on the bottom edge at x 25 or
// x 46, both on the stretch the line cuts off, the corner at (50, 10) goes and the part
// keeps its 1,179.5 mm².
TEST_F(ClosedOutlineTest, ACornerCutThroughALongChamferClickedPastTheEdgesMiddleKeepsThePart) {
  for (float x : {2500.0f, 4600.0f}) {
    SCOPED_TRACE(x);
    ASSERT_NE(Draw(kShapes[0]), nullptr);
    DrawStraight({1800, 700}, {5300, 4200});
    ASSERT_NE(OnlyPart(), nullptr);
    ASSERT_EQ(Count(OnlyPart()->innerLines), 1);
    Start(105);
    ClickAt({3000, 1900});
    ClickAt({x, 1000});
    Run();
    EXPECT_TRUE(tones.tones.empty());
    const TPart* part = OnlyPart();
    ASSERT_NE(part, nullptr);
    EXPECT_NEAR(Area(part->outline), 1600e4 - 29 * 29 * 1e4 / 2, 1e3);
    EXPECT_EQ(WindingNumber(part->outline, {4900, 1100}), 0);
  }
}

// ---------------------------------------------------------------------------------------
// 取代 and 对折 on an edge

class EdgeToolsTest : public ClosedOutlineTest {
 protected:
  // A 曲线 inner line by clicks (15,20) (25,26) (35,20) mm, ended with the right button.
  const TLine* DrawSource(TPart& part) {
    Dat().inputKind = 0;
    Dat().traceCurveType = 0;
    Start(1);
    for (TPointF p : {TPointF{1500, 2000}, TPointF{2500, 2600}, TPointF{3500, 2000}}) ClickAt(p);
    RightClickAt({3500, 2000});
    Run();
    EXPECT_EQ(Count(part.innerLines), 1);
    return part.innerLines;
  }
  // 取代: the source clicked at its middle, then the outline at the point with the keys.
  void Replace(const TLine& source, TPointF at, uint32_t keys) {
    Start(165);
    ClickAt(source.points[source.points.size() / 2]);
    ClickAt(at, keys);
    Run();
  }
  // The part's outline after the tool, as the same clicks leave the 矩形 of the square.
  template <class F>
  std::vector<TPointF> OnRectangle(F tool) {
    TPart* part = Draw(kShapes[0]);
    if (part == nullptr) return {};
    tool(*part);
    return OnlyPart() != nullptr ? OnlyPart()->outline : std::vector<TPointF>{};
  }
  // Undo gives the drawn part back, redo the result; saved and reopened it is the result, and
  // graded at real steps it has the areas of the 矩形's result at every size.
  void ExpectKept(const std::vector<TPointF>& drawn, const std::vector<TPointF> result,
                  const std::vector<double>* gradedLikeRectangle) {
    doc.UndoFrontScreen();
    ASSERT_NE(OnlyPart(), nullptr);
    EXPECT_LT(XorArea(OnlyPart()->outline, {ToPath(drawn)}), 10.0) << "undone";
    doc.RedoFrontScreen();
    ASSERT_NE(OnlyPart(), nullptr);
    EXPECT_LT(XorArea(OnlyPart()->outline, {ToPath(result)}), 10.0) << "redone";
    if (gradedLikeRectangle == nullptr) return;
    ASSERT_NO_FATAL_FAILURE(SaveAndReopen());
    ASSERT_NE(OnlyPart(), nullptr);
    EXPECT_LT(XorArea(OnlyPart()->outline, {ToPath(result)}), 10.0) << "reopened";
    const std::vector<double> areas = GradedAreas();
    ASSERT_EQ(areas.size(), gradedLikeRectangle->size());
    for (std::size_t k = 0; k < areas.size(); ++k)
      EXPECT_NEAR(areas[k], (*gradedLikeRectangle)[k], 0.001 * areas[k]) << "size " << k;
  }
};

// 取代 onto each edge of the square drawn as one closed 直线 line, both ways round, plain,
// with Ctrl and with Shift: the clicked edge takes the 曲线's shape as the same edge of the
// square drawn the same way as four lines does (the first way round is the 矩形's), and the
// other edges stay.
TEST_F(EdgeToolsTest, AReplacedEdgeOfAClosedLineIsTheEdgeClicked) {
  const TPointF edges[] = {{3000, 1000}, {5000, 3000}, {3000, 5000}, {1000, 3000}};
  for (const TShape* shape : {&kShapes[1], &kShapes[2]}) {
    for (uint32_t keys : {0u, static_cast<uint32_t>(KeyStateCtrl), static_cast<uint32_t>(KeyStateShift)}) {
      for (TPointF at : edges) {
        SCOPED_TRACE(testing::Message() << shape->id << " keys " << keys << " edge at " << at.x << "," << at.y);
        // The square as four 直线 lines, each ended with Shift at the next corner.
        ClearDrawing();
        Dat().inputKind = 1;
        Start(1);
        for (std::size_t k = 0; k < shape->nodes.size(); ++k)
          ClickAt(shape->nodes[k], k == 0 ? 0u : static_cast<uint32_t>(KeyStateShift));
        RightClickAt(shape->nodes[0]);
        Run();
        TPart* four = OnlyPart();
        ASSERT_NE(four, nullptr);
        ASSERT_EQ(Count(four->outlineLines), 4);
        Replace(*DrawSource(*four), at, keys);
        ASSERT_NE(OnlyPart(), nullptr);
        const std::vector<TPointF> expected = OnlyPart()->outline;
        ASSERT_GT(Area(expected), 1000.0 * 1000.0);
        const bool graded = keys == 0 && at.x == 5000;
        const std::vector<double> fourSizes = graded ? GradedAreas() : std::vector<double>{};

        TPart* part = Draw(*shape);
        ASSERT_NE(part, nullptr);
        const std::vector<TPointF> drawn = part->outline;
        const TLine& source = *DrawSource(*part);
        const int snapshots = Snapshots();
        Replace(source, at, keys);
        EXPECT_TRUE(tones.tones.empty());
        EXPECT_EQ(Snapshots(), snapshots + 1);
        ASSERT_NE(OnlyPart(), nullptr);
        EXPECT_LT(XorArea(OnlyPart()->outline, {ToPath(expected)}), 1000.0);
        EXPECT_TRUE(PatternIsValid(doc.pattern));
        ExpectKept(drawn, OnlyPart()->outline, graded ? &fourSizes : nullptr);
      }
    }
  }
}

// 取代 onto an edge of the octagon drawn as one closed 曲线 line of each type, away from
// its start node and across it: the edge between the two nodes takes the new shape, and
// the rest of the outline stays on its drawn course.
TEST_F(EdgeToolsTest, AReplacedEdgeOfAClosedCurveKeepsTheRestOfItsCourse) {
  for (int type : {0, 1, 2}) {
    for (int edge : {3, 7}) {
      SCOPED_TRACE(testing::Message() << "type " << type << " edge after node " << edge);
      const TShape& shape = kShapes[3 + type];
      TPart* part = Draw(shape);
      ASSERT_NE(part, nullptr);
      const std::vector<TPointF> drawn = part->outline;
      const TPointF a = shape.nodes[static_cast<std::size_t>(edge)];
      const TPointF b = shape.nodes[static_cast<std::size_t>((edge + 1) % 8)];
      const TLine& source = *DrawSource(*part);
      const int snapshots = Snapshots();
      Replace(source, OnOutline(*part, Lerp(a, b, 0.5f)), 0);
      EXPECT_TRUE(tones.tones.empty());
      EXPECT_EQ(Snapshots(), snapshots + 1);
      const TPart* done = OnlyPart();
      ASSERT_NE(done, nullptr);
      EXPECT_GT(Area(done->outline), 0.8 * Area(drawn));
      EXPECT_TRUE(PatternIsValid(doc.pattern));
      // One outline line is the new edge, with the 曲线's three control points and its ends
      // on the drawn course; every other line keeps to the drawn course.
      const TLine* replaced = nullptr;
      float kept = 0;
      for (const TLine* l = done->outlineLines; l != nullptr; l = l->next) {
        if (FarthestOff(l->points, drawn) < 10.0f) {
          kept += PolylineLength(l->points);
          continue;
        }
        EXPECT_EQ(replaced, nullptr) << "one edge replaced";
        replaced = l;
      }
      ASSERT_NE(replaced, nullptr);
      EXPECT_EQ(replaced->vertices.size(), 3u);
      const TPointF from = replaced->points.front(), to = replaced->points.back();
      EXPECT_LT(std::max(OffCourse(from, drawn), OffCourse(to, drawn)), 10.0f);
      EXPECT_GT(Distance(from, to), 800.0f);
      EXPECT_GT(kept, 0.75f * PolylineLength(drawn));
      ExpectKept(drawn, done->outline, nullptr);
    }
  }
}

// 对折 with Alt on a straight edge of the square drawn as one closed 直线 line, both ways
// round: the outline unfolds about that edge as the 矩形's does about the same edge, the edge
// going to the inner lines. On a curved edge of the 曲线 octagon the user is told and
// nothing changes.
TEST_F(EdgeToolsTest, FoldingWithAltAboutAStraightEdgeOfAClosedLineUnfoldsAboutThatEdge) {
  const TPointF edges[] = {{3000, 1000}, {5000, 3000}, {3000, 5000}, {1000, 3000}};
  auto fold = [&](TPointF at) {
    Start(24);
    ClickAt(at, KeyStateAlt);
    Run();
  };
  for (TPointF at : edges) {
    SCOPED_TRACE(testing::Message() << "edge at " << at.x << "," << at.y);
    std::vector<double> rectangleSizes;
    const std::vector<TPointF> expected = OnRectangle([&](TPart&) {
      fold(at);
      if (at.x == 5000) rectangleSizes = GradedAreas();
    });
    ASSERT_NEAR(Area(expected), 2 * 4000.0 * 4000.0, 1000.0);
    for (const TShape* shape : {&kShapes[1], &kShapes[2]}) {
      SCOPED_TRACE(shape->id);
      TPart* part = Draw(*shape);
      ASSERT_NE(part, nullptr);
      const std::vector<TPointF> drawn = part->outline;
      const int snapshots = Snapshots();
      fold(at);
      EXPECT_TRUE(host.boxes.empty());
      EXPECT_EQ(Snapshots(), snapshots + 1);
      ASSERT_NE(OnlyPart(), nullptr);
      EXPECT_LT(XorArea(OnlyPart()->outline, {ToPath(expected)}), 1000.0);
      ASSERT_EQ(Count(OnlyPart()->innerLines), 1);
      EXPECT_EQ(OnlyPart()->innerLines->flags & 0x3u, 0x2u);
      EXPECT_TRUE(PatternIsValid(doc.pattern));
      ExpectKept(drawn, OnlyPart()->outline, rectangleSizes.empty() ? nullptr : &rectangleSizes);
    }
  }
  TPart* part = Draw(kShapes[3]);
  ASSERT_NE(part, nullptr);
  const std::vector<TPointF> drawn = part->outline;
  const int snapshots = Snapshots();
  host.AnswerMessageBox(kIdOk);
  fold(OnOutline(*part, Lerp(kClosedOctagon[3], kClosedOctagon[4], 0.5f)));
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "对称轴必须是直线！");
  EXPECT_EQ(Snapshots(), snapshots);
  ASSERT_NE(OnlyPart(), nullptr);
  EXPECT_EQ(OnlyPart()->outline, drawn);
  EXPECT_EQ(Count(OnlyPart()->outlineLines), 1);
}

// ---------------------------------------------------------------------------------------
// 点操作's node menu

// At the start node of a part drawn as one closed line, on either side of it, 接合 is not
// offered: the node is no free end. At the same corner of the 矩形 it is.
TEST_F(ClosedOutlineTest, TheNodeMenuOffersNoJoinAtAClosedLinesStartNode) {
  for (const TShape* shape : {&kShapes[0], &kShapes[1], &kShapes[3]}) {
    for (TPointF at : {TPointF{1050, 1000}, TPointF{1000, 1050}}) {
      SCOPED_TRACE(testing::Message() << shape->id << " at " << at.x << "," << at.y);
      TPart* part = Draw(*shape);
      ASSERT_NE(part, nullptr);
      // The octagon's start node, as drawn, lies at (10, 30) mm.
      const TPointF near = shape->curveType >= 0 ? TPointF{at.x, at.y + 2000} : at;
      Start(35);
      const int snapshots = Snapshots();
      TPopupAnswer answer(0);
      script.Click(W(), 'R', Px(near).x, Px(near).y, KeyStateCtrl);
      Run();
      ASSERT_EQ(answer.calls, 1);
      EXPECT_EQ(answer.Enabled(32843), shape->curveType == -2);
      EXPECT_FALSE(answer.Enabled(32844)) << "an end node";
      EXPECT_EQ(Snapshots(), snapshots);
      ReleaseKeys();
    }
  }
}

}  // namespace

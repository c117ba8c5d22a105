// Tools that act on an edge of a part's outline, on parts drawn as one closed line (直线 or
// 曲线 clicked round and closed with the right button, both ways round) and on the same part
// drawn with 矩形: what the tool does follows the edge clicked, never where the line starts.
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <ostream>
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
#include "tests/document/shape_fixture.h"
#include "tests/support/platform/fakes.h"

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

const std::vector<TPointF> kSquare = {{1000, 1000}, {5000, 1000}, {5000, 5000}, {1000, 5000}};
const std::vector<TPointF> kSquareBack = {{1000, 1000}, {1000, 5000}, {5000, 5000}, {5000, 1000}};
const std::vector<TPointF> kOctagon = {{1000, 3000}, {1700, 1500}, {3000, 1000}, {4300, 1500},
                                       {5000, 3000}, {4300, 4500}, {3000, 5000}, {1700, 4500}};
std::vector<TPointF> Backwards(std::vector<TPointF> nodes) {
  std::reverse(nodes.begin() + 1, nodes.end());
  return nodes;
}

const TShape kShapes[] = {
    {"Rectangle", -2, kSquare},
    {"StraightSquare", -1, kSquare},
    {"StraightSquareClockwise", -1, kSquareBack},
    {"CurveOctagonType0", 0, kOctagon},
    {"CurveOctagonType1", 1, kOctagon},
    {"CurveOctagonType2", 2, kOctagon},
    {"CurveOctagonType0Clockwise", 0, Backwards(kOctagon)},
    {"CurveOctagonType1Clockwise", 1, Backwards(kOctagon)},
    {"CurveOctagonType2Clockwise", 2, Backwards(kOctagon)},
};

class ClosedOutlineTest : public ShapeToolsFixture {
 protected:
  void SetUp() override {
    ShapeToolsFixture::SetUp();
    savedCurveType_ = Dat().traceCurveType;
    InitOutputSetup(doc.front.setup);
  }
  void TearDown() override {
    Dat().traceCurveType = savedCurveType_;
    ShapeToolsFixture::TearDown();
  }

  TPart* OnlyPart() const {
    TPart* p = doc.pattern.first.next;
    return p != nullptr && p->next == nullptr ? p : nullptr;
  }
  void RightClickAt(TPointF w) {
    const TPointI p = Px(w);
    script.Click(W(), 'R', p.x, p.y);
  }
  // The shape drawn on an empty drawing by the input tools; the part it makes.
  TPart* Draw(const TShape& shape) {
    ClearDrawing();
    if (shape.curveType == -2) {
      Start(9);
      ClickAt(shape.nodes[0]);
      ClickAt(shape.nodes[2]);
    } else {
      Dat().inputKind = shape.curveType == -1 ? 1 : 0;
      if (shape.curveType >= 0) Dat().traceCurveType = shape.curveType;
      Start(1);
      for (TPointF p : shape.nodes) ClickAt(p);
      RightClickAt(shape.nodes[0]);
    }
    Run();
    TPart* part = OnlyPart();
    if (part == nullptr) return nullptr;
    EXPECT_EQ(Count(part->outlineLines), shape.curveType == -2 ? 4 : 1);
    return part;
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

 private:
  int savedCurveType_ = 0;
};

// ---------------------------------------------------------------------------------------
// 截角

// A straight line across the corner at node c, crossing the edge towards node c - 1 and the
// edge towards node c + 1 at `reach` of each edge from the corner (short, or 0.7 of the edge:
// past its middle), and a click on one of the two edges, near the corner or far from it on
// the stretch the line cuts off: the corner goes, the part stays, one undo step.
class CornerCutTest : public ClosedOutlineTest, public testing::WithParamInterface<TShape> {
 protected:
  // Sizes 200 to 240 at real steps, graded with 鞋样扩缩; the area of the part at each.
  std::vector<double> GradedAreas() {
    PatternBuilder(doc.pattern).Steps(250, 250, 10, 5).Sizes(200, 240, 10, 220);
    doc.OnGrade();
    EXPECT_NE(doc.pattern.series.flags & kSeriesHasGraded, 0u);
    std::vector<double> areas;
    TPart* part = OnlyPart();
    if (part == nullptr) return areas;
    for (int k = 0; k < SizeCount(doc.pattern.series); ++k) {
      EXPECT_EQ(GradeToSize(k, *part, 0, 0, GradeSizeOps()), 0);
      areas.push_back(Area(part->outline));
    }
    GradeToSize(BaseIndex(doc.pattern.series), *part, 0, 0, GradeSizeOps());
    return areas;
  }
};

TEST_P(CornerCutTest, TakesTheCornerOfTheClickedEdgeOnTheClicksSideOfTheCut) {
  const TShape& shape = GetParam();
  TTempProgramFolder folder;
  const std::string file = folder.File("corner.XIE");
  const bool curve = shape.curveType >= 0;
  const int n = static_cast<int>(shape.nodes.size());
  // The straight shapes keep the drawn course exactly; a curve's stretches keep within
  // 0.1 mm of it, and the cut line lies within a pixel of where it was meant.
  const double tolerance = curve ? 30000.0 : 1000.0;
  ASSERT_NE(Draw(shape), nullptr);
  const std::vector<double> uncutSizes = GradedAreas();
  ASSERT_EQ(uncutSizes.size(), 5u);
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
          ASSERT_EQ(doc.SaveXie(file, 0), 1);
          Clear(doc.pattern);
          ASSERT_EQ(doc.OpenXie(file, 0), 1);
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

}  // namespace

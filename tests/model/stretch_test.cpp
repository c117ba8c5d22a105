// Lines cut, trimmed and split keep the course they had: every piece's rendered curve lies on
// the old rendered course, over the piece's whole length, for every curve type; a cut that
// no fit can keep on it (a line of many metres, one that turns back) is not made, and no
// break leaves a line of one point.
#include "model/stretch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/smooth.h"
#include "model/line.h"
#include "model/split.h"
#include "tests/support/course.h"

namespace {

// What the pieces may lie off the old course: 0.1 mm.
constexpr float kCourseHeld = 10.0f;

// Control points as the curve tool leaves them: a click every 30 to 70 mm, each turning up
// to 35 degrees from the last heading.
std::vector<TPointF> DrawnClicks(std::mt19937& random, int count) {
  std::uniform_real_distribution<float> step(3000.0f, 7000.0f), turn(-0.6f, 0.6f);
  std::vector<TPointF> out{{10000.0f, 10000.0f}};
  float heading = turn(random);
  for (int i = 1; i < count; ++i) {
    heading += turn(random);
    const float d = step(random);
    out.push_back({out.back().x + d * std::cos(heading), out.back().y + d * std::sin(heading)});
  }
  return out;
}

// A half vamp of 250 mm, from the throat over the instep to the toe and back under it.
const std::vector<TPointF> kHalfVamp = {{0, 0},        {2500, 3100},  {6200, 5200},  {10500, 6100},
                                        {14800, 5900}, {18600, 4700}, {21600, 2600}, {23300, 0}};

TLine* MakeLine(std::span<const TPointF> clicks, int type) {
  TLine* line = new TLine;
  for (TPointF p : clicks) line->vertices.push_back(MakeVertex(p));
  line->SetCurveType(static_cast<uint32_t>(type));
  Regenerate(*line);
  return line;
}

void FreeLines(TLine* line) {
  while (line != nullptr) line = DeleteLine(line);
}

// Cuts the line by a short segment square to its course at arc length s.
bool CutAt(TLine& line, float s) {
  int index = 0;
  const TPointF p = PointAtLength(line.points, s, index);
  const TPointF a = line.points[static_cast<std::size_t>(index) - 1], b = line.points[static_cast<std::size_t>(index)];
  const float len = Distance(a, b);
  const TPointF n{-(b.y - a.y) / len * 300.0f, (b.x - a.x) / len * 300.0f};
  return CutLineBySegment({p.x - n.x, p.y - n.y}, {p.x + n.x, p.y + n.y}, line);
}

std::vector<std::vector<TPointF>> Pieces(const TLine* line) {
  std::vector<std::vector<TPointF>> out;
  for (; line != nullptr; line = line->next) out.push_back(line->points);
  return out;
}

float Median(std::vector<float> v) {
  if (v.empty()) return 0.0f;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// 200 cuts for each spline type, half of them on drawn lines of 4 to 8 points, half on the
// half vamp.
TEST(CourseStretch, EachHalfOfARandomCutLiesOnTheOldCourse) {
  SmootherScope smooth;
  for (int type : {0, 1, 2}) {
    for (bool vamp : {false, true}) {
      SCOPED_TRACE(testing::Message() << "type " << type << (vamp ? " vamp" : " drawn"));
      std::mt19937 random(1234u + static_cast<unsigned>(type));
      std::vector<float> offs, gains;
      for (int cut = 0; cut < 100; ++cut) {
        std::uniform_int_distribution<int> count(4, 8);
        const std::vector<TPointF> clicks = vamp ? kHalfVamp : DrawnClicks(random, count(random));
        TLine* line = MakeLine(clicks, type);
        const std::vector<TPointF> old = line->points;
        const float length = PolylineLength(old);
        std::uniform_real_distribution<float> place(600.0f, length - 600.0f);
        const float s = place(random);
        ASSERT_TRUE(CutAt(*line, s)) << cut;
        ASSERT_NE(line->next, nullptr);
        const float off = PiecesOff(Pieces(line), old);
        offs.push_back(off);
        EXPECT_LT(off, kCourseHeld) << "cut " << cut << " at " << s;
        EXPECT_EQ(line->points.back(), line->next->points.front());
        // What each half gains: its control points beyond the old ones it holds and the cut.
        int before = 0;
        for (TPointF p : clicks) {
          TPointF q = p;
          if (ArcLengthAtNearest(q, old) < s) ++before;
        }
        gains.push_back(static_cast<float>(static_cast<int>(line->vertices.size()) - before - 1));
        gains.push_back(static_cast<float>(static_cast<int>(line->next->vertices.size()) -
                                           (static_cast<int>(clicks.size()) - before) - 1));
        FreeLines(line);
      }
      std::printf("type %d %s: off median %.2f worst %.2f; gain median %.0f worst %.0f\n", type,
                  vamp ? "vamp" : "drawn", Median(offs), *std::max_element(offs.begin(), offs.end()),
                  Median(gains), *std::max_element(gains.begin(), gains.end()));
    }
  }
}

// Five cuts of one line one after another, each at a random place of whichever piece holds
// it: every piece still lies on the first course.
TEST(CourseStretch, FiveSuccessiveCutsKeepTheFirstCourse) {
  SmootherScope smooth;
  for (int type : {0, 1, 2}) {
    SCOPED_TRACE(type);
    std::mt19937 random(77u + static_cast<unsigned>(type));
    for (int trial = 0; trial < 10; ++trial) {
      TLine* line = MakeLine(trial == 0 ? kHalfVamp : DrawnClicks(random, 8), type);
      const std::vector<TPointF> first = line->points;
      const float length = PolylineLength(first);
      std::uniform_real_distribution<float> place(500.0f, length - 500.0f);
      int cuts = 0;
      for (int k = 0; k < 5; ++k) {
        // The piece that holds the place, and where it lies along that piece.
        float s = place(random);
        for (TLine* piece = line; piece != nullptr; piece = piece->next) {
          const float l = PolylineLength(piece->points);
          if (s < l - 200.0f) {
            if (s > 200.0f && CutAt(*piece, s)) ++cuts;
            break;
          }
          s -= l;
        }
      }
      EXPECT_GE(cuts, 3);
      EXPECT_LT(PiecesOff(Pieces(line), first), kCourseHeld) << "trial " << trial;
      FreeLines(line);
    }
  }
}

// A line with a corner node and a closed loop: a cut at either side of the corner, or
// anywhere on the loop, leaves pieces on the old course (the loop's pieces no longer close).
TEST(CourseStretch, CutsBesideACornerAndOfALoopKeepTheCourse) {
  SmootherScope smooth;
  const std::vector<TPointF> bent = {{0, 0}, {4000, 2500}, {8000, 1500}, {12000, 5000}, {15000, 1000}, {19000, 2000}};
  const std::vector<TPointF> loop = {{0, 0}, {6000, -1000}, {9000, 4000}, {5000, 8000}, {-1000, 5000}, {0, 0}};
  for (int type : {0, 1, 2}) {
    for (bool closed : {false, true}) {
      SCOPED_TRACE(testing::Message() << "type " << type << (closed ? " loop" : " corner"));
      std::mt19937 random(5u + static_cast<unsigned>(type));
      for (int cut = 0; cut < 20; ++cut) {
        TLine* line = MakeLine(closed ? loop : bent, type);
        if (!closed) {
          line->vertices[3].flags |= kVertexCorner;
          Regenerate(*line);
        }
        const std::vector<TPointF> old = line->points;
        std::uniform_real_distribution<float> place(600.0f, PolylineLength(old) - 600.0f);
        const float s = place(random);
        ASSERT_TRUE(CutAt(*line, s)) << cut;
        EXPECT_LT(PiecesOff(Pieces(line), old), kCourseHeld) << "cut " << cut << " at " << s;
        FreeLines(line);
      }
    }
  }
}

// A break at each inner node of drawn lines and of the half vamp: the halves meet where the
// old course passes nearest to the node and lie on the old course over their whole length.
// A line that passes through its nodes (straight segments, an arc of three points, an
// interpolating spline whose halves hold) breaks at the node itself; straight segments keep
// their control points as they stand.
TEST(SplitLineAtVertex, EachHalfOfABreakAtANodeLiesOnTheOldCourse) {
  SmootherScope smooth;
  std::mt19937 random(4321u);
  std::vector<std::vector<TPointF>> lines{kHalfVamp};
  for (int k = 0; k < 12; ++k) lines.push_back(DrawnClicks(random, 4 + k % 5));
  const std::vector<TPointF> arc = {{0, 0}, {5000, 2000}, {10000, 0}};
  for (int type : {0, 1, 2, 3, 4}) {
    SCOPED_TRACE(type);
    std::vector<float> offs, gains;
    int kept = 0, breaks = 0;
    for (const std::vector<TPointF>& clicks : type == 3 ? std::vector<std::vector<TPointF>>{arc} : lines) {
      for (int node = 1; node + 1 < static_cast<int>(clicks.size()); ++node) {
        TLine* line = MakeLine(clicks, type);
        const std::vector<TPointF> old = line->points;
        const std::vector<TVertex> vertices = line->vertices;
        TLine* second = SplitLineAtVertex(*line, node);
        ASSERT_NE(second, nullptr) << node;
        ASSERT_EQ(line->next, second);
        Regenerate(*line);
        Regenerate(*second);
        ++breaks;
        EXPECT_EQ(line->CurveType(), static_cast<uint32_t>(type));
        EXPECT_EQ(line->points.back(), second->points.front());
        TPointF nearest = clicks[static_cast<std::size_t>(node)];
        NearestOnPolyline(nearest, old);
        EXPECT_LT(Distance(line->points.back(), nearest), 1.0f) << node;
        const float off = PiecesOff(Pieces(line), old);
        offs.push_back(off);
        EXPECT_LT(off, kCourseHeld) << "node " << node;
        const bool atNode = line->vertices.size() == static_cast<std::size_t>(node) + 1 &&
                            std::equal(line->vertices.begin(), line->vertices.end(), vertices.begin()) &&
                            std::equal(second->vertices.begin(), second->vertices.end(), vertices.begin() + node);
        if (atNode) ++kept;
        // What the halves gain: their control points beyond the old ones on their side.
        gains.push_back(static_cast<float>(line->vertices.size()) - static_cast<float>(node + 1));
        gains.push_back(static_cast<float>(second->vertices.size()) - static_cast<float>(clicks.size() - node));
        if (type == 4) EXPECT_TRUE(atNode) << node;
        if (type == 2 || type == 3) EXPECT_LT(Distance(line->points.back(), clicks[static_cast<std::size_t>(node)]), kCourseHeld);
        FreeLines(line);
      }
    }
    std::printf("type %d: %d breaks at nodes, %d kept the division; off median %.2f worst %.2f; gain median %.0f worst %.0f\n",
                type, breaks, kept, Median(offs), *std::max_element(offs.begin(), offs.end()), Median(gains),
                *std::max_element(gains.begin(), gains.end()));
  }
}

// An interpolating spline through a point every 10 mm, as the tracer leaves a gentle edge:
// its halves divided at a node hold the course, so the break keeps the control points.
TEST(SplitLineAtVertex, ACloseTracedSplineKeepsItsDivision) {
  SmootherScope smooth;
  std::vector<TPointF> clicks;
  for (int k = 0; k <= 10; ++k) {
    const float x = 1000.0f * static_cast<float>(k);
    clicks.push_back({x, 600.0f * std::sin(x / 4000.0f)});
  }
  TLine* line = MakeLine(clicks, 2);
  const std::vector<TVertex> vertices = line->vertices;
  TLine* second = SplitLineAtVertex(*line, 4);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(line->vertices, std::vector<TVertex>(vertices.begin(), vertices.begin() + 5));
  EXPECT_EQ(second->vertices, std::vector<TVertex>(vertices.begin() + 4, vertices.end()));
  FreeLines(line);
}

// 60 random cuts of the half vamp for each spline type: a piece keeps no node within 1 mm of
// its cut end (two nodes almost on each other there) but where the course needs it, in
// fewer than one piece in twenty; every piece still lies on the old course.
TEST(CourseStretch, APieceKeepsNoNodeCrowdingItsCutEnd) {
  SmootherScope smooth;
  for (int type : {0, 1, 2}) {
    SCOPED_TRACE(testing::Message() << "type " << type);
    std::mt19937 random(99u + static_cast<unsigned>(type));
    int crowded = 0, pieces = 0;
    for (int cut = 0; cut < 60; ++cut) {
      TLine* line = MakeLine(kHalfVamp, type);
      const std::vector<TPointF> old = line->points;
      std::uniform_real_distribution<float> place(600.0f, PolylineLength(old) - 600.0f);
      ASSERT_TRUE(CutAt(*line, place(random)));
      ASSERT_NE(line->next, nullptr);
      EXPECT_LT(PiecesOff(Pieces(line), old), kCourseHeld);
      const std::vector<TVertex>& a = line->vertices;
      const std::vector<TVertex>& b = line->next->vertices;
      for (const float d : {a.size() > 2 ? Distance(a[a.size() - 2].Pt(), a.back().Pt()) : 1e9f,
                            b.size() > 2 ? Distance(b[1].Pt(), b[0].Pt()) : 1e9f}) {
        ++pieces;
        crowded += d < 100.0f ? 1 : 0;
      }
      FreeLines(line);
    }
    EXPECT_LT(crowded * 20, pieces);
  }
}

// A break at a control point among repeated ones (a traced or imported line whose first ten
// control points lie at one place) or of a line smaller than the point tolerance makes no
// line of one point: the line is left whole. A node of its own past the repeats still
// breaks it.
TEST(SplitLineAtVertex, NoBreakAmongRepeatsAtAnEndOrOfATinyLineLeavesALineOfOnePoint) {
  SmootherScope smooth;
  std::vector<TPointF> traced(10, TPointF{1000, 1000});
  for (TPointF p : {TPointF{3000, 1500}, TPointF{5000, 1000}, TPointF{7000, 2000}}) traced.push_back(p);
  const std::vector<TPointF> tiny = {{1000, 1000}, {1001, 1000.5f}, {1002, 1000}, {1001.5f, 999}};
  for (int type : {0, 1, 2, 4}) {
    SCOPED_TRACE(testing::Message() << "type " << type);
    for (int node = 1; node < 10; ++node) {
      TLine* line = MakeLine(traced, type);
      EXPECT_EQ(SplitLineAtVertex(*line, node), nullptr) << "node " << node;
      EXPECT_EQ(line->vertices.size(), traced.size());
      EXPECT_EQ(line->next, nullptr);
      FreeLines(line);
    }
    for (int node : {1, 2}) {
      TLine* line = MakeLine(tiny, type);
      EXPECT_EQ(SplitLineAtVertex(*line, node), nullptr) << "tiny, node " << node;
      FreeLines(line);
    }
    TLine* line = MakeLine(traced, type);
    TLine* second = SplitLineAtVertex(*line, 11);
    ASSERT_NE(second, nullptr);
    Regenerate(*line);
    Regenerate(*second);
    EXPECT_GT(PolylineLength(line->points), 1000.0f);
    EXPECT_GT(PolylineLength(second->points), 1000.0f);
    FreeLines(line);
  }
}

// A 20 m zigzag of 1 m teeth, the half vamp scaled to 20 m, and a 181 mm line that turns
// back over itself, each cut in two places for every spline type: every piece lies on the
// old course within 0.1 mm, or the line is not cut (nothing changed) and the refusal is
// counted for the tool to tell.
TEST(LongLines, EachCutHoldsTheCourseOrIsRefused) {
  SmootherScope smooth;
  std::vector<TPointF> zigzag;
  for (int i = 0; i <= 20; ++i) zigzag.push_back({i * 100000.0f - 1000000.0f, (i % 2) * 100000.0f - 50000.0f});
  std::vector<TPointF> vamp = kHalfVamp;
  for (TPointF& p : vamp) p = {p.x * 80 - 900000, p.y * 80};
  const std::vector<TPointF> turning = {{0, 0}, {5000, 1000}, {10000, 0}, {5001, 1000.5f}, {1000, 200}};
  struct Case {
    const char* name;
    std::vector<TPointF> clicks;
    std::vector<float> at;  // where it is cut, as parts of its length
  };
  int refused = 0;
  for (const Case& c : {Case{"20 m zigzag", zigzag, {0.31f}}, Case{"20 m half vamp", vamp, {0.5f}},
                        Case{"line that turns back", turning, {0.3f, 0.75f}}}) {
    for (int type : {0, 1, 2}) {
      for (float at : c.at) {
        SCOPED_TRACE(testing::Message() << c.name << ", type " << type << ", cut at " << at);
        TLine* line = MakeLine(c.clicks, type);
        const std::vector<TPointF> old = line->points;
        const std::vector<TVertex> vertices = line->vertices;
        const unsigned before = RefusedStretches();
        if (CutAt(*line, at * PolylineLength(old))) {
          EXPECT_LT(PiecesOff(Pieces(line), old), kCourseHeld);
          EXPECT_EQ(line->points.back(), line->next->points.front());
        } else {
          ++refused;
          EXPECT_EQ(line->next, nullptr);
          EXPECT_EQ(line->points, old);
          EXPECT_EQ(line->vertices.size(), vertices.size());
          EXPECT_GT(RefusedStretches(), before);
        }
        FreeLines(line);
      }
    }
  }
  // The scaled vamp cannot be held: its cuts are refused.
  EXPECT_GE(refused, 3);
}

}  // namespace

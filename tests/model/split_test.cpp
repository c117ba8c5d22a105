#include "model/split.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "geometry/intersect.h"
#include "geometry/measures.h"
#include "geometry/smooth.h"
#include "model/line.h"
#include "tests/support/course.h"
#include "tests/support/pattern_builder.h"
#include "tests/support/validate.h"

namespace {

std::vector<TPointF> Controls(const TLine& line) {
  std::vector<TPointF> out;
  for (const TVertex& v : line.vertices) out.push_back(v.Pt());
  return out;
}

int Count(const TLine* list) {
  int n = 0;
  for (; list != nullptr; list = list->next) ++n;
  return n;
}

TEST(SplitLineAtPoint, ByWhereThePointLies) {
  SmootherScope smooth;  // point tolerance 50
  struct Row {
    const char* name;
    int index;
    TPointF p;
    bool firstKept;
    std::vector<TPointF> first, second;  // second empty: none made
  };
  const Row rows[] = {
      {"new vertex", 1, {500, 0}, true, {{0, 0}, {500, 0}}, {{500, 0}, {1000, 0}, {2000, 0}}},
      {"at an inner vertex", 1, {990, 10}, true, {{0, 0}, {990, 10}}, {{990, 10}, {2000, 0}}},
      {"before an inner vertex", 2, {1010, 10}, true, {{0, 0}, {1010, 10}}, {{1010, 10}, {2000, 0}}},
      {"at the last vertex", 2, {1980, 0}, true, {{0, 0}, {1000, 0}, {1980, 0}}, {}},
      {"at the first vertex", 1, {20, 0}, false, {}, {{20, 0}, {1000, 0}, {2000, 0}}},
      {"index 0", 0, {500, 0}, true, {{0, 0}, {1000, 0}, {2000, 0}}, {}},
      {"index past the end", 3, {2500, 0}, true, {{0, 0}, {1000, 0}, {2000, 0}}, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TPattern pattern;
    PatternBuilder b(pattern);
    b.Inner({{0, 0}, {1000, 0}, {2000, 0}}).Inner({{0, 500}, {100, 500}});
    TLine* line = b.CurrentPart().innerLines;
    TLine* after = line->next;
    // Straight segments are divided on their control points (a spline on its course).
    line->SetCurveType(4);
    line->colour = 0x123456;
    for (TVertex& v : line->vertices) v.flags = kVertexCorner | 7;

    TLine* first = line;
    TLine* second = reinterpret_cast<TLine*>(1);  // must be overwritten
    SplitLineAtPoint(first, second, r.index, r.p);
    EXPECT_TRUE(PatternIsValid(pattern));
    if (!r.firstKept) {
      EXPECT_EQ(first, nullptr);
      EXPECT_EQ(second, line);
      EXPECT_EQ(Controls(*line), r.second);
      EXPECT_EQ(line->vertices[0].flags, 0u);
      continue;
    }
    EXPECT_EQ(first, line);
    EXPECT_EQ(Controls(*line), r.first);
    if (r.second.empty()) {
      EXPECT_EQ(second, nullptr);
      EXPECT_EQ(line->next, after);
      continue;
    }
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(line->next, second);
    EXPECT_EQ(second->next, after);
    EXPECT_EQ(second->colour, 0x123456u);
    EXPECT_EQ(Controls(*second), r.second);
    // The shared point is a plain vertex in both halves.
    EXPECT_EQ(line->vertices.back().flags, 0u);
    EXPECT_EQ(second->vertices.front().flags, 0u);
  }
}

TEST(CutLineBySegment, CrossingInTheMiddle) {
  SmootherScope smooth;
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Inner({{0, 0}, {2000, 0}});
  TLine* line = b.LastLine();
  line->SetCurveType(0);
  EXPECT_TRUE(CutLineBySegment({800, -500}, {800, 500}, *line));
  ASSERT_NE(line->next, nullptr);
  TLine* second = line->next;
  EXPECT_EQ(Controls(*line), (std::vector<TPointF>{{0, 0}, {800, 0}}));
  EXPECT_EQ(Controls(*second), (std::vector<TPointF>{{800, 0}, {2000, 0}}));
  // Both regenerated from their own control points.
  ASSERT_FALSE(line->points.empty());
  ASSERT_FALSE(second->points.empty());
  EXPECT_NEAR(line->points.back().x, 800, 0.01f);
  EXPECT_NEAR(second->points.front().x, 800, 0.01f);
  EXPECT_NEAR(second->points.back().x, 2000, 0.01f);
  EXPECT_TRUE(PatternIsValid(pattern));
}

TEST(CutLineBySegment, LeavesTheLineWhole) {
  SmootherScope smooth;
  struct Row {
    const char* name;
    uint32_t flags;
    TPointF a, b;
  };
  const Row rows[] = {
      {"touches the first point", 0, {0, -500}, {0, 500}},
      {"touches the last point", 0, {2000, 0}, {2500, 500}},
      {"misses", 0, {0, 100}, {2000, 100}},
      {"auxiliary", kLineAuxiliary, {800, -500}, {800, 500}},
      {"fixed length", kLineFixedLength, {800, -500}, {800, 500}},
      // Within the point tolerance of an end control point: one half only, so no change.
      {"near the last control point", 0, {1980, -500}, {1980, 500}},
      {"near the first control point", 0, {30, -500}, {30, 500}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TPattern pattern;
    PatternBuilder b(pattern);
    b.Inner({{0, 0}, {2000, 0}});
    TLine* line = b.LastLine();
    line->flags |= r.flags;
    const std::vector<TPointF> points = line->points;
    EXPECT_FALSE(CutLineBySegment(r.a, r.b, *line));
    EXPECT_EQ(line->next, nullptr);
    EXPECT_EQ(Controls(*line), (std::vector<TPointF>{{0, 0}, {2000, 0}}));
    EXPECT_EQ(line->points, points);
    EXPECT_TRUE(PatternIsValid(pattern));
  }
  TLine empty;
  EXPECT_FALSE(CutLineBySegment({0, -1}, {0, 1}, empty));
}

// Arcs are cut into arcs of their own circle: a three-point arc (type 3) into two of three
// points each, an arc about a centre (type 5, either way round) into two about the centre
// that meet at the angle of the cut.
TEST(CutLineBySegment, AnArcIsCutIntoArcsOfItsCircle) {
  SmootherScope smooth;
  struct Row {
    const char* name;
    uint32_t type;
    std::vector<TVertex> vertices;
    TPointF centre;
    float cutY;  // the cut runs at x 7000 from this y to y 0
  };
  const Row rows[] = {
      {"three points", 3, {MakeVertex({0, 0}), MakeVertex({5000, 5000}), MakeVertex({10000, 0})}, {5000, 0}, 6000},
      {"about a centre", 5, {MakeVertex({5000, 0}), MakeVertex({5000, 0}), MakeVertex({0, kPi})}, {5000, 0}, 6000},
      {"about a centre, clockwise", 5,
       {TVertex{5000, 0, kVertexCorner}, MakeVertex({5000, 0}), MakeVertex({0, kPi})}, {5000, 0}, -6000},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TPattern pattern;
    PatternBuilder b(pattern);
    b.Inner({{0, 0}, {1, 1}});
    TLine* line = b.LastLine();
    line->SetCurveType(r.type);
    line->vertices = r.vertices;
    Regenerate(*line);
    const std::vector<TPointF> old = line->points;
    ASSERT_TRUE(CutLineBySegment({7000, r.cutY}, {7000, 0}, *line));
    ASSERT_NE(line->next, nullptr);
    const TLine& second = *line->next;
    for (const TLine* half : {static_cast<const TLine*>(line), &second}) {
      EXPECT_EQ(half->CurveType(), r.type);
      EXPECT_EQ(half->vertices.size(), 3u);
      // On the circle; the cut itself lies on a chord of the old course.
      for (TPointF p : half->points) EXPECT_NEAR(Distance(p, r.centre), 5000, 3.0f);
    }
    EXPECT_EQ(line->points.front(), old.front());
    EXPECT_LT(Distance(second.points.back(), old.back()), 0.5f);
    EXPECT_LT(Distance(line->points.back(), second.points.front()), 0.5f);
    EXPECT_NEAR(line->points.back().x, 7000, 2.0f);
    EXPECT_NEAR(PolylineLength(line->points) + PolylineLength(second.points), PolylineLength(old), 5.0f);
  }
}

TEST(CutLinesByPolyline, TwoCrossingsMakeThreeLines) {
  SmootherScope smooth;
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Inner({{0, 0}, {3000, 0}}).Inner({{0, 500}, {100, 500}});
  TLine* line = b.CurrentPart().innerLines;
  TLine* after = line->next;
  line->SetCurveType(0);
  const std::vector<TPointF> zigzag{{1000, -500}, {1000, 500}, {2000, -500}};
  // The second segment runs from (1000, 500) to (2000, -500): it crosses at (1500, 0).
  EXPECT_TRUE(CutLinesByPolyline(zigzag, *line));
  ASSERT_EQ(Count(line), 4);
  EXPECT_EQ(Controls(*line), (std::vector<TPointF>{{0, 0}, {1000, 0}}));
  EXPECT_EQ(Controls(*line->next), (std::vector<TPointF>{{1000, 0}, {1500, 0}}));
  EXPECT_EQ(Controls(*line->next->next), (std::vector<TPointF>{{1500, 0}, {3000, 0}}));
  EXPECT_EQ(line->next->next->next, after);
  EXPECT_TRUE(PatternIsValid(pattern));

  // One segment crossing a line twice divides it at both.
  TPattern pattern2;
  PatternBuilder b2(pattern2);
  b2.Inner({{0, 0}, {1000, 1000}, {2000, 0}});
  TLine* peak = b2.LastLine();
  peak->SetCurveType(0);
  EXPECT_TRUE(CutLinesByPolyline(std::vector<TPointF>{{0, 500}, {2000, 500}}, *peak));
  EXPECT_EQ(Count(peak), 3);
  EXPECT_TRUE(PatternIsValid(pattern2));
}

TEST(CutLinesByPolyline, AZigZagOfEveryCurveTypeIsCutAtEveryCrossing) {
  // Five points crossed four times by a three-point blade, and by a single segment: five
  // lines, each ending where the next starts, every crossing a shared control point; a
  // straight piece holds the zig-zag's control points between its two crossings, in order, a
  // spline lies on the old course. Type 3 is left out: a piece of three points would become
  // an arc.
  const std::initializer_list<TPointF> peaks{{1500, 3700}, {2000, 2300}, {2500, 3700}, {3000, 2300}, {3500, 3700}};
  SmootherScope smooth;
  const std::vector<std::vector<TPointF>> blades{{{1000, 2920}, {2500, 3020}, {4000, 2970}},
                                                 {{1000, 3000}, {4000, 3000}}};
  for (const std::vector<TPointF>& blade : blades) {
    for (uint32_t type : {0u, 1u, 2u, 4u}) {
      SCOPED_TRACE(std::to_string(blade.size()) + " blade points, type " + std::to_string(type));
      TPattern pattern;
      PatternBuilder b(pattern);
      b.Inner(peaks);
      TLine* zigzag = b.LastLine();
      zigzag->SetCurveType(type);
      Regenerate(*zigzag);
      const std::vector<TPointF> course = zigzag->points;
      EXPECT_TRUE(CutLinesByPolyline(blade, *zigzag));
      ASSERT_EQ(Count(zigzag), 5);
      for (const TLine* l = zigzag; l != nullptr; l = l->next) {
        const std::vector<TPointF> controls = Controls(*l);
        if (type == 4) {
          EXPECT_LE(controls.size(), 3u);
        }
        if (type == 4) {
          for (TPointF p : peaks) {
            if (p.x > controls.front().x && p.x < controls.back().x) {
              EXPECT_NE(std::find(controls.begin(), controls.end(), p), controls.end());
            }
          }
          for (std::size_t i = 1; i < l->vertices.size(); ++i) EXPECT_LT(l->vertices[i - 1].x, l->vertices[i].x);
        } else {
          EXPECT_LT(FarthestOff(l->points, course), 10.0f);
        }
        if (l->next == nullptr) break;
        EXPECT_EQ(l->vertices.back().Pt(), l->next->vertices.front().Pt());
        EXPECT_EQ(l->points.back(), l->next->points.front());
      }
      EXPECT_TRUE(PatternIsValid(pattern));
    }
  }
}

TEST(CutLinesByPolyline, StraightZigZagsAreCutAtEveryCrossing) {
  // Random five-point zig-zags of straight segments under random three-point blades: every
  // crossing clear of the control points and of the other crossings (by twice the point
  // tolerance) divides the line, also where the piece cut off before starts on the same
  // blade segment.
  SmootherScope smooth;
  std::mt19937 rng(72);
  std::uniform_real_distribution<float> jitter(0, 1);
  int trials = 0, misses = 0;
  for (int trial = 0; trial < 1000; ++trial) {
    std::vector<TPointF> corners;
    for (int i = 0; i < 5; ++i) corners.push_back({i * 1000 + jitter(rng) * 300, (i % 2) * 1000 + jitter(rng) * 300});
    const std::vector<TPointF> blade{{-100, 300 + jitter(rng) * 500}, {2000, 300 + jitter(rng) * 500},
                                     {4500, 300 + jitter(rng) * 500}};
    std::vector<TPointF> crossings;
    bool clear = true;
    for (std::size_t j = 1; j < blade.size(); ++j) {
      for (std::size_t k = 1; k < corners.size(); ++k) {
        TPointF x;
        if (!IntersectSegments(blade[j - 1], blade[j], x, corners[k - 1], corners[k])) continue;
        for (TPointF p : corners) clear = clear && Distance(p, x) > 100;
        for (TPointF p : crossings) clear = clear && Distance(p, x) > 100;
        crossings.push_back(x);
      }
    }
    if (!clear) continue;
    ++trials;
    TPattern pattern;
    PatternBuilder b(pattern);
    b.Inner({corners[0], corners[1], corners[2], corners[3], corners[4]});
    TLine* zigzag = b.LastLine();
    zigzag->SetCurveType(4);
    Regenerate(*zigzag);
    CutLinesByPolyline(blade, *zigzag);
    if (Count(zigzag) != static_cast<int>(crossings.size()) + 1) ++misses;
  }
  EXPECT_GT(trials, 500);
  EXPECT_EQ(misses, 0);
}

TEST(CutLinesByPolyline, NothingCutKeepsTheList) {
  SmootherScope smooth;
  TPattern pattern;
  PatternBuilder b(pattern);
  b.Inner({{0, 0}, {3000, 0}}).Inner({{0, 500}, {100, 500}});
  TLine* line = b.CurrentPart().innerLines;
  TLine* after = line->next;
  EXPECT_FALSE(CutLinesByPolyline(std::vector<TPointF>{{0, 1000}, {3000, 1000}}, *line));
  EXPECT_FALSE(CutLinesByPolyline(std::vector<TPointF>{{1000, -500}}, *line));
  EXPECT_FALSE(CutLinesByPolyline({}, *line));
  EXPECT_EQ(line->next, after);
  EXPECT_TRUE(PatternIsValid(pattern));
}

}  // namespace

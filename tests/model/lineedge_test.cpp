// The edge a click names: a closed line's span between the nodes either side of the click,
// an open line whole.
#include "model/lineedge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "model/line.h"
#include "tests/support/course.h"

namespace {

void Fill(TLine& line, const std::vector<TPointF>& points, uint32_t type) {
  for (TPointF p : points) line.vertices.push_back(MakeVertex(p));
  line.SetCurveType(type);
  Regenerate(line);
}

TEST(ClickedEdge, IsTheSpanBetweenTheNodesAroundTheClickOnAClosedLineAndTheWholeOfAnOpenOne) {
  struct Row {
    const char* name;
    std::vector<TPointF> points;
    uint32_t type;
    TPointF click;
    bool whole;
    int first, last;
  };
  const Row rows[] = {
      {"open", {{0, 0}, {4000, 0}, {4000, 4000}}, 4, {4000, 2000}, true, 0, 2},
      {"closed, right edge", {{0, 0}, {4000, 0}, {4000, 4000}, {0, 4000}, {0, 0}}, 4, {4000, 2000}, false, 1, 2},
      {"closed, the edge back to the start", {{0, 0}, {4000, 0}, {4000, 4000}, {0, 4000}, {0, 0}}, 4, {0, 300},
       false, 3, 4},
      {"closed, the edge from the start", {{0, 0}, {4000, 0}, {4000, 4000}, {0, 4000}, {0, 0}}, 4, {300, 0},
       false, 0, 1},
      {"closed type 2, a repeated node is one node", {{0, 0}, {4000, 0}, {4000, 0}, {4000, 4000}, {0, 4000}, {0, 0}},
       2, {4100, 2000}, false, 2, 3},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TLine line;
    Fill(line, r.points, r.type);
    TLineEdge edge;
    ASSERT_TRUE(ClickedEdge(line, r.click, edge));
    EXPECT_EQ(edge.whole, r.whole);
    EXPECT_EQ(edge.first, r.first);
    EXPECT_EQ(edge.last, r.last);
    ASSERT_GE(edge.course.size(), 2u);
    EXPECT_LT(OffCourse(edge.course.front(), line.points), 1.0f);
    EXPECT_LT(OffCourse(edge.course.back(), line.points), 1.0f);
  }
  TLine point;
  Fill(point, {{0, 0}}, 4);
  TLineEdge edge;
  EXPECT_FALSE(ClickedEdge(point, {0, 0}, edge));
}

// On a closed curve of each type every span is found from a click on its stretch of the
// rendered course, and the edge's course lies on that course.
TEST(ClickedEdge, FindsEverySpanOfAClosedCurve) {
  for (uint32_t type : {0u, 1u, 2u}) {
    SCOPED_TRACE(type);
    TLine line;
    Fill(line, {{1000, 3000}, {1700, 1500}, {3000, 1000}, {4300, 1500}, {5000, 3000}, {4300, 4500}, {3000, 5000},
                {1700, 4500}, {1000, 3000}},
         type);
    for (int m = 0; m < 8; ++m) {
      // The course's point nearest to the middle of the two nodes' chord.
      TPointF middle = MidPoint(line.vertices[m].Pt(), line.vertices[m + 1].Pt());
      NearestOnPolyline(middle, line.points);
      TLineEdge edge;
      ASSERT_TRUE(ClickedEdge(line, middle, edge));
      EXPECT_FALSE(edge.whole);
      EXPECT_EQ(edge.first, m);
      EXPECT_EQ(edge.last, m + 1);
      EXPECT_LT(FarthestOff(edge.course, line.points), 2.0f);
    }
  }
}

}  // namespace

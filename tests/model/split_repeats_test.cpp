// A break at a control point among repeated ones (a traced or imported line whose first ten
// control points lie at one place) or of a line smaller than the point tolerance makes no
// line of one point: the line is left whole. A node of its own past the repeats still
// breaks it.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/measures.h"
#include "geometry/smooth.h"
#include "model/line.h"
#include "model/split.h"

namespace {

TLine* MakeLine(const std::vector<TPointF>& points, int type) {
  TLine* line = new TLine;
  for (TPointF p : points) line->vertices.push_back(MakeVertex(p));
  line->SetCurveType(static_cast<uint32_t>(type));
  Regenerate(*line);
  return line;
}

void FreeLines(TLine* line) {
  while (line != nullptr) line = DeleteLine(line);
}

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

}  // namespace

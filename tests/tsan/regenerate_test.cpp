// Regeneration on several threads (a long line list, and grading, which regenerates every
// graded copy of a part at once) under ThreadSanitizer: the points equal those of one thread.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "model/basepoint.h"
#include "model/grade.h"
#include "model/line.h"
#include "model/part.h"
#include "model/records.h"

namespace {

// Waves of every curve type; some self-symmetric, which stay on the calling thread.
void AddLines(TLine*& list, int count, float y0, TBasePoint* base) {
  for (int l = 0; l < count; ++l) {
    TLine* line = NewLine(list, 0);
    line->basePoint = base;
    const int type = l % 6;
    line->SetCurveType(static_cast<uint32_t>(type));
    if (l % 7 == 3) line->flags |= kLineSelfSymmetric;
    const int n = type == 3 || type == 5 ? 3 : 12 + l % 29;
    for (int i = 0; i < n; ++i) {
      const float t = static_cast<float>(i);
      TVertex v = MakeVertex({300 * t + 7.0f * l, y0 + 900 * std::sin(0.5f * t + 0.3f * l) + 40.0f * l});
      if (type == 5 && i == 1) v.x = 700 + 3.0f * l;
      if (type == 5 && i == 2) v = MakeVertex({0.1f * l, 2.0f + 0.1f * l});
      if (i % 9 == 8) v.flags = kVertexCorner;
      line->vertices.push_back(v);
    }
  }
}

std::vector<std::vector<TPointF>> PointsOf(const TLine* list) {
  std::vector<std::vector<TPointF>> out;
  for (const TLine* l = list; l != nullptr; l = l->next) out.push_back(l->points);
  return out;
}

void ExpectSamePoints(const std::vector<std::vector<TPointF>>& a, const std::vector<std::vector<TPointF>>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i].size(), b[i].size()) << "line " << i;
    EXPECT_EQ(std::memcmp(a[i].data(), b[i].data(), a[i].size() * sizeof(TPointF)), 0) << "line " << i;
  }
}

// One part of 30 lines graded to 12 sizes: 360 graded copies.
void BuildGraded(TPattern& pattern) {
  TSizeSeries& s = pattern.series;
  s.smallest = 220;
  s.largest = 275;
  s.step = 5;
  s.base = 245;
  s.count = 0;
  s.baseLength = 250;
  s.baseGirth = 240;
  s.lengthStep = 6.5f;
  s.widthStep = 2.5f;
  TPart& part = pattern.first;
  part.flags &= ~kPartLayerMask;
  TBasePoint* bp = NewBasePoint(part.basePoints);
  bp->x = 100;
  bp->y = 200;
  AddLines(part.outlineLines, 10, 0, bp);
  AddLines(part.innerLines, 20, 5000, bp);
}

}  // namespace

TEST(Regeneration, AListOnFourThreadsGivesTheOneThreadPoints) {
  TLine* plain = nullptr;
  TLine* threaded = nullptr;
  AddLines(plain, 300, 0, nullptr);
  AddLines(threaded, 300, 0, nullptr);
  const int previous = SetRegenerateThreads(1);
  RegenerateList(plain);
  SetRegenerateThreads(4);
  RegenerateList(threaded);
  SetRegenerateThreads(previous);
  ExpectSamePoints(PointsOf(plain), PointsOf(threaded));
  FreeLineList(plain);
  FreeLineList(threaded);
}

TEST(Regeneration, GradingOnFourThreadsGivesTheOneThreadCopies) {
  TPattern one, four;
  BuildGraded(one);
  BuildGraded(four);
  const int previous = SetRegenerateThreads(1);
  ASSERT_TRUE(Grade(one));
  SetRegenerateThreads(4);
  ASSERT_TRUE(Grade(four));
  SetRegenerateThreads(previous);
  ASSERT_GE(PointsOf(one.first.gradedLines).size(), 300u);
  ExpectSamePoints(PointsOf(one.first.gradedLines), PointsOf(four.first.gradedLines));
}

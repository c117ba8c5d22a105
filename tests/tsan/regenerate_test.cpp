// Regeneration on several threads (a long line list, and grading, which regenerates every
// graded copy of a part at once) under ThreadSanitizer: the points equal those of one thread.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "model/grade.h"
#include "model/line.h"
#include "model/part.h"
#include "model/records.h"
#include "tests/support/mixed_lines.h"
#include "tests/support/pattern_builder.h"

namespace {

// Copies the points in list order, so the result does not depend on the list once it is taken.
std::vector<std::vector<TPointF>> PointsOf(const TLine* list) {
  std::vector<std::vector<TPointF>> out;
  for (const TLine* l = list; l != nullptr; l = l->next) out.push_back(l->points);
  return out;
}

// Compares bit for bit, so a difference in the last place of a float fails, as does 0.0 against
// -0.0. The size checks come first because memcmp reads as many bytes from b as a holds.
void ExpectSamePoints(const std::vector<std::vector<TPointF>>& a, const std::vector<std::vector<TPointF>>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i].size(), b[i].size()) << "line " << i;
    EXPECT_EQ(std::memcmp(a[i].data(), b[i].data(), a[i].size() * sizeof(TPointF)), 0) << "line " << i;
  }
}

// One part of 30 lines graded to 12 sizes: 360 graded copies.
void BuildGraded(TPattern& pattern) {
  // Sizes 220 to 275 in steps of 5 make 55 / 5 + 1 = 12. The base point is made before the lines,
  // which are all handed it.
  PatternBuilder b(pattern);
  b.Sizes(220, 275, 5, 245).BasePoint({100, 200});
  AddMixedLines(pattern.first.outlineLines, 10, 0, b.LastBasePoint());
  AddMixedLines(pattern.first.innerLines, 20, 5000, b.LastBasePoint());
}

}  // namespace

// Two lists built by equal calls are regenerated apart, so neither run sees the other's points.
TEST(Regeneration, AListOnFourThreadsGivesTheOneThreadPoints) {
  TLine* plain = nullptr;
  TLine* threaded = nullptr;
  AddMixedLines(plain, 300);
  AddMixedLines(threaded, 300);
  const int previous = SetRegenerateThreads(1);
  RegenerateList(plain);
  SetRegenerateThreads(4);
  RegenerateList(threaded);
  // The thread count is shared with the other tests, so it goes back before the comparison.
  SetRegenerateThreads(previous);
  ExpectSamePoints(PointsOf(plain), PointsOf(threaded));
  FreeLineList(plain);
  FreeLineList(threaded);
}

// Two patterns, since grading writes its copies into the pattern it is given.
TEST(Regeneration, GradingOnFourThreadsGivesTheOneThreadCopies) {
  TPattern one, four;
  BuildGraded(one);
  BuildGraded(four);
  const int previous = SetRegenerateThreads(1);
  ASSERT_TRUE(Grade(one));
  SetRegenerateThreads(4);
  ASSERT_TRUE(Grade(four));
  SetRegenerateThreads(previous);
  // Two empty lists would also compare equal, so this makes sure there were copies to compare.
  ASSERT_GE(PointsOf(one.first.gradedLines).size(), 300u);
  ExpectSamePoints(PointsOf(one.first.gradedLines), PointsOf(four.first.gradedLines));
}

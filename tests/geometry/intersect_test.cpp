#include "geometry/intersect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/chain.h"

namespace {

constexpr float kTol = 1e-3f;
const TPointF kUntouched{-777, -777};

void ExpectPt(TPointF got, TPointF want, const char* what = "") {
  EXPECT_NEAR(got.x, want.x, kTol) << what;
  EXPECT_NEAR(got.y, want.y, kTol) << what;
}

using Pts = std::vector<TPointF>;

TEST(IntersectLines, CoefficientsAndTwoPointLines) {
  TPointF out = kUntouched;
  EXPECT_EQ(SolveLines2x2(out, 1, 0, -100, 0, 1, -50), 1);  // x = 100, y = 50
  ExpectPt(out, {100, 50});

  // Parallel and coincident lines fail and leave out alone.
  out = kUntouched;
  EXPECT_EQ(SolveLines2x2(out, 1, 2, 3, 2, 4, 9), 0);
  EXPECT_EQ(SolveLines2x2(out, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(IntersectLineABC({0, 0}, {100, 0}, out, 0, 1, -5), 0);   // y = 5 is parallel
  EXPECT_EQ(IntersectLines({0, 0}, {100, 0}, out, {0, 10}, {50, 10}), 0);
  EXPECT_EQ(IntersectLines({5, 5}, {5, 5}, out, {0, 0}, {10, 10}), 0);  // null first line
  EXPECT_EQ(SolveLines2x2(out, 1e-4f, 0, 1e38f, 0, 1, 0), 0);           // beyond float range
  EXPECT_EQ(SolveLines2x2(out, NAN, 0, 0, 0, 1, 0), 0);
  EXPECT_EQ(out, kUntouched);

  EXPECT_EQ(IntersectLineABC({0, 0}, {10, 10}, out, 1, 0, -300), 1);  // far beyond q
  ExpectPt(out, {300, 300});
  EXPECT_EQ(IntersectLines({0, 0}, {200, 200}, out, {0, 200}, {200, 0}), 1);
  ExpectPt(out, {100, 100});

  // The line through c and b against the line through d and a; parallel gives mid(c, d).
  ExpectPt(LinesMeetOrMidpoint({0, 100}, {100, 100}, {0, 0}, {100, 0}), {50, 50});
  // c–b and d–a parallel, (0,0)–(100,0) and (0,50)–(100,50): the midpoint of c and d.
  ExpectPt(LinesMeetOrMidpoint({100, 50}, {100, 0}, {0, 0}, {0, 50}), {0, 25});
}

TEST(IntersectLines, SegmentCases) {
  struct Row {
    const char* name;
    TPointF a1, a2, b1, b2;
    int want;
    TPointF at;
  } rows[] = {
      {"cross in the middle", {0, 0}, {100, 100}, {0, 100}, {100, 0}, 1, {50, 50}},
      {"shared end point", {0.1f, 0.3f}, {33.3f, 77.7f}, {33.3f, 77.7f}, {90.1f, 0.7f}, 1,
       {33.3f, 77.7f}},
      {"end on interior", {0, 0}, {100, 0}, {40, 0}, {40, 80}, 1, {40, 0}},
      {"collinear overlap", {0, 0}, {100, 0}, {50, 0}, {150, 0}, 0, {}},
      {"parallel apart", {0, 0}, {100, 0}, {0, 1}, {100, 1}, 0, {}},
      {"lines meet beyond the ends", {0, 0}, {10, 0}, {20, -10}, {20, 10}, 0, {}},
      {"boxes overlap, no crossing", {0, 0}, {100, 100}, {60, 0}, {100, 30}, 0, {}},
  };
  for (const Row& r : rows) {
    TPointF out = kUntouched;
    EXPECT_EQ(IntersectSegments(r.a1, r.a2, out, r.b1, r.b2), r.want) << r.name;
    if (r.want) ExpectPt(out, r.at, r.name);
    else EXPECT_EQ(out, kUntouched) << r.name;
  }
  // A shared end point comes back exactly, so PtEqual tests on it hold.
  TPointF out;
  ASSERT_EQ(IntersectSegments({0.1f, 0.3f}, {33.3f, 77.7f}, out, {33.3f, 77.7f}, {90.1f, 0.7f}), 1);
  EXPECT_EQ(out, (TPointF{33.3f, 77.7f}));

  EXPECT_EQ(SegBoxesOverlap({0, 0}, {10, 10}, {10, 10}, {20, 30}), 1);  // touching corners
  EXPECT_EQ(SegBoxesOverlap({0, 0}, {10, 10}, {10.5f, 0}, {20, 30}), 0);
}

TEST(IntersectLines, SegmentAgainstCoefficientLine) {
  // The line y = 0 as 0·x + 1·y + 0; the segment ends on it.
  TPointF out = kUntouched;
  EXPECT_EQ(SegmentCrossesLine({30, 0}, {50, 40}, out, 0, 1, 0), 0);
  EXPECT_EQ(out, kUntouched);
  EXPECT_EQ(IntersectLineABC({30, 0}, {50, 40}, out, 0, 1, 0), 1);
  EXPECT_EQ(out, (TPointF{30, 0}));
  EXPECT_EQ(SegmentCrossesLine({30, -20}, {50, 20}, out, 0, 1, 0), 1);
  ExpectPt(out, {40, 0});
}

// A zigzag between y = -10 and y = 10 whose segments each cross y = 0.
Pts Zigzag(int teeth) {
  Pts p;
  for (int i = 0; i <= teeth; ++i) p.push_back({10.0f * i, i % 2 ? 10.0f : -10.0f});
  return p;
}

TEST(IntersectPolylines, FirstCrossingFollowsTheOrderOfTheFirstPolyline) {
  // p's first segment is crossed only by q's last segment, p's second only by q's first.
  Pts p{{0, 0}, {100, 0}, {100, 100}};
  Pts q{{150, 50}, {90, 50}, {50, -50}};
  TPointF out = kUntouched;
  ASSERT_EQ(FirstCrossingPoint(out, p, q), 1);
  ExpectPt(out, {70, 0});
  EXPECT_EQ(PolylinesIntersect(p, q), 1);
  Pts far{{0, 500}, {100, 500}};
  EXPECT_EQ(FirstCrossingPoint(out, p, far), 0);
  EXPECT_EQ(PolylinesIntersect(p, far), 0);
  EXPECT_EQ(PolylinesIntersect(p, Pts{{1, 1}}), 0);
}

TEST(IntersectPolylines, CrossingsAtThePolylineEndsDoNotCount) {
  Pts poly{{0, 0}, {100, 0}, {100, 100}};
  struct Row {
    const char* name;
    TPointF a, b;
    int want;
  } rows[] = {
      {"ends on the first point", {-50, 50}, {0, 0}, 0},
      {"ends on the last point", {150, 150}, {100, 100}, 0},
      {"ends on a middle vertex", {150, -50}, {100, 0}, 1},
      {"crosses the first segment", {50, -50}, {50, 50}, 1},
      {"misses", {200, 0}, {300, 0}, 0},
  };
  for (const Row& r : rows) EXPECT_EQ(SegmentCrossesPolyline(r.a, r.b, poly), r.want) << r.name;

  // A polyline that starts on poly's first point and then runs clear does not cross it;
  // one that goes on through the second segment does.
  EXPECT_EQ(PolylineCrossesInside(Pts{{0, 0}, {-50, 50}}, poly), 0);
  EXPECT_EQ(PolylineCrossesInside(Pts{{0, 0}, {50, 50}, {150, 50}}, poly), 1);
}

TEST(IntersectPolylines, CrossingsWithALine) {
  // Every segment of a zigzag crosses y = 0: 40 crossings, more than any fixed room.
  Pts zig = Zigzag(40);
  Pts out{{1, 2}};
  PolylineLineCrossings(zig, 0, 1, 0, out);
  ASSERT_EQ(out.size(), 41u);
  EXPECT_EQ(out[0], (TPointF{1, 2}));  // appended after what was there
  for (std::size_t k = 1; k < out.size(); ++k) ExpectPt(out[k], {10.0f * k - 5, 0});

  // Touching the line at a vertex is no strict crossing on either segment.
  Pts touch{{0, 10}, {10, 0}, {20, 10}, {30, -10}};
  int index = -1;
  ExpectPt(FirstLineCrossing(index, 0, 1, 0, touch), {25, 0});
  EXPECT_EQ(index, 3);
  ExpectPt(LastLineCrossing(zig, index, 0, 1, 0), {395, 0});
  EXPECT_EQ(index, 40);

  Pts clear{{0, 10}, {10, 0}, {20, 10}};
  EXPECT_EQ(FirstLineCrossing(index, 0, 1, 0, clear), (TPointF{0, 0}));
  EXPECT_EQ(index, 3);
  EXPECT_EQ(LastLineCrossing(clear, index, 0, 1, 0), (TPointF{0, 0}));
  EXPECT_EQ(index, 0);
}

TEST(IntersectPolylines, BisectorCrossing) {
  ExpectPt(BisectorCrossing(Pts{{0, 0}, {30, 40}, {80, 40}, {100, 0}}), {50, 40});
  // A path weaving across its chord bisector x = 50 some thirty times: the first crossing.
  Pts weave{{0, 0}};
  for (int k = 1; k <= 30; ++k) weave.push_back({k % 2 ? 60.0f : 40.0f, 10.0f * k});
  weave.push_back({100, 0});
  ExpectPt(BisectorCrossing(weave), {50, 50.0f / 6});

  // Through a vertex on the bisector there is no strict crossing: the path's middle stands in.
  ExpectPt(BisectorCrossing(Pts{{0, 0}, {50, 50}, {100, 0}}), {50, 50});
  // A closed polyline has no chord: also the middle of the path.
  ExpectPt(BisectorCrossing(Pts{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}), {100, 100});
  ExpectPt(BisectorCrossing(Pts{{7, 7}, {7, 7}}), {7, 7});
  EXPECT_EQ(BisectorCrossing(Pts{}), (TPointF{0, 0}));
}

TEST(IntersectCut, TrimStartSnapsToANearVertex) {
  struct Row {
    const char* name;
    Pts moving;
    float cutX;  // the fixed polyline is the vertical line x = cutX
    Pts want;
  } rows[] = {
      {"30 from the next vertex: replaces it", {{0, 0}, {100, 0}, {200, 0}}, 70,
       {{70, 0}, {200, 0}}},
      {"60 from the next vertex: keeps it", {{0, 0}, {100, 0}, {200, 0}}, 40,
       {{40, 0}, {100, 0}, {200, 0}}},
      {"exactly 50 from the next vertex: replaces it", {{0, 0}, {100, 0}, {200, 0}}, 50,
       {{50, 0}, {200, 0}}},
      {"51 from the next vertex: keeps it", {{0, 0}, {100, 0}, {200, 0}}, 49,
       {{49, 0}, {100, 0}, {200, 0}}},
      {"near the last point: keeps it", {{0, 0}, {100, 0}}, 80, {{80, 0}, {100, 0}}},
      {"no crossing: unchanged", {{0, 0}, {100, 0}}, 500, {{0, 0}, {100, 0}}},
  };
  for (Row& r : rows) {
    Pts fixed{{r.cutX, -100}, {r.cutX, 100}};
    TrimStartAtCrossing(fixed, r.moving);
    ASSERT_EQ(r.moving.size(), r.want.size()) << r.name;
    for (std::size_t i = 0; i < r.want.size(); ++i) ExpectPt(r.moving[i], r.want[i], r.name);
  }
}

TEST(IntersectCut, SplitInsertsTheTailAfterTheNode) {
  TPolyline* after = NewPolyline(Pts{{9, 9}, {9, 19}});
  TPolyline* node = NewPolyline(Pts{{0, 0}, {100, 0}, {200, 0}, {300, 0}});
  node->next = after;
  const Pts cutter{{150, -50}, {150, 50}};
  Pts callers = cutter;
  ASSERT_EQ(SplitPolylineAtCrossing(node, callers), 1);
  EXPECT_EQ(callers, cutter);  // the caller's cutter is not lengthened
  ASSERT_EQ(node->count(), 3);
  ExpectPt(node->points[2], {150, 0});
  ExpectPt(node->points[1], {100, 0});
  TPolyline* tail = node->next;
  ASSERT_NE(tail, nullptr);
  ASSERT_EQ(tail->count(), 3);
  ExpectPt(tail->points[0], {150, 0});
  ExpectPt(tail->points[2], {300, 0});
  EXPECT_EQ(tail->next, after);
  FreeChain(node);
}

TEST(IntersectCut, SplitReachAndIgnoredEnds) {
  const Pts line{{0, 0}, {100, 0}, {200, 0}};
  struct Row {
    const char* name;
    Pts cutter;
    int want;
  } rows[] = {
      {"start 2 short still cuts", {{150, 2}, {150, 50}}, 1},
      {"two-point cutter: end 2 short does not", {{150, 50}, {150, 2}}, 0},
      {"longer cutter: end 2 short still cuts", {{100, 50}, {150, 50}, {150, 2}}, 1},
      {"start 5 short does not", {{150, 5}, {150, 50}}, 0},
      {"at the node's first point: ignored", {{0.005f, -50}, {0.005f, 50}}, 0},
      {"at the node's last point: ignored", {{199.995f, -50}, {199.995f, 50}}, 0},
      {"at a middle vertex: cuts", {{100, -50}, {100, 50}}, 1},
  };
  for (const Row& r : rows) {
    TPolyline* node = NewPolyline(line);
    EXPECT_EQ(SplitPolylineAtCrossing(node, r.cutter), r.want) << r.name;
    EXPECT_EQ(node->next != nullptr, r.want == 1) << r.name;
    if (r.want == 0) {
      EXPECT_EQ(node->points, line) << r.name;
    }
    FreeChain(node);
  }
  EXPECT_EQ(SplitPolylineAtCrossing(nullptr, line), 0);

  // Cut exactly at a vertex: the vertex is not repeated after the crossing.
  TPolyline* node = NewPolyline(line);
  ASSERT_EQ(SplitPolylineAtCrossing(node, Pts{{100, -50}, {100, 50}}), 1);
  EXPECT_EQ(node->points, (Pts{{0, 0}, {100, 0}}));
  EXPECT_EQ(node->next->points, (Pts{{100, 0}, {200, 0}}));
  FreeChain(node);
}

}  // namespace

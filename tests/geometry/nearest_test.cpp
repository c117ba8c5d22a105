#include "geometry/nearest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/chain.h"
#include "geometry/list.h"
#include "geometry/measures.h"

namespace {

constexpr float kTol = 1e-3f;

using Pts = std::vector<TPointF>;

void ExpectPt(TPointF got, TPointF want, const char* what = "") {
  EXPECT_NEAR(got.x, want.x, kTol) << what;
  EXPECT_NEAR(got.y, want.y, kTol) << what;
}

void ExpectPts(const Pts& got, const Pts& want, const char* what = "") {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) ExpectPt(got[i], want[i], what);
}

std::vector<TVertex> Vertices(const Pts& pts) {
  std::vector<TVertex> v;
  for (TPointF p : pts) v.push_back(MakeVertex(p));
  return v;
}

// An L: 100 along x, then 100 up.
const Pts kEll{{0, 0}, {100, 0}, {100, 100}};

TEST(NearestPoint, NearestVertex) {
  std::vector<TVertex> v = Vertices({{0, 0}, {10, 0}, {20, 0}});
  EXPECT_EQ(NearestVertexIndex(v, {15, 3}), 1);  // equal distances: the first wins
  EXPECT_EQ(NearestVertexIndex(v, {19, 0}), 2);
  EXPECT_EQ(NearestVertexIndex({}, {1, 1}), 0);
  EXPECT_EQ(NearestVertexIndexChecked(v, {19, 0}), 2);
  EXPECT_EQ(NearestVertexIndexChecked({}, {1, 1}), -1);
}

TEST(NearestPoint, SignedIndexOfTheNearestPoint) {
  struct Row {
    const char* name;
    TPointF p;
    int want;
    TPointF at;
  } rows[] = {
      {"foot at a vertex beats the vertex", {100, -50}, 1, {100, 0}},
      {"foot inside the second segment", {130, 50}, 2, {100, 50}},
      {"outer corner: the vertex", {150, -50}, -1, {100, 0}},
      {"before the start: vertex 0", {-30, -40}, 0, {0, 0}},
  };
  for (const Row& r : rows) {
    TPointF p = r.p;
    EXPECT_EQ(NearestOnPolyline(p, kEll), r.want) << r.name;
    ExpectPt(p, r.at, r.name);
  }
  TPointF p{5, 5};
  EXPECT_EQ(NearestOnPolyline(p, Pts{}), 0);
  EXPECT_EQ(p, (TPointF{5, 5}));
}

TEST(NearestPoint, ArcLengthDemandsAClearImprovement) {
  Pts line{{0, 0}, {100, 0}};
  // The foot is 0.005 nearer than the end vertex: the vertex, tried first, stays.
  TPointF p{99.995f, 0};
  EXPECT_FLOAT_EQ(ArcLengthAtNearest(p, line), 100);
  EXPECT_EQ(p, (TPointF{100, 0}));
  // NearestOnPolyline takes the foot.
  p = {99.995f, 0};
  EXPECT_EQ(NearestOnPolyline(p, line), 1);
  EXPECT_NEAR(p.x, 99.995f, 1e-4f);

  p = {130, 50};
  EXPECT_NEAR(ArcLengthAtNearest(p, kEll), 150, kTol);
  ExpectPt(p, {100, 50});
  p = {1, 2};
  EXPECT_EQ(ArcLengthAtNearest(p, Pts{}), 0);
}

TEST(NearestPoint, PerpendicularFootAndEnds) {
  const Pts line{{0, 0}, {100, 0}, {200, 0}};
  int side = -1;
  TPointF a, b;
  // Common case: b the nearest point, a the point itself.
  EXPECT_NEAR(PerpendicularFoot(line, side, {50, 30}, a, b), 50, kTol);
  EXPECT_EQ(side, 1);
  ExpectPt(a, {50, 30});
  ExpectPt(b, {50, 0});
  PerpendicularFoot(line, side, {150, -30}, a, b);
  EXPECT_EQ(side, 0);

  // Past the last point on the left, 50 from it: a is the last point, b lies 50 square to
  // the last segment on the same side.
  EXPECT_NEAR(PerpendicularFoot(line, side, {230, 40}, a, b), 200, kTol);
  EXPECT_EQ(side, 1);
  ExpectPt(a, {200, 0});
  ExpectPt(b, {200, 50});
  // Before the first point on the right: b is the first point, a lies 50 square to it.
  EXPECT_NEAR(PerpendicularFoot(line, side, {-30, -40}, a, b), 0, kTol);
  EXPECT_EQ(side, 0);
  ExpectPt(a, {0, -50});
  ExpectPt(b, {0, 0});

  EXPECT_EQ(PerpendicularFoot(Pts{}, side, {3, 4}, a, b), 0);
  EXPECT_EQ(a, (TPointF{3, 4}));
}

TEST(NearestLength, PointAtLength) {
  // The L with a repeated vertex: a null segment counts as reached at its start.
  const Pts ell{{0, 0}, {100, 0}, {100, 0}, {100, 100}};
  struct Row {
    float length;
    TPointF at;
    int index;
  } rows[] = {
      {100, {100, 0}, 1},   // exactly the first segment: its end, index 1
      {0, {0, 0}, 1},
      {-20, {-20, 0}, 1},   // extrapolated back along the first segment
      {150, {100, 50}, 3},
      {250, {100, 100}, 3}, // beyond the end
      {NAN, {0, 0}, 1},
      {-INFINITY, {0, 0}, 1},
  };
  for (const Row& r : rows) {
    int index = -9;
    TPointF p = PointAtLength(ell, r.length, index);
    ExpectPt(p, r.at);
    EXPECT_EQ(index, r.index) << r.length;
  }
  int index = -9;
  EXPECT_EQ(PointAtLength(ell, 0, index), (TPointF{0, 0}));  // exact, not within rounding
  EXPECT_EQ(PointAtLength(Pts{{4, 4}}, 10, index), (TPointF{4, 4}));
  EXPECT_EQ(index, 0);
  EXPECT_EQ(PointAtLength(Pts{}, 10, index), (TPointF{0, 0}));
}

TEST(NearestLength, FromEitherEnd) {
  RotationSaver saver;
  const Pts path{{0, 0}, {0, 100}, {100, 100}};
  TPointF out;
  EXPECT_EQ(PointAtLengthFrom(out, path, 0, 150), 2);
  ExpectPt(out, {50, 100});
  EXPECT_NEAR(CurrentRotation().cos, 1, 1e-6f);  // set to the segment found
  EXPECT_NEAR(CurrentRotation().sin, 0, 1e-6f);
  EXPECT_EQ(PointAtLengthFrom(out, path, 0, 50), 1);
  ExpectPt(out, {0, 50});
  EXPECT_NEAR(CurrentRotation().sin, 1, 1e-6f);
  EXPECT_EQ(PointAtLengthFrom(out, path, 0, 999), 2);
  EXPECT_EQ(out, (TPointF{100, 100}));

  EXPECT_EQ(PointAtLengthFrom(out, path, 1, 30), 2);
  ExpectPt(out, {70, 100});
  EXPECT_EQ(PointAtLengthFrom(out, path, 1, 130), 1);
  ExpectPt(out, {0, 70});
  EXPECT_EQ(PointAtLengthFrom(out, path, 1, 999), 1);
  EXPECT_EQ(out, (TPointF{0, 0}));

  out = {7, 7};
  EXPECT_EQ(PointAtLengthFrom(out, Pts{}, 0, 5), 0);
  EXPECT_EQ(out, (TPointF{7, 7}));
}

TEST(NearestLength, MidPointBeyondAndMatch) {
  int index = -1;
  // Half of 200 is reached exactly at the corner, but the rule is "exceeds": segment 2.
  ExpectPt(MidLengthPoint(kEll, index), {100, 0});
  EXPECT_EQ(index, 2);
  ExpectPt(MidLengthPoint(Pts{{0, 0}, {0, 60}}, index), {0, 30});
  EXPECT_EQ(MidLengthPoint(Pts{{5, 5}, {5, 5}}, index), (TPointF{0, 0}));

  ExpectPt(PointBeyond({100, 0}, {0, 0}, 50), {150, 0});
  ExpectPt(PointBeyond({100, 0}, {0, 0}, -50), {50, 0});
  EXPECT_EQ(PointBeyond({3, 3}, {3, 3}, 50), (TPointF{3, 3}));

  TPointF b1{0, 10};
  MatchSegmentLength({0, 0}, {30, 40}, b1, {0, 0});
  ExpectPt(b1, {0, 50});
  b1 = {2, 2};
  MatchSegmentLength({0, 0}, {30, 40}, b1, {2, 2});  // no direction: unchanged, no NaN
  EXPECT_EQ(b1, (TPointF{2, 2}));
}

TEST(NearestStretch, SubPolyline) {
  const Pts path{{0, 0}, {200, 0}, {200, 200}};
  Pts a, b;
  EXPECT_EQ(SubPolyline(100, 300, a, path), 3);
  ExpectPts(a, {{100, 0}, {200, 0}, {200, 100}});
  EXPECT_EQ(SubPolyline(300, 100, b, path), 3);
  EXPECT_EQ(a, b);
  // An end on a vertex takes the vertex once.
  EXPECT_EQ(SubPolyline(0, 200, a, path), 2);
  ExpectPts(a, {{0, 0}, {200, 0}});
  a = {{9, 9}};
  EXPECT_EQ(SubPolyline(0, 10, a, Pts{{1, 1}}), 0);
  EXPECT_TRUE(a.empty());
}

TEST(NearestStretch, SplitByFractionsAlwaysGivesThreeNodes) {
  const Pts line{{0, 0}, {400, 0}};
  TPolyline* chain = SplitByFractions(line, 0, 0.25f, 0.5f, 1);
  ASSERT_EQ(ListLength(chain), 3u);
  ExpectPts(chain->points, {{0, 0}, {100, 0}});
  ExpectPts(chain->next->points, {{100, 0}, {200, 0}});
  ExpectPts(chain->next->next->points, {{200, 0}, {400, 0}});
  FreeChain(chain);

  chain = SplitByFractions(line, 0.25f, 0.25f, 1, 1);
  ASSERT_EQ(ListLength(chain), 3u);
  EXPECT_EQ(chain->count(), 0);
  ExpectPts(chain->next->points, {{100, 0}, {400, 0}});
  EXPECT_EQ(chain->next->next->count(), 0);
  FreeChain(chain);
}

TEST(NearestStretch, ExtendAndTrimEnds) {
  struct Row {
    const char* name;
    float start, end;
    Pts want;
  } rows[] = {
      {"trim 50 from the start", -50, 0, {{50, 0}, {100, 0}, {100, 100}}},
      {"extend 50 at the start", 50, 0, {{-50, 0}, {0, 0}, {100, 0}, {100, 100}}},
      {"extend the end, trim the start to a vertex", -100, 30, {{100, 0}, {100, 100}, {100, 130}}},
      {"trim 150 from the end", 0, -150, {{0, 0}, {50, 0}}},
      {"cut longer than the line", -500, 0, {{100, 100}}},
      {"both cuts meet", -120, -120, {{100, 20}}},
  };
  for (const Row& r : rows) {
    Pts p = kEll;
    ExtendTrimEnds(p, r.start, r.end);
    ExpectPts(p, r.want, r.name);
  }
  Pts one{{5, 5}};
  ExtendTrimEnds(one, 100, 100);
  EXPECT_EQ(one, (Pts{{5, 5}}));
  // A null end segment gives no direction: nothing is added there.
  Pts stutter{{0, 0}, {0, 0}, {100, 0}};
  ExtendTrimEnds(stutter, 50, 0);
  EXPECT_EQ(stutter, (Pts{{0, 0}, {0, 0}, {100, 0}}));
}

TEST(NearestStretch, VertexInsertIndex) {
  const std::vector<TVertex> open = Vertices({{0, 0}, {100, 0}, {200, 0}, {300, 0}});
  const std::vector<TVertex> square = Vertices({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
  struct Row {
    const char* name;
    const std::vector<TVertex>* v;
    TPointF p;
    int want;
  } rows[] = {
      {"after a middle vertex", &open, {150, 10}, 2},
      {"before a middle vertex", &open, {90, 5}, 1},
      {"past the last of an open line", &open, {310, 0}, 3},
      {"before the first of an open line", &open, {-10, 0}, 1},
      {"closed: on the last segment near the seam", &square, {-5, 10}, 4},
      {"closed: on the first segment near the seam", &square, {10, -5}, 1},
  };
  for (const Row& r : rows) EXPECT_EQ(VertexInsertIndex(*r.v, r.p), r.want) << r.name;
  EXPECT_EQ(VertexInsertIndex({}, {1, 1}), 0);
}

TEST(NearestStretch, SubVertexArray) {
  std::vector<TVertex> v = Vertices({{0, 0}, {100, 0}, {200, 0}, {300, 0}});
  v[1].flags = 7;
  v[2].flags = kVertexCorner | 3;
  std::vector<TVertex> out, swapped;
  ASSERT_EQ(SubVertexArray(v, out, {150, 0}, {250, 0}), 3);
  EXPECT_EQ(out[0], (TVertex{150, 0, 0}));
  EXPECT_EQ(out[1], v[2]);  // inner vertices keep their flag words
  EXPECT_EQ(out[2], (TVertex{250, 0, 0}));
  EXPECT_EQ(SubVertexArray(v, swapped, {250, 0}, {150, 0}), 3);
  EXPECT_EQ(swapped, out);
  // Both points in one segment, given in reverse.
  ASSERT_EQ(SubVertexArray(v, out, {180, 0}, {120, 0}), 2);
  EXPECT_EQ(out[0], (TVertex{120, 0, 0}));
  EXPECT_EQ(out[1], (TVertex{180, 0, 0}));
  // Starting on a vertex: the copy starts at that vertex.
  ASSERT_EQ(SubVertexArray(v, out, {100, 0}, {250, 0}), 3);
  EXPECT_EQ(out[0], (TVertex{100, 0, 0}));
  EXPECT_EQ(SubVertexArray(v, out, {100, 0}, {100, 0}), 0);
  EXPECT_TRUE(out.empty());
}

TEST(NearestWalk, ResamplePolyline) {
  RotationSaver saver;
  Pts out;
  std::vector<float> angles;
  int n = 2;
  EXPECT_NEAR(ResamplePolyline(kEll, out, angles, n), 200, kTol);
  EXPECT_EQ(out, (Pts{{0, 0}, {100, 100}}));
  n = 5;
  EXPECT_NEAR(ResamplePolyline(kEll, out, angles, n), 50, kTol);
  ExpectPts(out, {{0, 0}, {50, 0}, {100, 0}, {100, 50}, {100, 100}});
  ASSERT_EQ(angles.size(), 5u);
  for (int k : {0, 1, 2}) EXPECT_NEAR(angles[k], 0, 1e-6f);
  for (int k : {3, 4}) EXPECT_NEAR(angles[k], kPi / 2, 1e-6f);
  EXPECT_NEAR(CurrentRotation().sin, 1, 1e-6f);

  n = 1;
  EXPECT_EQ(ResamplePolyline(kEll, out, angles, n), 0);
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(out.empty());
}

TEST(NearestWalk, PointRowSpacesByChord) {
  const Pts line{{0, 0}, {500, 0}};
  Pts out{{1, 1}};
  EXPECT_EQ(PointRow(out, line, 100, 0), 0);
  EXPECT_TRUE(out.empty());
  EXPECT_NEAR(PointRow(out, line, 101, 0), 96, kTol);
  ExpectPts(out, {{0, 0}, {101, 0}, {202, 0}, {303, 0}, {404, 0}, {500, 0}});

  // Around a corner the spacing is the straight-line distance, not the path length.
  const Pts bent{{0, 0}, {300, 0}, {300, 300}};
  float left = PointRow(out, bent, 200, 0);
  ASSERT_EQ(out.size(), 4u);
  ExpectPt(out[1], {200, 0});
  ExpectPt(out[2], {300, std::sqrt(30000.0f)});
  EXPECT_NEAR(Distance(out[1], out[2]), 200, kTol);
  ExpectPt(out[3], {300, 300});
  EXPECT_NEAR(left, 300 - std::sqrt(30000.0f), kTol);

  // Pairs: each row point followed by the point 30 further along; the end closes the row.
  PointRow(out, line, 200, 30);
  ExpectPts(out, {{0, 0}, {30, 0}, {200, 0}, {230, 0}, {400, 0}, {430, 0}, {500, 0}});
}

TEST(NearestWalk, DashPolyline) {
  // 1000 long with a corner: boundaries at 300, 500 and 800; the gap after 800 ends at the
  // end and is still kept as the final node.
  const Pts path{{0, 0}, {200, 0}, {200, 800}};
  TPolyline* dashes = DashPolyline(path, 300, 200);
  ASSERT_EQ(ListLength(dashes), 3u);
  ExpectPts(dashes->points, {{0, 0}, {200, 0}, {200, 100}});
  ExpectPts(dashes->next->points, {{200, 300}, {200, 600}});
  ExpectPts(dashes->next->next->points, {{200, 600}, {200, 800}});
  FreeChain(dashes);

  // Boundaries exactly on interior vertices, at the end of a dash and at the end of a
  // gap: the vertex is not repeated in the dash it ends or starts.
  dashes = DashPolyline(Pts{{0, 0}, {300, 0}, {500, 0}, {800, 0}}, 300, 200);
  ASSERT_EQ(ListLength(dashes), 2u);
  ExpectPts(dashes->points, {{0, 0}, {300, 0}});
  ExpectPts(dashes->next->points, {{500, 0}, {800, 0}});
  FreeChain(dashes);
  dashes = DashPolyline(Pts{{0, 0}, {300, 0}, {300, 400}}, 300, 200);
  ASSERT_EQ(ListLength(dashes), 2u);
  ExpectPts(dashes->points, {{0, 0}, {300, 0}});
  ExpectPts(dashes->next->points, {{300, 200}, {300, 400}});
  FreeChain(dashes);

  // A dash that ends exactly at the end leaves no empty node behind it.
  dashes = DashPolyline(Pts{{0, 0}, {300, 0}}, 300, 200);
  ASSERT_EQ(ListLength(dashes), 1u);
  FreeChain(dashes);

  EXPECT_EQ(DashPolyline(Pts{{1, 1}}, 10, 10), nullptr);
  // Dashes of no length, or too fine to cut, keep the line whole.
  for (float dash : {0.0f, -5.0f, NAN, 1e-6f}) {
    dashes = DashPolyline(path, dash, 1e-6f);
    ASSERT_EQ(ListLength(dashes), 1u) << dash;
    EXPECT_EQ(dashes->points, path);
    FreeChain(dashes);
  }
}

}  // namespace

#include "geometry/transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "geometry/chain.h"
#include "geometry/measures.h"

namespace {

constexpr float kTol = 1e-3f;

void ExpectNear(TPointF got, TPointF want, const char* what = "") {
  EXPECT_NEAR(got.x, want.x, kTol) << what;
  EXPECT_NEAR(got.y, want.y, kTol) << what;
}

TEST(TransformRotation, ZeroAngleKeepsEarlierRotation) {
  RotationSaver saver;
  TPointF v{10, 0};
  SetRotation(v, kPi / 2);
  ExpectNear(v, {0, 10});
  TPointF untouched{3, 4};
  SetRotation(untouched, 0);
  EXPECT_EQ(untouched, (TPointF{3, 4}));
  std::vector<TPointF> pts{{2, 1}};
  RotatePoints({1, 1}, pts);
  ExpectNear(pts[0], {1, 2});

  TVertex vx{0, 5, 0x10007};
  SetRotationOnVertex(vx, kPi);
  EXPECT_NEAR(vx.x, 0, kTol);
  EXPECT_NEAR(vx.y, -5, kTol);
  EXPECT_EQ(vx.flags, 0x10007u);
}

TEST(TransformRotation, ChainAndSegmentAlwaysStoreTheAngle) {
  RotationSaver saver;
  TPointF v{1, 0};
  SetRotation(v, 1.0f);
  RotateChain(nullptr, {0, 0}, 0);
  EXPECT_EQ(CurrentRotation().cos, 1.0f);
  EXPECT_EQ(CurrentRotation().sin, 0.0f);

  EXPECT_NEAR(SetRotationToSegment({0, 0}, {0, 5}), kPi / 2, 1e-6);
  EXPECT_NEAR(CurrentRotation().sin, 1.0f, 1e-6);
  SetRotation(v, 1.0f);
  EXPECT_EQ(SetRotationToSegment({2, 2}, {2, 2}), 0.0f);  // null segment still resets
  EXPECT_EQ(CurrentRotation().cos, 1.0f);

  TPolyline* chain = NewPolyline({{2, 0}, {3, 0}});
  AppendToChain(chain, NewPolyline({{1, 1}}));
  RotateChain(chain, {1, 0}, kPi / 2);
  ExpectNear(chain->points[0], {1, 1});
  ExpectNear(chain->points[1], {1, 2});
  ExpectNear(chain->next->points[0], {0, 0});
  FreeChain(chain);
}

// Every family member applied to the same points: the TPointF, TVertex and chain forms agree
// with the rule, and vertex flag words stay.
TEST(TransformFamily, AllFormsFollowTheRule) {
  RotationSaver saver;
  const TPointF c{10, 20};
  const std::vector<TPointF> in{{13, 24}, {-2, 5}};
  struct Row {
    const char* name;
    std::function<void(std::vector<TPointF>&)> points;
    std::function<void(std::vector<TVertex>&)> vertices;  // empty when there is no form
    std::function<void(TPolyline*)> chain;
    std::vector<TPointF> want;
  };
  const std::vector<Row> rows = {
      {"move", [](auto& p) { MovePoints(p, 1, -2); }, [](auto& v) { MoveVertices(v, 1, -2); },
       [](TPolyline* ch) { MoveChain(ch, {1, -2}); }, {{14, 22}, {-1, 3}}},
      {"move back", nullptr, nullptr, [](TPolyline* ch) { MoveChainBack(ch, {1, -2}); },
       {{12, 26}, {-3, 7}}},
      {"rotate by current (quarter)", [&](auto& p) { RotatePoints(c, p); },
       [&](auto& v) { RotateVertices(c, v); }, nullptr, {{6, 23}, {25, 8}}},
      {"rotate 90", [&](auto& p) { RotatePoints90(c, p); },
       [&](auto& v) { RotateVertices90(c, v); }, nullptr, {{6, 23}, {25, 8}}},
      {"rotate 180", [&](auto& p) { RotatePoints180(c, p); }, nullptr, nullptr,
       {{7, 16}, {22, 35}}},
      {"mirror x", [&](auto& p) { MirrorPoints(c, p, 0); },
       [&](auto& v) { MirrorVertices(c, v, 0); }, [&](TPolyline* ch) { MirrorChainX(c, ch); },
       {{7, 24}, {22, 5}}},
      {"mirror y", [&](auto& p) { MirrorPoints(c, p, 1); },
       [&](auto& v) { MirrorVertices(c, v, 1); }, [&](TPolyline* ch) { MirrorChainY(ch, c); },
       {{13, 16}, {-2, 35}}},
      {"scale", [&](auto& p) { ScalePoints(c, {2, -1}, p); },
       [&](auto& v) { ScaleVertices(c, {2, -1}, v); },
       [&](TPolyline* ch) { ScaleChain(c, {2, -1}, ch); }, {{16, 16}, {-14, 35}}},
      {"scale to", nullptr, nullptr, [&](TPolyline* ch) { ScaleChainTo(ch, c, {2, 3}, 100, 200); },
       {{106, 212}, {76, 155}}},
      {"reverse", [](auto& p) { ReversePoints(p); }, [](auto& v) { ReverseVertices(v); }, nullptr,
       {{-2, 5}, {13, 24}}},
  };
  for (const Row& row : rows) {
    CurrentRotation() = {0, 1};  // a quarter turn for the rotate-by-current row
    if (row.points) {
      std::vector<TPointF> p = in;
      row.points(p);
      for (std::size_t i = 0; i < p.size(); ++i) ExpectNear(p[i], row.want[i], row.name);
    }
    if (row.vertices) {
      std::vector<TVertex> v{MakeVertex(in[0], 0x10000), MakeVertex(in[1], 7)};
      row.vertices(v);
      for (std::size_t i = 0; i < v.size(); ++i) ExpectNear(v[i].Pt(), row.want[i], row.name);
      const bool reversed = std::string(row.name) == "reverse";
      EXPECT_EQ(v[0].flags, reversed ? 7u : 0x10000u) << row.name;
      EXPECT_EQ(v[1].flags, reversed ? 0x10000u : 7u) << row.name;
    }
    if (row.chain) {
      // Two nodes, so the chain form must walk past the first.
      TPolyline* ch = NewPolyline({in[0]});
      AppendToChain(ch, NewPolyline({in[1]}));
      row.chain(ch);
      ExpectNear(ch->points[0], row.want[0], row.name);
      ExpectNear(ch->next->points[0], row.want[1], row.name);
      FreeChain(ch);
    }
  }
}

TEST(TransformFamily, EmptyRangesAndChainsAreLeftAlone) {
  std::vector<TPointF> none;
  ReversePoints(none);
  RotatePoints90({0, 0}, none);
  MoveChain(nullptr, {1, 1});
  MirrorChainLine({0, 0}, {1, 1}, nullptr);
  EXPECT_TRUE(none.empty());
}

TEST(TransformMirror, AboutALine) {
  RotationSaver saver;
  // The diagonal y = x swaps coordinates; the rotation is left at the angle of b -> a.
  std::vector<TVertex> v{{3, 1, 0x10003}, {-4, 2, 0}};
  MirrorVerticesLine(v, {10, 10}, {0, 0});
  ExpectNear(v[0].Pt(), {1, 3});
  ExpectNear(v[1].Pt(), {2, -4});
  EXPECT_EQ(v[0].flags, 0x10003u);
  EXPECT_NEAR(CurrentRotation().cos, std::cos(kPi / 4), 1e-6);
  EXPECT_NEAR(CurrentRotation().sin, std::sin(kPi / 4), 1e-6);

  // A vertical line x = 5, given bottom to top.
  TPolyline* ch = NewPolyline({{7, 1}, {0, 9}});
  MirrorChainLine({5, 100}, {5, 0}, ch);
  ExpectNear(ch->points[0], {3, 1});
  ExpectNear(ch->points[1], {10, 9});
  FreeChain(ch);

  std::vector<TPointF> p{{5, 30}};
  MirrorPoints({0, 100}, p, 1);
  EXPECT_EQ(p[0], (TPointF{5, 170}));
}

// Points on the mirror line keep their exact coordinates, at the sizes patterns are drawn
// at (the two turns alone round them by a unit in the last place), so a mirrored copy meets
// its original there; a point off the line is mirrored.
TEST(TransformMirror, PointsOnTheLineStayExactly) {
  RotationSaver saver;
  for (const float times : {1.0f, 1.5f, 3.0f, 6.0f, 40.0f}) {
    SCOPED_TRACE(times);
    const TPointF a{3900.4f * times, 1000.3f * times}, b{4100.7f * times, 4800.1f * times};
    std::vector<TVertex> v;
    for (const float t : {0.0f, 0.25f, 0.5f, 1.0f}) v.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), 0});
    v.push_back({a.x + 1000, a.y});
    const std::vector<TVertex> before = v;
    MirrorVerticesLine(v, a, b);
    for (std::size_t i = 0; i + 1 < v.size(); ++i) EXPECT_EQ(v[i].Pt(), before[i].Pt()) << i;
    // (1000, 0) off a, mirrored: as far from the line on its other side, as far from a.
    const TPointF m = v.back().Pt();
    EXPECT_NEAR(Distance(m, a), 1000.0f, 0.01f * times);
    const float side = (b.x - a.x) * (m.y - a.y) - (b.y - a.y) * (m.x - a.x);
    const float was = (b.x - a.x) * (before.back().y - a.y) - (b.y - a.y) * (before.back().x - a.x);
    EXPECT_NEAR(side, -was, std::fabs(was) * 1e-4f);
  }
}

TEST(TransformFit, MapsTheCurveOntoTheChord) {
  RotationSaver saver;
  std::vector<TVertex> straight{{0, 0, 1}, {100, 0, 2}};
  FitVerticesToChord(straight, {10, 10}, {10, 210}, 0);
  ExpectNear(straight[0].Pt(), {10, 10});
  ExpectNear(straight[1].Pt(), {10, 210});
  EXPECT_EQ(straight[1].flags, 2u);
  EXPECT_NEAR(CurrentRotation().sin, -1.0f, 1e-6);  // left at the angle of b -> a

  // A bump above (0,0)-(100,0) mapped onto (0,0)-(0,50) with cross factor 2: the chord is
  // halved, the bump's height doubled, and it ends up on the left of the new chord.
  std::vector<TVertex> bump{{0, 0, 0}, {50, 10, 0}, {100, 0, 0}};
  FitVerticesToChord(bump, {0, 0}, {0, 50}, 2);
  ExpectNear(bump[1].Pt(), {-20, 25});
  ExpectNear(bump[2].Pt(), {0, 50});
}

TEST(TransformFit, CurvesWithoutAChordAreOnlyMoved) {
  RotationSaver saver;
  CurrentRotation() = {0, 1};
  std::vector<TVertex> closed{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}};
  FitVerticesToChord(closed, {100, 100}, {300, 100}, 0);
  ExpectNear(closed[0].Pt(), {100, 100});
  ExpectNear(closed[2].Pt(), {110, 110});
  ExpectNear(closed[3].Pt(), {100, 100});
  EXPECT_EQ(CurrentRotation().sin, 1.0f);
  for (const TVertex& v : closed) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));

  std::vector<TVertex> one{{5, 5, 9}};
  FitVerticesToChord(one, {1, 2}, {3, 4}, 0);
  EXPECT_EQ(one[0], (TVertex{1, 2, 9}));
  FitVerticesToChord({}, {1, 2}, {3, 4}, 0);
}

}  // namespace

#include "geometry/shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/intersect.h"
#include "geometry/measures.h"

namespace {

constexpr float kDeg = kPi / 180;

using Poly = std::vector<TPointF>;

// Closed axis-aligned square from (x, y), counter-clockwise unless cw.
Poly Square(float x, float y, float side, bool cw = false) {
  Poly p{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}};
  if (cw) std::reverse(p.begin(), p.end());
  return p;
}

void ExpectNear(TPointF got, TPointF want, float tol, const char* what = "") {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
}

void ExpectPolyNear(const Poly& got, const Poly& want, float tol) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, tol) << "point " << i;
    EXPECT_NEAR(got[i].y, want[i].y, tol) << "point " << i;
  }
}

TEST(Shapes, RayHitsPolyline) {
  Poly wall{{100, -500}, {100, 0}, {100, 500}};
  TPointF out;
  // The ray runs to twice the target: 60 reaches 120 and crosses the wall at x = 100.
  EXPECT_EQ(RayHitsPolyline({60, 10}, out, wall, {0, 0}), 2);
  ExpectNear(out, {100, 100.0f / 6}, 1e-3f);
  EXPECT_EQ(RayHitsPolyline({40, 0}, out, wall, {0, 0}), 3);
  EXPECT_EQ(out, (TPointF{40, 0}));
  Poly one{{5, 5}};
  EXPECT_EQ(RayHitsPolyline({40, 0}, out, one, {0, 0}), 1);
  EXPECT_EQ(out, (TPointF{40, 0}));

  RotationSaver keep;
  TPointF to{0, -100};
  Poly floor{{-500, -100}, {500, -100}};
  EXPECT_EQ(RotatedRayHit({0, 0}, to, 45 * kDeg, floor), 1);
  ExpectNear(to, {100, -100}, 1e-2f);
}

TEST(Shapes, MakeVNotchApexTowardThePoint) {
  RotationSaver keep;
  Poly sq = Square(0, 0, 1000);
  std::array<TPointF, 3> v;
  EXPECT_EQ(MakeVNotch({500, 100}, v, 90 * kDeg, 50, sq), 3);
  ExpectNear(v[0], {550, 0}, 1e-2f, "side 1");
  ExpectNear(v[1], {500, 50}, 1e-3f, "apex");
  ExpectNear(v[2], {450, 0}, 1e-2f, "side 2");

  // Depth 0: apex on the outline, both sides on the foot.
  MakeVNotch({500, 100}, v, 90 * kDeg, 0, sq);
  for (auto p : v) ExpectNear(p, {500, 0}, 1e-4f);
}

TEST(Shapes, MakeVNotchForAPointOnTheOutline) {
  RotationSaver keep;
  // Snapped and graded points lie on the outline or within rounding of it, on either side:
  // the notch still goes square into the outline, whatever its orientation.
  std::array<TPointF, 3> v;
  struct Row { const char* name; Poly outline; TPointF p; TPointF apex; } rows[] = {
      {"ccw, on", Square(0, 0, 1000), {500, 0}, {500, 50}},
      {"ccw, just outside", Square(0, 0, 1000), {500, -0.001f}, {500, 50}},
      {"cw, on", Square(0, 0, 1000, true), {500, 0}, {500, 50}},
      {"cw, right edge", Square(0, 0, 1000, true), {1000, 300}, {950, 300}},
      {"open line: left", {{0, 0}, {1000, 0}}, {500, 0}, {500, 50}},
      // A closed outline is entered square whichever side p lies on; an open line goes toward p.
      {"ccw, outside beyond rounding", Square(0, 0, 1000), {500, -0.02f}, {500, 50}},
      {"cw, far outside", Square(0, 0, 1000, true), {1030, 300}, {950, 300}},
      {"open line: toward p", {{0, 0}, {1000, 0}}, {500, -100}, {500, -50}},
  };
  for (const auto& r : rows) {
    MakeVNotch(r.p, v, 90 * kDeg, 50, r.outline);
    ExpectNear(v[1], r.apex, 1e-2f, r.name);
    EXPECT_GT(Distance(v[0], v[2]), 90) << r.name;  // a real V, not collapsed
    for (auto p : v) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << r.name;
  }
}

TEST(Shapes, InsertVNotch) {
  RotationSaver keep;
  Poly sq = Square(0, 0, 1000);
  InsertVNotch({500, 100}, 90 * kDeg, 50, sq);
  ExpectPolyNear(sq, {{0, 0}, {450, 0}, {500, 50}, {550, 0}, {1000, 0}, {1000, 1000}, {0, 1000},
                      {0, 0}},
                 1e-2f);

  // A ray that misses (the opening is so wide that the sides end short of the outline).
  Poly kept = Square(0, 0, 1000);
  InsertVNotch({500, 100}, 170 * kDeg, 50, kept);
  EXPECT_EQ(kept, Square(0, 0, 1000));

  // The notch swallows the seam: the outline restarts at the apex.
  Poly seam{{500, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}, {500, 0}};
  InsertVNotch({500, 100}, 90 * kDeg, 50, seam);
  ExpectPolyNear(seam, {{500, 50}, {550, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0},
                        {450, 0}, {500, 50}},
                 1e-2f);
}

TEST(Shapes, SpliceVNotchOrdersTheHits) {
  const Poly base{{0, 0}, {1000, 0}, {1000, 500}};
  const Poly want{{0, 0}, {400, 0}, {500, -50}, {600, 0}, {1000, 0}, {1000, 500}};
  // Both hits on segment 1, given either way round.
  for (bool swapped : {false, true}) {
    Poly p = base;
    TPointF s1{600, 0}, s2{400, 0};
    if (swapped) std::swap(s1, s2);
    SpliceVNotch({500, -50}, 1, 1, p, s1, s2);
    EXPECT_EQ(p, want) << swapped;
  }
  // Hits on different segments, the later given second.
  Poly p = base;
  SpliceVNotch({1100, -100}, 1, 2, p, {900, 0}, {1000, 200});
  EXPECT_EQ(p, (Poly{{0, 0}, {900, 0}, {1100, -100}, {1000, 200}, {1000, 500}}));
  // Indexes that name no segment leave the polyline alone.
  for (auto [i1, i2] : {std::pair{0, 1}, std::pair{1, 3}}) {
    Poly q = base;
    SpliceVNotch({500, -50}, i1, i2, q, {600, 0}, {400, 0});
    EXPECT_EQ(q, base);
  }
}

TEST(Shapes, SlotOutline) {
  RotationSaver keep;
  const Poly line{{0, 0}, {1000, 0}};
  struct Row { const char* name; float inner, width; int oneSided; Poly want; } rows[] = {
      {"one-sided right", 100, 200, 1,
       {{0, -100}, {1000, -100}, {1000, -300}, {0, -300}, {0, -100}}},
      {"one-sided left", -100, -200, 1,
       {{0, 100}, {1000, 100}, {1000, 300}, {0, 300}, {0, 100}}},
      {"centred", 0, 200, 0, {{0, 100}, {1000, 100}, {1000, -100}, {0, -100}, {0, 100}}},
  };
  for (const auto& r : rows) {
    Poly p = line;
    SlotOutline(p, r.inner, r.width, 0, r.oneSided, 0);
    SCOPED_TRACE(r.name);
    ExpectPolyNear(p, r.want, 1e-3f);
  }

  // Notched: a V cut into the outer side at the middle, its apex 100 beyond it.
  Poly p = line;
  SlotOutline(p, 100, 200, 90 * kDeg, 1, 1);
  ASSERT_EQ(p.size(), 8u);
  EXPECT_EQ(p.front(), p.back());
  ExpectNear(p[4], {500, -400}, 1e-2f, "apex");
  ExpectNear(p[3], {600, -300}, 1e-2f);
  ExpectNear(p[5], {400, -300}, 1e-2f);

  Poly single{{5, 5}};
  SlotOutline(single, 100, 200, 0, 1, 1);
  EXPECT_EQ(single, (Poly{{5, 5}}));
}

TEST(Shapes, Ticks) {
  TPointF out, left, right;
  EXPECT_EQ(TickEnd({0, 0}, {100, 0}, {50, 0}, 100, out), 1);
  EXPECT_EQ(out, (TPointF{50, -50}));  // right of a -> b
  EXPECT_EQ(TickEnd({0, 0}, {0, 0}, {50, 0}, 100, out), 0);
  EXPECT_EQ(out, (TPointF{50, 0}));

  EXPECT_EQ(PerpTick({50, 0}, {0, 0}, {100, 0}, 100, left, right), 1);
  EXPECT_EQ(left, (TPointF{50, 50}));
  EXPECT_EQ(right, (TPointF{50, -50}));
  EXPECT_EQ(EndTick({0, 0}, {0, 200}, 40, left, right), 1);
  ExpectNear(left, {-20, 200}, 1e-4f);
  ExpectNear(right, {20, 200}, 1e-4f);

  // Square to the segment the length falls on; a null segment there borrows its neighbour's
  // direction.
  const Poly ell{{0, 0}, {1000, 0}, {1000, 0}, {1000, 1000}};
  TPointF point, end;
  PerpTickAtLength(ell, 1500, 100, point, end);
  ExpectNear(point, {1000, 500}, 1e-3f);
  ExpectNear(end, {1100, 500}, 1e-3f);
  PerpTickAtLength(ell, 1000, -100, point, end);
  ExpectNear(point, {1000, 0}, 1e-3f);
  EXPECT_TRUE(std::isfinite(end.x) && std::isfinite(end.y));
  EXPECT_NEAR(Distance(point, end), 100, 1e-3);
}

TEST(Shapes, CutterTickAt) {
  const Poly line{{0, 0}, {400, 0}, {1000, 0}};
  TPointF foot, end;
  float length = 0;
  EXPECT_EQ(CutterTickAt({500, 300}, line, foot, end, length), 1);
  ExpectNear(foot, {500, 0}, 1e-3f);
  EXPECT_NEAR(length, 500, 1e-3);
  ExpectNear(end, {500, 250}, 1e-3f);
  EXPECT_EQ(CutterTickAt({100, -30}, line, foot, end, length), 0);
  EXPECT_NEAR(length, 100, 1e-3);
  ExpectNear(end, {100, -250}, 1e-3f);
  EXPECT_EQ(CutterTickAt({1, 1}, {}, foot, end, length), 0);
  EXPECT_EQ(length, 0);
}

TEST(Shapes, TicksAlongPolyline) {
  RotationSaver keep;
  const Poly line{{0, 0}, {1000, 0}};
  Poly out, ticks;
  EXPECT_NEAR(TicksAlongPolyline(line, out, 500, 5, ticks), 250, 1e-3);
  ASSERT_EQ(out.size(), 5u);
  ASSERT_EQ(ticks.size(), 5u);
  for (int k = 0; k < 5; ++k) {
    ExpectNear(out[k], {250.0f * k, 0}, 1e-2f);
    ExpectNear(ticks[k], {250.0f * k, -250}, 1e-2f);
  }
  EXPECT_EQ(TicksAlongPolyline(line, out, 500, 1, ticks), 0);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(ticks.empty());
}

TEST(Shapes, CornerConstructions) {
  ExpectNear(IsoscelesApex({0, 0}, {300, 700}, {0, 1000}), {300, 500}, 1e-3f);
  ExpectNear(IsoscelesApex({0, 0}, {300, 700}, {1000, 0}), {500, 700}, 1e-3f);
  EXPECT_EQ(ProjectOnBisector({10, 10}, {300, 700}, {10, 10}), (TPointF{10, 10}));

  TPointF out{-1, -1};
  EXPECT_EQ(ParallelogramCorner({0, 0}, {100, 100}, {100, 0}, out), 1);
  EXPECT_EQ(out, (TPointF{0, 100}));
  out = {-1, -1};
  EXPECT_EQ(ParallelogramCorner({0, 0}, {100, 100}, {50, 50}, out), 0);
  EXPECT_EQ(out, (TPointF{-1, -1}));

  EXPECT_EQ(TrapezoidCorner(out, {1000, 0}, {0, 0}, {200, 300}), 1);
  ExpectNear(out, {800, 300}, 1e-3f);
  EXPECT_EQ(TrapezoidCorner(out, {1000, 1000}, {0, 0}, {300, 300}), 0);  // on the base line
  EXPECT_EQ(TrapezoidCorner(out, {0, 0}, {0, 0}, {300, 300}), 0);        // no base
  // The top point above the middle is its own reflection.
  EXPECT_EQ(TrapezoidCorner(out, {1000, 0}, {0, 0}, {500, 300}), 1);
  ExpectNear(out, {500, 300}, 1e-3f);

  TPointF na, nb;
  EXPECT_EQ(TrapezoidTop({0, 0}, {1000, 0}, na, nb, 600, 200), 1);
  ExpectNear(na, {200, -200}, 1e-3f);
  ExpectNear(nb, {800, -200}, 1e-3f);
  EXPECT_EQ(TrapezoidTop({0, 0}, {0, 0}, na, nb, 600, 200), 0);
}

TEST(Shapes, RectanglesAndRegularPolygons) {
  Poly out;
  RectAtCorner(out, {0, 0}, {50, 50}, 10, 20);
  EXPECT_EQ(out, (Poly{{50, 50}, {40, 50}, {40, 30}, {50, 30}, {50, 50}}));
  RectAtCorner(out, {100, 100}, {50, 50}, 10, 20);
  EXPECT_EQ(out, (Poly{{50, 50}, {60, 50}, {60, 70}, {50, 70}, {50, 50}}));

  EXPECT_EQ(RegularPolygon({100, 0}, {0, 0}, 4, out), 5);
  ExpectPolyNear(out, {{100, 0}, {0, 100}, {-100, 0}, {0, -100}, {100, 0}}, 1e-3f);
  EXPECT_EQ(out.back(), out.front());
  for (int n : {0, -3, 1 << 30}) {
    EXPECT_EQ(RegularPolygon({100, 0}, {0, 0}, n, out), 0) << n;
    EXPECT_TRUE(out.empty());
  }
}

TEST(Shapes, RoundStripOutline) {
  Poly out;
  int n = RoundStripOutline({0, 0}, 200, {1000, 0}, out);
  ASSERT_GT(n, 8);
  EXPECT_EQ(out.front(), (TPointF{1000, -200}));
  EXPECT_EQ(out.back(), out.front());
  // Every point on the stadium: sides at y = 0 and -200, ends of radius 100.
  float minX = 1e9f, maxX = -1e9f;
  for (auto p : out) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    EXPECT_GE(p.y, -200 - 1e-2f);
    EXPECT_LE(p.y, 1e-2f);
    if (p.x < -1e-2f) {
      EXPECT_NEAR(Distance(p, {0, -100}), 100, 1e-2);
    }
    if (p.x > 1000 + 1e-2f) {
      EXPECT_NEAR(Distance(p, {1000, -100}), 100, 1e-2);
    }
  }
  EXPECT_NEAR(minX, -100, 1e-2);
  EXPECT_NEAR(maxX, 1100, 1e-2);

  for (float w : {0.0f, -5.0f}) EXPECT_EQ(RoundStripOutline({0, 0}, w, {1000, 0}, out), 0);
  EXPECT_EQ(RoundStripOutline({3, 3}, 200, {3, 3}, out), 0);
  EXPECT_TRUE(out.empty());
}

// The moving polygon ends clear of the fixed one, within 10 of contact along the slide, and
// exactly where the offset says.
TEST(Shapes, SlideUntilClearEndsClearNearContact) {
  const Poly fixed = Square(0, 0, 100);
  struct Row { TPointF step; float contact; } rows[] = {
      // contact: the smallest multiple t of the step direction at which the copy is clear
      // (touching counts as crossing), by the square's geometry.
      {{50, 0}, 100}, {{30, 0}, 100}, {{70, 0}, 100}, {{0, 45}, 100}, {{63, 63}, 100 * 1.41421f},
  };
  for (const auto& r : rows) {
    Poly moving = fixed;
    for (auto& p : moving) p = {p.x + r.step.x, p.y + r.step.y};
    TPointF offset = r.step;
    EXPECT_EQ(SlideUntilClear(fixed, moving, offset), 1);
    EXPECT_EQ(PolylineCrossesInside(fixed, moving), 0) << r.step.x << "," << r.step.y;
    float along = std::hypot(offset.x, offset.y);
    EXPECT_GE(along, r.contact - 1e-3f);
    EXPECT_LT(along, r.contact + 10);
    ExpectNear(moving[0], offset, 1e-3f);  // the copy sits at the offset it reports
  }
}

TEST(Shapes, SlideUntilClearRefusesWhatCannotClear) {
  const Poly fixed = Square(0, 0, 100);
  // A zero step, and a step so small that clearing would take more than the step limit.
  for (TPointF step : {TPointF{0, 0}, TPointF{1e-3f, 0}}) {
    Poly moving = Square(10, 10, 100);
    TPointF offset = step;
    EXPECT_EQ(SlideUntilClear(fixed, moving, offset), 0);
    EXPECT_EQ(moving, Square(10, 10, 100));
    EXPECT_EQ(offset, step);
  }
  // Already clear and far away: backed off toward contact.
  Poly moving = Square(500, 0, 100);
  TPointF offset{500, 0};
  EXPECT_EQ(SlideUntilClear(fixed, moving, offset), 1);
  EXPECT_GE(offset.x, 100);
  EXPECT_LT(offset.x, 110);
  EXPECT_EQ(PolylineCrossesInside(fixed, moving), 0);
}

TEST(Shapes, SlideCopiesUntilClearMovesAllThree) {
  const Poly f1 = Square(0, 0, 100), f2 = Square(150, 0, 100), f3 = Square(300, 0, 100);
  TPointF step{0, 60};
  auto shifted = [&](const Poly& p) {
    Poly q = p;
    for (auto& v : q) v = {v.x + step.x, v.y + step.y};
    return q;
  };
  Poly m1 = shifted(f1), m2 = shifted(f2), m3 = shifted(f3);
  TPointF offset = step;
  EXPECT_EQ(SlideCopiesUntilClear(f1, f2, f3, m1, m2, m3, offset), 1);
  EXPECT_GE(offset.y, 100);
  EXPECT_LT(offset.y, 110);
  for (const Poly* f : {&f1, &f2, &f3})
    for (const Poly* m : {&m1, &m2, &m3}) EXPECT_EQ(PolylineCrossesInside(*f, *m), 0);
  ExpectNear(m3[0], {300 + offset.x, offset.y}, 1e-3f);
}

}  // namespace

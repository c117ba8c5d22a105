/*
 * Checks the polygon geometry against values worked out by hand, mostly in tables of named rows:
 * centroids, hull edges, winding numbers, scanned areas, boxes, clipping and the placing of a box
 * inside an outline. The hull edge search is also compared with a slow pair-by-pair search on
 * random points. Closed outlines repeat their first point at the end. The rotated box works
 * through a shared current rotation, so that test holds a saver and checks what the call leaves
 * there.
 */
#include "geometry/polygon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "geometry/measures.h"
#include "geometry/transform.h"

namespace {

constexpr float kTol = 1e-3f;

// The same square in both orientations, so that results can be checked for their sign as well as
// their size.
const std::vector<TPointF> kSquareCcw{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}};
const std::vector<TPointF> kSquareCw{{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}, {0, 0}};

// A tolerance of 0 asks for exact equality, which suits results that are copied and not computed.
void ExpectPoint(TPointF got, TPointF want, const char* what, float tol = kTol) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
}

TEST(Polygon, CentroidsWeightByLength) {
  // An L of lengths 1000 and 200: midpoints (500, 0) and (1000, 100).
  const std::vector<TPointF> l{{0, 0}, {1000, 0}, {1000, 200}};
  TPointF c;
  PolylineCentroid(l, c);
  ExpectPoint(c, {(500.0f * 1000 + 1000.0f * 200) / 1200, (100.0f * 200) / 1200}, "L");
  // With no length to weight by, the average would divide by zero; the common point is expected
  // instead.
  PolylineCentroid(std::vector<TPointF>{{4, 6}, {4, 6}}, c);
  ExpectPoint(c, {4, 6}, "zero length", 0);

  // Nodes are declared last to first because each holds the address of the next. The single point
  // has no length, so even at (5000, 5000) it must not pull the centroid.
  TPolyline single{{{5000, 5000}}, nullptr};
  TPolyline second{{{1000, 0}, {1000, 200}}, &single};
  TPolyline first{{{0, 0}, {1000, 0}}, &second};
  ChainCentroid(c, &first);
  ExpectPoint(c, {(500.0f * 1000 + 1000.0f * 200) / 1200, (100.0f * 200) / 1200}, "chain");
  ChainCentroid(c, nullptr);
  ExpectPoint(c, {0, 0}, "empty chain", 0);
}

// The definition, tried pair by pair.
void BruteHullEdge(const std::vector<TPointF>& p, int side, int& bi, int& bj) {
  TPointF c;
  PolylineCentroid(p, c);
  const int n = static_cast<int>(p.size());
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      // On a closed outline this pair is one point twice, on an open one the chord that closes it;
      // neither counts as an edge.
      if (i == 0 && j == n - 1) continue;
      bool ok = true;
      for (int k = 0; k < n && ok; ++k) {
        // Cross product of i→j and i→k, positive when point k lies left of the edge. For i (0, 0),
        // j (50, 0) and k (0, 50) it is 50·50 − 0 = 2500, so k is on the left. Zero passes on both
        // sides, so collinear and repeated points do not rule a pair out.
        const double s = (double(p[j].x) - p[i].x) * (double(p[k].y) - p[i].y) -
                         (double(p[j].y) - p[i].y) * (double(p[k].x) - p[i].x);
        ok = side == 1 ? s >= 0 : s <= 0;
      }
      TPointF foot;
      // Being on the hull is not enough: the centroid must also project onto the pair. The first
      // match in order of i, then j, wins, which settles which edge is expected when several
      // qualify.
      if (ok && ProjectOnSegment(p[i], c, p[j], foot) == 0) {
        bi = i;
        bj = j;
        return;
      }
    }
  }
  bi = bj = -1;
}

TEST(Polygon, HullEdgeMatchesTheDefinition) {
  // The fixed seed repeats the same points on each run, so the round and side printed on failure
  // are enough to find the case again.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coord(0, 20);
  for (int round = 0; round < 300; ++round) {
    const int n = 2 + round % 12;
    std::vector<TPointF> p;
    // Small integer grid: many collinear and repeated points.
    for (int k = 0; k < n; ++k) p.push_back({coord(rng) * 50.0f, coord(rng) * 50.0f});
    if (round % 3 == 0) p.push_back(p.front());                           // closed
    // Every cross product is then zero and both sides accept every pair, leaving the choice to the
    // projection and the search order.
    if (round % 5 == 0) for (auto& q : p) q.y = 100;                      // all on one line
    for (int side = 0; side <= 1; ++side) {
      int i, j, bi, bj;
      ConvexHullEdge(p, side, i, j);
      BruteHullEdge(p, side, bi, bj);
      ASSERT_EQ(i, bi) << "round " << round << " side " << side;
      ASSERT_EQ(j, bj) << "round " << round << " side " << side;
    }
  }
}

TEST(Polygon, HullEdgeSkipsFirstLastChord) {
  // An arch: the only edge with every point on its left is the first-last chord.
  const std::vector<TPointF> arch{{0, 0}, {50, 40}, {100, 50}, {150, 40}, {200, 0}};
  int i, j;
  ConvexHullEdge(arch, 1, i, j);
  EXPECT_EQ(i, -1);
  EXPECT_EQ(j, -1);
  // Pair (0, 1) has every point on its right too, but the centroid, about (100, 31), projects to
  // 1.52 times its length, past the end. On pair (1, 2) it falls at 0.93, so that one is taken.
  ConvexHullEdge(arch, 0, i, j);
  EXPECT_EQ(i, 1);
  EXPECT_EQ(j, 2);

  ConvexHullEdge(std::vector<TPointF>{{0, 0}, {NAN, 5}, {100, 50}, {200, 0}}, 0, i, j);
  EXPECT_EQ(i, -1);

  THullEdgeAngles a;
  // Side 1 has no edge on this arch, so the hull angles expected below come from pair (1, 2) of
  // the other side. Each array holds a direction and its reverse.
  a.side = 1;
  HullEdgeAngles(a, arch);
  EXPECT_FLOAT_EQ(a.chord[0], 0);
  EXPECT_FLOAT_EQ(a.chord[1], kPi);
  EXPECT_FLOAT_EQ(a.hull[0], SegmentAngle(arch[1], arch[2]));
  EXPECT_FLOAT_EQ(a.hull[1], SegmentAngle(arch[2], arch[1]));

  THullEdgeAngles none;
  none.hull[0] = 9;
  // The only pair of two points is the first-last one, which does not count.
  HullEdgeAngles(none, std::vector<TPointF>{{0, 0}, {100, 0}});
  EXPECT_EQ(none.hull[0], 9);  // no pair on either side: unchanged
}

TEST(Polygon, QuadrantsAndWinding) {
  // Each half-axis belongs to the quadrant that starts there, counter-clockwise: (1, 0) is in 0
  // and (0, 1) already in 1. The null vector has no quadrant and gives -1.
  struct Q {
    TPointF v;
    int want;
  } qs[] = {{{1, 0}, 0}, {{0, 1}, 1}, {{-1, 0}, 2}, {{0, -1}, 3}, {{1, 1}, 0},
            {{-1, 1}, 1}, {{-1, -1}, 2}, {{1, -1}, 3}, {{0, 0}, -1}};
  for (const Q& q : qs) EXPECT_EQ(Quadrant(q.v), q.want) << q.v.x << "," << q.v.y;

  // Winding is counted in quarter turns: 4 for once round counter-clockwise, -4 clockwise, 0
  // outside. A corner or a vertical edge gives 8 in either orientation.
  struct W {
    const char* name;
    const std::vector<TPointF>* poly;
    TPointF p;
    int want;
  } ws[] = {{"centre ccw", &kSquareCcw, {500, 500}, 4},
            {"centre cw", &kSquareCw, {500, 500}, -4},
            {"outside", &kSquareCcw, {1500, 500}, 0},
            {"outside below", &kSquareCcw, {500, -1}, 0},
            {"corner", &kSquareCcw, {1000, 1000}, 8},
            {"on vertical edge", &kSquareCcw, {1000, 500}, 8},
            {"on left edge, cw", &kSquareCw, {0, 500}, 8},
            // Horizontal edges are not special: the bottom one falls outside, the top inside.
            {"on bottom edge", &kSquareCcw, {500, 0}, 0},
            {"on top edge", &kSquareCcw, {500, 1000}, 4},
            {"on bottom edge, cw", &kSquareCw, {500, 0}, 0},
            {"on top edge, cw", &kSquareCw, {500, 1000}, -4},
            {"level with a vertex, outside", &kSquareCcw, {-500, 0}, 0}};
  for (const W& w : ws) EXPECT_EQ(WindingNumber(*w.poly, w.p), w.want) << w.name;

  // Two points outside on either side: their midpoint is inside.
  EXPECT_EQ(AnyPointInside(kSquareCcw, std::vector<TPointF>{{-100, 500}, {1100, 500}}), 1);
  // The midpoint rule is for two points only: (500, 500) is still between the first two, yet a
  // third point makes the answer 0.
  EXPECT_EQ(AnyPointInside(kSquareCcw, std::vector<TPointF>{{-100, 500}, {1100, 500}, {2000, 0}}), 0);
  EXPECT_EQ(AnyPointInside(kSquareCw, std::vector<TPointF>{{900, 900}}), 1);
}

TEST(Polygon, ScanAreas) {
  // Without the repeated first point the outline is not closed, and the scan gives 0.
  const std::vector<TPointF> open(kSquareCcw.begin(), kSquareCcw.end() - 1);
  EXPECT_EQ(PolygonAreaScan(open), 0);
  // Scan lines lie 10 apart and each stands for a strip 10 high. Lines y = 10 to 990 make 99
  // strips, so the square comes out 1% short of its true 1000000.
  EXPECT_FLOAT_EQ(PolygonAreaScan(kSquareCcw), 99 * 1000 * 10);
  // The scan starts on the given line: y = 500 to 990 are 50 lines.
  EXPECT_FLOAT_EQ(PolygonAreaAboveY(kSquareCcw, 500), 50 * 1000 * 10);
  // A line on the bottom edge: the horizontal edge adds no crossing.
  EXPECT_FLOAT_EQ(PolygonAreaAboveY(kSquareCcw, 0), 100 * 1000 * 10);
  EXPECT_FLOAT_EQ(PolygonAreaAboveY(kSquareCcw, -1e6f), 100 * 1000 * 10);

  // Line y = 500 passes both side vertices of a diamond; each counts once.
  const std::vector<TPointF> diamond{{500, 0}, {1000, 500}, {500, 1000}, {0, 500}, {500, 0}};
  EXPECT_FLOAT_EQ(PolygonAreaScan(diamond), 500000);

  // A comb of 25 teeth gives 50 crossings per line, more than the old fixed store held.
  std::vector<TPointF> comb{{0, 0}};
  // Each pass adds a rise, a top, a fall and a floor at y = 100; the last floor ends at x = 5000,
  // where the closing points take over.
  for (int t = 0; t < 25; ++t) {
    const float x = t * 200.0f;
    comb.insert(comb.end(), {{x, 1000}, {x + 100, 1000}, {x + 100, 100}, {x + 200, 100}});
  }
  comb.insert(comb.end(), {{5000, 0}, {0, 0}});
  // Strips y = 10 .. 90 span 5000; y = 100 .. 990 span the 25 teeth of width 100.
  EXPECT_FLOAT_EQ(PolygonAreaScan(comb), 9 * 5000 * 10 + 90 * 2500 * 10);

  const std::vector<TPointF> bad{{0, 0}, {1, NAN}, {0, 0}};
  EXPECT_EQ(PolygonAreaScan(bad), 0);
  // At a height of 1e30 a scan in steps of 10 would not finish, so 0 is expected as for a
  // non-finite point.
  const std::vector<TPointF> tall{{0, 0}, {1, 0}, {1, 1e30f}, {0, 0}};
  EXPECT_EQ(PolygonAreaScan(tall), 0);
}

// The least a node needs for ExtendBoxByNodes: points, flags and a next pointer.
struct FakeOutNode {
  std::vector<TPointF> points;
  uint32_t flags = 0;
  FakeOutNode* next = nullptr;
};

TEST(Polygon, Boxes) {
  TBoxF box{1, 2, 3, 4};
  // No points reset the box to zeros, whereas an empty chain below leaves it as it was.
  BoundingBox(box, {});
  EXPECT_EQ(box, (TBoxF{0, 0, 0, 0}));
  BoundingBox(box, std::vector<TPointF>{{5, -1}, {2, 7}, {3, 3}});
  EXPECT_EQ(box, (TBoxF{2, -1, 5, 7}));
  ExtendBox(box, std::vector<TPointF>{{10, 0}});
  EXPECT_EQ(box, (TBoxF{2, -1, 10, 7}));

  // A stray (0, 0) counts only as the very first point.
  TPolyline tail{{{100, 100}, {0, 0}, {300, 200}}, nullptr};
  TPolyline head{{{200, 150}}, &tail};
  ChainBoundingBox(&head, box);
  EXPECT_EQ(box, (TBoxF{100, 100, 300, 200}));
  TPolyline origin{{{0, 0}, {300, 200}}, nullptr};
  ChainBoundingBox(&origin, box);
  EXPECT_EQ(box, (TBoxF{0, 0, 300, 200}));
  box = {1, 2, 3, 4};
  ChainBoundingBox(nullptr, box);
  EXPECT_EQ(box, (TBoxF{1, 2, 3, 4}));

  // Both nodes carry the bit 8, so only kOutNodeHidden can keep (-500, -500) out of the box.
  FakeOutNode hidden{{{-500, -500}}, kOutNodeHidden | 8, nullptr};
  FakeOutNode shown{{{50, 60}}, 8, &hidden};
  box = {0, 0, 10, 10};
  ExtendBoxByNodes(&shown, box);
  EXPECT_EQ(box, (TBoxF{0, 0, 50, 60}));
}

TEST(Polygon, RotatedBox) {
  RotationSaver saver;
  const std::vector<TPointF> rect{{0, 0}, {200, 0}, {200, 100}, {0, 100}};
  TRotatedBox b;
  b.angle = kPi / 4;
  RotatedBoundingBox(b, rect);
  // In the frame turned by 45° the rectangle's diagonal (0,0)-(200,100) spans x, and the
  // corners (200,0) and (0,100) span y.
  const float r = std::sqrt(0.5f);
  // Turned coordinates are x' = (x + y)·r and y' = (y − x)·r. x' runs from 0 to 300r and y' from
  // -200r to 100r, so both spans are 300r, about 212.13.
  EXPECT_NEAR(b.width, 300 * r, 0.01);
  EXPECT_NEAR(b.height, 300 * r, 0.01);
  EXPECT_EQ(b.leftmost, (TPointF{0, 0}));
  EXPECT_EQ(b.rightmost, (TPointF{200, 100}));
  // The corners go round from the least x' and y': (0, -200r) turns back to (100, -100), (0, 100r)
  // to (-50, 50), then the two at x' = 300r.
  ExpectPoint(b.corners[0], {100, -100}, "corner 0", 0.01f);
  ExpectPoint(b.corners[1], {-50, 50}, "corner 1", 0.01f);
  ExpectPoint(b.corners[2], {100, 200}, "corner 2", 0.01f);
  ExpectPoint(b.corners[3], {250, 50}, "corner 3", 0.01f);
  ExpectPoint(b.centre, {100, 50}, "centre", 0.01f);
  EXPECT_NEAR(CurrentRotation().sin, r, 1e-6);  // left at +angle

  // A rotation other than the identity, so that an unwanted reset at angle 0 would show.
  CurrentRotation() = {0.6f, 0.8f};
  TRotatedBox flat;
  RotatedBoundingBox(flat, rect);
  EXPECT_EQ(flat.width, 200);
  EXPECT_EQ(flat.height, 100);
  EXPECT_EQ(flat.leftmost, (TPointF{0, 0}));     // the first of a tie wins
  EXPECT_EQ(flat.rightmost, (TPointF{200, 0}));
  EXPECT_EQ(flat.corners[1], (TPointF{0, 100}));
  EXPECT_EQ(CurrentRotation().cos, 0.6f);  // untouched at angle 0
}

TEST(Polygon, OutCodesAndClipping) {
  const TBoxF box{0, 0, 100, 100};
  // The code adds 1 for left, 2 for below, 4 for right and 8 for above, so (101, 101) gives 12. A
  // point on the border counts as inside.
  struct O {
    TPointF p;
    int want;
  } os[] = {{{50, 50}, 0}, {{-1, 50}, 1}, {{101, 50}, 4}, {{50, -1}, 2},
            {{50, 101}, 8}, {{-1, -1}, 3}, {{101, 101}, 12}, {{100, 0}, 0}};
  for (const O& o : os) EXPECT_EQ(OutCode(o.p, box), o.want) << o.p.x << "," << o.p.y;

  TPointF a{-50, 50}, b{150, 50};
  EXPECT_EQ(ClipSegmentToRect(box, a, b), 1);
  EXPECT_EQ(a, (TPointF{0, 50}));
  EXPECT_EQ(b, (TPointF{100, 50}));
  // Clipping moves the ends in place, so they are set anew before each call. Reversed input must
  // keep its direction.
  a = {150, 50};
  b = {-50, 50};
  EXPECT_EQ(ClipSegmentToRect(box, a, b), 1);
  EXPECT_EQ(a, (TPointF{100, 50}));
  EXPECT_EQ(b, (TPointF{0, 50}));
  a = {-50, -50};
  b = {150, 150};  // through two corners: each end clipped on two edges
  EXPECT_EQ(ClipSegmentToRect(box, a, b), 1);
  ExpectPoint(a, {0, 0}, "lower corner");
  ExpectPoint(b, {100, 100}, "upper corner");
  // The end codes 1 and 8 share no bit, so the segment cannot be dropped at once. Cut at x = 0 it
  // starts at y = 155, and then both ends lie above.
  a = {-50, 80};
  b = {30, 200};  // passes the top-left corner outside
  EXPECT_EQ(ClipSegmentToRect(box, a, b), 0);
  a = {150, -10};
  b = {200, 50};
  EXPECT_EQ(ClipSegmentToRect(box, a, b), 0);
  // Every x is below 100 or above 0, so no end can reach code 0 in this box; the call must still
  // return.
  a = {-50, 50};
  b = {150, 50};
  EXPECT_EQ(ClipSegmentToRect(TBoxF{100, 0, 0, 100}, a, b), 0);  // inverted box ends
}

TEST(Polygon, RectangleHits) {
  const TBoxF box{0, 0, 100, 100};
  struct H {
    const char* name;
    std::vector<TPointF> pts;
    // The number of the segment hit, which runs from point want - 1 to point want; 0 means no hit.
    // The index names that segment's end inside the box or nearer to it.
    int want;
    int index;
  } hs[] = {
      {"vertex inside", {{-500, -500}, {-200, 0}, {50, 50}, {500, 500}}, 2, 2},
      {"start inside", {{50, 50}, {500, 500}}, 1, 0},
      {"diagonal through", {{-50, 20}, {200, 170}}, 1, 0},
      {"falling diagonal through", {{-50, 130}, {150, -70}}, 1, 0},
      {"falling, far end nearer", {{-500, 580}, {150, -70}}, 1, 1},
      {"vertical through", {{50, -100}, {50, 300}}, 1, 0},
      {"misses the corner", {{-50, 80}, {30, 200}}, 0, -7},
      {"all beside", {{200, 0}, {300, 100}}, 0, -7},
      {"second segment", {{-100, -100}, {-100, 200}, {200, 0}}, 2, 2},
  };
  for (const H& h : hs) {
    // No valid index, so a miss can be seen to leave it untouched.
    int index = -7;
    EXPECT_EQ(PolylineHitsRect(box, h.pts, index), h.want) << h.name;
    EXPECT_EQ(index, h.index) << h.name;
  }

  TPolyline miss{{{200, 0}, {300, 100}}, nullptr};
  TPolyline hit{{{50, -100}, {50, 300}}, nullptr};
  miss.next = &hit;
  EXPECT_EQ(ChainHitsRect(&miss, box), &hit);
  hit.points = {{500, 500}, {600, 600}};
  EXPECT_EQ(ChainHitsRect(&miss, box), nullptr);
}

// An L 100 across with arms 30 wide (its outline's centroid (37.75, 37.75) in the notch):
// a box that fits stays, one off the material goes to the nearest place inside, one too
// large to fit anywhere has its centre brought onto the material.
TEST(Polygon, BoxesPlacedInside) {
  const std::vector<TPointF> l{{0, 0}, {100, 0}, {100, 30}, {30, 30}, {30, 100}, {0, 100}, {0, 0}};
  struct Row {
    const char* name;
    TBoxF box;
    TPointF offset;
    bool fits;
  } rows[] = {
      {"in the lower arm", {40, 5, 60, 15}, {0, 0}, true},
      // Down into the lower arm, the centre on the grid of 100 / 64.
      {"at the centroid, in the notch", {37.75f, 37.75f, 57.75f, 47.75f}, {0.6875f, -19.3125f}, true},
      {"across the outline", {90, 10, 110, 20}, {-10.9375f, 0.625f}, true},
      {"wider than the piece", {37.75f, 37.75f, 157.75f, 47.75f}, {0.6875f, -13.0625f}, false},
      {"too large, its centre on the material", {-20, 0, 80, 20}, {0, 0}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // In the notch row the centre goes from (47.75, 42.75) to (48.4375, 23.4375), 31 and 15 grid
    // steps of 1.5625. The top is then at 28.4375; one step higher would put it on the edge y =
    // 30.
    const TPointF d = PlaceBoxInside(l, r.box);
    EXPECT_NEAR(d.x, r.offset.x, 0.01f);
    EXPECT_NEAR(d.y, r.offset.y, 0.01f);
    const TBoxF moved{r.box.x0 + d.x, r.box.y0 + d.y, r.box.x1 + d.x, r.box.y1 + d.y};
    EXPECT_EQ(BoxInsidePolygon(l, moved), r.fits ? 1 : 0);
    // Holds even where the box does not fit: the centre must end up on the material. Comparing
    // with 0 accepts either orientation.
    EXPECT_NE(WindingNumber(l, {(moved.x0 + moved.x1) / 2, (moved.y0 + moved.y1) / 2}), 0);
  }
  // Two points enclose nothing, so there is no place to move to and the offset is zero.
  EXPECT_EQ(PlaceBoxInside(std::vector<TPointF>{{0, 0}, {1, 1}}, {5, 5, 6, 6}), (TPointF{0, 0}));
}

}  // namespace

// The ring joint search prunes by segment boxes; these tests hold it to the plain search
// over every pair on varied rings.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <span>
#include <vector>

#include "geometry/intersect.h"
#include "model/line.h"

namespace {

using Pts = std::vector<TPointF>;

struct Joint {
  bool found = false;
  TPointF x{};
  int segL = -1, segN = -1;
};

// Every pair in order: L's segments from the end back, N's from the start on.
Joint PlainJoint(std::span<const TPointF> pl, std::span<const TPointF> pn) {
  Joint j;
  const int sl = static_cast<int>(pl.size()) - 1;
  const int sn = static_cast<int>(pn.size()) - 1;
  for (int s = sl - 1; s >= 0; --s) {
    for (int m = 0; m < sn; ++m) {
      TPointF x;
      if (!IntersectSegments(pl[s], pl[s + 1], x, pn[m], pn[m + 1])) continue;
      if (2 * (s + 1) > sl || 2 * m < sn) return {true, x, s, m};
    }
  }
  return j;
}

Joint FastJoint(std::span<const TPointF> pl, std::span<const TPointF> pn) {
  Joint j;
  j.found = FindRingJoint(pl, pn, j.x, j.segL, j.segN);
  return j;
}

// Returns whether there was a joint.
bool ExpectSameJoint(const Pts& l, const Pts& n, const char* what, int ring) {
  const Joint want = PlainJoint(l, n);
  const Joint got = FastJoint(l, n);
  EXPECT_EQ(got.found, want.found) << what << " ring " << ring;
  if (!want.found || !got.found) return false;
  EXPECT_EQ(got.segL, want.segL) << what << " ring " << ring;
  EXPECT_EQ(got.segN, want.segN) << what << " ring " << ring;
  EXPECT_EQ(got.x, want.x) << what << " ring " << ring;
  return true;
}

// A ring of lines whose ends overshoot their joints by a random amount; points snapped to a
// coarse grid so that touching ends, collinear overlaps, repeated and zero-length segments
// come up often.
std::vector<Pts> RandomRing(std::mt19937& rng, int lines, int points, float grid) {
  std::uniform_real_distribution<float> jitter(-1.0f, 1.0f);
  std::uniform_int_distribution<int> count(1, points);
  std::vector<Pts> ring;
  for (int k = 0; k < lines; ++k) {
    const double a0 = 2 * M_PI * k / lines - 0.2 * std::fabs(jitter(rng));
    const double a1 = 2 * M_PI * (k + 1) / lines + 0.2 * std::fabs(jitter(rng));
    const int n = count(rng);
    Pts line;
    for (int i = 0; i < n; ++i) {
      const double a = n == 1 ? a0 : a0 + (a1 - a0) * i / (n - 1);
      const double r = 1000.0 + 150.0 * jitter(rng);
      const float x = std::round(static_cast<float>(r * std::cos(a)) / grid) * grid;
      const float y = std::round(static_cast<float>(r * std::sin(a)) / grid) * grid;
      line.push_back({x, y});
    }
    ring.push_back(std::move(line));
  }
  return ring;
}

}  // namespace

TEST(RingJoint, MatchesThePlainSearchOnVariedRings) {
  std::mt19937 rng(20261215);
  struct Shape {
    const char* name;
    int lines, points;
    float grid;
  } shapes[] = {
      {"one line", 1, 40, 1},         {"two lines, coarse grid", 2, 30, 100},
      {"few points", 4, 3, 50},       {"many lines", 12, 25, 10},
      {"long lines", 3, 400, 0.5f},   {"very coarse", 5, 20, 400},
  };
  for (const Shape& sh : shapes) {
    int joints = 0, pairs = 0;
    for (int r = 0; r < 60; ++r) {
      const std::vector<Pts> ring = RandomRing(rng, sh.lines, sh.points, sh.grid);
      for (std::size_t k = 0; k < ring.size(); ++k, ++pairs)
        joints += ExpectSameJoint(ring[k], ring[(k + 1) % ring.size()], sh.name, r);
      // Every line against itself, as a one-line ring closes.
      for (const Pts& l : ring) ExpectSameJoint(l, l, sh.name, r);
    }
    // Both outcomes must come up for the comparison to mean something.
    EXPECT_GT(joints, 0) << sh.name;
    EXPECT_LT(joints, pairs) << sh.name;
  }
}

TEST(RingJoint, DegenerateAndHalfwayCases) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Pts cross{{0, -10}, {0, 10}};
  struct Row {
    const char* name;
    Pts l, n;
  } rows[] = {
      {"empty", {}, cross},
      {"one point", {{0, 0}}, cross},
      {"crossing", {{-10, 0}, {10, 0}}, cross},
      {"nan point", {{-10, 0}, {nan, 0}, {10, 0}}, cross},
      {"nan in both", {{nan, nan}, {10, 0}}, {{nan, 5}, {0, -10}, {0, 10}}},
      {"all one point", {{5, 5}, {5, 5}, {5, 5}}, {{5, 5}, {5, 5}}},
      {"collinear overlap", {{0, 0}, {10, 0}, {20, 0}}, {{5, 0}, {15, 0}, {15, 10}}},
      // In L's first half only N's first half counts; N's middle segment of three is in it.
      {"first halves, middle of odd N", {{0, 0}, {10, 0}, {20, 0}, {20, 50}, {20, 100}},
       {{15, 200}, {15, 150}, {15, -10}, {100, -10}}},
      {"first half of L, second of N", {{0, 0}, {10, 0}, {20, 0}, {20, 50}, {20, 100}},
       {{15, 200}, {15, 150}, {16, 150}, {15, -10}}},
  };
  for (const Row& r : rows) {
    ExpectSameJoint(r.l, r.n, r.name, 0);
    ExpectSameJoint(r.n, r.l, r.name, 1);
  }
}

// Loop removal, winding numbers and hull edges, each beside a plain pass over the same
// points so that the figures read as ratios.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "geometry/measures.h"
#include "geometry/offset.h"
#include "geometry/polygon.h"

namespace {

// Closed counter-clockwise outline r = 10000 + 800·cos(12θ) with n segments.
std::vector<TPointF> WavyOutline(int n) {
  std::vector<TPointF> p;
  p.reserve(static_cast<std::size_t>(n) + 1);
  for (int k = 0; k < n; ++k) {
    const double t = 2 * M_PI * k / n;
    const double r = 10000 + 800 * std::cos(12 * t);
    p.push_back({static_cast<float>(r * std::cos(t)), static_cast<float>(r * std::sin(t))});
  }
  p.push_back(p.front());
  return p;
}

// The inset by 1500 without loop removal: a swallowtail loop at each of the 12 lobes, one
// across the seam.
std::vector<TPointF> InsetWithLoops(int n) {
  std::vector<TPointF> p = WavyOutline(n);
  OffsetPolyline(p, -1500, 0);
  return p;
}

void BM_RemoveOffsetLoops(benchmark::State& state) {
  const std::vector<TPointF> inset = InsetWithLoops(4000);
  for (auto _ : state) {
    std::vector<TPointF> p = inset;
    RemoveOffsetLoops(p);
    benchmark::DoNotOptimize(p.data());
  }
  state.counters["points"] = static_cast<double>(inset.size());
}
BENCHMARK(BM_RemoveOffsetLoops)->Unit(benchmark::kMicrosecond);

// Reference: the same copy and one pass of segment lengths.
void BM_RemoveOffsetLoops_CopyAndLengthPass(benchmark::State& state) {
  const std::vector<TPointF> inset = InsetWithLoops(4000);
  for (auto _ : state) {
    std::vector<TPointF> p = inset;
    benchmark::DoNotOptimize(PolylineLength(p));
  }
}
BENCHMARK(BM_RemoveOffsetLoops_CopyAndLengthPass)->Unit(benchmark::kMicrosecond);

void BM_WindingNumber(benchmark::State& state) {
  const std::vector<TPointF> outline = WavyOutline(3000);
  const TPointF inside{123, 456};
  for (auto _ : state) benchmark::DoNotOptimize(WindingNumber(outline, inside));
}
BENCHMARK(BM_WindingNumber)->Unit(benchmark::kMicrosecond);

// Reference: one pass of the relative vectors' quadrants, no stepping.
void BM_WindingNumber_QuadrantPass(benchmark::State& state) {
  const std::vector<TPointF> outline = WavyOutline(3000);
  const TPointF inside{123, 456};
  for (auto _ : state) {
    int s = 0;
    for (const TPointF& q : outline) s += Quadrant({q.x - inside.x, q.y - inside.y});
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_WindingNumber_QuadrantPass)->Unit(benchmark::kMicrosecond);

// A 2000-point piece-like outline, open at the seam so that its chord is not the answer.
std::vector<TPointF> HullInput() {
  std::vector<TPointF> p = WavyOutline(2000);
  p.pop_back();
  return p;
}

void BM_ConvexHullEdge(benchmark::State& state) {
  const std::vector<TPointF> p = HullInput();
  for (auto _ : state) {
    int i, j;
    ConvexHullEdge(p, 1, i, j);
    benchmark::DoNotOptimize(i + j);
  }
}
BENCHMARK(BM_ConvexHullEdge)->Unit(benchmark::kMicrosecond);

// Reference: the centroid pass that ConvexHullEdge makes first.
void BM_ConvexHullEdge_CentroidPass(benchmark::State& state) {
  const std::vector<TPointF> p = HullInput();
  for (auto _ : state) {
    TPointF c;
    PolylineCentroid(p, c);
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(BM_ConvexHullEdge_CentroidPass)->Unit(benchmark::kMicrosecond);

}  // namespace

// Simplification of a traced outline, timed against a plain length pass over the same points
// so that the figures read as ratios on any machine.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/measures.h"
#include "geometry/refine.h"

namespace {

// A closed, shoe-last-like outline (about 250 mm by 90 mm) as a raster tracer delivers it:
// 20,000 points snapped to a 3-unit pixel grid with a little deterministic jitter, the last
// point equal to the first.
const std::vector<TPointF>& TracedOutline() {
  static const std::vector<TPointF> points = [] {
    constexpr int kCount = 20000;
    constexpr float kPixel = 3;
    std::vector<TPointF> p;
    p.reserve(kCount);
    uint32_t seed = 12345;
    auto jitter = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<float>(static_cast<int>(seed >> 29) - 4) * 0.25f;  // -1 .. 0.75
    };
    for (int i = 0; i < kCount - 1; ++i) {
      double t = 2 * 3.14159265358979 * i / (kCount - 1);
      // Long axis 12,500 units; the width swells at the ball and narrows at the waist.
      double w = 4500 * (1 + 0.18 * std::sin(t) - 0.12 * std::cos(2 * t) + 0.03 * std::sin(5 * t));
      double x = 12500 * std::cos(t);
      double y = w * std::sin(t);
      float px = std::round(static_cast<float>(x) / kPixel) * kPixel + jitter();
      float py = std::round(static_cast<float>(y) / kPixel) * kPixel + jitter();
      p.push_back({px, py});
    }
    p.push_back(p.front());
    return p;
  }();
  return points;
}

// Reference: one pass over the points computing the outline's length.
void BM_Reference_PolylineLength(benchmark::State& state) {
  const auto& pts = TracedOutline();
  for (auto _ : state) benchmark::DoNotOptimize(PolylineLength(pts));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pts.size()));
}
BENCHMARK(BM_Reference_PolylineLength);

// Copy plus simplification (the call works in place, so each run starts from a fresh copy).
// Arguments: split chords, maximum chord, tolerance.
void BM_SimplifyPolyline(benchmark::State& state) {
  const auto& pts = TracedOutline();
  const int split = static_cast<int>(state.range(0));
  const float chord = static_cast<float>(state.range(1));
  const float tol = static_cast<float>(state.range(2)) / 10;
  std::vector<TPointF> work;
  work.reserve(pts.size());
  int kept = 0;
  for (auto _ : state) {
    work.assign(pts.begin(), pts.end());
    kept = SimplifyPolyline(work, split, chord, tol);
    benchmark::DoNotOptimize(work.data());
  }
  state.counters["kept"] = kept;
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pts.size()));
}
// Tracer-like settings (chords of 20 mm, deviation 1 mm), the line rebuild's (20 mm, 0.01
// mm) and a plain pass without chord splitting.
BENCHMARK(BM_SimplifyPolyline)->Args({1, 2000, 1000})->Args({1, 2000, 10})->Args({0, 0, 100});

}  // namespace

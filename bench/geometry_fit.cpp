// The arc fit of 看程序 on one long arc: a closed circle of radius 100 mm drawn with n points,
// timed beside a plain pass over the same points (their length) in the same rounds. The
// fit tests the points of each candidate arc at doubling and halving ends, so its ratio
// grows with log n; a fit that tried every end would grow with n.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/paired.h"
#include "geometry/measures.h"
#include "geometry/refine.h"

namespace {

// n points of the circle of radius 10,000 units about (20,000, 15,000), the last on the
// first, as floats like a drawn line's.
std::vector<TPointF> Circle(int n) {
  std::vector<TPointF> p;
  p.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n - 1; ++i) {
    const double t = 2 * 3.14159265358979323846 * i / (n - 1);
    p.push_back({static_cast<float>(20000 + 10000 * std::cos(t)), static_cast<float>(15000 + 10000 * std::sin(t))});
  }
  p.push_back(p.front());
  return p;
}

// Argument: the number of points.
void BM_FitArcsAndLinesOfACircle(benchmark::State& state) {
  const std::vector<TPointF> points = Circle(static_cast<int>(state.range(0)));
  std::size_t pieces = 0;
  Paired(
      state, [&] { pieces = FitArcsAndLines(points, 12).size(); },
      [&] { benchmark::DoNotOptimize(PolylineLength(points)); });
  state.counters["pieces"] = static_cast<double>(pieces);
  state.counters["ratio_per_log2n"] = state.counters["ratio"] / std::log2(static_cast<double>(points.size()));
}
BENCHMARK(BM_FitArcsAndLinesOfACircle)->Arg(10001)->Arg(50001)->Arg(100001)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

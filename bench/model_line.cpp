// Regenerating the lines of one part: 30 lines of 40 control points each (a wavy traced
// outline with a corner every 13 points, 5 mm spacing), curve type 2, against copying the
// same control points in the same run. "per_line" is the time of one line; compare it with
// the copy's as a ratio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "geometry/list.h"
#include "geometry/smooth.h"
#include "model/line.h"

namespace {

constexpr int kLines = 30;
constexpr int kPointsPerLine = 40;

TLine* MakePart(float offset) {
  TLine* list = nullptr;
  for (int l = 0; l < kLines; ++l) {
    TLine* line = NewLine(list, 0);
    line->offsetDist = offset;
    const float phase = 0.37f * static_cast<float>(l);
    for (int i = 0; i < kPointsPerLine; ++i) {
      const float t = static_cast<float>(i);
      TVertex v = MakeVertex({t * 500.0f, 800.0f * std::sin(0.4f * t + phase) + 3000.0f * l});
      if (i % 13 == 12) v.flags = kVertexCorner;
      line->vertices.push_back(v);
    }
  }
  return list;
}

void PerLine(benchmark::State& state) {
  state.counters["per_line"] = benchmark::Counter(
      kLines, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_CopyControlPoints(benchmark::State& state) {
  TLine* part = MakePart(0);
  for (auto _ : state) {
    for (TLine* line = part; line != nullptr; line = line->next) {
      line->points.clear();
      for (const TVertex& v : line->vertices) line->points.push_back(v.Pt());
      benchmark::DoNotOptimize(line->points.data());
      benchmark::ClobberMemory();
    }
  }
  PerLine(state);
  FreeLineList(part);
}
BENCHMARK(BM_CopyControlPoints);

// Regenerate alone (offset 0), and with the seam offset rebuilt (offset 300).
void BM_RegeneratePart(benchmark::State& state) {
  SmootherScope smooth;
  TLine* part = MakePart(static_cast<float>(state.range(0)));
  std::size_t points = 0;
  for (auto _ : state) {
    points = 0;
    for (TLine* line = part; line != nullptr; line = line->next) {
      Regenerate(*line);
      RebuildOffset(*line);
      points += line->points.size();
      benchmark::DoNotOptimize(line->points.data());
      benchmark::ClobberMemory();
    }
  }
  PerLine(state);
  state.counters["points_per_line"] = static_cast<double>(points) / kLines;
  FreeLineList(part);
}
BENCHMARK(BM_RegeneratePart)->ArgName("offset")->Arg(0)->Arg(300);

}  // namespace

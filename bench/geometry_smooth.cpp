// Curve evaluation over a pattern-sized set of lines: 300 lines of 40 control points each,
// every curve type that smooths, against copying the same control points in the same run.
// The per-line counter ("per_line") is the time of one EvalCurve call; compare it with the
// copy's as a ratio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "geometry/smooth.h"

namespace {

constexpr int kLines = 300;
constexpr int kPointsPerLine = 40;

// Wavy lines with control points about 5 mm apart (so 15 samples per segment by length) and
// a corner every 13 points, as traced outlines have them.
std::vector<std::vector<TVertex>> MakeLines() {
  std::vector<std::vector<TVertex>> lines(kLines);
  for (int l = 0; l < kLines; ++l) {
    const float phase = 0.37f * static_cast<float>(l);
    for (int i = 0; i < kPointsPerLine; ++i) {
      const float t = static_cast<float>(i);
      TVertex v = MakeVertex({t * 500.0f, 800.0f * std::sin(0.4f * t + phase) + 100.0f * l});
      if (i % 13 == 12) v.flags = kVertexCorner;
      lines[l].push_back(v);
    }
  }
  return lines;
}

void PerLine(benchmark::State& state) {
  state.counters["per_line"] = benchmark::Counter(
      kLines, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_CopyControlPoints(benchmark::State& state) {
  auto lines = MakeLines();
  std::vector<TPointF> out;
  for (auto _ : state) {
    for (auto& line : lines) {
      out.clear();
      for (const TVertex& v : line) out.push_back(v.Pt());
      benchmark::DoNotOptimize(out.data());
      benchmark::ClobberMemory();
    }
  }
  PerLine(state);
}
BENCHMARK(BM_CopyControlPoints);

void BM_EvalCurve(benchmark::State& state) {
  auto lines = MakeLines();
  TSmooth smooth;
  std::vector<TPointF> out;
  std::size_t points = 0;
  for (auto _ : state) {
    for (auto& line : lines) {
      smooth.curveType = static_cast<int32_t>(state.range(0));
      smooth.samples = 0;
      points = static_cast<std::size_t>(smooth.EvalCurve(out, line));
      benchmark::DoNotOptimize(out.data());
      benchmark::ClobberMemory();
    }
  }
  PerLine(state);
  state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_EvalCurve)->ArgName("type")->Arg(0)->Arg(1)->Arg(2)->Arg(4);

}  // namespace

// Line-bound elements at the sizes a pattern maker meets:
// - a point row of 599 points laid out on the graded copies of its line for 20 sizes;
// - a seam allowance with three controls rebuilt on a 3,000-point outline.
// Each is set against copying the same points in the same run; "per_call" is the time of
// one layout or rebuild, to be read as a ratio to its copy.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "geometry/smooth.h"
#include "model/elements.h"
#include "model/features.h"
#include "model/line.h"
#include "model/pointrow.h"

namespace {

constexpr int kSizes = 20;
constexpr int kRowPoints = 599;
constexpr int kOutlinePoints = 3000;

void PerCall(benchmark::State& state, int calls) {
  state.counters["per_call"] = benchmark::Counter(
      calls, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A wavy line of n rendered points, 5 mm apart.
std::vector<TPointF> Wave(int n, float scale) {
  std::vector<TPointF> points;
  points.reserve(n);
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i);
    points.push_back({t * 500.0f * scale, 800.0f * std::sin(0.05f * t) * scale});
  }
  return points;
}

// A closed outline of n points: a rounded, lobed ring about 30 cm across.
std::vector<TPointF> Outline(int n) {
  std::vector<TPointF> points;
  points.reserve(n);
  for (int i = 0; i < n - 1; ++i) {
    const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(n - 1);
    const float r = 15000.0f + 1500.0f * std::sin(5.0f * a);
    points.push_back({r * std::cos(a), r * std::sin(a)});
  }
  points.push_back(points.front());
  return points;
}

// A line of 60 control points with kSizes graded copies, each scaled by its size.
struct GradedLine {
  TLine line;
  TLine* copies = nullptr;

  GradedLine() {
    for (TPointF p : Wave(60, 10.0f)) line.vertices.push_back(MakeVertex(p));
    line.points = Wave(60, 10.0f);
    TBasePoint base;
    line.basePoint = &base;
    copies = MakeGraded(line, kSizes, [](TBasePoint&, int size, TPointF& p) {
      const float f = 0.9f + 0.01f * static_cast<float>(size);
      p = {p.x * f, p.y * f};
    });
    line.basePoint = nullptr;
    line.graded = copies;
    for (TLine* c = copies; c != nullptr; c = c->next) Regenerate(*c);
  }
  ~GradedLine() { FreeLineList(copies); }
};

void BM_CopyRowPoints(benchmark::State& state) {
  SmootherScope smooth;
  GradedLine g;
  std::vector<TPointF> out;
  for (auto _ : state) {
    for (TLine* c = g.copies; c != nullptr; c = c->next) {
      out.assign(c->points.begin(), c->points.end());
      out.resize(kRowPoints, c->points.back());
      benchmark::DoNotOptimize(out.data());
      benchmark::ClobberMemory();
    }
  }
  PerCall(state, kSizes);
}
BENCHMARK(BM_CopyRowPoints);

void BM_PointRowOverSizes(benchmark::State& state) {
  SmootherScope smooth;
  GradedLine g;
  TPointRow* rows = nullptr;
  TPointRow* row = NewPointRow(rows);
  row->line = &g.line;
  row->requested = kRowPoints;
  row->flags = static_cast<uint32_t>(kRowByCount) << kRowArrangeShift;
  row->sideOffset = 200;
  row->secondDist = 150;
  std::size_t points = 0;
  for (auto _ : state) {
    for (int k = 0; k < kSizes; ++k) {
      GradeToSize((k - kSizes / 2) * 10, *row, k);
      points += row->points.size();
    }
    benchmark::DoNotOptimize(points);
  }
  state.counters["points"] = static_cast<double>(row->points.size());
  PerCall(state, kSizes);
  FreePointRowList(rows);
}
BENCHMARK(BM_PointRowOverSizes);

void BM_CopyOutlinePoints(benchmark::State& state) {
  const std::vector<TPointF> outline = Outline(kOutlinePoints);
  std::vector<TPointF> out;
  for (auto _ : state) {
    out.assign(outline.begin(), outline.end());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  PerCall(state, 1);
}
BENCHMARK(BM_CopyOutlinePoints);

void BM_SeamAllowRebuild(benchmark::State& state) {
  TLine line;
  line.points = Outline(kOutlinePoints);
  TSeamAllow allowance;
  allowance.line = &line;
  allowance.from = 0;
  allowance.to = 1;
  allowance.positions = {0, 0.5f, 1};
  allowance.widths = {300, 500, 300};
  for (auto _ : state) {
    Rebuild(allowance);
    benchmark::DoNotOptimize(allowance.points.data());
  }
  state.counters["points"] = static_cast<double>(allowance.points.size());
  PerCall(state, 1);
}
BENCHMARK(BM_SeamAllowRebuild);

}  // namespace

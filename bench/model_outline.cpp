// Contour assembly and ring closing, each against copying the same points in the same run.
//
// Assembly: 40 chains of 20 points, the sides of a 40-gon of radius 1 m, each overshooting
// its corners by 5 mm so that every chain crosses both neighbours; the list is built and
// assembled per iteration (the reference builds and frees it).
// Ring: 6 lines of 500 rendered points (3,000 in all) around a circle of radius 1 m, each
// running 3 mm past its joint; the points are restored before each close (the reference only
// restores them). Compare the times as ratios against their references.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "geometry/chain.h"
#include "geometry/list.h"
#include "model/contour.h"
#include "model/line.h"

namespace {

constexpr int kChains = 40;
constexpr int kChainPoints = 20;
constexpr float kRadius = 100000.0f;

std::vector<std::vector<TPointF>> PolygonSides() {
  std::vector<std::vector<TPointF>> sides;
  for (int k = 0; k < kChains; ++k) {
    const double a0 = 2 * M_PI * k / kChains;
    const double a1 = 2 * M_PI * (k + 1) / kChains;
    const double x0 = kRadius * std::cos(a0), y0 = kRadius * std::sin(a0);
    const double x1 = kRadius * std::cos(a1), y1 = kRadius * std::sin(a1);
    const double len = std::hypot(x1 - x0, y1 - y0);
    const double over = 500.0 / len;
    std::vector<TPointF> side;
    for (int i = 0; i < kChainPoints; ++i) {
      const double t = -over + (1 + 2 * over) * i / (kChainPoints - 1);
      side.push_back({static_cast<float>(x0 + (x1 - x0) * t), static_cast<float>(y0 + (y1 - y0) * t)});
    }
    sides.push_back(std::move(side));
  }
  return sides;
}

ContourNode* BuildList(const std::vector<std::vector<TPointF>>& sides) {
  ContourNode* list = nullptr;
  for (const auto& s : sides) {
    auto* n = new ContourNode;
    n->points = s;
    n->source = TElemRef(n, kKindLine);
    AppendToList(list, n);
  }
  return list;
}

void BM_BuildChains(benchmark::State& state) {
  const auto sides = PolygonSides();
  for (auto _ : state) {
    ContourNode* list = BuildList(sides);
    benchmark::DoNotOptimize(list);
    FreeContourList(list);
  }
}
BENCHMARK(BM_BuildChains);

void BM_AssembleContours(benchmark::State& state) {
  const auto sides = PolygonSides();
  size_t nodes = 0;
  for (auto _ : state) {
    ContourNode* list = BuildList(sides);
    AssembleContours(list);
    nodes = ListLength(list);
    benchmark::DoNotOptimize(list);
    FreeContourList(list);
  }
  state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_AssembleContours);

constexpr int kRingLines = 6;
constexpr int kRingPoints = 500;

TLine* MakeRing(std::vector<std::vector<TPointF>>& saved) {
  TLine* list = nullptr;
  const double overshoot = 300.0 / kRadius;  // radians past each joint
  for (int l = 0; l < kRingLines; ++l) {
    TLine* line = NewLine(list, 0);
    const double a0 = 2 * M_PI * l / kRingLines - overshoot;
    const double a1 = 2 * M_PI * (l + 1) / kRingLines + overshoot;
    // Alternate lines lie slightly inside so neighbours cross instead of overlapping.
    const double r = kRadius + (l % 2 ? -50.0 : 50.0);
    for (int i = 0; i < kRingPoints; ++i) {
      const double a = a0 + (a1 - a0) * i / (kRingPoints - 1);
      line->points.push_back({static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a))});
      line->vertices.push_back(MakeVertex(line->points.back()));
    }
    saved.push_back(line->points);
  }
  return list;
}

void Restore(TLine* list, const std::vector<std::vector<TPointF>>& saved) {
  size_t k = 0;
  for (TLine* l = list; l != nullptr; l = l->next) l->points = saved[k++];
}

void BM_RestoreRingPoints(benchmark::State& state) {
  std::vector<std::vector<TPointF>> saved;
  TLine* ring = MakeRing(saved);
  for (auto _ : state) {
    Restore(ring, saved);
    benchmark::DoNotOptimize(ring->points.data());
    benchmark::ClobberMemory();
  }
  FreeLineList(ring);
}
BENCHMARK(BM_RestoreRingPoints);

void BM_CloseRing(benchmark::State& state) {
  std::vector<std::vector<TPointF>> saved;
  TLine* ring = MakeRing(saved);
  size_t points = 0;
  for (auto _ : state) {
    Restore(ring, saved);
    CloseRing(ring);
    benchmark::DoNotOptimize(ring->points.data());
    benchmark::ClobberMemory();
  }
  for (TLine* l = ring; l != nullptr; l = l->next) points += l->points.size();
  state.counters["points_after"] = static_cast<double>(points);
  FreeLineList(ring);
}
BENCHMARK(BM_CloseRing);

}  // namespace

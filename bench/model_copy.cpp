// Deep copy of a whole graded pattern (the undo snapshot): 40 parts of 25 outline lines of
// 40 control points (rendered points and offset beside them), each line with graded copies
// for 15 sizes, one base point per part with per-size factors, and one piece per part with
// a segment per line. Reported: time per copy, and the bytes and allocations one copy makes
// (counted by the replaced global operator new). BM_CopyLinePointArraysOnly copies just the
// lines' arrays of the same pattern: the ratio of the two is what records, chains and the
// reference fix-up add.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/alloc_count.h"
#include "bench/graded_pattern.h"
#include "model/copy.h"
#include "model/records.h"

namespace {

using graded_pattern::kLines;
using graded_pattern::kParts;
using graded_pattern::kSizes;

void BM_DeepCopyGradedPattern(benchmark::State& state) {
  TPattern source;
  graded_pattern::Build(source);
  TPattern target;
  alloc_count::TAllocs made;
  for (auto _ : state) {
    made = alloc_count::Measure([&] { CopyFrom(target, source); });
    benchmark::DoNotOptimize(target.first.next);
  }
  state.counters["bytes"] = static_cast<double>(made.bytes);
  state.counters["allocs"] = static_cast<double>(made.count);
  state.counters["lines"] = kParts * kLines * (kSizes + 1);
}
BENCHMARK(BM_DeepCopyGradedPattern)->Unit(benchmark::kMillisecond);

// Reference for the ratio: copying only the lines' point arrays of the same pattern, the
// least any snapshot must do.
void BM_CopyLinePointArraysOnly(benchmark::State& state) {
  TPattern source;
  graded_pattern::Build(source);
  for (auto _ : state) {
    std::vector<std::vector<TPointF>> points;
    std::vector<std::vector<TVertex>> vertices;
    for (const TPart* p = &source.first; p != nullptr; p = p->next)
      for (const TLine* list : {p->gradedLines, p->outlineLines})
        for (const TLine* l = list; l != nullptr; l = l->next) {
          points.push_back(l->points);
          points.push_back(l->offset);
          vertices.push_back(l->vertices);
        }
    benchmark::DoNotOptimize(points.data());
    benchmark::DoNotOptimize(vertices.data());
  }
}
BENCHMARK(BM_CopyLinePointArraysOnly)->Unit(benchmark::kMillisecond);

}  // namespace

// Timing an operation beside its reference in the same rounds.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

inline double BenchMedian(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Times op and then ref once per round; reports the ratio of their medians ("ratio") and
// the reference's median ("ref_ms"); the time shown is the operation's.
template <class Op, class Ref>
void Paired(benchmark::State& state, Op&& op, Ref&& ref) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> a, b;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    op();
    const auto t1 = Clock::now();
    ref();
    const auto t2 = Clock::now();
    a.push_back(std::chrono::duration<double>(t1 - t0).count());
    b.push_back(std::chrono::duration<double>(t2 - t1).count());
    state.SetIterationTime(a.back());
    benchmark::ClobberMemory();
  }
  const double ma = BenchMedian(a), mb = BenchMedian(b);
  state.counters["ratio"] = mb > 0 ? ma / mb : 0;
  state.counters["ref_ms"] = mb * 1e3;
}

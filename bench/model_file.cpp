// Save and load of a whole graded pattern in the current file generation: 40 parts of 25
// outline lines of 40 control points, each line with graded copies for 15 sizes (saved with
// the pattern), one base point per part with sharing codes, and one piece per part with a
// segment per line. Reported: time per save or load, the file's bytes, and the bytes and
// allocations one operation makes (counted by the replaced global operator new).
// BM_CopyFileBytes copies the file's bytes once, the least a load must touch: the ratio of a
// load to it is what decoding, the token tables and the rebuild add.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/alloc_count.h"
#include "bench/graded_pattern.h"
#include "model/file/xie.h"
#include "model/records.h"

namespace {

// The benchmarks' graded pattern, saved with its graded copies and with sharing codes on
// its base points.
void BuildPattern(TPattern& pattern) {
  graded_pattern::Build(pattern);
  pattern.series.flags |= kSeriesSaveGraded;
  for (TPart* part = &pattern.first; part != nullptr; part = part->next)
    for (TBasePoint* b = part->basePoints; b != nullptr; b = b->next)
      b->sharing.assign(graded_pattern::kSizes, 1);
}

std::vector<uint8_t> FileOf(TPattern& pattern) {
  ByteWriter w;
  if (!WritePatternFile(pattern, w)) std::abort();
  return w.Take();
}

void BM_SaveGradedPattern(benchmark::State& state) {
  TPattern pattern;
  BuildPattern(pattern);
  std::size_t size = 0;
  alloc_count::TAllocs made;
  for (auto _ : state) {
    made = alloc_count::Measure([&] {
      ByteWriter w;
      benchmark::DoNotOptimize(WritePatternFile(pattern, w));
      size = w.size();
    });
  }
  state.counters["file_bytes"] = static_cast<double>(size);
  state.counters["bytes"] = static_cast<double>(made.bytes);
  state.counters["allocs"] = static_cast<double>(made.count);
}
BENCHMARK(BM_SaveGradedPattern)->Unit(benchmark::kMillisecond);

// The same save through the disk: temporary file, checked writes, fsync and rename.
void BM_SaveGradedPatternToDisk(benchmark::State& state) {
  TPattern pattern;
  BuildPattern(pattern);
  const std::string path =
      (std::filesystem::temp_directory_path() / ("bench_model_file_" + std::to_string(getpid()) + ".XIE"))
          .string();
  for (auto _ : state) {
    if (!SavePatternFile(path, pattern)) state.SkipWithError("save failed");
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_SaveGradedPatternToDisk)->Unit(benchmark::kMillisecond);

void BM_LoadGradedPattern(benchmark::State& state) {
  TPattern source;
  BuildPattern(source);
  const std::vector<uint8_t> file = FileOf(source);
  alloc_count::TAllocs made;
  for (auto _ : state) {
    TPattern target;
    made = alloc_count::Measure([&] {
      if (LoadPatternBlock(target, file) < 0) state.SkipWithError("load refused");
    });
    benchmark::DoNotOptimize(target.first.next);
  }
  state.counters["file_bytes"] = static_cast<double>(file.size());
  state.counters["bytes"] = static_cast<double>(made.bytes);
  state.counters["allocs"] = static_cast<double>(made.count);
}
BENCHMARK(BM_LoadGradedPattern)->Unit(benchmark::kMillisecond);

void BM_CopyFileBytes(benchmark::State& state) {
  TPattern source;
  BuildPattern(source);
  const std::vector<uint8_t> file = FileOf(source);
  for (auto _ : state) {
    std::vector<uint8_t> copy(file);
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_CopyFileBytes)->Unit(benchmark::kMillisecond);

}  // namespace

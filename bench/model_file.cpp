// Save and load of a whole graded pattern in the current file generation: 40 parts of 25
// outline lines of 40 control points, each line with graded copies for 15 sizes (saved with
// the pattern), one base point per part with sharing codes, and one piece per part with a
// segment per line. Reported: time per save or load, the file's bytes, and the bytes and
// allocations one operation makes (counted by the replaced global operator new).
// BM_CopyFileBytes copies the file's bytes once, the least a load must touch: the ratio of a
// load to it is what decoding, the token tables and the rebuild add.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "model/basepoint.h"
#include "model/file/xie.h"
#include "model/line.h"
#include "model/part.h"
#include "model/piece.h"
#include "model/pieceseg.h"
#include "model/records.h"

namespace {

std::atomic<std::size_t> gBytes{0};
std::atomic<std::size_t> gAllocs{0};

}  // namespace

void* operator new(std::size_t n) {
  gBytes.fetch_add(n, std::memory_order_relaxed);
  gAllocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kParts = 40;
constexpr int kLines = 25;
constexpr int kVertices = 40;
constexpr int kSizes = 15;

void BuildLine(TLine& line, int part, int l, float scale) {
  for (int i = 0; i < kVertices; ++i) {
    const TPointF p{scale * static_cast<float>(part * 3000 + l * 100 + i * 2),
                    scale * static_cast<float>(l * 50 + (i * i) % 37)};
    line.vertices.push_back(MakeVertex(p));
  }
}

void BuildPattern(TPattern& pattern) {
  pattern.series.smallest = 200;
  pattern.series.largest = 200 + 5 * (kSizes - 1);
  pattern.series.step = 5;
  pattern.series.base = 235;
  pattern.series.count = kSizes;
  pattern.series.current = 7;
  pattern.series.flags |= kSeriesSaveGraded;
  for (int p = 0; p < kParts; ++p) {
    TPart* part = p == 0 ? &pattern.first : NewPart(1, pattern.first.next);
    TBasePoint* bp = NewBasePoint(part->basePoints);
    bp->sharing.assign(kSizes, 1);
    part->perSize.assign(kSizes, 0);
    TPiece* piece = NewPiece(p + 1, pattern.pieces);
    for (int l = 0; l < kLines; ++l) {
      TLine* line = NewLine(part->outlineLines, 0);
      line->basePoint = bp;
      BuildLine(*line, p, l, 1);
      TLine* prev = line;
      for (int s = 0; s < kSizes; ++s) {
        TLine* g = NewLine(part->gradedLines, 0);
        g->flags |= kLineGradedCopy;
        g->basePoint = bp;
        BuildLine(*g, p, l, 0.9f + 0.01f * static_cast<float>(s));
        prev->graded = g;
        prev = g;
      }
      TPieceSeg* seg = NewPieceSeg(piece->outlineSegs);
      seg->source = {line, kKindLine};
    }
  }
}

std::vector<uint8_t> FileOf(TPattern& pattern) {
  ByteWriter w;
  if (!WritePatternFile(pattern, w)) std::abort();
  return w.Take();
}

void BM_SaveGradedPattern(benchmark::State& state) {
  TPattern pattern;
  BuildPattern(pattern);
  std::size_t size = 0, bytes = 0, allocs = 0;
  for (auto _ : state) {
    const std::size_t b0 = gBytes.load(), a0 = gAllocs.load();
    ByteWriter w;
    benchmark::DoNotOptimize(WritePatternFile(pattern, w));
    size = w.size();
    bytes = gBytes.load() - b0;
    allocs = gAllocs.load() - a0;
  }
  state.counters["file_bytes"] = static_cast<double>(size);
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["allocs"] = static_cast<double>(allocs);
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
  std::size_t bytes = 0, allocs = 0;
  for (auto _ : state) {
    TPattern target;
    const std::size_t b0 = gBytes.load(), a0 = gAllocs.load();
    if (LoadPatternBlock(target, file) < 0) state.SkipWithError("load refused");
    bytes = gBytes.load() - b0;
    allocs = gAllocs.load() - a0;
    benchmark::DoNotOptimize(target.first.next);
  }
  state.counters["file_bytes"] = static_cast<double>(file.size());
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["allocs"] = static_cast<double>(allocs);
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

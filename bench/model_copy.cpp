// Deep copy of a whole graded pattern (the undo snapshot): 40 parts of 25 outline lines of
// 40 control points (rendered points and offset beside them), each line with graded copies
// for 15 sizes, one base point per part with per-size factors, and one piece per part with
// a segment per line. Reported: time per copy, and the bytes and allocations one copy makes
// (counted by the replaced global operator new). BM_CopyLinePointArraysOnly copies just the
// lines' arrays of the same pattern: the ratio of the two is what records, chains and the
// reference fix-up add.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "geometry/list.h"
#include "model/basepoint.h"
#include "model/copy.h"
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
    line.points.push_back(p);
    line.offset.push_back({p.x + 3, p.y - 3});
  }
}

void BuildPattern(TPattern& pattern) {
  pattern.series.smallest = 200;
  pattern.series.largest = 200 + 5 * (kSizes - 1);
  pattern.series.step = 5;
  pattern.series.base = 235;
  pattern.series.count = kSizes;
  pattern.series.current = 7;
  pattern.series.increments.assign(kSizes, {5, 3});
  pattern.series.output.assign(kSizes, 1);
  for (int p = 0; p < kParts; ++p) {
    TPart* part = p == 0 ? &pattern.first : NewPart(1, pattern.first.next);
    TBasePoint* bp = NewBasePoint(part->basePoints);
    bp->factors.assign(kSizes, {1.01f, 0.99f});
    bp->displacements.assign(kSizes, {1, 1});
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
      seg->cut = line->points;
    }
  }
}

void BM_DeepCopyGradedPattern(benchmark::State& state) {
  TPattern source;
  BuildPattern(source);
  TPattern target;
  std::size_t bytes = 0;
  std::size_t allocs = 0;
  for (auto _ : state) {
    const std::size_t b0 = gBytes.load();
    const std::size_t a0 = gAllocs.load();
    CopyFrom(target, source);
    bytes = gBytes.load() - b0;
    allocs = gAllocs.load() - a0;
    benchmark::DoNotOptimize(target.first.next);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["allocs"] = static_cast<double>(allocs);
  state.counters["lines"] = kParts * kLines * (kSizes + 1);
}
BENCHMARK(BM_DeepCopyGradedPattern)->Unit(benchmark::kMillisecond);

// Reference for the ratio: copying only the lines' point arrays of the same pattern, the
// least any snapshot must do.
void BM_CopyLinePointArraysOnly(benchmark::State& state) {
  TPattern source;
  BuildPattern(source);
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

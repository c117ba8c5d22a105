// What the document does per mouse move and per finished edit, on the graded 40-part
// pattern of bench/graded_pattern.h (current layer 1, the A3 view of an 800 x 600 canvas,
// so about 15 parts lie in the window):
// - BM_HitTestPerMove: HitTest with filter 0x3007F (box selection's filter);
// - BM_SnapCursorPerMove: SnapCursor with all eleven snap modes and one buffered point;
// - BM_HitAndSnapPerMove: both, as one mouse move of the select tool costs.
// Each sweeps the same 64 mouse pixels: half on the band where the lines lie, half above it
// (misses, which walk every part). Time is per move. The goal is under 4 ms for both
// together.
// - BM_PushUndo: one undo snapshot of the whole pattern (the ring full, so each push also
//   frees the oldest snapshot), with the bytes it allocates; BM_MemcpySameBytes copies the
//   same number of bytes with memcpy in the same run, the floor any snapshot has.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "bench/graded_pattern.h"
#include "document/globals.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"

namespace {

std::atomic<std::size_t> gBytes{0};

}  // namespace

void* operator new(std::size_t n) {
  gBytes.fetch_add(n, std::memory_order_relaxed);
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// A document holding the graded pattern, viewed as the A3 area fits the canvas.
struct TBenchDoc {
  TDocApp doc;
  std::vector<TPointI> sweep;

  TBenchDoc() {
    graded_pattern::Build(doc.pattern);
    doc.view.scale = static_cast<float>(kWidth) / 45720.0f;
    doc.view.fitScale = doc.view.scale;
    doc.view.screenOrigin = {0, kHeight};
    Dat().currentLayer = graded_pattern::kLayer;
    doc.points[0] = MakeVertex({20000, 600});
    doc.pointCount = 1;
    for (int i = 0; i < 32; ++i) sweep.push_back({12 + 24 * i, kHeight - 2 - (i % 20)});  // on the lines
    for (int i = 0; i < 32; ++i) sweep.push_back({12 + 24 * i, 100 + 12 * (i % 30)});     // above them
  }
};

int Hit(TBenchDoc& b, TPointI pixel) {
  b.doc.cur.lastMouse = pixel;
  b.doc.pick.filter = 0x3007F;
  return b.doc.HitTest();
}

int Snap(TBenchDoc& b, TPointI pixel) {
  Dat().snapModes = 0x7FF;
  b.doc.cur.lastMouse = pixel;
  return b.doc.SnapCursor();
}

void BM_HitTestPerMove(benchmark::State& state) {
  TBenchDoc b;
  int hits = 0;
  for (auto _ : state)
    for (TPointI p : b.sweep) hits += Hit(b, p) != 0;
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(b.sweep.size()));
  state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations() * b.sweep.size());
  state.counters["time_per_move"] = benchmark::Counter(static_cast<double>(state.iterations() * b.sweep.size()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HitTestPerMove)->Unit(benchmark::kMillisecond);

void BM_SnapCursorPerMove(benchmark::State& state) {
  TBenchDoc b;
  int snaps = 0;
  for (auto _ : state)
    for (TPointI p : b.sweep) snaps += Snap(b, p);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(b.sweep.size()));
  state.counters["snap_share"] = static_cast<double>(snaps) / static_cast<double>(state.iterations() * b.sweep.size());
  state.counters["time_per_move"] = benchmark::Counter(static_cast<double>(state.iterations() * b.sweep.size()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SnapCursorPerMove)->Unit(benchmark::kMillisecond);

void BM_HitAndSnapPerMove(benchmark::State& state) {
  TBenchDoc b;
  for (auto _ : state)
    for (TPointI p : b.sweep) {
      benchmark::DoNotOptimize(Snap(b, p));
      benchmark::DoNotOptimize(Hit(b, p));
    }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(b.sweep.size()));
  state.counters["time_per_move"] = benchmark::Counter(static_cast<double>(state.iterations() * b.sweep.size()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HitAndSnapPerMove)->Unit(benchmark::kMillisecond);

// Bytes one push allocates, measured once so that the memcpy reference copies as many.
std::size_t PushBytes() {
  static const std::size_t bytes = [] {
    TBenchDoc b;
    const std::size_t before = gBytes.load();
    b.doc.PushUndo();
    return gBytes.load() - before;
  }();
  return bytes;
}

void BM_PushUndo(benchmark::State& state) {
  TBenchDoc b;
  for (int i = 0; i < kUndoNodes; ++i) b.doc.PushUndo();  // full ring: the steady state
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::size_t before = gBytes.load();
    b.doc.PushUndo();
    bytes = gBytes.load() - before;
    benchmark::DoNotOptimize(b.doc.undo.current);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_PushUndo)->Unit(benchmark::kMillisecond);

void BM_MemcpySameBytes(benchmark::State& state) {
  const std::size_t bytes = PushBytes();
  std::vector<char> from(bytes, 1);
  std::vector<char> to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond);

}  // namespace

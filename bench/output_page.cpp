// Open, save and undo snapshot of a back-screen page of 1,000 paths of 200 points, each
// beside the least the same work must touch, in the same run: the page file's bytes written
// and read with plain stdio, and copied with memcpy. The ratio of an operation to its
// reference is what encoding, decoding, the checks and the lists add.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/alloc_count.h"
#include "geometry/filebytes.h"
#include "model/file/xie.h"
#include "model/pltc.h"

namespace {

// BuildPage and BM_MemcpyPointBytes both size their data from these two constants, 1,000 x 200 =
// 200,000 points, so a snapshot and its memcpy reference stay comparable when either value
// changes.
constexpr int kPaths = 1000;
constexpr int kPoints = 200;

// Point k of path i is (10i + k, 3k + i), so path 2 has its point 5 at (25, 17). No random input
// is used, so each benchmark that calls this works on the same page. Paths already on the page are
// freed first.
void BuildPage(PLTC& page) {
  page.cut.Reset();
  page.FreePaths();
  std::vector<TPointF> points(kPoints);
  for (int i = 0; i < kPaths; ++i) {
    for (int k = 0; k < kPoints; ++k)
      points[static_cast<size_t>(k)] = {static_cast<float>(i * 10 + k), static_cast<float>(k * 3 + i)};
    // Integer division puts ten consecutive paths in one item: i = 0 to 9 gives id 1, i = 999
    // gives id 100.
    NewOutNode(page.paths, points, kOutKindOutline | (kToolTypeFullCut << kOutToolTypeShift), i / 10 + 1);
  }
  // One past the highest id used above, 101, so that the next id does not repeat one already on
  // the page.
  page.nextItemId = kPaths / 10 + 1;
}

std::vector<uint8_t> FileOf(const PLTC& page) {
  ByteWriter w;
  WritePageFile(page, w);
  return w.Take();
}

// The process id in the name keeps two runs at the same time from writing to each other's file,
// and the caller's prefix keeps the benchmarks apart.
std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(getpid()) + ".OUT")).string();
}

void BM_PageSaveToDisk(benchmark::State& state) {
  PLTC page;
  BuildPage(page);
  const std::string path = TempPath("bench_page_save_");
  for (auto _ : state) {
    // The writer starts empty in each round, so the growth of its buffer is part of the measured
    // save.
    ByteWriter w;
    WritePageFile(page, w);
    if (!SaveFileAtomically(path, w.data())) state.SkipWithError("save failed");
  }
  // The page is encoded once more for its size, after the loop and so outside the timing.
  state.counters["file_bytes"] = static_cast<double>(FileOf(page).size());
  std::filesystem::remove(path);
}
BENCHMARK(BM_PageSaveToDisk)->Unit(benchmark::kMillisecond);

void BM_StdioWriteSameBytes(benchmark::State& state) {
  PLTC page;
  BuildPage(page);
  const std::vector<uint8_t> file = FileOf(page);
  const std::string path = TempPath("bench_page_stdio_");
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // With an element size of 1, fwrite returns a byte count, so a short write shows up as a
    // mismatch with the file's size.
    if (f == nullptr || std::fwrite(file.data(), 1, file.size(), f) != file.size()) state.SkipWithError("write failed");
    // Closing flushes stdio's buffer, so it belongs inside the timed loop. A failed open leaves f
    // null, which must not reach fclose.
    if (f != nullptr) std::fclose(f);
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_StdioWriteSameBytes)->Unit(benchmark::kMillisecond);

void BM_PageOpenFromDisk(benchmark::State& state) {
  PLTC source;
  BuildPage(source);
  const std::string path = TempPath("bench_page_open_");
  if (!SaveFileAtomically(path, FileOf(source))) state.SkipWithError("save failed");
  alloc_count::TAllocs made;
  for (auto _ : state) {
    // Each round decodes into a new page. Building and destroying that page is timed too, but the
    // allocation count covers only the read and the decode inside Measure.
    PLTC page;
    page.FreePaths();
    made = alloc_count::Measure([&] {
      std::vector<uint8_t> bytes;
      if (ReadFileBounded(path, 1u << 30, bytes) != TFileRead::kRead || ReadPageFile(bytes, page) == kPageGenNone)
        state.SkipWithError("open refused");
    });
    benchmark::DoNotOptimize(page.paths);
  }
  // Each round overwrites made, so this is the count of the last round, not a sum.
  state.counters["allocs"] = static_cast<double>(made.count);
  std::filesystem::remove(path);
}
BENCHMARK(BM_PageOpenFromDisk)->Unit(benchmark::kMillisecond);

void BM_StdioReadSameBytes(benchmark::State& state) {
  PLTC source;
  BuildPage(source);
  const std::vector<uint8_t> file = FileOf(source);
  const std::string path = TempPath("bench_page_read_");
  if (!SaveFileAtomically(path, file)) state.SkipWithError("save failed");
  // Allocated once before the loop, so the reference times only opening, reading and closing.
  std::vector<uint8_t> buffer(file.size());
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr || std::fread(buffer.data(), 1, buffer.size(), f) != buffer.size())
      state.SkipWithError("read failed");
    if (f != nullptr) std::fclose(f);
    benchmark::DoNotOptimize(buffer.data());
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_StdioReadSameBytes)->Unit(benchmark::kMillisecond);

// The records alone, in memory, beside a memcpy of the file's bytes.
void BM_PageEncode(benchmark::State& state) {
  PLTC page;
  BuildPage(page);
  for (auto _ : state) {
    ByteWriter w;
    WritePageFile(page, w);
    benchmark::DoNotOptimize(w.data().data());
  }
}
BENCHMARK(BM_PageEncode)->Unit(benchmark::kMillisecond);

void BM_PageDecode(benchmark::State& state) {
  PLTC source;
  BuildPage(source);
  // Encoded before the loop, so neither the disk nor the encoder enters the decode time.
  const std::vector<uint8_t> file = FileOf(source);
  for (auto _ : state) {
    PLTC page;
    page.FreePaths();
    if (ReadPageFile(file, page) == kPageGenNone) state.SkipWithError("decode refused");
    benchmark::DoNotOptimize(page.paths);
  }
}
BENCHMARK(BM_PageDecode)->Unit(benchmark::kMillisecond);

void BM_MemcpyFileBytes(benchmark::State& state) {
  PLTC source;
  BuildPage(source);
  const std::vector<uint8_t> file = FileOf(source);
  std::vector<uint8_t> copy(file.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), file.data(), file.size());
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_MemcpyFileBytes)->Unit(benchmark::kMillisecond);

// One undo snapshot on a full ring (each push also frees the oldest copy), beside a memcpy
// of the page's point bytes.
void BM_PageSnapshot(benchmark::State& state) {
  PLTC page;
  BuildPage(page);
  // Filling the ring first makes the first timed push do the same work as the later ones;
  // otherwise the early rounds would have no old copy to free.
  for (int i = 0; i < kPageSnapshots; ++i) page.PushSnapshot();
  alloc_count::TAllocs made;
  for (auto _ : state) {
    made = alloc_count::Measure([&] { page.PushSnapshot(); });
  }
  state.counters["allocs"] = static_cast<double>(made.count);
}
BENCHMARK(BM_PageSnapshot)->Unit(benchmark::kMillisecond);

void BM_MemcpyPointBytes(benchmark::State& state) {
  // The cast comes first, so the whole product is computed in size_t. It counts point data only,
  // without the nodes that hold it.
  const std::size_t bytes = static_cast<std::size_t>(kPaths) * kPoints * sizeof(TPointF);
  std::vector<uint8_t> from(bytes, 1);
  std::vector<uint8_t> to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
  }
}
BENCHMARK(BM_MemcpyPointBytes)->Unit(benchmark::kMillisecond);

}  // namespace

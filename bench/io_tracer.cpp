// The raster tracer on an A3 scan at 300 dpi (3508 x 4961 pixels, 1 bit) of 48 drawn parts
// (outlines with holes, strokes and punch marks), beside potrace (libpotrace, its default
// parameters) tracing the same file in the same rounds: "ratio" is the tracer's median time
// over potrace's, reading the file included on both sides.
#include <benchmark/benchmark.h>
#include <potracelib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/paired.h"
#include "io/tvector.h"

namespace {

constexpr int kW = 3508, kH = 4961;

struct TScan {
  int stride = 0;                 // bytes per row, padded to 32 bits
  std::vector<std::uint8_t> rows; // bottom-up, bit 1 ink, MSB the leftmost pixel
  void Set(int x, int y) {
    if (x < 0 || y < 0 || x >= kW || y >= kH) return;
    rows[static_cast<std::size_t>(y) * stride + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
  }
};

// 6 x 8 parts: an ellipse ring 20 px wide, a rectangular hole, a stroke and two punch marks.
TScan Draw() {
  TScan s;
  s.stride = ((kW + 31) / 32) * 4;
  s.rows.assign(static_cast<std::size_t>(s.stride) * kH, 0);
  for (int py = 0; py < 8; ++py)
    for (int px = 0; px < 6; ++px) {
      const float cx = 300.0f + px * 560.0f, cy = 320.0f + py * 600.0f, a = 240, b = 260;
      for (int y = static_cast<int>(cy - b); y <= cy + b; ++y)
        for (int x = static_cast<int>(cx - a); x <= cx + a; ++x) {
          const float e = ((x - cx) / a) * ((x - cx) / a) + ((y - cy) / b) * ((y - cy) / b);
          const float inner = ((x - cx) / (a - 20)) * ((x - cx) / (a - 20)) + ((y - cy) / (b - 20)) * ((y - cy) / (b - 20));
          if (e <= 1 && inner >= 1) s.Set(x, y);
        }
      for (int y = static_cast<int>(cy) - 60; y < cy + 60; ++y)
        for (int x = static_cast<int>(cx) - 100; x < cx - 20; ++x)
          if (std::abs(y - static_cast<int>(cy)) > 50 || std::abs(x - static_cast<int>(cx) + 60) > 30) s.Set(x, y);
      for (int t = 0; t < 300; ++t)
        for (int w = -3; w <= 3; ++w) s.Set(static_cast<int>(cx) + 20 + t / 3, static_cast<int>(cy) - 150 + t + w);
      for (int k = 0; k < 2; ++k)
        for (int y = -8; y <= 8; ++y)
          for (int x = -8; x <= 8; ++x)
            if (x * x + y * y <= 64) s.Set(static_cast<int>(cx) + 100 + 40 * k + x, static_cast<int>(cy) + 150 + y);
    }
  return s;
}

void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::string WriteScan(const TScan& s) {
  std::vector<std::uint8_t> f(62 + s.rows.size(), 0);
  f[0] = 'B';
  f[1] = 'M';
  Put32(f, 2, static_cast<std::uint32_t>(f.size()));
  Put32(f, 10, 62);
  Put32(f, 14, 40);
  Put32(f, 18, kW);
  Put32(f, 22, kH);
  Put32(f, 26, 1u | (1u << 16));
  Put32(f, 38, 11811);
  Put32(f, 42, 11811);
  Put32(f, 46, 2);
  Put32(f, 54, 0xFFFFFF);   // 0 white
  Put32(f, 58, 0x000000);   // 1 black
  std::copy(s.rows.begin(), s.rows.end(), f.begin() + 62);
  const std::string path = (std::filesystem::temp_directory_path() / "qolm-bench-scan.bmp").string();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
  return path;
}

// potrace on the file's bits: read, convert to its word bitmap, trace.
std::size_t Potrace(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> f{std::istreambuf_iterator<char>(in), {}};
  const int stride = ((kW + 31) / 32) * 4;
  const int words = (kW + 63) / 64;
  std::vector<potrace_word> map(static_cast<std::size_t>(words) * kH, 0);
  for (int y = 0; y < kH; ++y) {
    const std::uint8_t* row = f.data() + 62 + static_cast<std::size_t>(y) * stride;
    for (int i = 0; i < stride; ++i) {
      const potrace_word byte = row[i];
      map[static_cast<std::size_t>(y) * words + i / 8] |= byte << (8 * (7 - i % 8));
    }
  }
  potrace_bitmap_t bm{kW, kH, words, map.data()};
  potrace_param_t* param = potrace_param_default();
  potrace_state_t* st = potrace_trace(param, &bm);
  std::size_t paths = 0;
  if (st != nullptr && st->status == POTRACE_STATUS_OK)
    for (potrace_path_t* p = st->plist; p != nullptr; p = p->next) ++paths;
  potrace_state_free(st);
  potrace_param_free(param);
  return paths;
}

void BM_TraceA3Scan(benchmark::State& state) {
  static const std::string path = WriteScan(Draw());
  TVector v;
  v.SetDefaults();
  v.mode = static_cast<int32_t>(state.range(0));
  std::size_t items = 0, paths = 0;
  Paired(
      state,
      [&] {
        v.Trace(path, 0, 1);
        items = v.results.size();
        v.FreeResults();
      },
      [&] { paths = Potrace(path); });
  state.counters["items"] = static_cast<double>(items);
  state.counters["potrace_paths"] = static_cast<double>(paths);
}
BENCHMARK(BM_TraceA3Scan)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// The raster tracer beside potrace (libpotrace, its default parameters) tracing the same
// file in the same rounds: "ratio" is the tracer's median time over potrace's, reading the
// file included on both sides. Scans: an A3 sheet at 300 dpi of 48 parts drawn as filled
// rings with holes, strokes and punch marks; an A3 sheet of four drawn patterns (0.3 mm
// lines, punched holes and dust, drawn by ImageMagick) at 200 and 300 dpi; an A4 and an A3
// sheet at 300 dpi all black but for a white margin of one pixel, the worst case of the
// thinning; and A4 sheets of random pixels.
#include <benchmark/benchmark.h>
#include <potracelib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "bench/paired.h"
#include "document/tvector.h"
#include "tests/support/drawn_scan.h"

namespace {

constexpr int kW = 3508, kH = 4961;   // A3 at 300 dpi

struct TScan {
  int width = kW, height = kH;
  int stride = 0;                 // bytes per row, padded to 32 bits
  std::vector<std::uint8_t> rows; // bottom-up, bit 1 ink, MSB the leftmost pixel
  TScan(int w, int h) : width(w), height(h), stride(((w + 31) / 32) * 4), rows(static_cast<std::size_t>(stride) * h, 0) {}
  void Set(int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    rows[static_cast<std::size_t>(y) * stride + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
  }
};

// 6 x 8 parts: an ellipse ring 20 px wide, a rectangular hole, a stroke and two punch marks.
TScan DrawParts() {
  TScan s(kW, kH);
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

// Black but for a margin of one pixel.
TScan DrawBlack(int w, int h) {
  TScan s(w, h);
  for (int y = 1; y + 1 < h; ++y)
    for (int x = 1; x + 1 < w; ++x) s.Set(x, y);
  return s;
}

// Each pixel ink with the given chance, from a fixed sequence.
TScan DrawNoise(int w, int h, int percent) {
  TScan s(w, h);
  std::uint32_t x = 12345;
  for (int y = 0; y < h; ++y)
    for (int c = 0; c < w; ++c) {
      x = x * 1664525u + 1013904223u;
      if ((x >> 8) % 100 < static_cast<std::uint32_t>(percent)) s.Set(c, y);
    }
  return s;
}

void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("qolm-bench-" + name + ".bmp")).string();
}

std::string WriteScan(const TScan& s, const std::string& name) {
  std::vector<std::uint8_t> f(62 + s.rows.size(), 0);
  f[0] = 'B';
  f[1] = 'M';
  Put32(f, 2, static_cast<std::uint32_t>(f.size()));
  Put32(f, 10, 62);
  Put32(f, 14, 40);
  Put32(f, 18, static_cast<std::uint32_t>(s.width));
  Put32(f, 22, static_cast<std::uint32_t>(s.height));
  Put32(f, 26, 1u | (1u << 16));
  Put32(f, 38, 11811);
  Put32(f, 42, 11811);
  Put32(f, 46, 2);
  Put32(f, 54, 0xFFFFFF);   // 0 white
  Put32(f, 58, 0x000000);   // 1 black
  std::copy(s.rows.begin(), s.rows.end(), f.begin() + 62);
  const std::string path = TempPath(name);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
  return path;
}

std::uint32_t Get32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// potrace on the file's bits: read, convert to its word bitmap with the darker palette
// entry as ink, trace.
std::size_t Potrace(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> f{std::istreambuf_iterator<char>(in), {}};
  const int w = static_cast<int>(Get32(f, 18)), h = static_cast<int>(Get32(f, 22));
  const std::size_t bits = Get32(f, 10), palette = 14 + Get32(f, 14);
  auto luminance = [&](std::size_t e) { return f[e] + f[e + 1] + f[e + 2]; };
  const potrace_word flip = luminance(palette) < luminance(palette + 4) ? 0xFF : 0;   // entry 0 darker
  const int stride = ((w + 31) / 32) * 4;
  const int words = (w + 63) / 64;
  std::vector<potrace_word> map(static_cast<std::size_t>(words) * h, 0);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = f.data() + bits + static_cast<std::size_t>(y) * stride;
    potrace_word* to = map.data() + static_cast<std::size_t>(y) * words;
    for (int i = 0; i < (w + 7) / 8; ++i) {
      potrace_word byte = (row[i] ^ flip) & 0xFF;
      if (i == (w + 7) / 8 - 1 && w % 8 != 0) byte &= 0xFF << (8 - w % 8) & 0xFF;
      to[i / 8] |= byte << (8 * (7 - i % 8));
    }
  }
  potrace_bitmap_t bm{w, h, words, map.data()};
  potrace_param_t* param = potrace_param_default();
  potrace_state_t* st = potrace_trace(param, &bm);
  std::size_t paths = 0;
  if (st != nullptr && st->status == POTRACE_STATUS_OK)
    for (potrace_path_t* p = st->plist; p != nullptr; p = p->next) ++paths;
  potrace_state_free(st);
  potrace_param_free(param);
  return paths;
}

void Run(benchmark::State& state, const std::string& path, int mode) {
  TVector v;
  v.SetDefaults();
  v.mode = mode;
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

void BM_TraceA3Parts(benchmark::State& state) {
  static const std::string path = WriteScan(DrawParts(), "parts");
  Run(state, path, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_TraceA3Parts)->ArgName("mode")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Args: resolution, mode.
void BM_TraceA3Pattern(benchmark::State& state) {
  static std::map<int, std::string> paths;
  const int dpi = static_cast<int>(state.range(0));
  if (!paths.contains(dpi)) {
    const std::string path = TempPath("pattern-" + std::to_string(dpi));
    if (!drawn::WriteScan(drawn::Tiled(2, 2), dpi, path, "-gravity northwest -extent " +
                          std::to_string(std::lround(420 * dpi / 25.4)) + "x" + std::to_string(std::lround(297 * dpi / 25.4)))) {
      state.SkipWithError("ImageMagick's convert failed");
      return;
    }
    paths[dpi] = path;
  }
  Run(state, paths[dpi], static_cast<int>(state.range(1)));
}
BENCHMARK(BM_TraceA3Pattern)
    ->ArgNames({"dpi", "mode"})
    ->ArgsProduct({{200, 300}, {0, 1, 2}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Args: 4 or 3 (the A size), mode.
void BM_TraceBlackSheet(benchmark::State& state) {
  const bool a3 = state.range(0) == 3;
  static const std::string a4Path = WriteScan(DrawBlack(2480, 3508), "black-a4");
  static const std::string a3Path = WriteScan(DrawBlack(kW, kH), "black-a3");
  Run(state, a3 ? a3Path : a4Path, static_cast<int>(state.range(1)));
}
BENCHMARK(BM_TraceBlackSheet)
    ->ArgNames({"A", "mode"})
    ->ArgsProduct({{4, 3}, {0, 1, 2}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Args: the share of ink in percent, mode. A4 at 300 dpi of random pixels: a grey scanned
// as line art with dithering, one huge contour with holes everywhere and a skeleton that
// is all junctions.
void BM_TraceNoise(benchmark::State& state) {
  const std::string path = WriteScan(DrawNoise(2480, 3508, static_cast<int>(state.range(0))), "noise");
  Run(state, path, static_cast<int>(state.range(1)));
}
BENCHMARK(BM_TraceNoise)
    ->ArgNames({"percent", "mode"})
    ->ArgsProduct({{10, 50}, {0, 1, 2}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

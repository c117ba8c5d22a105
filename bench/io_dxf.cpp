// The DXF import, each timed beside its reference in the same rounds:
// - BM_DxfImportBackScreen: a drawing of 100,000 LINE entities (some 5 MB) imported onto
//   the back screen (read, appended to the page, redrawn, one page snapshot), against the
//   reader alone on the same bytes. Appending by walking the page's list took 9.5 s here;
//   at the kept tail the import is a small multiple of the reader. "paths" counts the
//   page's paths after the import.
// - BM_DxfHugeTextRefused: one TEXT of 4 MB of characters, refused once its strokes pass
//   the point budget, against laying out as many characters as the budget holds (in a font
//   of one two-point stroke per character); "alloc_mb" is what the refused read allocated in
//   all (it took 1.09 GB and 13.5 s when the text was laid out whole before the budget was
//   checked).
// - BM_DxfMultiByteEscapes: an R12 drawing of one TEXT of 100,000 \M+ escapes (鞋样 over
//   and over in code page 5) read, against the drawing of AC1021 with the same characters in
//   UTF-8. With a converter opened for each escape it took 1.1 s against 0.07 s; with one
//   for the text the ratio is to stay below 2.
// "ratio" is the median of the operation's times over the median of the reference's.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/alloc_count.h"
#include "bench/paired.h"
#include "document/globals.h"
#include "document/tdat.h"
#include "tools/tdocapp.h"
#include "geometry/chain.h"
#include "geometry/font.h"
#include "io/dxffile.h"
#include "io/textfile.h"
#include "model/outnode.h"
#include "tests/support/scene_buffers.h"
#include "tests/support/one_stroke_font.h"

namespace {

constexpr int kLines = 100000;
constexpr int kClientW = 1920;
constexpr int kClientH = 1080;

std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(getpid()) + ".DXF")).string();
}

void AppendValue(std::string& out, const char* code, double v) {
  out += code;
  out += "\r\n";
  AppendFixed(out, v, 6);
  out += "\r\n";
}

// LINE entities of 1 to 50 mm scattered over a 900 x 600 mm sheet, as a cutting table's
// drawing of many small parts has them.
std::string LineDrawing(int lines) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> x(0, 900), y(0, 600), d(-50, 50);
  std::string out = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
  for (int i = 0; i < lines; ++i) {
    const double x0 = x(random), y0 = y(random);
    out += "  0\r\nLINE\r\n  8\r\n0\r\n";
    AppendValue(out, " 10", x0);
    AppendValue(out, " 20", y0);
    AppendValue(out, " 11", x0 + d(random));
    AppendValue(out, " 21", y0 + d(random));
  }
  return out + "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A font of one diagonal stroke per character, so every character of a text is laid out.
TFont& StrokePerCharacter() {
  static TFont font(OneStrokeFontFile());
  return font;
}

struct TBackScreen {
  TDocApp doc;
  TBackScreen() {
    Dat().SetDefaults();
    Dat().CreatePens();
    MakeSceneBuffers(doc, kClientW, kClientH, 0);
    doc.cur.backScreen = 1;
  }
  void ClearPage() {
    PLTC& page = doc.pages[0];
    FreeOutNodeList(page.paths);
    page.ClearUndo();
  }
};

void BM_DxfImportBackScreen(benchmark::State& state) {
  static TBackScreen* screen = new TBackScreen;  // kept for the whole run
  const std::string text = LineDrawing(kLines);
  const std::string path = TempPath("bench_dxf_lines_");
  std::ofstream(path, std::ios::binary) << text;
  const std::vector<uint8_t> bytes = Bytes(text);
  using Clock = std::chrono::steady_clock;
  std::vector<double> a, b;
  int paths = 0;
  for (auto _ : state) {
    screen->ClearPage();
    const auto t0 = Clock::now();
    if (screen->doc.ImportDxfBack(path) == 0) state.SkipWithError("import refused");
    const auto t1 = Clock::now();
    TPolyline* chain = nullptr;
    ReadDxf(bytes, {}, chain);
    const auto t2 = Clock::now();
    FreeChain(chain);
    a.push_back(std::chrono::duration<double>(t1 - t0).count());
    b.push_back(std::chrono::duration<double>(t2 - t1).count());
    state.SetIterationTime(a.back());
    paths = CountOutNodes(screen->doc.pages[0].paths);
  }
  const double ma = BenchMedian(a), mb = BenchMedian(b);
  state.counters["ratio"] = mb > 0 ? ma / mb : 0;
  state.counters["ref_ms"] = mb * 1e3;
  state.counters["paths"] = paths;
  state.counters["file_mb"] = static_cast<double>(text.size()) / (1 << 20);
  screen->ClearPage();
  std::filesystem::remove(path);
}
BENCHMARK(BM_DxfImportBackScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DxfHugeTextRefused(benchmark::State& state) {
  const std::string characters(4 << 20, 'H');
  const std::vector<uint8_t> text =
      Bytes("  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nTEXT\r\n 40\r\n1\r\n  1\r\n" + characters +
            "\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n");
  TDxfReadOptions options;
  options.font = &StrokePerCharacter();
  // As many characters as the budget holds, laid out without a bound.
  const std::string budget(kMaxExchangePoints / 2, 'H');
  alloc_count::TAllocs made;
  Paired(
      state,
      [&] {
        TPolyline* chain = nullptr;
        TExchangeRefusal why = TExchangeRefusal::kNone;
        made = alloc_count::Measure([&] {
          if (ReadDxf(text, options, chain, &why) != TExchangeRead::kRefused || why != TExchangeRefusal::kTooManyPoints)
            state.SkipWithError("the text was not refused for its points");
        });
        FreeChain(chain);
      },
      [&] {
        TPointF extent;
        TPolyline* chain = options.font->TextToChain(budget, extent);
        FreeChain(chain);
      });
  state.counters["alloc_mb"] = static_cast<double>(made.bytes) / (1 << 20);
  state.counters["file_mb"] = static_cast<double>(text.size()) / (1 << 20);
}
BENCHMARK(BM_DxfHugeTextRefused)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DxfMultiByteEscapes(benchmark::State& state) {
  constexpr int kEscapes = 100000;
  std::string escapes, utf8;
  for (int i = 0; i < kEscapes / 2; ++i) {
    escapes += "\\M+5D0AC\\M+5D1F9";
    utf8 += "\xE9\x9E\x8B\xE6\xA0\xB7";
  }
  const auto drawing = [](const char* version, const std::string& text) {
    return Bytes("  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\n" + std::string(version) +
                 "\r\n  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nTEXT\r\n  1\r\n" + text +
                 "\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n");
  };
  const std::vector<uint8_t> r12 = drawing("AC1009", escapes), r2007 = drawing("AC1021", utf8);
  TDxfReadOptions options;
  options.font = &StrokePerCharacter();
  std::size_t characters = 0;
  const auto read = [&](const std::vector<uint8_t>& bytes) {
    TPolyline* chain = nullptr;
    TDxfReport report;
    ReadDxf(bytes, options, chain, nullptr, &report);
    FreeChain(chain);
    return report.undrawnCharacters + report.lostCharacters;
  };
  Paired(
      state, [&] { characters = read(r12); }, [&] { read(r2007); });
  state.counters["characters"] = static_cast<double>(characters);
}
BENCHMARK(BM_DxfMultiByteEscapes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

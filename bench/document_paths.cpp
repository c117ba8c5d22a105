// The paths a pattern maker feels, each timed beside its reference in the same rounds, on a
// graded pattern of 40 parts x 25 lines x 40 control points at 20 sizes (21,000 curves;
// lines 5 mm between control points with a corner every 13, curve types 0, 1 and 2 in turn)
// and a 1920 x 1080 canvas:
// - BM_OpenPattern: opening the saved pattern from a file in the page cache, against reading
//   its bytes and EvalCurve of every curve it holds (argument: regeneration threads, 1 or 0
//   for as many as the machine offers);
// - BM_RegenerateLines: every line list of the pattern regenerated, against EvalCurve of the
//   lines' control points (argument as for BM_OpenPattern; with one thread this is Regenerate
//   of each line in turn);
// - BM_Grade: Grade to 20 sizes, against EvalCurve of every graded line (argument as for
//   BM_OpenPattern);
// - BM_OutputPaths: the output paths of every part at all 20 sizes on the current page,
//   against grading the same pattern;
// - BM_PushUndo: one undo snapshot with the ring full, against memcpy of as many bytes as a
//   fresh deep copy of the pattern allocates;
// - BM_RedrawScene: the front screen redrawn with every size shown, against one fill of the
//   scene buffer;
// - BM_Present: the window-sized block transfer from the scene buffer, against a plain row
//   copy of as many pixels.
// Every round times the operation and then its reference; "ratio" is the median of the
// operation's times over the median of the reference's, and the time shown is the
// operation's.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/alloc_count.h"
#include "bench/paired.h"
#include "bench/scene_buffers.h"
#include "document/globals.h"
#include "document/tdat.h"
#include "document/tdocapp.h"
#include "geometry/smooth.h"
#include "model/basepoint.h"
#include "model/copy.h"
#include "model/grade.h"
#include "model/line.h"
#include "model/part.h"
#include "model/records.h"

namespace {

constexpr int kParts = 40;
constexpr int kLines = 25;
constexpr int kVertices = 40;
constexpr int kSizes = 20;
constexpr int kClientW = 1920;
constexpr int kClientH = 1080;
constexpr float kCellW = 30000;
constexpr float kCellH = 45000;


// Part p's cell holds its 25 lines one above the other, each a wave along x.
void FillPart(TPart& part, int p) {
  const float ox = kCellW * static_cast<float>(p % 8);
  const float oy = kCellH * static_cast<float>(p / 8);
  TBasePoint* bp = NewBasePoint(part.basePoints);
  bp->x = ox;
  bp->y = oy;
  for (int l = 0; l < kLines; ++l) {
    TLine* line = NewLine(l < 8 ? part.outlineLines : part.innerLines, 0x00C000);
    line->basePoint = bp;
    line->SetCurveType(static_cast<uint32_t>(l % 3));
    const float phase = 0.37f * static_cast<float>(l + p);
    for (int i = 0; i < kVertices; ++i) {
      const float t = static_cast<float>(i);
      TVertex v = MakeVertex({ox + 500.0f * t, oy + 1700.0f * l + 800.0f * std::sin(0.4f * t + phase)});
      if (i % 13 == 12) v.flags = kVertexCorner;
      line->vertices.push_back(v);
    }
    Regenerate(*line);
  }
}

// The pattern graded to 20 sizes (200 .. 295, base 245), all on layer 0.
void BuildPattern(TPattern& pattern) {
  TSizeSeries& s = pattern.series;
  s.smallest = 200;
  s.largest = 200 + 5 * (kSizes - 1);
  s.step = 5;
  s.base = 245;
  s.count = 0;
  s.baseLength = 250;
  s.baseGirth = 240;
  s.lengthStep = 6.5f;
  s.widthStep = 2.5f;
  TPart* tail = nullptr;
  for (int p = 0; p < kParts; ++p) {
    TPart* part = p == 0 ? &pattern.first : NewPart(0, tail->next);
    part->flags &= ~kPartLayerMask;
    tail = part;
    FillPart(*part, p);
  }
  Grade(pattern);
}

// Every line list of a part.
template <class F>
void ForEachLine(TPattern& pattern, F&& f) {
  for (TPart* part = &pattern.first; part != nullptr; part = part->next)
    for (TLine* list : {part->outlineLines, part->innerLines, part->gradedLines})
      for (TLine* line = list; line != nullptr; line = line->next) f(*line);
}

// A checksum of every line's control points and points, bit for bit: the same before and
// after a change to the paths means the same results.
double PatternSum(TPattern& pattern) {
  uint32_t h = 2166136261u;
  auto mix = [&h](const void* data, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 16777619u;
  };
  ForEachLine(pattern, [&](TLine& line) {
    for (const TVertex& v : line.vertices) {
      mix(&v.x, sizeof v.x);
      mix(&v.y, sizeof v.y);
      mix(&v.flags, sizeof v.flags);
    }
    for (const TPointF& p : line.points) mix(&p, sizeof p);
  });
  return h;
}

// A checksum of the scene buffer's pixels.
double SceneSum(const TBitmap& scene) {
  uint32_t h = 2166136261u;
  for (int y = 0; y < scene.Height(); ++y)
    for (int x = 0; x < scene.Width(); ++x) h = (h ^ scene.Pixel(x, y)) * 16777619u;
  return h;
}

// EvalCurve of a line's control points with the line's curve type, as Regenerate smooths.
void EvalLine(TSmooth& smooth, TLine& line, std::vector<TPointF>& out) {
  smooth.curveType = static_cast<int32_t>(line.CurveType());
  smooth.samples = 0;
  benchmark::DoNotOptimize(smooth.EvalCurve(out, line.vertices));
}

struct TPaths {
  TDocApp doc;
  TPaths() {
    Dat().SetDefaults();
    Dat().CreatePens();
    Dat().displayFlags = kShowAllSizes | kShowAuxiliary;
    Dat().currentLayer = 0;
    GiveSceneBuffers(doc, kClientW, kClientH);
    doc.FitArea(8 * kCellW, 5 * kCellH);
    BuildPattern(doc.pattern);
  }
};

TPaths& ThePaths() {
  static TPaths* paths = new TPaths;  // kept for the whole run
  return *paths;
}

void BM_OpenPattern(benchmark::State& state) {
  TPaths& s = ThePaths();
  const int threads = SetRegenerateThreads(static_cast<int>(state.range(0)));
  s.doc.pattern.series.flags |= kSeriesSaveGraded;
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("bench_paths_" + std::to_string(getpid()) + ".XIE")).string();
  if (s.doc.SaveXie(path, 0) == 0) {
    state.SkipWithError("save failed");
    return;
  }
  TDocApp doc;
  TSmooth smooth = Smoother();
  std::vector<TPointF> out;
  std::vector<char> read(std::filesystem::file_size(path));
  Paired(
      state, [&] { if (doc.OpenXie(path, 0) == 0) state.SkipWithError("open refused"); },
      [&] {
        std::ifstream(path, std::ios::binary).read(read.data(), static_cast<std::streamsize>(read.size()));
        benchmark::DoNotOptimize(read.data());
        ForEachLine(doc.pattern, [&](TLine& line) { EvalLine(smooth, line, out); });
      });
  state.counters["file_bytes"] = static_cast<double>(read.size());
  state.counters["sum"] = PatternSum(doc.pattern);
  std::filesystem::remove(path);
  SetRegenerateThreads(threads);
}
BENCHMARK(BM_OpenPattern)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RegenerateLines(benchmark::State& state) {
  TPaths& s = ThePaths();
  const int threads = SetRegenerateThreads(static_cast<int>(state.range(0)));
  TSmooth smooth = Smoother();
  std::vector<TPointF> out;
  int curves = 0;
  ForEachLine(s.doc.pattern, [&](TLine&) { ++curves; });
  Paired(
      state,
      [&] {
        for (TPart* part = &s.doc.pattern.first; part != nullptr; part = part->next)
          for (TLine* list : {part->outlineLines, part->innerLines, part->gradedLines}) RegenerateList(list);
      },
      [&] { ForEachLine(s.doc.pattern, [&](TLine& line) { EvalLine(smooth, line, out); }); });
  state.counters["curves"] = curves;
  state.counters["sum"] = PatternSum(s.doc.pattern);
  SetRegenerateThreads(threads);
}
BENCHMARK(BM_RegenerateLines)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Grade(benchmark::State& state) {
  TPaths& s = ThePaths();
  const int threads = SetRegenerateThreads(static_cast<int>(state.range(0)));
  TSmooth smooth = Smoother();
  std::vector<TPointF> out;
  Paired(
      state, [&] { Grade(s.doc.pattern); },
      [&] {
        for (TPart* part = &s.doc.pattern.first; part != nullptr; part = part->next)
          for (TLine* line = part->gradedLines; line != nullptr; line = line->next)
            EvalLine(smooth, *line, out);
      });
  state.counters["sizes"] = s.doc.pattern.series.count;
  state.counters["sum"] = PatternSum(s.doc.pattern);
  SetRegenerateThreads(threads);
}
BENCHMARK(BM_Grade)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OutputPaths(benchmark::State& state) {
  TPaths& s = ThePaths();
  TPattern& pattern = s.doc.pattern;
  if ((pattern.series.flags & kSeriesHasGraded) == 0) Grade(pattern);
  std::vector<int> sizes;
  for (int i = 0; i < pattern.series.count; ++i) sizes.push_back(i);
  PLTC& page = s.doc.CurrentPageOf();
  Paired(
      state,
      [&] {
        page.FreePaths();
        for (TPart* part = &pattern.first; part != nullptr; part = part->next) s.doc.OutputPart(*part, sizes, 0, 0);
      },
      [&] { Grade(pattern); });
  state.counters["sizes"] = pattern.series.count;
  state.counters["paths"] = CountOutNodes(page.paths);
  state.counters["skipped"] = static_cast<double>(s.doc.skippedSizes.size());
  s.doc.skippedSizes.clear();
  page.FreePaths();
}
BENCHMARK(BM_OutputPaths)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PushUndo(benchmark::State& state) {
  TPaths& s = ThePaths();
  for (int i = 0; i < kUndoNodes; ++i) s.doc.PushUndo();  // full ring: the steady state
  // The snapshot's bytes: what a fresh deep copy allocates.
  TPattern fresh;
  const alloc_count::TAllocs snapshot = alloc_count::Measure([&] { CopyFrom(fresh, s.doc.pattern); });
  const alloc_count::TAllocs one = alloc_count::Measure([&] { s.doc.PushUndo(); });
  std::vector<char> from(snapshot.bytes, 1), to(snapshot.bytes);
  Paired(
      state, [&] { s.doc.PushUndo(); },
      [&] {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
      });
  state.counters["snapshot_bytes"] = static_cast<double>(snapshot.bytes);
  state.counters["snapshot_allocs"] = static_cast<double>(snapshot.count);
  state.counters["push_allocs"] = static_cast<double>(one.count);
}
BENCHMARK(BM_PushUndo)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RedrawScene(benchmark::State& state) {
  TPaths& s = ThePaths();
  double points = 0;
  ForEachLine(s.doc.pattern, [&](TLine& line) { points += static_cast<double>(line.points.size()); });
  Paired(state, [&] { s.doc.RedrawScene(); }, [&] { s.doc.ClearScene(); });
  state.counters["points"] = points;
  // Each round ends with the reference's clear: the sum is of a scene redrawn once more.
  s.doc.RedrawScene();
  state.counters["sum"] = SceneSum(s.doc.buffers.sceneBitmap);
}
BENCHMARK(BM_RedrawScene)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Present(benchmark::State& state) {
  TPaths& s = ThePaths();
  s.doc.RedrawScene();
  TBitmap window(kClientW, kClientH, 0);
  TDC dc(window);
  const int stride = 3 * kClientW;
  std::vector<uint32_t> from(static_cast<std::size_t>(stride) * 3 * kClientH, 0x00FFFFFF);
  std::vector<uint32_t> to(static_cast<std::size_t>(kClientW) * kClientH);
  Paired(
      state,
      [&] { dc.BitBlt(0, 0, kClientW, kClientH, s.doc.buffers.sceneDc, kClientW, kClientH); },
      [&] {
        for (int y = 0; y < kClientH; ++y)
          std::memcpy(&to[static_cast<std::size_t>(y) * kClientW],
                      &from[static_cast<std::size_t>(y + kClientH) * stride + kClientW],
                      kClientW * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
      });
}
BENCHMARK(BM_Present)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

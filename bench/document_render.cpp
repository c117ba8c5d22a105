// Redrawing the front screen of a graded pattern into the scene buffer of a 1080p canvas
// (client 1700 x 900, scene buffer 5100 x 2700), all sizes shown. References in the same
// run: clearing the buffer alone, and the same polylines drawn from ready pixels with no
// mapping, so the redraw reads as a ratio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/scene_buffers.h"
#include "document/globals.h"
#include "document/tdat.h"
#include "document/tdocapp.h"
#include "model/line.h"
#include "model/part.h"
#include "model/records.h"

namespace {

constexpr int kParts = 40;
constexpr int kLines = 25;
constexpr int kVertices = 40;
constexpr int kSizes = 15;
constexpr int kClientW = 1700;
constexpr int kClientH = 900;
constexpr float kAreaW = 45720;  // A3
constexpr float kAreaH = 30480;

// One wavy ring segment of part p's cell: line l of the part, scaled about the cell centre.
void BuildLine(std::vector<TPointF>& out, int p, int l, float scale) {
  const float cx = 2800.0f + 5600.0f * static_cast<float>(p % 8);
  const float cy = 3000.0f + 6000.0f * static_cast<float>(p / 8);
  const float r = 600.0f + 90.0f * static_cast<float>(l);
  const float a0 = 0.25f * static_cast<float>(l);
  out.clear();
  for (int i = 0; i < kVertices; ++i) {
    const float a = a0 + 0.12f * static_cast<float>(i);
    const float rr = scale * (r + 40.0f * std::sin(3.0f * a));
    out.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
  }
}

// 40 parts x 25 lines x 40 points, each line with 15 graded copies; line width 2.
void BuildPattern(TPattern& pattern) {
  pattern.series.count = kSizes;
  TPart* tail = nullptr;
  for (int p = 0; p < kParts; ++p) {
    TPart* part = p == 0 ? &pattern.first : NewPart(0, tail->next);
    part->flags = (part->flags & ~kPartLayerMask);  // layer 0, the current one
    tail = part;
    for (int l = 0; l < kLines; ++l) {
      TLine* line = NewLine(l < 8 ? part->outlineLines : part->innerLines, 0);
      line->colour = 0x00C000;
      BuildLine(line->points, p, l, 1.0f);
      for (int s = 0; s < kSizes; ++s) {
        TLine* g = NewLine(part->gradedLines, 0);
        g->flags |= kLineGradedCopy;
        g->colour = 0x008000;
        BuildLine(g->points, p, l, 0.93f + 0.01f * static_cast<float>(s));
      }
    }
  }
}

// A document with its scene buffer made for the client size and the area fitted.
struct Scene {
  Scene() {
    Dat().SetDefaults();
    Dat().CreatePens();
    Dat().displayFlags = kShowAllSizes | kShowAuxiliary;
    Dat().currentLayer = 0;
    GiveSceneBuffers(doc, kClientW, kClientH);
    doc.FitArea(kAreaW, kAreaH);
    BuildPattern(doc.pattern);
  }
  TDocApp doc;
};

Scene& TheScene() {
  static Scene* scene = new Scene;  // kept for the whole run
  return *scene;
}

// Every line of the pattern gets the pen width.
void SetLineWidths(TPattern& pattern, int width) {
  for (TPart* part = &pattern.first; part != nullptr; part = part->next)
    for (TLine* list : {part->gradedLines, part->innerLines, part->outlineLines})
      for (TLine* line = list; line != nullptr; line = line->next)
        line->flags = (line->flags & ~kLineWidthMask) | (static_cast<uint32_t>(width) << kLineWidthShift);
}

// The pattern with its lines at the pen width state.range(0) (2 is the default of new lines).
void BM_RedrawGradedPattern(benchmark::State& state) {
  Scene& s = TheScene();
  SetLineWidths(s.doc.pattern, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    s.doc.RedrawScene();
    benchmark::ClobberMemory();
  }
  state.counters["lines"] = kParts * kLines * (kSizes + 1);
}
BENCHMARK(BM_RedrawGradedPattern)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Reference: the background fill that every redraw starts with.
void BM_ClearSceneOnly(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    s.doc.ClearScene();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ClearSceneOnly)->Unit(benchmark::kMillisecond);

// Reference: the same polylines, already in pixels, drawn straight into the buffer with the
// pen width the lines have (state.range(0)).
void BM_PolylinesFromPixels(benchmark::State& state) {
  Scene& s = TheScene();
  std::vector<std::vector<TPointI>> runs;
  for (const TPart* part = &s.doc.pattern.first; part != nullptr; part = part->next)
    for (const TLine* list : {part->gradedLines, part->innerLines, part->outlineLines})
      for (const TLine* line = list; line != nullptr; line = line->next) {
        std::vector<TPointI> px;
        for (const TPointF& p : line->points) px.push_back(s.doc.WorldToBuffer(p));
        runs.push_back(std::move(px));
      }
  TDC& dc = s.doc.buffers.sceneDc;
  dc.SelectPen({PenSolid, static_cast<int>(state.range(0)), 0x00C000});
  for (auto _ : state) {
    for (const auto& run : runs) dc.Polyline(run);
    benchmark::ClobberMemory();
  }
  state.counters["lines"] = static_cast<double>(runs.size());
}
BENCHMARK(BM_PolylinesFromPixels)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

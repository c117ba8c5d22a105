// Moving a selection of 1,000 elements (600 stitch marks and 400 inner lines of one part) on
// a 40-part pattern, on a 1080p canvas (client 1700 x 900). A drag step is what the move
// tool does for each mouse move of the drag: the cursor tracked with the default snap and
// the selection's figure drawn over the visible scene. The drop applies the move to the
// records and rebuilds them. Reference in the same run: one redraw of the scene, so each
// reads as a ratio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/scene_buffers.h"
#include "document/globals.h"
#include "document/tdat.h"
#include "document/tdocapp.h"
#include "geometry/chain.h"
#include "model/line.h"
#include "model/merge.h"
#include "model/part.h"
#include "model/records.h"
#include "model/stitchmark.h"

namespace {

constexpr int kParts = 40;
constexpr int kMarks = 600;
constexpr int kInnerLines = 400;
constexpr int kLinePoints = 20;
constexpr int kClientW = 1700;
constexpr int kClientH = 900;
constexpr float kAreaW = 45720;  // A3
constexpr float kAreaH = 30480;
constexpr float kCell = 5600.0f;

TLine* AddLine(TLine*& list, std::vector<TPointF> points) {
  TLine* line = NewLine(list, 0x00C000);
  for (TPointF p : points) line->vertices.push_back({p.x, p.y, 0});
  line->SetCurveType(4);
  Regenerate(*line);
  return line;
}

// 40 square parts in 8 columns; part 0 holds the selection.
void BuildPattern(TPattern& pattern) {
  TPart* tail = nullptr;
  for (int p = 0; p < kParts; ++p) {
    TPart* part = NewPart(0, p == 0 ? pattern.first.next : tail->next);
    tail = part;
    const float x0 = 400.0f + kCell * static_cast<float>(p % 8);
    const float y0 = 400.0f + kCell * static_cast<float>(p / 8);
    const float s = kCell - 800.0f;
    const TPointF c[4] = {{x0, y0}, {x0 + s, y0}, {x0 + s, y0 + s}, {x0, y0 + s}};
    for (int i = 0; i < 4; ++i) AddLine(part->outlineLines, {c[i], c[(i + 1) % 4]});
    for (int l = 0; l < 4; ++l) {
      const float y = y0 + s * (0.2f + 0.2f * static_cast<float>(l));
      AddLine(part->innerLines, {{x0 + 100, y}, {x0 + s - 100, y}});
    }
    if (p != 0) continue;
    for (int i = 0; i < kMarks; ++i) {
      const TPointF at{x0 + 200.0f + 150.0f * static_cast<float>(i % 30), y0 + 200.0f + 180.0f * static_cast<float>(i / 30)};
      NewStitchMarkAt(part->stitchMarks, at, nullptr, false, 100.0f)->flags |= kFlagSelected;
    }
    for (int l = 0; l < kInnerLines; ++l) {
      std::vector<TPointF> pts;
      const float y = y0 + 150.0f + 11.0f * static_cast<float>(l);
      for (int i = 0; i < kLinePoints; ++i)
        pts.push_back({x0 + 300.0f + 200.0f * static_cast<float>(i), y + 40.0f * std::sin(0.7f * static_cast<float>(i))});
      AddLine(part->innerLines, std::move(pts))->flags |= kFlagSelected;
    }
  }
}

struct Scene {
  Scene() {
    Dat().SetDefaults();
    Dat().CreatePens();
    Dat().currentLayer = 0;
    GiveSceneBuffers(doc, kClientW, kClientH);
    doc.buffers.workBitmap = TBitmap(kClientW, kClientH, 0);
    doc.buffers.work = TDC(doc.buffers.workBitmap);
    windowBitmap = TBitmap(kClientW, kClientH, 0);
    doc.buffers.window = TDC(windowBitmap);
    doc.FitArea(kAreaW, kAreaH);
    BuildPattern(doc.pattern);
    doc.RedrawScene();
    part = doc.pattern.first.next;
  }
  TBitmap windowBitmap;
  TDocApp doc;
  TPart* part = nullptr;
};

Scene& TheScene() {
  static Scene* scene = new Scene;  // kept for the whole run
  return *scene;
}

// One mouse move of the drag: the cursor tracked, the figure drawn at the new offset.
void BM_DragStepOfSelection(benchmark::State& state) {
  Scene& s = TheScene();
  TPolyline* figure = ContentsToChain(true, *s.part);
  s.doc.ChainScreenBox(figure);
  int step = 0;
  for (auto _ : state) {
    const int dx = step % 40;
    s.doc.cur.lastMouse = {400 + dx, 400};
    s.doc.TrackCursor();
    Dat().currentColour = Dat().highlightColour;
    s.doc.DrawDragPreviewRounded(figure, {static_cast<float>(dx), 0.0f});
    ++step;
    benchmark::ClobberMemory();
  }
  FreeChain(figure);
  state.counters["elements"] = kMarks + kInnerLines;
}
BENCHMARK(BM_DragStepOfSelection)->Unit(benchmark::kMillisecond);

// The same step without the cursor tracking: the figure's frame alone.
void BM_DragFrameOfSelection(benchmark::State& state) {
  Scene& s = TheScene();
  TPolyline* figure = ContentsToChain(true, *s.part);
  s.doc.ChainScreenBox(figure);
  int step = 0;
  for (auto _ : state) {
    s.doc.DrawDragPreviewRounded(figure, {static_cast<float>(step % 40), 0.0f});
    ++step;
    benchmark::ClobberMemory();
  }
  FreeChain(figure);
}
BENCHMARK(BM_DragFrameOfSelection)->Unit(benchmark::kMillisecond);

// The drop: the selection moved and rebuilt (there and back, so the pattern stays put).
void BM_DropSelection(benchmark::State& state) {
  Scene& s = TheScene();
  float sign = 1.0f;
  for (auto _ : state) {
    MoveSelected({sign * 250.0f, sign * 100.0f}, *s.part);
    RebuildSelected(s.doc.pattern.pieces, *s.part, s.doc.pattern.series);
    sign = -sign;
    benchmark::ClobberMemory();
  }
  state.counters["elements"] = kMarks + kInnerLines;
}
BENCHMARK(BM_DropSelection)->Unit(benchmark::kMillisecond);

// Reference: one redraw of the whole scene.
void BM_RedrawScene(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    s.doc.RedrawScene();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RedrawScene)->Unit(benchmark::kMillisecond);

}  // namespace

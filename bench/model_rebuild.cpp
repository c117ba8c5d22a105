// Rebuilding a whole part: 30 outline lines (29 of 12 control points around a half oval,
// curve type 2, and the straight symmetry axis closing it, so the mirrored half is built),
// a seam allowance on every other arc line, a 40-hole point row on every third one and a
// stitch mark with a dimension. The same run regenerates only the 30 lines (with their
// offsets); compare the two as a ratio: what the propagation adds over the lines themselves.
#include <benchmark/benchmark.h>

#include <cmath>

#include "geometry/list.h"
#include "geometry/smooth.h"
#include "model/elements.h"
#include "model/line.h"
#include "model/propagate.h"
#include "model/records.h"

namespace {

constexpr int kArcLines = 29;
constexpr int kPointsPerLine = 12;
constexpr float kPi = 3.14159265f;

TPointF OnOval(float t) {  // t from 0 (bottom) to 1 (top), through the right side
  const float a = -kPi / 2 + kPi * t;
  return {6000.0f * std::cos(a) + 150.0f * std::sin(40.0f * t), 12000.0f * std::sin(a)};
}

void BuildPart(TPart& part) {
  for (int l = 0; l < kArcLines; ++l) {
    TLine* line = NewLine(part.outlineLines, 0);
    line->offsetDist = 300;
    for (int i = 0; i < kPointsPerLine; ++i) {
      const float t = (static_cast<float>(l) + static_cast<float>(i) / (kPointsPerLine - 1)) / kArcLines;
      line->vertices.push_back(MakeVertex(OnOval(t)));
    }
    if (l % 2 == 0) {
      TSeamAllow* sa = NewSeamAllow(part.seamAllows);
      sa->line = line;
      sa->to = 1;
      sa->positions = {0, 0.5f, 1};
      sa->widths = {200, 400, 200};
    }
    if (l % 3 == 0) {
      TPointRow* row = NewPointRow(part.pointRows);
      row->line = line;
      row->requested = 40;
      row->sideOffset = 80;
      row->diameter = 60;
    }
  }
  TLine* axis = NewLine(part.outlineLines, 0);
  axis->flags |= kLineSymAxis;
  axis->vertices = {MakeVertex(OnOval(1)), MakeVertex(OnOval(0))};

  TDZ* mark = NewStitchMark(part.stitchMarks);
  mark->x = 2000;
  mark->diameter = 100;
  TDim* dim = NewDim(part.dims);
  dim->anchor1 = {mark, kKindStitchMark};
  dim->anchor2 = {part.outlineLines, kKindLine};
}

void BM_RegenerateLinesOnly(benchmark::State& state) {
  SmootherScope smooth;
  TPattern pattern;
  BuildPart(pattern.first);
  for (auto _ : state) {
    for (TLine* l = pattern.first.outlineLines; l != nullptr; l = l->next) {
      Regenerate(*l);
      RebuildOffset(*l);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RegenerateLinesOnly)->Unit(benchmark::kMicrosecond);

void BM_RebuildPart(benchmark::State& state) {
  SmootherScope smooth;
  TPattern pattern;
  BuildPart(pattern.first);
  std::size_t rowPoints = 0;
  for (auto _ : state) {
    Rebuild(pattern.first, pattern.series, pattern.pieces);
    benchmark::ClobberMemory();
  }
  for (TPointRow* r = pattern.first.pointRows; r != nullptr; r = r->next) rowPoints += r->points.size();
  state.counters["outline_points"] = static_cast<double>(pattern.first.outline.size());
  state.counters["row_points"] = static_cast<double>(rowPoints);
}
BENCHMARK(BM_RebuildPart)->Unit(benchmark::kMicrosecond);

}  // namespace

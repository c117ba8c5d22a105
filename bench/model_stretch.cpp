// Cutting a line of 1,000 control points (a wavy curve, a point every 5 mm) in the middle,
// for each spline type: the cut that fits each half to the old course (CutLineBySegment),
// against the plain rebuild in the same rounds (the cut put among the control points, both
// halves regenerated). "ratio" is the fit's time over the plain rebuild's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/paired.h"
#include "geometry/measures.h"
#include "geometry/nearest.h"
#include "geometry/smooth.h"
#include "model/line.h"
#include "model/split.h"

namespace {

constexpr int kControlPoints = 1000;

TLine* MakeLine(int type) {
  TLine* line = new TLine;
  for (int i = 0; i < kControlPoints; ++i) {
    const float t = static_cast<float>(i);
    line->vertices.push_back(MakeVertex({t * 500.0f, 1500.0f * std::sin(0.07f * t) + 400.0f * std::sin(0.31f * t)}));
  }
  line->SetCurveType(static_cast<uint32_t>(type));
  Regenerate(*line);
  return line;
}

// A copy of the line's control points, curve type and course.
TLine* Copy(const TLine& model) {
  TLine* line = CloneAttributes(model);
  line->vertices = model.vertices;
  line->points = model.points;
  return line;
}

void FreeLines(TLine* line) {
  while (line != nullptr) line = DeleteLine(line);
}

void BM_CutFitAgainstPlainRebuild(benchmark::State& state) {
  SmootherScope smooth;
  const int type = static_cast<int>(state.range(0));
  TLine* model = MakeLine(type);
  int index = 0;
  const TPointF x = PointAtLength(model->points, PolylineLength(model->points) / 2.0f, index);
  const TPointF a{x.x, x.y - 3000.0f}, b{x.x, x.y + 3000.0f};
  Paired(
      state,
      [&] {
        TLine* line = Copy(*model);
        CutLineBySegment(a, b, *line);
        benchmark::DoNotOptimize(line->next);
        FreeLines(line);
      },
      [&] {
        TLine* line = Copy(*model);
        const int at = VertexInsertIndex(line->vertices, x);
        TLine* second = Copy(*line);
        second->vertices.assign(line->vertices.begin() + at, line->vertices.end());
        second->vertices.insert(second->vertices.begin(), MakeVertex(x));
        line->vertices.resize(static_cast<std::size_t>(at));
        line->vertices.push_back(MakeVertex(x));
        Regenerate(*line);
        Regenerate(*second);
        benchmark::DoNotOptimize(second->points.data());
        delete second;
        FreeLines(line);
      });
  FreeLines(model);
}
BENCHMARK(BM_CutFitAgainstPlainRebuild)->Arg(0)->Arg(1)->Arg(2)->UseManualTime();

}  // namespace

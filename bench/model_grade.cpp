// Grading a synthetic pattern: 40 parts of 25 lines of 40 control points, 4 base points per
// part (a chain of depth 3), 30 stitch marks and 10 motifs per part, at 10, 15 and 20 sizes.
//
// BM_Grade is the whole grading. The three stages are also timed apart: the factors and
// displacements of every base point, GradePoint over every control point and position at
// every size, and the regeneration of every graded line. Each reports the time per size
// (s_per_size counter) and fits its cost against the number of sizes (BigO), so a linear
// growth shows as O(N) with a flat per-size time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "geometry/chain.h"
#include "model/basepoint.h"
#include "model/grade.h"
#include "model/line.h"
#include "model/part.h"
#include "model/pattern.h"
#include "model/series.h"
#include "model/stitchmark.h"

namespace {

constexpr int kParts = 40;
constexpr int kLines = 25;
constexpr int kVertices = 40;
constexpr int kStitchMarks = 30;
constexpr int kMotifs = 10;

// A series of n sizes: 200 .. 200 + 10(n-1), base in the middle.
void SetSizes(TSizeSeries& s, int n) {
  s.smallest = 200;
  s.largest = 200 + 10 * (n - 1);
  s.step = 10;
  s.base = 200 + 10 * (n / 2);
  s.count = 0;
  s.baseLength = 250;
  s.baseGirth = 240;
  s.lengthStep = 6.5f;
  s.widthStep = 2.5f;
}

void FillPart(TPart& part, int index) {
  const float ox = static_cast<float>(index % 8) * 30000;
  const float oy = static_cast<float>(index / 8) * 20000;
  TBasePoint* root = NewBasePoint(part.basePoints);
  root->x = ox;
  root->y = oy;
  root->angle = 0.25f;
  TBasePoint* parent = root;
  std::vector<TBasePoint*> points{root};
  for (int i = 1; i < 4; ++i) {  // a chain: depth 1, 2, 3
    TBasePoint* b = NewBasePoint(part.basePoints);
    b->x = ox + 4000.0f * i;
    b->y = oy + 1500.0f * i;
    b->parent = parent;
    b->mode |= 0x1000;
    parent = b;
    points.push_back(b);
  }
  TLine* tail = nullptr;
  for (int l = 0; l < kLines; ++l) {
    TLine* line = new TLine();
    for (int v = 0; v < kVertices; ++v) {
      const float t = static_cast<float>(v) / (kVertices - 1);
      line->vertices.push_back({ox + 20000 * t, oy + 600.0f * l + 300 * std::sin(6 * t), 0});
    }
    line->basePoint = points[static_cast<size_t>(l % 4)];
    Regenerate(*line);
    if (tail == nullptr) part.innerLines = line;
    else tail->next = line;
    tail = line;
  }
  for (int m = 0; m < kStitchMarks; ++m) {
    TDZ* mark = NewStitchMarkAt(part.stitchMarks, {ox + 600.0f * m, oy + 7000}, root, true, 100);
    (void)mark;
  }
  for (int m = 0; m < kMotifs; ++m) {
    TPolyline* shape = NewPolyline(std::vector<TPointF>{{0, 0}, {300, 0}, {300, 300}, {0, 300}});
    MoveChain(shape, {ox + 2000.0f * m, oy + 9000});
    NewMotifAt(part.motifs, {ox + 2000.0f * m, oy + 9000}, points[static_cast<size_t>(m % 4)],
               true, shape);
  }
}

void BuildPattern(TPattern& pattern, int sizes) {
  SetSizes(pattern.series, sizes);
  FillPart(pattern.first, 0);
  TPart** at = &pattern.first.next;
  for (int p = 1; p < kParts; ++p) {
    *at = new TPart();
    FillPart(**at, p);
    at = &(*at)->next;
  }
}

void PerSize(benchmark::State& state, int sizes) {
  state.counters["s_per_size"] = benchmark::Counter(
      sizes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetComplexityN(sizes);
}

void BM_Grade(benchmark::State& state) {
  const int sizes = static_cast<int>(state.range(0));
  TPattern pattern;
  BuildPattern(pattern, sizes);
  for (auto _ : state) {
    Grade(pattern);
    benchmark::DoNotOptimize(pattern.first.gradedLines);
  }
  PerSize(state, sizes);
}

void BM_Factors(benchmark::State& state) {
  const int sizes = static_cast<int>(state.range(0));
  TPattern pattern;
  BuildPattern(pattern, sizes);
  Grade(pattern);
  const int count = pattern.series.count;
  for (auto _ : state) {
    for (TPart* p = &pattern.first; p != nullptr; p = p->next) {
      ComputeBaseFactors(pattern.series, *p);
      for (TBasePoint* b = p->basePoints; b != nullptr; b = b->next) ComputeDisplacements(*b, count);
    }
  }
  PerSize(state, sizes);
}

void BM_GradePoints(benchmark::State& state) {
  const int sizes = static_cast<int>(state.range(0));
  TPattern pattern;
  BuildPattern(pattern, sizes);
  Grade(pattern);
  const int count = pattern.series.count;
  for (auto _ : state) {
    float sum = 0;
    for (TPart* p = &pattern.first; p != nullptr; p = p->next) {
      for (int k = 0; k < count; ++k) {
        for (TLine* l = p->innerLines; l != nullptr; l = l->next) {
          for (const TVertex& v : l->vertices) {
            TPointF q = v.Pt();
            GradePoint(*l->basePoint, k, q);
            sum += q.x;
          }
        }
        for (TDZ* m = p->stitchMarks; m != nullptr; m = m->next) {
          TPointF q{m->x, m->y};
          GradePoint(*m->basePoint, k, q);
          sum += q.y;
        }
        for (TMotif* m = p->motifs; m != nullptr; m = m->next) {
          TPointF q{m->x, m->y};
          GradePoint(*m->basePoint, k, q);
          sum += q.y;
        }
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  PerSize(state, sizes);
}

void BM_Regenerate(benchmark::State& state) {
  const int sizes = static_cast<int>(state.range(0));
  TPattern pattern;
  BuildPattern(pattern, sizes);
  Grade(pattern);
  for (auto _ : state) {
    for (TPart* p = &pattern.first; p != nullptr; p = p->next)
      for (TLine* l = p->gradedLines; l != nullptr; l = l->next) Regenerate(*l);
  }
  PerSize(state, sizes);
}

}  // namespace

BENCHMARK(BM_Grade)->Arg(10)->Arg(15)->Arg(20)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_Factors)->Arg(10)->Arg(15)->Arg(20)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);
BENCHMARK(BM_GradePoints)->Arg(10)->Arg(15)->Arg(20)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_Regenerate)->Arg(10)->Arg(15)->Arg(20)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

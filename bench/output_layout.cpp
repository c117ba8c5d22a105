// Automatic layout of 10, 100 and 1,000 shoe-like items (vamps, quarters, tongues and
// linings at five sizes) on a 1 m x 0.8 m sheet, beside libnest2d's bottom-left placer on
// the same items (each already turned to its smallest box, as the layout turns them first),
// the same 2 mm gap and 1 mm margin and the same quarter turns, in the same rounds.
// "ratio" is the layout's median time over libnest2d's; "util" and "util_ref" are the
// share of the used sheets that the items cover, "util_ratio" the first over the second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/paired.h"
#include "bench/yardstick/nest2d.h"
#include "geometry/polygon.h"
#include "model/pltc.h"
#include "tests/document/shoe_items.h"

namespace {

constexpr float kW = 100000;
constexpr float kH = 80000;

// Orientation, largest box first, packing: what 排位 does on a page.
int Layout(PLTC& page) {
  std::vector<TItemBox> records;
  page.VisibleItemRecords(records);
  for (TItemBox& r : records) page.MinAreaOrientation(r, r.itemId);
  for (std::size_t i = 0; i < records.size(); ++i)
    for (std::size_t j = i + 1; j < records.size(); ++j)
      if (records[j].area > records[i].area) std::swap(records[i], records[j]);
  return page.PackItems(records, {kW, kH}, nullptr);
}

// The share of the used sheets the placed items cover.
double Utilisation(const PLTC& page) {
  double area = 0;
  int sheets = 0;
  for (const TOutNode* n = page.paths; n != nullptr; n = n->next) {
    if (n->Kind() != kOutKindOutline) continue;
    const TBoxF b = BoxOf(n->points);
    if (b.y0 < 0 || b.x0 < 0) continue;  // not placed
    area += std::abs(PolygonAreaScan(n->points));
    sheets = std::max(sheets, static_cast<int>(b.x0 / kW) + 1);
  }
  return sheets > 0 ? area / (static_cast<double>(sheets) * kW * kH) : 0;
}

void BM_AutoLayout(benchmark::State& state) {
  PLTC master;
  master.FreePaths();
  AddShoeItems(master, static_cast<int>(state.range(0)));
  // libnest2d gets the items turned as the layout turns them before packing.
  PLTC oriented;
  oriented.paths = TOutNode::CopyList(master.paths);
  std::vector<TItemBox> records;
  oriented.VisibleItemRecords(records);
  for (TItemBox& r : records) oriented.MinAreaOrientation(r, r.itemId);
  std::vector<TNestOutline> outlines;
  for (const TOutNode* n = oriented.paths; n != nullptr; n = n->next) {
    if (n->Kind() != kOutKindOutline) continue;
    TNestOutline o;
    for (TPointF p : n->points) o.push_back({std::llround(p.x), std::llround(p.y)});
    outlines.push_back(std::move(o));
  }

  PLTC page;
  double refArea = 0;
  int refBins = 0;
  Paired(
      state,
      [&] {
        FreeOutNodeList(page.paths);
        page.paths = TOutNode::CopyList(master.paths);
        benchmark::DoNotOptimize(Layout(page));
      },
      [&] {
        refBins = NestBottomLeft(outlines, static_cast<long long>(kW - 200), static_cast<long long>(kH - 200), 200, refArea);
      });
  const double util = Utilisation(page);
  const double refUtil = refBins > 0 ? refArea / (refBins * static_cast<double>(kW) * kH) : 0;
  state.counters["util"] = util;
  state.counters["util_ref"] = refUtil;
  state.counters["util_ratio"] = refUtil > 0 ? util / refUtil : 0;
}
BENCHMARK(BM_AutoLayout)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
// libnest2d takes minutes on 1,000 items: one round.
BENCHMARK(BM_AutoLayout)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

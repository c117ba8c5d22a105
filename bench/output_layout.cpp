// Automatic layout of 10 to 10,000 shoe-like items (vamps, quarters, tongues and linings at
// five sizes) on a 1 m x 0.8 m sheet, beside a plain bottom-left placement of the same boxes
// (bench/yardstick/bottom_left.h: each item's box as the layout turns and grows it, largest
// first, upright or turned by 90 degrees) in the same rounds. "ratio" is the layout's median
// time over the bottom-left placement's. Beside them the share of the used sheets that the
// items cover: "util" for the layout, "util_bl" for the bottom-left placement and
// "util_bound" for the area bound (the items' area over the fewest sheets that can hold
// it), with the sheets each uses. "sum" is a checksum of every path's points after the
// layout: the same sum means the same placements.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "bench/paired.h"
#include "bench/yardstick/bottom_left.h"
#include "bench/yardstick/guillotine.h"
#include "document/globals.h"
#include "document/tdat.h"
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
  page.OrientItems(records, nullptr);
  SortLargestBoxFirst(records);
  return page.PackItems(records, {kW, kH}, nullptr);
}

// page's paths := a fresh copy of from's (each round starts from the same page).
void Refill(PLTC& page, const PLTC& from) {
  FreeOutNodeList(page.paths);
  page.paths = TOutNode::CopyList(from.paths);
}

// The area of each item's outline, by item id.
std::unordered_map<int32_t, double> ItemAreas(const PLTC& page) {
  std::unordered_map<int32_t, double> areas;
  for (const TOutNode* n = page.paths; n != nullptr; n = n->next)
    if (n->Kind() == kOutKindOutline) areas[n->itemId] += std::abs(PolygonAreaScan(n->points));
  return areas;
}

// The items' area over the sheets they use: of the placed items (on the sheets, x and y
// at or above 0), and the number of those sheets.
double Utilisation(const PLTC& page, int& sheets) {
  double area = 0;
  sheets = 0;
  for (const TOutNode* n = page.paths; n != nullptr; n = n->next) {
    if (n->Kind() != kOutKindOutline || (n->flags & kOutDrawnOnly) != 0) continue;  // no tables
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
  // The yardstick gets the items' boxes as the layout turns and grows them, largest first.
  std::vector<TItemBox> records;
  {
    PLTC oriented;
    oriented.paths = TOutNode::CopyList(master.paths);
    oriented.VisibleItemRecords(records);
    oriented.OrientItems(records, nullptr);
  }
  SortLargestBoxFirst(records);
  std::vector<TBlBox> boxes;
  for (const TItemBox& r : records) boxes.push_back({r.width, r.height});
  const std::unordered_map<int32_t, double> areas = ItemAreas(master);

  PLTC page;
  TBlResult bl;
  Paired(
      state,
      [&] {
        Refill(page, master);
        benchmark::DoNotOptimize(Layout(page));
      },
      [&] { bl = PlaceBottomLeft(boxes, kW, kH); });

  int sheets = 0;
  const double util = Utilisation(page, sheets);
  double blArea = 0;
  for (std::size_t i = 0; i < records.size(); ++i)
    if (bl.sheetOf[i] >= 0) blArea += areas.at(records[i].itemId);
  double total = 0;
  for (const auto& [id, area] : areas) total += area;
  const double sheetArea = static_cast<double>(kW) * kH;
  const double fewest = std::ceil(total / sheetArea);
  state.counters["util"] = util;
  state.counters["sheets"] = sheets;
  state.counters["util_bl"] = bl.sheets > 0 ? blArea / (bl.sheets * sheetArea) : 0;
  state.counters["sheets_bl"] = bl.sheets;
  state.counters["util_bound"] = fewest > 0 ? total / (fewest * sheetArea) : 0;
  state.counters["sheets_bound"] = fewest;
  state.counters["sum"] = PlacementSum(page);
}
BENCHMARK(BM_AutoLayout)->Arg(10)->Arg(100)->Arg(1000)->Arg(2000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// 排位 beside the guillotine packing of the same page (bench/yardstick/guillotine.h: the
// rule a sheet clear of blocked rooms was packed by before every sheet took the largest
// free rectangles), orientation and sorting included in both, in the same rounds: "ratio"
// is 排位's median time over the guillotine packing's. "util" and "sheets" are 排位's,
// "util_gt" and "sheets_gt" the guillotine packing's.
void BM_AutoLayoutAgainstGuillotine(benchmark::State& state) {
  PLTC master;
  master.FreePaths();
  AddShoeItems(master, static_cast<int>(state.range(0)));
  PLTC page, ref;
  Paired(
      state,
      [&] {
        Refill(page, master);
        benchmark::DoNotOptimize(Layout(page));
      },
      [&] {
        Refill(ref, master);
        std::vector<TItemBox> records;
        ref.VisibleItemRecords(records);
        ref.OrientItems(records, nullptr);
        SortLargestBoxFirst(records);
        benchmark::DoNotOptimize(guillotine::Pack(ref, records, {kW, kH}));
      });
  int sheets = 0, sheetsRef = 0;
  state.counters["util"] = Utilisation(page, sheets);
  state.counters["sheets"] = sheets;
  state.counters["util_gt"] = Utilisation(ref, sheetsRef);
  state.counters["sheets_gt"] = sheetsRef;
  state.counters["sum_gt"] = PlacementSum(ref);
}
BENCHMARK(BM_AutoLayoutAgainstGuillotine)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The same layout with a material report's row of seven tables (100 x 76 mm, 2 mm apart)
// at the first sheet's lower left corner, beside the layout without them: the first sheet
// is packed round the tables. "sheets" and "sheets_ref" are the sheets each uses, "util"
// and "util_ref" the share of them the items cover.
void BM_AutoLayoutRoundTables(benchmark::State& state) {
  PLTC master;
  master.FreePaths();
  AddShoeItems(master, static_cast<int>(state.range(0)));
  PLTC withTables;
  withTables.paths = TOutNode::CopyList(master.paths);
  for (int i = 0; i < 7; ++i) {
    const float x = 10200.0f * static_cast<float>(i);
    const std::vector<TPointF> table{{x, 0}, {x + 10000, 0}, {x + 10000, 7600}, {x, 7600}, {x, 0}};
    NewOutNode(withTables.paths, table, kOutKindOutline | (kToolTypePen << kOutToolTypeShift) | kOutDrawnOnly, 100000 + i);
  }
  PLTC page, ref;
  Paired(
      state,
      [&] {
        Refill(page, withTables);
        benchmark::DoNotOptimize(Layout(page));
      },
      [&] {
        Refill(ref, master);
        benchmark::DoNotOptimize(Layout(ref));
      });
  int sheets = 0, sheetsRef = 0;
  state.counters["util"] = Utilisation(page, sheets);
  state.counters["util_ref"] = Utilisation(ref, sheetsRef);
  state.counters["sheets"] = sheets;
  state.counters["sheets_ref"] = sheetsRef;
}
BENCHMARK(BM_AutoLayoutRoundTables)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A Ctrl drop on a laid-out page of 400 shoe parts: each of 20 items moved onto the first
// item of its sheet and pushed back, kept on its sheet (with the finer steps where the
// 100 mm ones miss), beside the same pushes without the sheet's bound. "refused" counts
// the pushes that found no free place on the sheet.
void BM_PushApartOnSheet(benchmark::State& state) {
  TDat settings;  // the push's gap tolerance
  TDat* const previous = InstallDat(&settings);
  PLTC master;
  master.FreePaths();
  AddShoeItems(master, 400);
  Layout(master);
  struct TDrop {
    int32_t id;
    TPointF offset;
    TBoxF sheet;
  };
  std::vector<TDrop> drops;
  std::vector<int32_t> firstOfSheet;
  for (const TOutNode* n = master.paths; n != nullptr && drops.size() < 20; n = n->next) {
    if (n->Kind() != kOutKindOutline || n->itemId % 17 != 0) continue;
    const TBoxF b = BoxOf(n->points);
    const float column = std::floor(b.x0 / kW) * kW;
    for (const TOutNode* m = master.paths; m != nullptr; m = m->next) {
      if (m->Kind() != kOutKindOutline || m->itemId == n->itemId) continue;
      const TBoxF t = BoxOf(m->points);
      if (t.x0 < column || t.x0 >= column + kW) continue;
      drops.push_back({n->itemId, {(t.x0 + t.x1 - b.x0 - b.x1) / 2, (t.y0 + t.y1 - b.y0 - b.y1) / 2},
                       {column + 100, 100, column + kW - 100, kH - 100}});
      break;
    }
  }
  PLTC page;
  int refused = 0;
  auto pushAll = [&](bool bounded) {
    int none = 0;
    for (const TDrop& d : drops) {
      Refill(page, master);
      page.MoveItem(d.id, d.offset.x, d.offset.y);
      TPointF v = d.offset;
      none += TOutNode::PushApart(page.paths, d.id, v, bounded ? &d.sheet : nullptr) < 0 ? 1 : 0;
    }
    return none;
  };
  Paired(state, [&] { refused = pushAll(true); }, [&] { benchmark::DoNotOptimize(pushAll(false)); });
  state.counters["drops"] = static_cast<double>(drops.size());
  state.counters["refused"] = refused;
  FreeOutNodeList(page.paths);
  InstallDat(previous);
}
BENCHMARK(BM_PushApartOnSheet)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

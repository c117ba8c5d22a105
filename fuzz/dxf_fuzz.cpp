// libFuzzer target for the DXF reader: any bytes are read as a drawing, blocks placed by
// INSERT included. Whatever was read holds finite points within the budget and no path that
// reads as one point, and written as a page's paths it reads back to polylines of the same
// point counts; a fault the report names goes with a refusal, and every entity it counts as
// left out was met.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz/exchange_fuzz.h"
#include "geometry/chain.h"
#include "io/dxffile.h"
#include "model/outnode.h"

namespace {

std::vector<std::size_t> Counts(const TPolyline* chain) {
  std::vector<std::size_t> counts;
  for (; chain != nullptr; chain = chain->next) counts.push_back(chain->points.size());
  return counts;
}

// Whether a path reaches from its first point only a little beyond where a path reads as
// one point: the writer's six decimals may take it back within, and it would be left out.
bool AtTheOnePointEdge(const TPolyline& path) {
  double reach = 0;
  for (TPointF p : path.points)
    reach = std::max(reach, std::hypot(static_cast<double>(p.x) - path.points[0].x,
                                       static_cast<double>(p.y) - path.points[0].y));
  return reach <= kDxfOnePointReach * 1.001;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  TDxfReadOptions options;
  options.font = &FuzzFont();
  // A sixteenth of the program's point budget: an INSERT of a small block fills the budget
  // from a few hundred bytes, and each run stays fast all the same.
  options.maxPoints = kMaxExchangePoints / 16;
  // The first byte picks the unit and the scan correction, so both are explored.
  if (size > 0) {
    options.unit = DxfUnitFactor(data[0] & 3);
    options.correct = (data[0] & 4) != 0;
    options.kx = 0.25f;
  }
  TPolyline* chain = nullptr;
  TDxfReport report;
  const TExchangeRead read = ReadDxf(std::span<const uint8_t>(data, size), options, chain, nullptr, &report);
  if ((read == TExchangeRead::kRead) != (chain != nullptr)) __builtin_trap();
  if (report.fault != TDxfFault::kNone && read != TExchangeRead::kRefused) __builtin_trap();
  if (report.leftOut.size() > kMaxDxfLeftOutNames + 1) __builtin_trap();
  for (const TDxfLeftOut& e : report.leftOut)
    if (e.count == 0) __builtin_trap();
  std::size_t points = 0;
  bool inRange = true;
  std::vector<std::size_t> written;  // the point counts of the paths written back
  for (const TPolyline* n = chain; n != nullptr; n = n->next) {
    // Nothing read reads as one point: it would have been left out.
    if (DxfOnePoint(n->points)) __builtin_trap();
    if (!AtTheOnePointEdge(*n)) written.push_back(n->points.size());
    for (TPointF p : n->points) {
      if (!Finite(p)) __builtin_trap();
      inRange = inRange && std::fabs(p.x) <= kMaxExchangeCoordinate && std::fabs(p.y) <= kMaxExchangeCoordinate;
    }
    points += n->points.size();
  }
  if (points > options.maxPoints) __builtin_trap();

  // The round trip is linear in the points: it is run on drawings of up to a quarter of
  // the budget (a text of 10 MB).
  if (chain != nullptr && points <= options.maxPoints / 4) {
    TOutNode* paths = nullptr;
    TOutNode** tail = &paths;
    for (const TPolyline* n = chain; n != nullptr; n = n->next)
      if (!AtTheOnePointEdge(*n)) NewOutNodeAtTail(tail, n->points, kOutKindOutline, 0);
    const std::string text = WriteDxfPolylines(paths);
    TPolyline* again = nullptr;
    const TExchangeRead back =
        ReadDxf(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), {}, again);
    const TExchangeRead expected = written.empty() ? TExchangeRead::kEmpty : TExchangeRead::kRead;
    if (inRange && (back != expected || Counts(again) != written)) __builtin_trap();
    FreeChain(again);
    FreeOutNodeList(paths);
  }
  FreeChain(chain);
  return 0;
}

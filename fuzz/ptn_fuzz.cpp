// libFuzzer target for the motif-cell file reader: any bytes are read as the 40 cells.
// Whatever cells were taken (all of them or the whole ones before the damage) must write,
// read back whole and write again to the same bytes; the rebuilt geometry holds only finite
// points.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/bytes.h"
#include "model/records.h"
#include "model/file/ptnfile.h"

namespace {

using TCells = std::vector<TMotifCell>;

std::vector<uint8_t> Encode(const TCells& cells) {
  ByteWriter w;
  EncodeMotifCells(cells, w);
  return w.data();
}

template <class T>
bool PointsFinite(const std::vector<T>& points) {
  for (const T& p : points)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  TCells cells(kMotifCellCount);
  bool complete = false;
  const int taken = DecodeMotifCells(std::span<const uint8_t>(data, size), cells, complete);
  if (taken < 0 || taken > kMotifCellCount || (complete && taken != kMotifCellCount)) __builtin_trap();
  cells.resize(static_cast<std::size_t>(taken));

  const std::vector<uint8_t> once = Encode(cells);
  TCells again(cells.size());
  bool whole = false;
  if (DecodeMotifCells(once, again, whole) != taken || !whole) __builtin_trap();
  if (Encode(again) != once) __builtin_trap();

  for (TMotifCell& cell : again) {
    RebuildCellGeometry(cell);
    for (const TLine* l = cell.lines; l != nullptr; l = l->next)
      if (!PointsFinite(l->points)) __builtin_trap();
    for (const TDZ* m = cell.stitchMarks; m != nullptr; m = m->next)
      if (!PointsFinite(m->points)) __builtin_trap();
  }
  return 0;
}

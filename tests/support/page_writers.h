// Test-side writers of the older page-file generations, built from their record tables, and
// a small builder of pages in memory. The program writes only the current generation.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "geometry/types.h"
#include "model/pltc.h"

// One path of a V6.3 or RuskV2.0 record: flags, item id and points (none: points word 0).
struct TOldPagePath {
  uint32_t flags = 0;
  int32_t itemId = 0;
  std::vector<TPointF> points;
};
// Signature, then 16-byte V6.3 records (int16 id, uint16 count) with their points.
std::vector<uint8_t> PageFileV63(const std::vector<TOldPagePath>& paths);
// Signature, then 20-byte RuskV2.0 records (count, points word, flags, id, next word).
std::vector<uint8_t> PageFileRusk(const std::vector<TOldPagePath>& paths);

// One V5.0 record: old flags, old code (kind, 0x20 half, 0x40 full), id, tool number and
// the points as stored (0.025 mm); no points: points word 0.
struct TV50PageRecord {
  uint8_t oldFlags = 0;
  uint8_t code = 0;
  int16_t itemId = 0;
  int16_t toolNumber = 0;
  std::vector<TPointF> stored;
};
std::vector<uint8_t> PageFileV50(const std::vector<TV50PageRecord>& records);

// Appends a path to the page's list.
TOutNode* AddPath(PLTC& page, std::initializer_list<TPointF> points, uint32_t kind, uint32_t toolType,
                  int32_t itemId, uint32_t extraFlags = 0);
// The paths' item ids in list order.
std::vector<int32_t> PathIds(const PLTC& page);

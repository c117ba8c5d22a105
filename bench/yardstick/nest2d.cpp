/*
 * Nests outlines by handing them to libnest2d as Clipper paths and reading bin ids and areas back
 * from the same items. The macro selects the library's geometry backend, so it must stand before
 * the include.
 */
#define LIBNEST2D_GEOMETRIES_clipper
#include "bench/yardstick/nest2d.h"

#include <libnest2d/libnest2d.hpp>

#include <algorithm>
#include <cmath>

int NestBottomLeft(const std::vector<TNestOutline>& outlines, long long width, long long height, long long gap,
                   double& placedArea) {
  using namespace libnest2d;
  std::vector<Item> items;
  items.reserve(outlines.size());
  for (const TNestOutline& o : outlines) {
    // libnest2d takes outer contours clockwise.
    ClipperLib::Path path;
    for (const auto& p : o) path.push_back({static_cast<ClipperLib::cInt>(p[0]), static_cast<ClipperLib::cInt>(p[1])});
    if (ClipperLib::Orientation(path)) ClipperLib::ReversePath(path);
    items.emplace_back(Item(path));
  }
  NestConfig<BottomLeftPlacer, FirstFitSelection> config;
  config.placer_config.allow_rotations = true;
  nest<BottomLeftPlacer, FirstFitSelection>(items, Box(width, height), static_cast<Coord>(gap), config);
  placedArea = 0;
  int bins = 0;
  for (const Item& item : items) {
    // A negative id marks an item that found no bin; it adds neither area nor a bin.
    if (item.binId() < 0) continue;
    placedArea += std::abs(item.area());
    // Ids count from 0, so a highest id of 2 gives 3 bins.
    bins = std::max(bins, item.binId() + 1);
  }
  return bins;
}

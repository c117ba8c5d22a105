// The overlap oracle of the layout tests: polygon intersection by Clipper, on the shoe-like
// items of shoe_items.h.
#pragma once

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "tests/document/shoe_items.h"

inline ClipperLib::Path ToClipper(const std::vector<TPointF>& points) {
  ClipperLib::Path path;
  for (std::size_t i = 0; i + 1 < points.size(); ++i)
    path.push_back({static_cast<ClipperLib::cInt>(std::lround(points[i].x)), static_cast<ClipperLib::cInt>(std::lround(points[i].y))});
  return path;
}

// The area two closed outlines share.
inline double OverlapArea(const std::vector<TPointF>& a, const std::vector<TPointF>& b) {
  ClipperLib::Clipper c;
  c.AddPath(ToClipper(a), ClipperLib::ptSubject, true);
  c.AddPath(ToClipper(b), ClipperLib::ptClip, true);
  ClipperLib::Paths result;
  c.Execute(ClipperLib::ctIntersection, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  double area = 0;
  for (const auto& p : result) area += std::abs(ClipperLib::Area(p));
  return area;
}

// The outline paths of the page, one per item, by item id order of the list.
inline std::vector<const TOutNode*> Outlines(const PLTC& page) {
  std::vector<const TOutNode*> out;
  for (const TOutNode* n = page.paths; n != nullptr; n = n->next)
    if (n->Kind() == kOutKindOutline) out.push_back(n);
  return out;
}

// Every pair of the page's outlines that shares area, as "a/b" item ids: empty when no
// item lies on another.
inline std::vector<std::string> OverlappingPairs(const PLTC& page) {
  const auto outlines = Outlines(page);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < outlines.size(); ++i)
    for (std::size_t j = i + 1; j < outlines.size(); ++j)
      if (OverlapArea(outlines[i]->points, outlines[j]->points) > 0)
        out.push_back(std::to_string(outlines[i]->itemId) + "/" + std::to_string(outlines[j]->itemId));
  return out;
}


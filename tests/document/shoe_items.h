// Shoe-like layout items for the layout tests and benchmarks: concave outlines of a vamp, a
// quarter, a tongue and a lining at graded sizes, put on a page as items.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "geometry/types.h"
#include "model/pltc.h"

enum class TShoePart { Vamp, Quarter, Tongue, Lining };

// A closed outline (first point repeated) of about 64 points, in 0.01 mm, its box corner
// near (x, y), scaled by the size factor (1 the base size).
inline std::vector<TPointF> ShoeOutline(TShoePart part, float size, float x = 0, float y = 0) {
  constexpr int kPoints = 64;
  const double pi = std::numbers::pi;
  std::vector<TPointF> out;
  for (int i = 0; i < kPoints; ++i) {
    const double t = 2 * pi * i / kPoints;
    double px = 0;
    double py = 0;
    switch (part) {
      case TShoePart::Vamp: {
        // A rounded toe with the throat cut deep into the back.
        const double throat = 0.55 * std::exp(-std::pow((t - pi) / 0.45, 2));
        const double r = 1.0 - throat;
        px = 12500 * (1 + r * std::cos(t));
        py = 8000 * (1 + r * std::sin(t));
        break;
      }
      case TShoePart::Quarter: {
        // A banana: an arc band, concave on its inner side.
        const double a = pi * 0.15 + pi * 0.7 * (i < kPoints / 2 ? i / (kPoints / 2.0 - 1) : (kPoints - 1 - i) / (kPoints / 2.0 - 1));
        const double r = i < kPoints / 2 ? 16000 : 11000;
        px = 16000 + r * std::cos(a);
        py = r * std::sin(a) - 4000;
        break;
      }
      case TShoePart::Tongue: {
        // Long and narrow with a waist.
        const double waist = 1 - 0.35 * std::exp(-std::pow(std::sin(t) / 0.5, 2));
        px = 3500 * (1 + waist * std::cos(t));
        py = 9000 * (1 + std::sin(t));
        break;
      }
      case TShoePart::Lining: {
        // A crescent: a disc with a bite out of one side.
        const double bite = 0.45 * std::exp(-std::pow((t - pi / 2) / 0.6, 2));
        px = 9000 * (1 + std::cos(t));
        py = 7000 * (1 + (1 - 2 * bite) * std::sin(t));
        break;
      }
    }
    out.push_back({static_cast<float>(x + px * size), static_cast<float>(y + py * size)});
  }
  out.push_back(out.front());
  return out;
}

// Puts the outline on the page as one item: the outline (full cut) and a size label inside.
inline void AddItem(PLTC& page, const std::vector<TPointF>& outline, int32_t id) {
  NewOutNode(page.paths, outline, kOutKindOutline | (kToolTypeFullCut << kOutToolTypeShift), id);
  TBoxF b{outline[0].x, outline[0].y, outline[0].x, outline[0].y};
  for (TPointF p : outline) {
    b.x0 = std::min(b.x0, p.x);
    b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x);
    b.y1 = std::max(b.y1, p.y);
  }
  const std::vector<TPointF> label{{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2}};
  NewOutNode(page.paths, label, kOutKindLabel | (kToolTypePen << kOutToolTypeShift), id);
  if (page.nextItemId <= id) page.nextItemId = id + 1;
}

// A graded set: the four parts at sizes 0.9 to 1.1, count items in all, ids from 1, laid
// in a row below the sheet so that the layout has to move every one.
inline void AddShoeItems(PLTC& page, int count) {
  static constexpr TShoePart kParts[] = {TShoePart::Vamp, TShoePart::Quarter, TShoePart::Tongue, TShoePart::Lining};
  for (int i = 0; i < count; ++i) {
    const float size = 0.9f + 0.2f * static_cast<float>(i % 5) / 4.0f;
    AddItem(page, ShoeOutline(kParts[i % 4], size, static_cast<float>(i % 40) * 30000.0f, -60000.0f - 30000.0f * static_cast<float>(i / 40)), i + 1);
  }
}

// A checksum of every path's item id and point bits in list order: the same sum, the same
// placements.
inline uint32_t PlacementSum(const PLTC& page) {
  uint32_t h = 2166136261u;
  const auto mix = [&h](const void* data, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 16777619u;
  };
  for (const TOutNode* n = page.paths; n != nullptr; n = n->next) {
    mix(&n->itemId, sizeof n->itemId);
    for (const TPointF& p : n->points) mix(&p, sizeof p);
  }
  return h;
}

inline TBoxF BoxOf(const std::vector<TPointF>& points) {
  TBoxF b{points[0].x, points[0].y, points[0].x, points[0].y};
  for (TPointF p : points) {
    b.x0 = std::min(b.x0, p.x);
    b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x);
    b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

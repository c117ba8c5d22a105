// Lines of every curve type for the regeneration tests, header only so that the
// ThreadSanitizer tree can use it too.
#pragma once

#include <cmath>
#include <cstdint>

#include "model/line.h"
#include "model/records.h"

// Appends count lines over wavy control points, y0 higher, on base: curve types 0 to 5 in
// turn (arcs of three points), one in seven self-symmetric, a corner every ninth point.
inline void AddMixedLines(TLine*& list, int count, float y0 = 0, TBasePoint* base = nullptr) {
  for (int l = 0; l < count; ++l) {
    TLine* line = NewLine(list, 0);
    line->basePoint = base;
    const int type = l % 6;
    line->SetCurveType(static_cast<uint32_t>(type));
    if (l % 7 == 3) line->flags |= kLineSelfSymmetric;
    const int n = type == 3 || type == 5 ? 3 : 12 + l % 29;
    for (int i = 0; i < n; ++i) {
      const float t = static_cast<float>(i);
      TVertex v = MakeVertex({300 * t + 7.0f * l, y0 + 900 * std::sin(0.5f * t + 0.3f * l) + 40.0f * l});
      if (type == 5 && i == 1) v.x = 700 + 3.0f * l;                       // radius
      if (type == 5 && i == 2) v = MakeVertex({0.1f * l, 2.0f + 0.1f * l});  // angles
      if (i % 9 == 8) v.flags = kVertexCorner;
      line->vertices.push_back(v);
    }
  }
}

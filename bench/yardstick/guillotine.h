// The layout benchmark's reference packing: the records of a page (turned to their smallest
// boxes and sorted, largest first) placed by guillotine cuts of free rectangles, as 排位
// packed a sheet clear of blocked rooms before it took the largest free rectangles on
// every sheet. In each pass every record not yet placed goes to the first free rectangle of
// the list that takes it (strictly); a record with the rectangle's orientation that fits it
// turned is turned a quarter about its box corner first. The rectangle is cut round the item
// into the two parts nearer to squares, the first taking its place in the list and the
// second following it. A pass that leaves records opens a further sheet to the right, at
// the end of the list. Written plainly, every record against every rectangle: the cost it
// shows is the rule's, not a search structure's.
#pragma once

#include <cmath>
#include <list>
#include <utility>
#include <vector>

#include "geometry/transform.h"
#include "model/pltc.h"

namespace guillotine {

struct TFree {
  float x0, y0, x1, y1;
  float Width() const { return x1 - x0; }
  float Height() const { return y1 - y0; }
};

inline bool Fits(const TFree& f, float w, float h) { return f.Width() > w && f.Height() > h; }
inline bool FitsTurned(const TFree& f, float w, float h) {
  const float fw = f.Width(), fh = f.Height();
  const bool same = (fw > fh && w > h) || (fh > fw && h > w);
  return same && fh > w && fw > h;
}

// Places the records' items on the page; the number of sheets up to the last that holds
// an item.
inline int Pack(PLTC& page, std::vector<TItemBox>& records, TPointF sheet) {
  std::list<TFree> free{{0, 0, sheet.x, sheet.y}};
  float column = 0;
  int lastSheet = 0;
  for (bool any = true; any;) {
    any = false;
    bool left = false;
    for (TItemBox& r : records) {
      if (r.itemId == -1) continue;
      auto f = free.begin();
      for (; f != free.end(); ++f)
        if (FitsTurned(*f, r.width, r.height) || Fits(*f, r.width, r.height)) break;
      if (f == free.end()) {
        left = true;
        continue;
      }
      if (FitsTurned(*f, r.width, r.height)) {
        for (TOutNode* n = page.paths; n != nullptr; n = n->next)
          if (n->itemId == r.itemId) RotatePoints90({r.x0, r.y0}, n->points);
        const TBoxF b = page.ItemOutlineBox(r.itemId);
        r.x0 = b.x0;
        r.y0 = b.y0;
        std::swap(r.width, r.height);
      }
      const TFree R = *f;
      page.MoveItem(r.itemId, R.x0 - r.x0, R.y0 - r.y0);
      lastSheet = std::max(lastSheet, static_cast<int>(std::floor(R.x0 / sheet.x)));
      r.itemId = -1;
      any = true;
      const float w = r.width, h = r.height, Rw = R.Width(), Rh = R.Height();
      const float dA = std::abs(w - (Rh - h)) + std::abs((Rw - w) - Rh);
      const float dB = std::abs(Rw - (Rh - h)) + std::abs((Rw - w) - h);
      if (dB > dA) {
        *f = {R.x0, R.y0 + h, R.x0 + w, R.y1};
        free.insert(std::next(f), {R.x0 + w, R.y0, R.x1, R.y1});
      } else {
        *f = {R.x0 + w, R.y0, R.x1, R.y0 + h};
        free.insert(std::next(f), {R.x0, R.y0 + h, R.x1, R.y1});
      }
    }
    if (!left) break;
    column += sheet.x;
    free.push_back({column, 0, column + sheet.x, sheet.y});
  }
  return lastSheet + 1;
}

}  // namespace guillotine

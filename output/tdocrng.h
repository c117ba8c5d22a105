// Document layer TDocRng: material use and knife layout.
#pragma once

#include <span>
#include <vector>

#include "geometry/types.h"
#include "output/tdoctst.h"

// The zig-zag of the trajectory fill: the polygon inset by the spacing, crossed by columns
// spacing apart from its left edge; each column's crossings (at most 32, sorted upward) in
// pairs, low to high in the first column and alternating after it; at most 2047 points.
// Nothing for a spacing that is not positive or fewer than 3 points.
void TrajectoryPoints(std::span<const TPointF> polygon, float spacing, std::vector<TPointF>& out);

class TDocRng : public TDocTst {
 public:
  TDocRng();
  ~TDocRng() override;

  // ---- material services (not built yet: each changes nothing and returns its failure value) ----
  // Command 34112: the material report of the current page.
  void OnMaterialReport();
  // Tool state 175 with a knife spacing of at least 100: the clicked outline or inner line
  // filled with a zig-zag at the page's knife spacing, as a new auxiliary inner line.
  void TrajectoryFill();
};

// Document layer TDocRng: material use and knife layout.
#pragma once

#include "output/tdoctst.h"

class TDocRng : public TDocTst {
 public:
  TDocRng();
  ~TDocRng() override;

  // ---- material services (not built yet: each changes nothing and returns its failure value) ----
  // Command 34112: the material report of the current page.
  void OnMaterialReport();
  // Tool state 175 with a knife spacing of at least 100.
  void TrajectoryFill();
};

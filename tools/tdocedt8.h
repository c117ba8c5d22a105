// Document layer TDocEdt8: calibration, flattening, symmetry axis, part positions.
#pragma once

#include "tools/tdocedt7.h"

class TDocEdt8 : public TDocEdt7 {
 public:
  TDocEdt8();
  ~TDocEdt8() override;

  // ---- editing services (not built yet: each changes nothing and returns its failure value) ----
  // Command 34134: clears the stored position offsets.
  void RecordPartPositions();
  // Command 34129 (Ctrl+Home): moves the parts back by their stored offsets.
  void RestorePartPositions();
};

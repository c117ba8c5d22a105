// Document layer TDocEdt2: editing tools.
#pragma once

#include "tools/tdocedt1.h"

class TDocEdt2 : public TDocEdt1 {
 public:
  TDocEdt2();
  ~TDocEdt2() override;

  // The right click many tools share: above step 0 it cancels the step, at step 0 it gives
  // the refusal tone.
  void CancelStepOnRButtonDown(uint32_t flags);

  // ---- line services ----
  // Keeps only the first and last control points of the part's line (a straight line
  // between its ends), rebuilds what stands on it and commits. Nothing for a line of fewer
  // than two control points.
  void StraightenLine(TLine& line, TPart& part);
  // ---- end line services ----
};

// Document layer TDocEdt: measuring, extending, copying and other line tools.
#pragma once

#include "tools/tdocctrl.h"

class TDocEdt : public TDocCtrl {
 public:
  TDocEdt();
  ~TDocEdt() override;

  // ---- editing services (not built yet: each changes nothing and returns its failure value) ----
  // Non-zero when the press became a measuring drag (handled), 0 for a plain click.
  int DragMeasure();
  // ---- end editing services ----
};

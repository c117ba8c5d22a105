// Document layer TDocEdt4: assembling, splitting, needles, boards.
#pragma once

#include "tools/tdocedt3.h"

class TDocEdt4 : public TDocEdt3 {
 public:
  TDocEdt4();
  ~TDocEdt4() override;

  // ---- editing services (not built yet: each changes nothing and returns its failure value) ----
  // Command 32797 (Ctrl+F5): the selected inner lines become one motif.
  void MakeMotifFromSelectedLines();
};

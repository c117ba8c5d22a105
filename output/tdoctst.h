// Document layer TDocTst: check tools and the test page.
#pragma once

#include "output/tdocedt9.h"

class TDocTst : public TDocEdt9 {
 public:
  TDocTst();
  ~TDocTst() override;

  // ---- check services (not built yet: each changes nothing and returns its failure value) ----
  // 查正 on the front screen: repaints with the check overlay.
  void CheckDesign();
};

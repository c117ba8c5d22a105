// The finished document: the input dispatch by screen, event and tool state. Only this
// layer sees every handler, so the dispatch tables live here.
#pragma once

#include "output/tdocrng.h"

class TDocApp : public TDocRng {
 public:
  TDocApp();
  ~TDocApp() override;

  // ---- input dispatch ----
  // ---- end input dispatch ----
};

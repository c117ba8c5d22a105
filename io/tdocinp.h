// Document layer TDocInp: trace input with the mouse.
#pragma once

#include "tools/tdocmdl.h"

class TDocInp : public TDocMdl {
 public:
  TDocInp();
  ~TDocInp() override;

  // ---- trace input services (not built yet: they change nothing) ----
  // The trace-input keys of tool state 1; non-zero when it handled the key (0 here).
  int TraceKeys(int virtualKey);
  // ---- end trace input services ----
};

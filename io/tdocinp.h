// Document layer TDocInp: trace input with the mouse.
#pragma once

#include "tools/tdocmdl.h"

class TDocInp : public TDocMdl {
 public:
  TDocInp();
  ~TDocInp() override;
};

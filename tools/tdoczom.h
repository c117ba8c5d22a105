// Document layer TDocZom: point operations.
#pragma once

#include "tools/tdocatr.h"

class TDocZom : public TDocAtr {
 public:
  TDocZom();
  ~TDocZom() override;
};

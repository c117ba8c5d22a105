// Document layer TDocMovRtt: move and rotate.
#pragma once

#include "output/tdocren.h"

class TDocMovRtt : public TDocRen {
 public:
  TDocMovRtt();
  ~TDocMovRtt() override;
};

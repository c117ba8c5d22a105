// Document layer TDocPlot: the output thread.
#pragma once

#include "output/tdocgrd.h"

class TDocPlot : public TDocGrd {
 public:
  TDocPlot();
  ~TDocPlot() override;
};

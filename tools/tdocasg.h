// Document layer TDocAsg: assigning and extracting pieces.
#pragma once

#include "output/tdocplot.h"

class TDocAsg : public TDocPlot {
 public:
  TDocAsg();
  ~TDocAsg() override;
};

// Document layer TDocEdt6: editing tools.
#pragma once

#include "output/tdocedt5.h"

class TDocEdt6 : public TDocEdt5 {
 public:
  TDocEdt6();
  ~TDocEdt6() override;
};

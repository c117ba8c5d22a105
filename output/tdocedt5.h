// Document layer TDocEdt5: back-screen tools.
#pragma once

#include "tools/tdocedt4.h"

class TDocEdt5 : public TDocEdt4 {
 public:
  TDocEdt5();
  ~TDocEdt5() override;
};

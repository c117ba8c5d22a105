// Document layer TDocEdt3: editing tools.
#pragma once

#include "tools/tdocedt2.h"

class TDocEdt3 : public TDocEdt2 {
 public:
  TDocEdt3();
  ~TDocEdt3() override;
};

// Document layer TDocEdt2: editing tools.
#pragma once

#include "tools/tdocedt1.h"

class TDocEdt2 : public TDocEdt1 {
 public:
  TDocEdt2();
  ~TDocEdt2() override;
};

// Document layer TDocEdt4: editing tools.
#pragma once

#include "tools/tdocedt3.h"

class TDocEdt4 : public TDocEdt3 {
 public:
  TDocEdt4();
  ~TDocEdt4() override;
};

// Document layer TDocTst: check tools.
#pragma once

#include "output/tdocedt9.h"

class TDocTst : public TDocEdt9 {
 public:
  TDocTst();
  ~TDocTst() override;
};

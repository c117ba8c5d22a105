// Document layer TDocEdt8: editing tools.
#pragma once

#include "tools/tdocedt7.h"

class TDocEdt8 : public TDocEdt7 {
 public:
  TDocEdt8();
  ~TDocEdt8() override;
};

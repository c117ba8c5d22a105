// Document layer TDocEdt1: shape tools.
#pragma once

#include "tools/tdocedt.h"

class TDocEdt1 : public TDocEdt {
 public:
  TDocEdt1();
  ~TDocEdt1() override;
};

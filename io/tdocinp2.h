// Document layer TDocInp2: trace input on the back screen.
#pragma once

#include "io/tdocinp1.h"

class TDocInp2 : public TDocInp1 {
 public:
  TDocInp2();
  ~TDocInp2() override;
};

// Document layer TDocInp1: tablet and digitizer input, piece features; declares the input and attribute slots.
#pragma once

#include "io/tdocinp.h"

class TDocInp1 : public TDocInp {
 public:
  TDocInp1();
  ~TDocInp1() override;
};

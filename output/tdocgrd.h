// Document layer TDocGrd: grading commands and output paths.
#pragma once

#include "io/tdocfil.h"

class TDocGrd : public TDocFil {
 public:
  TDocGrd();
  ~TDocGrd() override;
};

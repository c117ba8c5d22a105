// Document layer TDocRng: material use and knife layout.
#pragma once

#include "output/tdoctst.h"

class TDocRng : public TDocTst {
 public:
  TDocRng();
  ~TDocRng() override;
};

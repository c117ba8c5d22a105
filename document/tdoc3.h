// Document layer TDoc3: document operations (no fields of its own).
#pragma once

#include "document/tdoc2.h"

class TDoc3 : public TDoc2 {
 public:
  TDoc3();
  ~TDoc3() override;
};

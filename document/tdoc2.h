// Document layer TDoc2: document operations (no fields of its own).
#pragma once

#include "document/tdoc1.h"

class TDoc2 : public TDoc1 {
 public:
  TDoc2();
  ~TDoc2() override;
};

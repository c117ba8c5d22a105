// Document layer TDoc4: document operations (no fields of its own).
#pragma once

#include "document/tdoc3.h"

class TDoc4 : public TDoc3 {
 public:
  TDoc4();
  ~TDoc4() override;
};

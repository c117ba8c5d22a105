// Document layer TDocRef: scanned reference lines.
#pragma once

#include "io/tdocinp2.h"

class TDocRef : public TDocInp2 {
 public:
  TDocRef();
  ~TDocRef() override;
};

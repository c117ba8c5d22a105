// Document layer TDocMdl: the modal interaction loops.
#pragma once

#include "document/tdoc4.h"

class TDocMdl : public TDoc4 {
 public:
  TDocMdl();
  ~TDocMdl() override;
};

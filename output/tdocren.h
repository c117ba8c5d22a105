// Document layer TDocRen: renumbering and back-screen rendering helpers.
#pragma once

#include "tools/tdocasg.h"

class TDocRen : public TDocAsg {
 public:
  TDocRen();
  ~TDocRen() override;
};

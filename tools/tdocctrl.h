// Document layer TDocCtrl: grading-control tools.
#pragma once

#include "tools/tdocmovrtt.h"

class TDocCtrl : public TDocMovRtt {
 public:
  TDocCtrl();
  ~TDocCtrl() override;
};

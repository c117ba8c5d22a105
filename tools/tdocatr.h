// Document layer TDocAtr: the attribute tool.
#pragma once

#include "io/tdocpic.h"

class TDocAtr : public TDocPic {
 public:
  TDocAtr();
  ~TDocAtr() override;
};

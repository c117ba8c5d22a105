// Document layer TDocEdt: editing tools.
#pragma once

#include "tools/tdocctrl.h"

class TDocEdt : public TDocCtrl {
 public:
  TDocEdt();
  ~TDocEdt() override;
};

// Document layer TDocEdt9: back-screen point editing.
#pragma once

#include "tools/tdocedt8.h"

class TDocEdt9 : public TDocEdt8 {
 public:
  TDocEdt9();
  ~TDocEdt9() override;
};

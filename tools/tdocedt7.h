// Document layer TDocEdt7: editing tools.
#pragma once

#include "tools/tdocedt6.h"

class TDocEdt7 : public TDocEdt6 {
 public:
  TDocEdt7();
  ~TDocEdt7() override;
};

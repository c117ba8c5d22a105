// Document layer TDocFil: file commands and backups.
#pragma once

#include "tools/tdoczom.h"

class TDocFil : public TDocZom {
 public:
  TDocFil();
  ~TDocFil() override;
};

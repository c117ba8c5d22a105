// Document layer TDocPic: background pictures.
#pragma once

#include "io/tdocref.h"

class TDocPic : public TDocRef {
 public:
  TDocPic();
  ~TDocPic() override;
};

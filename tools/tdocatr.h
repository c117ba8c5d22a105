// Document layer TDocAtr: the attribute tool.
#pragma once

#include "io/tdocpic.h"

class TDocAtr : public TDocPic {
 public:
  TDocAtr();
  ~TDocAtr() override;

  // ---- attribute services (not built yet: each changes nothing and returns its failure value) ----
  // Slot 10: the attribute editor of a point row.
  int EditArrangedPointAttributes() override;
  // Slot 11: the attribute editor of a chamfer.
  int EditChamferAttributes() override;
  // The part attribute dialog for the piece with that number.
  void EditPieceProperties(int pieceNumber);
  // ---- end attribute services ----
};

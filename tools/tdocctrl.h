// Document layer TDocCtrl: fixed distances, shared segments, symmetry control.
#pragma once

#include "tools/tdocmovrtt.h"

class TDocCtrl : public TDocMovRtt {
 public:
  TDocCtrl();
  ~TDocCtrl() override;

  // ---- control services (not built yet: each changes nothing and returns its failure value) ----
  // The sharing-description dialog for the piece with that number.
  void EditPieceCommonMode(int pieceNumber);
};

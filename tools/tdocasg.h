// Document layer TDocAsg: assigning lines and elements to pieces, extraction.
#pragma once

#include "output/tdocplot.h"

class TDocAsg : public TDocPlot {
 public:
  TDocAsg();
  ~TDocAsg() override;

  // ---- assignment services (not built yet: each changes nothing and returns its failure value) ----
  // Collects the piece's inner lines and elements again; one undo snapshot.
  void RefreshPieceContent(TPiece* piece);
  // ---- end assignment services ----
};

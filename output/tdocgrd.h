// Document layer TDocGrd: grading commands and output paths.
#pragma once

#include "io/tdocfil.h"

class TDocGrd : public TDocFil {
 public:
  TDocGrd();
  ~TDocGrd() override;

  // ---- grading and output-path services (not built yet: each changes nothing and returns its failure value) ----
  // The grade command's body: grades the pattern and shows the current size.
  void GradePattern();
  // Command 34039: backup, grade, one undo snapshot.
  void OnGrade();
  // Command 34086: output paths for chosen sizes.
  void OnOutputSizes();
  // Size choice and output paths for the piece with that number.
  void OutputPieceSizes(int pieceNumber);
  // The period key: the current page's paths from the current layer as drawn.
  void OutputLayerAsDrawn();
  // Output paths of the piece for every size.
  void OutputPieceAllSizes(TPiece* piece);
  // Back screen: the next (+1) or previous (-1) size laid out on the current page.
  void StepLayoutSize(int step);
  // The current page rebuilt for the current size.
  void RebuildPageForSize();
};

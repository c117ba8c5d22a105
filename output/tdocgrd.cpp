#include "output/tdocgrd.h"

TDocGrd::TDocGrd() = default;
TDocGrd::~TDocGrd() = default;

void TDocGrd::GradePattern() {}
void TDocGrd::OnGrade() {}
void TDocGrd::OnOutputSizes() {}
void TDocGrd::OutputPieceSizes(int) {}
void TDocGrd::OutputLayerAsDrawn() {}
void TDocGrd::OutputPieceAllSizes(TPiece*) {}
void TDocGrd::StepLayoutSize(int) {}
void TDocGrd::RebuildPageForSize() {}

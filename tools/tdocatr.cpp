#include "tools/tdocatr.h"

TDocAtr::TDocAtr() = default;
TDocAtr::~TDocAtr() = default;

int TDocAtr::EditArrangedPointAttributes() { return 0; }
int TDocAtr::EditChamferAttributes() { return 0; }
void TDocAtr::EditPieceProperties(int) {}

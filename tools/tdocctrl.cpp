#include "tools/tdocctrl.h"

TDocCtrl::TDocCtrl() = default;
TDocCtrl::~TDocCtrl() = default;

void TDocCtrl::EditPieceCommonMode(int) {}

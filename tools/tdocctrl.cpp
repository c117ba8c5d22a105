#include "tools/tdocctrl.h"

TDocCtrl::TDocCtrl() = default;
TDocCtrl::~TDocCtrl() = default;

#include "tools/tdocatr.h"

TDocAtr::TDocAtr() = default;
TDocAtr::~TDocAtr() = default;

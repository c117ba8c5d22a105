#include "tools/tdocedt2.h"

TDocEdt2::TDocEdt2() = default;
TDocEdt2::~TDocEdt2() = default;

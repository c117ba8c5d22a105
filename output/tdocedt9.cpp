#include "output/tdocedt9.h"

TDocEdt9::TDocEdt9() = default;
TDocEdt9::~TDocEdt9() = default;

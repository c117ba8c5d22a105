#include "tools/tdocedt1.h"

TDocEdt1::TDocEdt1() = default;
TDocEdt1::~TDocEdt1() = default;

#include "tools/tdocedt6.h"

TDocEdt6::TDocEdt6() = default;
TDocEdt6::~TDocEdt6() = default;

#include "tools/tdocedt.h"

TDocEdt::TDocEdt() = default;
TDocEdt::~TDocEdt() = default;

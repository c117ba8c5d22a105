#include "tools/tdocedt.h"

TDocEdt::TDocEdt() = default;
TDocEdt::~TDocEdt() = default;

int TDocEdt::DragMeasure() { return 0; }

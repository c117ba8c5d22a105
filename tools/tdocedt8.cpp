#include "tools/tdocedt8.h"

TDocEdt8::TDocEdt8() = default;
TDocEdt8::~TDocEdt8() = default;

void TDocEdt8::RecordPartPositions() {}
void TDocEdt8::RestorePartPositions() {}

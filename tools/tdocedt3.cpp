#include "tools/tdocedt3.h"

TDocEdt3::TDocEdt3() = default;
TDocEdt3::~TDocEdt3() = default;

void TDocEdt3::DeleteSelected(TPart*) {}
void TDocEdt3::RestoreView(int) {}

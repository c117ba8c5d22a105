#include "output/tdocedt5.h"

TDocEdt5::TDocEdt5() = default;
TDocEdt5::~TDocEdt5() = default;

void TDocEdt5::AutoLayout() {}
void TDocEdt5::ShowCutOrder() {}
void TDocEdt5::NudgeRulerOrigin(int) {}
void TDocEdt5::PreviewPackedLayout() {}

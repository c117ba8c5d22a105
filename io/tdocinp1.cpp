#include "io/tdocinp1.h"

TDocInp1::TDocInp1() {
  LoadWintab();
  tabletWords = {0, 0, 0};
}
TDocInp1::~TDocInp1() = default;

void TDocInp1::TraceButton(int) {}
int TDocInp1::PlaceSizeLabel() { return 0; }
int TDocInp1::DragPolylineCopy() { return 0; }
int TDocInp1::RubberBandLine() { return 0; }

int TDocInp1::LoadWintab() { return 0; }
int TDocInp1::AddTracePoint(uint32_t) { return 0; }
void TDocInp1::RunTablet() {}
void TDocInp1::RunSerialDigitizer() {}
void TDocInp1::SaveMotif() {}
void TDocInp1::ShowDigitizerInfo() {}

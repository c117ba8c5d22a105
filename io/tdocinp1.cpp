// TDocInp1's construction and the tablet and digitizer services; trace input is in
// tdocinp1_trace.cpp and the placement loops in tdocinp1_place.cpp.
#include "io/tdocinp1.h"

TDocInp1::TDocInp1() {
  LoadWintab();
  tabletWords = {0, 0, 0};
}
TDocInp1::~TDocInp1() = default;

int TDocInp1::LoadWintab() { return 0; }
void TDocInp1::RunTablet() {}
void TDocInp1::SaveMotif() {}
void TDocInp1::ShowDigitizerInfo() {}

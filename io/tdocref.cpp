#include "io/tdocref.h"

TDocRef::TDocRef() = default;
TDocRef::~TDocRef() = default;

void TDocRef::LoadScanSeries(char, int) {}

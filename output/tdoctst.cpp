#include "output/tdoctst.h"

TDocTst::TDocTst() = default;
TDocTst::~TDocTst() = default;

void TDocTst::CheckDesign() {}

#include "document/tdoc1.h"

TDoc1::TDoc1() = default;
TDoc1::~TDoc1() = default;

int TDoc1::DrawToolOverlay() { return 0; }
void TDoc1::InitStatus() {}
void TDoc1::OnDestroyView() {}

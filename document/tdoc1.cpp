#include "document/tdoc1.h"

TDoc1::TDoc1() = default;
// What the running tools still keep goes with the document.
TDoc1::~TDoc1() { ReleaseAllToolTemporaries(); }

void TDoc1::OnDestroyView() {}

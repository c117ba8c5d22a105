#include "document/tdoc4.h"

// Supplies the out-of-line constructor and destructor; both are defaulted and add nothing.
TDoc4::TDoc4() = default;
TDoc4::~TDoc4() = default;

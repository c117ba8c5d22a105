#include "document/tdoc3.h"

// Supplies the out-of-line constructor and destructor; both are defaulted and add nothing.
TDoc3::TDoc3() = default;
TDoc3::~TDoc3() = default;

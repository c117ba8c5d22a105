/*
 * Supplies the out-of-line constructor and destructor; both are defaulted and add nothing.
 */
#include "document/tdoc2.h"

TDoc2::TDoc2() = default;
TDoc2::~TDoc2() = default;

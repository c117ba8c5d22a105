#include "io/tdocinp2.h"

TDocInp2::TDocInp2() = default;
TDocInp2::~TDocInp2() = default;

#include "io/tdocinp1.h"

TDocInp1::TDocInp1() = default;
TDocInp1::~TDocInp1() = default;

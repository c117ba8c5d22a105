#include "io/tdocinp.h"

TDocInp::TDocInp() = default;
TDocInp::~TDocInp() = default;

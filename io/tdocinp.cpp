#include "io/tdocinp.h"

TDocInp::TDocInp() = default;
TDocInp::~TDocInp() = default;

int TDocInp::TraceKeys(int) { return 0; }

#include "tools/tdocmovrtt.h"

TDocMovRtt::TDocMovRtt() = default;
TDocMovRtt::~TDocMovRtt() = default;

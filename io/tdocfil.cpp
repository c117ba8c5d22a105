#include "io/tdocfil.h"

TDocFil::TDocFil() = default;
TDocFil::~TDocFil() = default;

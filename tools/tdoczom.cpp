#include "tools/tdoczom.h"

TDocZom::TDocZom() = default;
TDocZom::~TDocZom() = default;

#include "output/tdocgrd.h"

TDocGrd::TDocGrd() = default;
TDocGrd::~TDocGrd() = default;

#include "output/tdocren.h"

TDocRen::TDocRen() = default;
TDocRen::~TDocRen() = default;

/*
 * Defines the page classes' defaulted constructor and destructors out of line.
 */
#include "output/pltc.h"

PNT::~PNT() = default;
PLTC::PLTC() = default;
PLTC::~PLTC() = default;

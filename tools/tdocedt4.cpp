/*
 * Defines the defaulted constructor and virtual destructor in one translation unit.
 */
#include "tools/tdocedt4.h"

TDocEdt4::TDocEdt4() = default;
TDocEdt4::~TDocEdt4() = default;

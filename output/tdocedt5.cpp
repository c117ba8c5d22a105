#include "output/tdocedt5.h"

TDocEdt5::TDocEdt5() = default;
TDocEdt5::~TDocEdt5() = default;

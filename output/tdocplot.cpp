#include "output/tdocplot.h"

TDocPlot::TDocPlot() = default;
TDocPlot::~TDocPlot() = default;

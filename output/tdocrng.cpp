#include "output/tdocrng.h"

TDocRng::TDocRng() = default;
TDocRng::~TDocRng() = default;

void TDocRng::TrajectoryFill() {}

// The one size limit of a range, told the same way wherever a change would pass it.
#pragma once

#include "model/series.h"

// True when the series' range holds more sizes than the pattern maker may give it.
inline bool PastSizeLimit(const TSizeSeries& series) { return SizeCount(series) > kMostSizes; }
// The word in the status bar that a change would make more than kMostSizes sizes: with the
// refusal tone when it was refused, alone when the other end of the range moved along.
void TellSizeLimit(bool moved = false);

/*
 * Merges selected reference groups by passing refGroups and target to MergeSelectedRefGroups.
 */
#include "model/elements.h"
#include "output/tdocplot.h"

int TDocPlot::MergeReferenceGroups(TRefGroup& target) { return MergeSelectedRefGroups(refGroups, target); }

// Parts read from a pattern of another base size brought to a size of their own series, so
// that they can join a pattern whose base is that size: every graded record takes the shape
// its own grading gives it there, and nothing is graded from a base it was not drawn at.
#pragma once

#include "model/records.h"

// The index of size among the sizes of series (by the range, as the grading counts them);
// -1 when the range cannot be indexed or does not hold that size.
int IndexOfSize(const TSizeSeries& series, int size);

// The part's graded records take their copy at size index k as their own shape: lines its
// control points (a copy without any leaves the line), stitch marks and motifs its place (a
// motif's shape moved with it). Records without copy k stay as they are.
void TakeCopiesAt(TPart& part, int k);

// TakeCopiesAt, when every graded record has copy k; every base point but the main one
// moves where the grading at k puts it (the base points need their factors for k). The base
// points' grading results are freed: they stand for the old base. Nothing else is rebuilt. False, nothing changed, when a graded record has no copy k.
bool TakeSizeAsBase(TPart& part, int k);

// A read pattern whose parts were drawn at its series' base size, brought to size `size` of
// that series as its own grading gives it: graded by its own series first where it holds no
// graded copies (counted: its size count as read), then every part takes its copies of that
// size (TakeSizeAsBase) and is rebuilt with its pieces. The graded copies stay, for the sizes
// of its series. False when the series does not hold that size or cannot be graded, or a
// part cannot be brought; the pattern may then have been graded, and is to be dropped.
bool BringToSize(TPattern& read, int counted, int size);

// Structural comparison of two patterns, for copies and file round trips.
//
// Every field of every record of both patterns is compared in list order: numbers exactly
// (floats by their bits, so -0 and 0 differ), arrays element by element, chains node by
// node, strings byte by byte. A reference is compared as the path of its target within its
// own pattern (part, list and index, or piece, list and index) plus the kind word, so a
// copy matches when it points at the copy of what the original pointed at. A reference to a
// record outside its pattern always counts as a difference.
//
//   EXPECT_TRUE(PatternsEqual(original, copy));
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/records.h"

struct TCompareOptions {
  // Leave out what is computed from the stored data and may be rebuilt on load: the lines'
  // rendered and offset points, the stitch marks' circle outlines, the parts' box, outline
  // and outward polygons, the pieces' box and outline, and the segments' working, offset
  // and mirrored points.
  bool skipComputed = false;
  // Leave out the modified flag of the pattern.
  bool skipModified = false;
  // Leave out bits 28-31 of the records' flag words (hidden, selected and the two beside),
  // which the pattern file's reader drops or sets.
  bool skipViewFlags = false;
  // Leave out bit 31 alone (selected), which no undo step records.
  bool skipSelected = false;
  // Stop after this many differences.
  int limit = 20;
};

// The differences found, one readable line each ("part 1 inner line 2: flags 5 != 7");
// empty when the patterns are equal.
std::vector<std::string> ComparePatterns(const TPattern& a, const TPattern& b,
                                         const TCompareOptions& options = {});

// Success when equal; otherwise a failure that lists the differences.
::testing::AssertionResult PatternsEqual(const TPattern& a, const TPattern& b,
                                         const TCompareOptions& options = {});

// Reference validator for patterns built or changed by tests.
//
// ValidatePattern lists every structural problem it finds: a reference that points at no
// live record of the pattern or at a record of another kind than it claims, an element
// reference whose kind its field does not allow, a record that lies in two lists (or a
// list that loops), a base-point parent cycle, and per-size arrays that disagree with the
// size series. Run it after every operation that changes the model:
//
//   EXPECT_TRUE(PatternIsValid(pattern));
//
// To check a new kind of reference, index the list that holds its targets in
// PatternIndex (validate.cpp) and add its check beside the others of its record.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/records.h"

// The problems found, one readable line each; empty for a sound pattern.
std::vector<std::string> ValidatePattern(const TPattern& pattern);

// Success for a sound pattern; otherwise a failure that lists the problems.
::testing::AssertionResult PatternIsValid(const TPattern& pattern);

// Checks shared by the pattern-file fuzz targets. A failed check traps, which libFuzzer
// reports as a crash with the input that caused it.
#pragma once

#include <vector>

#include "geometry/bytes.h"
#include "model/file/xie.h"
#include "model/pattern.h"

// A refused file leaves nothing behind in the pattern it was read into.
inline void CheckRefusedIsEmpty(const TPattern& pattern) {
  if (!IsEmpty(pattern)) __builtin_trap();
}

// A pattern that was read is saved in the current generation; when it fits the format, the
// saved block must read again, and so must the block saved from that. (Bytes may differ from
// one save to the next: the graded flag follows the graded copies, which are saved only when
// asked for, and a damaged outline's corners may settle by a few ulps on each rebuild.)
inline void CheckSavesAndReadsBack(TPattern& pattern) {
  ByteWriter first;
  if (!WritePatternFile(pattern, first)) return;
  TPattern again;
  if (LoadPatternBlock(again, first.data()) < 0) __builtin_trap();
  ByteWriter second;
  if (!WritePatternFile(again, second)) __builtin_trap();
  TPattern third;
  if (LoadPatternBlock(third, second.data()) < 0) __builtin_trap();
}

// libFuzzer target for the oldest pattern-file reader: any bytes are read as the block
// after the signature. A refusal must leave the pattern empty; an accepted file must save in
// the current generation and read back.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_common.h"
#include "model/file/xie_old.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  ByteReader r(data, size);
  TPattern pattern;
  if (ReadPatternV50(pattern, r, {2000, 1, 1}) < 0) {
    CheckRefusedIsEmpty(pattern);
    return 0;
  }
  CheckSavesAndReadsBack(pattern);
  return 0;
}

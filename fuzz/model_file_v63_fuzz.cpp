// libFuzzer target for the middle-generation pattern-file reader: any bytes are read as the
// block after the signature. A refusal must leave the pattern empty; an accepted file must
// save in the current generation and read back.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_common.h"
#include "model/file/xie_old.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  ByteReader r(data, size);
  TPattern pattern;
  if (ReadPatternV63(pattern, r, 80.0f, 0.7f) < 0) {
    CheckRefusedIsEmpty(pattern);
    return 0;
  }
  CheckSavesAndReadsBack(pattern);
  return 0;
}

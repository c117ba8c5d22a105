// libFuzzer target for the current pattern-file reader: any bytes are read as the block
// after the signature. A refusal must leave the target pattern as it was; an accepted file
// must save and read back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_common.h"
#include "model/file/xie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::vector<uint8_t> bytes(kSignatureV65, kSignatureV65 + 64);
  bytes.insert(bytes.end(), data, data + size);
  TPattern pattern;
  if (LoadPatternBlock(pattern, bytes) < 0) {
    CheckRefusedIsEmpty(pattern);
    return 0;
  }
  CheckSavesAndReadsBack(pattern);
  return 0;
}

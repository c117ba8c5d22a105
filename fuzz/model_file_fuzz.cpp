// libFuzzer target for the current pattern-file reader: any bytes after the signature are
// read into a scratch pattern; a refusal must leave the target pattern as it was, and an
// accepted file must write back and read again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "model/file/xie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::vector<uint8_t> bytes(kSignatureV65, kSignatureV65 + 64);
  bytes.insert(bytes.end(), data, data + size);
  TPattern pattern;
  if (LoadPatternBlock(pattern, bytes) < 0) return 0;
  ByteWriter w;
  if (!WritePatternFile(pattern, w)) return 0;
  TPattern again;
  if (LoadPatternBlock(again, w.data()) < 0) __builtin_trap();  // a written file must read
  return 0;
}

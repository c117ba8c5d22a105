// libFuzzer target for the RuskV2.0 page-file reader (see page_file_fuzz.h).
#include "fuzz/page_file_fuzz.h"
#include "model/file/xie.h"
#include "model/file/xie_old.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  return FuzzPageFile(kPageSignatureRusk, data, size);
}

// libFuzzer target of the scan path: any bytes, as a BMP file, are traced in each of the
// tracer's three modes; a bitmap that is refused or traced must leave no crash, hang or leak.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "document/tvector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/qolm-fuzz-scan-" + std::to_string(getpid()) + ".bmp";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  const bool written = std::fwrite(data, 1, size, f) == size;
  std::fclose(f);
  if (!written) return 0;
  TVector v;
  v.SetDefaults();
  for (int32_t mode : {0, 1, 2}) {
    v.mode = mode;
    v.Trace(path, 0, 1);
  }
  return 0;
}

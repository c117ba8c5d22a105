// libFuzzer target for the file dialog's header peek: any bytes are previewed as they are
// and behind each of the three signatures. The peek never reads past its data, and a file
// it cannot read leaves nothing to show.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/file/preview.h"
#include "model/file/xie.h"
#include "model/file/xie_old.h"

namespace {

void Check(const std::vector<uint8_t>& bytes) {
  TXiePreview p;
  const int v = ReadXiePreview(bytes, p);
  if (v != p.version) __builtin_trap();
  switch (v) {
    case kPreviewNothing:
    case kPreviewUnknown:
      if (!p.outline.empty() || !p.series.nameTemplate.empty()) __builtin_trap();
      break;
    case kPreviewV50:
    case kPreviewV63:
    case kPreviewV65:
      // Every stored pair costs at least 8 bytes of the file.
      if (p.outline.size() > bytes.size()) __builtin_trap();
      break;
    default: __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Check(std::vector<uint8_t>(data, data + size));
  for (const char* signature : {kSignatureV65, kSignatureV63, kSignatureV50}) {
    std::vector<uint8_t> bytes(signature, signature + 64);
    bytes.insert(bytes.end(), data, data + size);
    Check(bytes);
  }
  return 0;
}

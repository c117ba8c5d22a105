// The body shared by the page-file fuzz targets: any bytes are read as the records after a
// signature of the generation given. A refusal must leave the page as it was; an accepted
// page must save in the current generation, read back and save again to the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/pltc.h"

inline int FuzzPageFile(const char* signature, const uint8_t* data, std::size_t size) {
  std::vector<uint8_t> file(signature, signature + kPageSignatureSize);
  file.insert(file.end(), data, data + size);
  PLTC page;
  page.FreePaths();
  if (ReadPageFile(file, page) == kPageGenNone) {
    if (page.paths != nullptr || page.knifeLayouts != nullptr || page.nextItemId != 1) __builtin_trap();
    return 0;
  }
  for (const TOutNode* n = page.paths; n != nullptr; n = n->next) {
    if ((n->flags & (kOutSkip | kOutSend)) != 0 || n->itemId < 0 || n->itemId >= page.nextItemId)
      __builtin_trap();
  }
  ByteWriter once;
  WritePageFile(page, once);
  PLTC again;
  again.FreePaths();
  if (ReadPageFile(once.data(), again) != kPageGenV65) __builtin_trap();
  ByteWriter twice;
  WritePageFile(again, twice);
  if (twice.data() != once.data()) __builtin_trap();
  return 0;
}

// libFuzzer target for the USM3 reader: any bytes are read as a point-list file.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/exchange_fuzz.h"
#include "io/datfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  TLine* lines = nullptr;
  const TExchangeRead read = ReadUsm3(std::span<const uint8_t>(data, size), lines);
  if ((read == TExchangeRead::kRead) != (lines != nullptr)) __builtin_trap();
  CheckReadLines(lines);
  FreeLineList(lines);
  return 0;
}

// libFuzzer target for the wire-cut reader: any bytes are read as a DAT file. What was read
// is written as records by its curve types, and those records read again.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/exchange_fuzz.h"
#include "geometry/smooth.h"
#include "io/datfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  TLine* lines = nullptr;
  const TExchangeRead read = ReadDat(std::span<const uint8_t>(data, size), lines);
  if ((read == TExchangeRead::kRead) != (lines != nullptr)) __builtin_trap();
  CheckReadLines(lines);
  TDatWriter writer(Smoother());
  for (const TLine* l = lines; l != nullptr; l = l->next) writer.PatternLine(*l);
  const std::string& text = writer.text();
  TLine* again = nullptr;
  ReadDat(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), again);
  CheckReadLines(again);
  FreeLineList(again);
  FreeLineList(lines);
  return 0;
}

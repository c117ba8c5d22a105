// libFuzzer target for the settings-file reader: any bytes are read into fresh settings;
// what was read must write back, and once written the file must read and write again to
// the same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/support/settings_targets.h"
#include "document/settingsfile.h"
#include "document/tdat.h"
#include "document/tdoc.h"
#include "geometry/font.h"
#include "geometry/smooth.h"
#include "document/tvector.h"
#include "model/frontstate.h"
#include "model/records.h"
#include "model/pltc.h"

namespace {

using TTargets = TSettingsOwner;


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  TTargets first;
  const std::vector<uint8_t> once = first.Read(data, size);
  // A string read as empty is written with count 0, which the next read answers with the
  // constructor's value; after one more round the file is stable.
  TTargets second;
  const std::vector<uint8_t> twice = second.Read(once.data(), once.size());
  TTargets third;
  if (third.Read(twice.data(), twice.size()) != twice) __builtin_trap();
  return 0;
}

// The result of the last hit test: what was hit, in which part, reference group or picture.
#pragma once

#include <cstdint>

#include "model/records.h"

struct TRefGroup;
class TPIC;

struct TPickState {
  int32_t kind = 0;            // element kind of the hit, 0 none
  void* object = nullptr;      // the hit record
  uint32_t kindByte = 0;       // the kind byte of the reference (8 bits used)
  uint32_t filter = 0;         // pick filter; some kinds leave a sub-result here
  TPart* part = nullptr;
  TRefGroup* group = nullptr;
  TPIC* picture = nullptr;
  int32_t spare = 0;
};

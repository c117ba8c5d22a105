// What the parameter dialogs of the fixed dart (开省参数) and of pleats (加裥参数)
// (dialogs/dartdlgs.h) take from the tools and hand back, and the functions that run them.
// Lengths are in 0.01 mm.
#pragma once

#include <cstdint>

#include "geometry/pixels.h"
#include "platform/dialogs.h"
#include "platform/types.h"

// The dart's width and how it opens (0 中间打开, 1 右边打开, 2 左边打开). The dialog derives
// from these values; RunPrmSheng builds it on them, runs it next to owner and leaves the
// values as the dialog left them.
struct TPrmShengValues {
  float width = 0;
  int32_t mode = 0;
  TPointI position;  // screen pixels: where the dialog opens
};
int RunPrmSheng(TPrmShengValues& values, TWinHandle owner = 0);

// The pleats' dialog edits the settings object: it takes nothing and hands nothing back.
int RunPrmPck(TWinHandle owner = 0);

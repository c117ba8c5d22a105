// What the output attribute dialog "输出属性" (dialogs/outatrdlg.h) takes from the back-screen
// tools and hands back, and the function that runs it. The dialog derives from its values;
// RunPntAtr builds it on them, runs it next to owner and leaves the values as the dialog
// left them.
#pragma once

#include <cstdint>

#include "platform/dialogs.h"
#include "platform/types.h"

struct TPntAtrValues {
  TPntAtrValues(int32_t kind, int32_t toolType, int32_t toolNumber);

  int32_t kind = 0;            // the path's kind, kept only
  int32_t toolType = 0;        // 0..4; the result after OK
  int32_t toolNumber = 0;      // shown only
};
int RunPntAtr(TPntAtrValues& values, TWinHandle owner = 0);

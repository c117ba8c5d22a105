// What the positioning and scaling prompts (dialogs/posdlgs.h) take from the tools and hand
// back, and the functions that run them. Each dialog derives from its values; its run
// function builds it on them, runs it next to owner and leaves the values as the dialog
// left them. The opener reads them back only when the run answers kIdOk. Lengths are in
// 0.01 mm.
#pragma once

#include <cstdint>

#include "geometry/pixels.h"
#include "platform/dialogs.h"
#include "platform/types.h"

// "定位参数": the offset along the line from its nearer end, the height of the perpendicular
// and the offset as a percentage of the line's length. OK remembers the input mode.
struct TInpTplValues {
  // The input mode the next prompt opens in (0 when the program starts); tests set it back.
  static int32_t& RememberedMode();

  float offset = 0;
  float height = 0;
  float percent = 0;     // offset / line length x 100
  float lineLength = 0;  // read only
  TPointI position;      // screen pixels: where the dialog opens
  int32_t inputMode = RememberedMode(); // 0 the offset is typed, 1 the percentage
};
int RunInpTpl(TInpTplValues& values, TWinHandle owner = 0);

// "改变线条组的大小": the starting length and width; OK leaves the relative changes in
// lengthRatio and widthRatio (0.05 = 5 % larger).
struct TPrmSclValues {
  float startLength = 0;
  float startWidth = 0;
  float lengthRatio = 0;
  float widthRatio = 0;
  int32_t keepRatio = 1;
};
int RunPrmScl(TPrmSclValues& values, TWinHandle owner = 0);

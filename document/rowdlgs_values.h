// What the point-row dialog 排点参数 and the seam-allowance dialog 自动扩边
// (dialogs/rowdlgs.h) take from their opener and hand back, and the functions that run
// them. Each dialog derives from its values; its run function builds it on them, runs it
// next to owner and leaves the values as the dialog left them. Lengths in 0.01 mm.
#pragma once

#include <cstdint>

#include "geometry/pixels.h"
#include "model/records.h"
#include "platform/dialogs.h"
#include "platform/types.h"

// The row is edited in place and laid out on OK. choice is the 选择 list's entry (0 不变,
// 1 删除, 2 更新, 3 取代, 4 解散, 5 转线), which the opener applies.
struct TPrmDzsValues {
  TPrmDzsValues(TPointRow& row, float lineLength);

  TPointRow* row;
  float lineLength;   // length of the line the row follows
  int32_t choice = 0;
};
int RunPrmDzs(TPrmDzsValues& values, TWinHandle owner = 0);

// The width of a seam allowance and the style of the line it is made from (2 solid, 1
// dashed, 0 not drawn); both read back after OK.
struct TPrmSideValues {
  // x and y: the screen position the dialog opens at.
  TPrmSideValues(int32_t kind, float margin, float x, float y);

  int32_t kind;
  float margin;
  TPointI position;
};
int RunPrmSide(TPrmSideValues& values, TWinHandle owner = 0);

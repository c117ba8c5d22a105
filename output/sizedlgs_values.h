// What the size choice "选号输出" (dialogs/sizedlgs.h) takes from the size-output commands and
// hands back, and the function that runs it. The dialog derives from its values;
// RunPartSlct builds it on them, runs it next to owner and leaves the values as the dialog
// left them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "geometry/pixels.h"
#include "model/records.h"
#include "platform/dialogs.h"
#include "platform/types.h"

struct TPartSlctValues {
  // Each size of the series chosen where its byte is not 0 (a size without a byte starts
  // unchosen).
  TPartSlctValues(const TSizeSeries& series, std::span<const uint8_t> bytes, TPointI position);

  // The bytes of the last OK (1 chosen, 0 not) into the caller's array, which is sized for
  // the size count when it is empty; entries beyond either array stay.
  void GetSelection(std::vector<uint8_t>& bytes) const;

  // The screen point the dialog is placed at: its horizontal centre on x, its bottom 20
  // pixels above y, kept inside the owner.
  TPointI position;
  const TSizeSeries* series = nullptr;
  std::vector<uint8_t> selection;
};
int RunPartSlct(TPartSlctValues& values, TWinHandle owner = 0);

// What the correction dialog "原样修正" (dialogs/correctdlg.h) takes from the tools and hands
// back, and the function that runs it. The dialog derives from its values; RunPrmIsd builds
// it on them, runs it next to owner and leaves the values as the dialog left them. The
// opener uses the two values only after kIdOk.
#pragma once

#include <string>

#include "geometry/pixels.h"
#include "model/records.h"
#include "platform/dialogs.h"
#include "platform/types.h"

struct TPrmIsdValues {
  void SetInputs(TPointI at, std::string firstLabel, std::string title, float first, float second,
                 std::string secondLabel, const TPart* forPart, const TSizeSeries* forSeries);

  TPointI position;
  float value1 = 0;
  float value2 = 0;
  const TPart* part = nullptr;
  const TSizeSeries* series = nullptr;
  std::string caption;   // empty keeps "原样修正"
  std::string label1;    // empty keeps "样长"
  std::string label2;    // empty keeps "围度"
};
int RunPrmIsd(TPrmIsdValues& values, TWinHandle owner = 0);

// The parameter dialogs of the fixed dart (开省参数, CPrmSheng) and of pleats (加裥参数,
// CPrmPck). Both start from the settings' values and store what was typed there on OK, so
// the next dialog starts from it; Cancel stores nothing.
//
// Lengths are held in 0.01 mm and shown in the display unit with two decimals; text that
// is no number reads as 0 and no range is checked.
#pragma once

#include <cstdint>

#include "geometry/pixels.h"
#include "platform/dialogs.h"
#include "controls/controls.h"
#include "tools/dartdlgs_values.h"

// The dart's width (the chord between the leg ends) and how it opens: 0 中间打开, 1 右边打开,
// 2 左边打开. The opener sets width, mode and position (tools/dartdlgs_values.h) before
// RunPrmSheng and reads width and mode after OK.
class CPrmSheng : public TDialog, public TPrmShengValues {
 public:
  CPrmSheng();
  explicit CPrmSheng(const TPrmShengValues& values);

  int OnInitDialog() override;
  void OnOK() override;

  CTxtCtrl modeSelector;
};

// The upper and lower depth, the count (1 to 9) and the direction (0 单边加裥, 1 双边加裥) of
// the pleats, edited in the settings object.
class CPrmPck : public TDialog {
 public:
  CPrmPck();

  int OnInitDialog() override;
  void OnOK() override;

  CIntCtrl count;
  CTxtCtrl direction;
};

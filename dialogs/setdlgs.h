// The settings dialogs: 设定 (CStp), 选项 (COpt) and 改变显示颜色 (CDisplay). Each edits the
// settings object it is given directly when it ends with OK (COpt's 应用 before that);
// Cancel leaves the settings as they were, except for what COpt's 应用 and CDisplay's 恢复 and
// 常用色组 already stored. Lengths are shown in millimetres, one decimal.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "dialogs/ctrldlgs.h"
#include "platform/dialogs.h"
#include "controls/controls.h"

class TDat;

// "设定" (template 135): seam presets and tool lengths, the backup timer, display and pick
// options, the extraction and output-unit choices. Values typed outside what the settings
// can hold keep the setting as it was: a negative length, a grid pitch below 0.01 mm, a
// negative backup counter; an interval beyond the timer's range is clamped.
class CStp : public TDialog {
 public:
  explicit CStp(TDat& dat);

  int OnInitDialog() override;
  void OnOK() override;

  // What the opener acts on after OK.
  int displayChanged = 0;        // grid, end marks or the pitch of a shown grid
  int backupChanged = 0;         // the auto-save option or the interval
  int fixedFolderSwitchedOn = 0; // the default-folders option newly set

 private:
  TDat& dat_;
  CIntCtrl snap_, pick_, recent_;
};

// "选项" (template 136): the size-label style, the defaults of new lines, the sharp slot
// corners and the two base-point sizing options. The opener gives the series' label flags
// and gets them back after OK; 应用 stores the same (but the sizing options) and calls
// apply with the label flags, which brings the pattern up to them.
class COpt : private TBuiltTemplate, public TDialog {
 public:
  // With Shift held the dialog has the insert-point step as well.
  explicit COpt(TDat& dat, int shiftHeld = 0);

  int OnInitDialog() override;
  void OnOK() override;
  int OnCommand(int id, int code) override;

  uint32_t labelFlags = 0;
  const int shiftHeld;           // the insert-point step is made
  std::function<void(uint32_t labelFlags)> apply;

 private:
  void Store(bool withSizingOptions);
  TDat& dat_;
  CIntCtrl width_, dashLong_, dashShort_, insertStep_;
};

// "改变显示颜色" (template 139): the fourteen display colours on swatches (a double click
// picks a colour), 恢复 (the default line and display colours) and 常用色组 (the sixteen line
// colours in the colour dialog's custom colours).
class CDisplay : public TDialog {
 public:
  explicit CDisplay(TDat& dat);

  int OnInitDialog() override;
  void OnOK() override;
  int OnCommand(int id, int code) override;

  // The display colours the swatches edit, in the order of kDisplaySwatchIds.
  static std::array<TColour*, 14> Colours(TDat& dat);
  static const std::array<TColour, 14>& DefaultColours();

 private:
  TDat& dat_;
  std::array<CClrCtrl, 14> swatches_;
};

// The point-row dialog 排点参数 (CPrmDzs) and the seam-allowance dialog 自动扩边 (CPrmSide).
//
// Lengths are held in 0.01 mm and shown in the display unit (millimetres, or centimetres
// with the settings' unit flag); typed text that is no number reads as 0.
#pragma once

#include <cstdint>

#include "document/rowdlgs_values.h"
#include "geometry/pixels.h"
#include "model/records.h"
#include "platform/dialogs.h"
#include "controls/controls.h"

// Edits the row in place and lays it out on OK. choice is the 选择 list's entry (0 不变,
// 1 删除, 2 更新, 3 取代, 4 解散, 5 转线), which the opener applies.
class CPrmDzs : public TDialog, public TPrmDzsValues {
 public:
  CPrmDzs(TPointRow& row, float lineLength);
  explicit CPrmDzs(const TPrmDzsValues& values);

  int OnInitDialog() override;
  void OnOK() override;
  int OnCommand(int id, int code) override;

  // The shell's controls on 2115, 2116 and 2192.
  CIntCtrl interval;
  CIntCtrl countChange;
  CTxtCtrl insertMode;

 private:
  int Kind() const;
  // The read-only result beside the count or spacing.
  void ShowResult();
};

// The width of a seam allowance and the style of the line it is made from (2 solid, 1
// dashed, 0 not drawn); both read back after OK. The radios 搭边, 折边, 修边 and 帮脚 put the
// settings' preset in the edit and grey it; 自选 brings the opener's width back.
class CPrmSide : public TDialog, public TPrmSideValues {
 public:
  // x and y: the screen position the dialog opens at.
  CPrmSide(int32_t kind, float margin, float x, float y);
  explicit CPrmSide(const TPrmSideValues& values);

  int OnInitDialog() override;
  void OnOK() override;
  int OnCommand(int id, int code) override;
};

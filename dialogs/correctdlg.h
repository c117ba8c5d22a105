// "原样修正" (template 552): a correction in two directions, filled from the grading of a
// size chosen on the size spinner. The part correction and the line correction reuse it
// with their own caption and labels.
//
// The opener sets the inputs (tools/correctdlg_values.h: SetInputs, or the members
// directly), runs it with RunPrmIsd and uses the two values only after kIdOk; the dialog reads them back from its edits whichever
// button closed it. Text that is no number reads as 0.
#pragma once

#include <string>

#include "geometry/pixels.h"
#include "model/records.h"
#include "platform/dialogs.h"
#include "controls/controls.h"
#include "tools/correctdlg_values.h"

class CPrmIsd : public TDialog, public TPrmIsdValues {
 public:
  CPrmIsd();
  explicit CPrmIsd(const TPrmIsdValues& values);

  int OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnControlMessage(int id, std::uint32_t msg, std::int64_t param) override;

  // The spinner's value changed: the two values from the grading of the chosen size.
  void OnValueChanged();

 private:
  void ReadValues();
  CIntCtrl sizeStep_;
};

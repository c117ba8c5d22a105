// "原样修正" (template 552): a correction in two directions, filled from the grading of a
// size chosen on the size spinner. The part correction and the line correction reuse it
// with their own caption and labels.
//
// The opener sets the inputs (SetInputs, or the members directly), calls DoModal and uses
// the two values only after kIdOk; the dialog reads them back from its edits whichever
// button closed it. Text that is no number reads as 0.
#pragma once

#include <string>

#include "geometry/pixels.h"
#include "model/records.h"
#include "platform/dialogs.h"
#include "controls/controls.h"

class CPrmIsd : public TDialog {
 public:
  CPrmIsd();

  void SetInputs(TPointI at, std::string firstLabel, std::string title, float first, float second,
                 std::string secondLabel, const TPart* forPart, const TSizeSeries* forSeries);

  int OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnControlMessage(int id, std::uint32_t msg, std::int64_t param) override;

  // The spinner's value changed: the two values from the grading of the chosen size.
  void OnValueChanged();

  TPointI position;
  float value1 = 0;
  float value2 = 0;
  const TPart* part = nullptr;
  const TSizeSeries* series = nullptr;
  std::string caption;   // empty keeps "原样修正"
  std::string label1;    // empty keeps "样长"
  std::string label2;    // empty keeps "围度"

 private:
  void ReadValues();
  CIntCtrl sizeStep_;
};

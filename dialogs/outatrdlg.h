// "输出属性" (template 539): the tool type of one back-screen path as an edge-line choice,
// and its tool number shown read-only.
#pragma once

#include <cstdint>
#include <string>

#include "output/outatrdlg_values.h"
#include "platform/dialogs.h"

class CPntAtr : public TDialog, public TPntAtrValues {
 public:
  CPntAtr(int32_t kind, int32_t toolType, int32_t toolNumber);
  explicit CPntAtr(const TPntAtrValues& values);

  int OnInitDialog() override;
  void OnOK() override;

  std::string toolNumberText;  // the tool-number field as shown
  int32_t index = -1;          // list index: tool type = 4 - index
};

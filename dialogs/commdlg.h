// "串口定义" (template 577): the serial digitizer's port settings, edited in the settings
// object on OK: rate, data bits, parity, stop bits, the port (a device of this machine, or a
// path typed in, kept in the profile), the data format, the resolution, the tablet size and
// whether the serial digitizer replaces the tablet.
#pragma once

#include <string>
#include <vector>

#include "platform/dialogs.h"

class TDat;

class CSetComm : public TDialog {
 public:
  explicit CSetComm(TDat& dat);

  int OnInitDialog() override;
  void OnOK() override;
  int OnCommand(int id, int code) override;

  // The port choices: the machine's serial devices; tests give their own.
  std::vector<std::string> devices;

 private:
  TDat& dat_;
};

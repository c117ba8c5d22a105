// The modal dialogs the document core and the shell open. Each is built on the caller's
// stack, given its values through its members, run with DoModal and read back only when it
// ends with kIdOk. The value, text, settings, serial-port, choice, target, scan, size and
// line-colour dialogs are built (dialogs/valuedlgs.h, dialogs/textdlgs.h, dialogs/setdlgs.h,
// dialogs/commdlg.h, dialogs/choicedlgs.h, dialogs/targetdlgs.h, dialogs/scandlgs.h,
// dialogs/sizedlgs.h, dialogs/colourdlgs.h); the rest are not yet: their DoModal answers
// kIdCancel and changes nothing.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "geometry/pixels.h"
#include "model/frontstate.h"
#include "model/records.h"
#include "output/cutsettings.h"
#include "dialogs/choicedlgs.h"
#include "dialogs/colourdlgs.h"
#include "dialogs/commdlg.h"
#include "dialogs/rowdlgs.h"
#include "dialogs/scandlgs.h"
#include "dialogs/setdlgs.h"
#include "dialogs/sizedlgs.h"
#include "dialogs/targetdlgs.h"
#include "dialogs/textdlgs.h"
#include "dialogs/valuedlgs.h"
#include "platform/dialogs.h"

struct CPrinterList;

// A dialog that is not built yet: it answers Cancel.
class TPendingDialog {
 public:
  virtual ~TPendingDialog() = default;
  virtual int DoModal() { return kIdCancel; }
};

// "切割设置" (template 173 on the back screen, 525 on the front): edits copies of the
// front-screen setup and the page's cut settings.
class CCutSetup : public TPendingDialog {
 public:
  CCutSetup(const TFrontSetup* setup, const TCutSettings* cut, int backScreen)
      : setup(setup ? *setup : TFrontSetup{}), cut(cut ? *cut : TCutSettings{}), backScreen(backScreen) {}
  TFrontSetup setup;
  TCutSettings cut;
  int backScreen;
};

// "设备选择" (template 526): edits copies of the front-screen setup and the page's cut
// settings; the printer list gives its choices.
class CMachine : public TPendingDialog {
 public:
  CMachine(const TFrontSetup* setup, const TCutSettings* cut, const std::vector<CPrinterList>* printers)
      : setup(setup ? *setup : TFrontSetup{}), cut(cut ? *cut : TCutSettings{}), printers(printers) {}
  TFrontSetup setup;
  TCutSettings cut;
  const std::vector<CPrinterList>* printers;
  int page = 0;
};

// "输出选择" (template 134): six output sets of seven words and six names.
class CMms : public TPendingDialog {
 public:
  std::array<std::array<int32_t, 7>, 6> sets{};
  std::array<std::string, 6> names;
};

// "端口方案" (template 558): a copy of the page's cut settings and the page number.
class COutPort : public TPendingDialog {
 public:
  TCutSettings cut;
  int page = 0;
};

// "打印校正" (template 522): four integers, scales as (scale - 1) x 10000 and offsets x
// 10000.
class CPrtCrt : public TPendingDialog {
 public:
  // Loads the integers from the calibration, rounded half away from zero; values outside
  // the 32-bit range (or not finite) become 0.
  void SetCalibration(float scaleX, float scaleY, float offsetX, float offsetY);
  std::array<int32_t, 4> values{};  // scale x, scale y, offset x, offset y
};


// The dialogs of the output side: 切割设置 (CCutSetup), 设备选择 with its test page
// (CMachine), 端口方案 (COutPort), 输出选择 (CMms) and 打印校正 (CPrtCrt). Each edits copies
// that its opener writes back after OK; Cancel discards them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/frontstate.h"
#include "model/cutsettings.h"
#include "platform/dialogs.h"
#include "controls/controls.h"

struct CPrinterList;
class TOutputWorker;

// "切割设置": the six cut-kind boxes on both screens; on the back screen (template 173)
// also the page's material, cutting method and the tool numbers of each material. 应用
// hands the copies, with the boxes and the method as they stand, to apply.
class CCutSetup : public TDialog {
 public:
  CCutSetup(const TFrontSetup* setup, const TCutSettings* cut, int backScreen);
  ~CCutSetup() override;

  int OnInitDialog() override;
  void OnOK() override;
  int OnCommand(int id, int code) override;
  void OnControlMessage(int id, std::uint32_t msg, std::int64_t param) override;

  TFrontSetup setup;
  TCutSettings cut;
  int backScreen;
  std::function<void(const TFrontSetup& setup, const TCutSettings& cut)> apply;

 private:
  uint32_t& Flags() { return backScreen != 0 ? cut.flags : setup.cutFlags; }
  // The counters from the current material's set and the knife spacing.
  void LoadMaterial();
  // The boxes, the method and the counters into the copies.
  void Store();
  CDdlb material_, method_;
  CInteger repeat_, spacing_, full_, corner_, half_, pen_;
};

// A printer as the device dialog lists it: the system's description of it (not its queue's
// code name), and its place in brackets when the system knows one.
std::string PrinterLabel(const CPrinterList& printer);

// "设备选择": the page's device (a sheet of the table, or a printer with its paper), the
// custom size, direct output, the mirror flags, the drawing scale and the digitizer's five
// button codes. 测试页 prints a test page on the chosen printer or, with direct output,
// sends the work area's rectangle to the page's port from a worker thread. OK keeps the
// chosen printer as the page's printer index, for the print command.
class CMachine : public TDialog {
 public:
  CMachine(const TFrontSetup* setup, const TCutSettings* cut, const std::vector<CPrinterList>* printers);
  ~CMachine() override;

  int OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  int OnCommand(int id, int code) override;

  // The scale of a typed text "a:b" (b / a; a missing or zero a and a zero b count as 1; a
  // text without ':' is b) and its display.
  static float ParseScale(const std::string& text);
  static std::string ScaleText(float scale);

  // The test page: 1 when it was printed or its worker started.
  int OnTestPage();
  // The worker has ended (its message reached the dialog): the button comes back and a
  // port that could not be opened is reported.
  void OnTestPageEnded(int end);
  bool TestPageRunning() const { return test_ != nullptr; }

  TFrontSetup setup;
  TCutSettings cut;
  const std::vector<CPrinterList>* printers;
  int page = 0;

 private:
  int PrinterCount() const;
  // The size edits take typing only for the custom size of a direct-output device; a
  // printer's sheet is its paper.
  bool SizeEditable() const;
  void ShowSheetSize();
  void ApplyDirectOutput();
  // The control events: the device (2061) and the printer (2056) chosen, direct output
  // (2060) clicked, a size edit taking and leaving the focus, the scale edit left.
  void OnSelchangeModel();
  void OnSelchangePrinter();
  void OnDirectOutput();
  void OnSetfocusWidth();
  void OnKillfocusWidth();
  void OnSetfocusHeight();
  void OnKillfocusHeight();
  void OnKillfocusScale();
  // A size edit left: its text read as the custom size and shown again with its unit.
  void LeaveSize(int id);
  // The size of edit id as a plain number in the current unit, all selected, for typing.
  void ShowPlainSize(int id);
  void ReadSize(int id);
  // While the test worker runs: holds it, asks 33078, stops it on Yes; true when it runs.
  bool AskStopTestPage();
  std::array<CInteger, 5> buttons_;
  std::unique_ptr<TCustomControl> watch_;
  std::unique_ptr<TOutputWorker> test_;
  bool scaleEdited_ = false;
};

// "端口方案": the page's port, extension number, stop position, output mode and the
// symmetric and corner-end flags.
class COutPort : public TDialog {
 public:
  COutPort();
  int OnInitDialog() override;
  void OnOK() override;

  TCutSettings cut;
  int page = 0;

 private:
  CIntCtrl port_, extension_, mode_;
  CTxtCtrl stop_, symmetric_, cornerEnd_;
};

// "输出选择": six output sets of seven words and their names (at most 4 characters).
class CMms : public TDialog {
 public:
  CMms();
  int OnInitDialog() override;
  void OnOK() override;
  int OnCommand(int id, int code) override;

  // The settings' defaults: every word 1 but set 1's 定针 and 图案, every 水平 word 0; the
  // names 做 划 托 底 里 样.
  static void Defaults(std::array<std::array<int32_t, 7>, 6>& sets, std::array<std::string, 6>& names);

  std::array<std::array<int32_t, 7>, 6> sets{};
  std::array<std::string, 6> names;

 private:
  void Show();
};

// "打印校正": four integers, scales as (scale - 1) x 10000 and offsets x 10000, on counters
// from -199 to 199.
class CPrtCrt : public TDialog {
 public:
  CPrtCrt();
  // Loads the integers from the calibration, rounded half away from zero; values outside
  // the 32-bit range (or not finite) become 0.
  void SetCalibration(float scaleX, float scaleY, float offsetX, float offsetY);
  int OnInitDialog() override;
  void OnOK() override;

  std::array<int32_t, 4> values{};  // scale x, scale y, offset x, offset y

 private:
  std::array<CInteger, 4> counters_;
};

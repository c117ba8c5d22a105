// The scan-input settings dialogs opened by 高级 (32908): 矢量化参数 edits the tracer's
// parameters and the smoother's near-zero segment length, 圆弧化参数 the smoother's arc and
// line deviation, 高级 the scan correction, resolution, tracing mode, DXF import unit and
// the curve precision. None validates: a text that is not a number reads as 0.
#pragma once

#include <array>
#include <cstdint>

#include "document/tvector.h"
#include "platform/dialogs.h"
#include "controls/controls.h"

// "矢量化参数" (template 528): edits copies of the tracer's parameters and the near-zero
// segment length taken at construction; OK writes them into the installed tracer and
// smoother, Cancel changes nothing.
class CDlgAdv : public TDialog {
 public:
  CDlgAdv();
  int OnInitDialog() override;
  void OnOK() override;
  int OnCommand(int id, int code) override;
  // 缺省: the standard parameters, or preset 1 while Ctrl is held.
  void OnDefault();

  TTraceParams params;
  float nearZero = 0;   // 0.01 mm

 private:
  void Show();
};

// "圆弧化参数" (template 556): arc and line deviation in mm, filled by the opener.
class CDlgArc : public TDialog {
 public:
  CDlgArc();
  int OnInitDialog() override;
  void OnOK() override;

  float arcDeviation = 0;
  float lineDeviation = 0;
};

// "高级" (template 523): the four scan corrections in 1/10000 (scale - 1 for the scales),
// which the opener stores on OK; every other setting OK writes straight into the tracer,
// the smoother and the settings.
class CDlgScan : public TDialog {
 public:
  // The corrections from the installed tracer (0 without one).
  CDlgScan();
  int OnInitDialog() override;
  void OnOK() override;
  int OnCommand(int id, int code) override;
  // 缺省: corrections 0, deviations 15 and 20, minimum contour pixels 10, diameter 2 mm.
  void OnDefault();

  int32_t scaleX = 0;
  int32_t scaleY = 0;
  int32_t offsetX = 0;
  int32_t offsetY = 0;
  int32_t correctDxf = 0;

 private:
  std::array<CInteger, 4> counters_;
  CTxtCtrl mode_;
  CTxtCtrl unit_;
  CIntCtrl smallDeviation_;
  CIntCtrl largeDeviation_;
  CIntCtrl minRun_;
  CIntCtrl curveDeviation_;
  CIntCtrl curveChord_;
};

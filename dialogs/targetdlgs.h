// The per-size target parameters of the series or of one base point (CDstPrm, "目标参数")
// and the grade steps of the national size standards (CDlgStd, "各国等差标准").
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/ctrldlgs.h"
#include "model/records.h"
#include "platform/dialogs.h"
#include "controls/controls.h"

// One length and one width value per size (mm), 10 sizes to a row. Values that equal the
// defaults built from the series' grades are the defaults; OK stores the whole array, or
// frees it when every value is its default.
class CDstPrm : private TBuiltTemplate, public TDialog {
 public:
  // Gives the series a size count when it has none (countCreated; set back to 0 when the
  // dialog ends without storing).
  explicit CDstPrm(TSizeSeries& series, TBasePoint* basePoint = nullptr);
  ~CDstPrm() override;

  int OnInitDialog() override;
  void OnOK() override;
  int OnCommand(int id, int code) override;

  TSizeSeries* series;
  TBasePoint* basePoint;
  bool countCreated = false;
  bool allDefaults = false;
  std::vector<TPointF> working;
  std::vector<TPointF> defaults;

 private:
  std::vector<TPointF>& Targets() const { return basePoint != nullptr ? basePoint->targets : series->targets; }
  std::vector<std::unique_ptr<CLabCtrl>> labels_;
};

// The first ten grade words of the size systems: length and width step of 统一, 中国, 法国,
// 英国 and 美国. Kept in the dialog only.
class CDlgStd : public TDialog {
 public:
  CDlgStd();
  int OnInitDialog() override;
  void OnOK() override;
  int OnCommand(int id, int code) override;

  std::array<float, 12> grades{};
  std::array<float, 10> values{};

 private:
  void Show();
};

// "输入范围": the front screen's digitizing area, one of four presets or a custom width and
// height. The dialog edits a copy of the front-screen setup record; on OK the caller reads
// the copy back and applies it.
#pragma once

#include <array>
#include <string>

#include "model/frontstate.h"
#include "platform/dialogs.h"

// Largest custom width or height, 0.01 mm (10 m).
inline constexpr float kMaxCustomArea = 1000000.0f;
// The string telling that a custom size was refused.
inline constexpr int kStrBadCustomArea = 35901;

class CNewDrw : public TDialog {
 public:
  explicit CNewDrw(const TFrontSetup& setup);

  int OnInitDialog() override;
  int OnCommand(int id, int code) override;
  // Refuses (with a message, the dialog staying open) a custom size that is not a number
  // above 0 and at most kMaxCustomArea.
  void OnOK() override;

  // Shows both fields from the selected area; editable only for the custom size.
  void RefreshFields();
  // "%.1f" and the unit word, in millimetres or (display unit set) centimetres.
  static std::string FormatSize(float size);

  TFrontSetup setup;

 private:
  bool Custom() const;
  void EnterField(int id);
  // Takes the field's text when the user changed it; 0 when that text is no valid size.
  int LeaveField(int id);
  float& Stored(int id);
  int focused_ = 0;
  std::array<std::string, 2> shown_;
  std::array<bool, 2> edited_{};
};

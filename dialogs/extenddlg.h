// "选择延伸方式" (template 563): how the extend tool carries a line end to the new point.
// 移点 ends with kIdOk (the end point moves), 加点 with kAddResult (a new end point is
// added), 取消 and Esc with kIdCancel.
#pragma once

#include "platform/dialogs.h"
#include "tools/extenddlg_values.h"

class CExtPl : public TDialog {
 public:
  static constexpr int kAddResult = kExtPlAddResult;

  CExtPl();

  int OnCommand(int id, int code) override;
  // The 加点 button.
  void OnAddPoint();
};

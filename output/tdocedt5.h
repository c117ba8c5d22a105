// Document layer TDocEdt5: the back-screen item tools.
#pragma once

#include "tools/tdocedt4.h"

class TDocEdt5 : public TDocEdt4 {
 public:
  TDocEdt5();
  ~TDocEdt5() override;

  // ---- back-screen services (not built yet: each changes nothing and returns its failure value) ----
  // 排位 on the back screen.
  void AutoLayout();
  // 顺序 on the back screen.
  void ShowCutOrder();
  // Arrow keys on the back screen.
  void NudgeRulerOrigin(int arrowKey);
  // 查正 on the back screen: the items' boxes packed into the sheet width.
  void PreviewPackedLayout();
};

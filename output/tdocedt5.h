// Document layer TDocEdt5: the back-screen item tools.
#pragma once

#include <cstdint>

#include "tools/tdocedt4.h"

class TDocEdt5 : public TDocEdt4 {
 public:
  TDocEdt5();
  ~TDocEdt5() override;

  // The left button in tool state 0 of the back screen. With Alt the ruler origin moves to
  // the click while the ruler is shown; else the box selection; a click on a path does
  // nothing more; a click on nothing clears the selection and sounds the refusal tone when
  // nothing was selected. A page that is being sent refuses with the refusal tone.
  void PageSelectOnLButtonDown(uint32_t flags);
  // The arrow keys: the current page's ruler origin moves by one screen pixel (Left -x,
  // Right +x, Up +y, Down -y), status pane 4 shows it ("%.1f,%.1f" in mm, or cm), and the
  // page is redrawn and presented, whether the ruler is shown or not.
  void NudgeRulerOrigin(int arrowKey);
  // 顺序: marks the current page's paths, puts them in output order and writes, on the
  // window, the running number of each labelled item and the tool number of each tool type
  // used; the send and skip marks are cleared again.
  void ShowCutOrder();

  // ---- back-screen services (not built yet: each changes nothing) ----
  // 排位 on the back screen.
  void AutoLayout();
  // 查正 on the back screen: the items' boxes packed into the sheet width.
  void PreviewPackedLayout();
};

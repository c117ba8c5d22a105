// The parameter window (class "TPRM"): the child window of the main frame that shows the
// parameter panel. It holds nothing of its own: paint and the two mouse buttons go to the
// document's TPar, and it carries command 32826 (Alt+A), which switches the back-screen
// page. Keys and the wheel that reach it are the frame's.
#pragma once

#include <cstdint>

#include "platform/windows.h"
#include "shell/cmdtarget.h"

class TPar;

inline constexpr int kCmdSwitchPage = 32826;

class CPrm : public TWindow, public CCmdTarget {
 public:
  CPrm();
  ~CPrm() override;

  // Creates the window of class "TPRM" as a visible child of the frame.
  int CreatePanel(TWinHandle frame, const TRectI& rect, int id);

  // 32826: TDoc1::SwitchPage. Always enabled.
  int OnCmdMsg(int id, TCmdUI* ui) override;
  std::int64_t OnMessage(const TMsg& msg) override;

  // Paints the whole panel through a context on the window put into TPar for one Draw;
  // TPar's own context is put back afterwards.
  void OnPaint();
  // TPar::OnClick with step +1 (left) or -1 (right) at the client point.
  void OnLButtonDown(TPointI p);
  void OnRButtonDown(TPointI p);

 private:
  // The panel of the installed document, or null.
  static TPar* Panel();
};

// The tool panel: the narrow window on the right edge below the parameter panel, with the
// logo at its top and up to sixteen command buttons at its bottom. Tool buttons stay pressed
// while their tool is the current tool state. The panel is also the command target of the
// drawing and editing commands that start a tool state in the document.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/draw.h"
#include "platform/windows.h"
#include "shell/cmdtarget.h"
#include "controls/controls.h"

inline constexpr int kToolButtonCount = 16;
inline constexpr int kToolButtonWidth = 42;
inline constexpr int kToolButtonHeight = 38;
inline constexpr int kLogoBitmap = 149;
// The logo's place on the panel: (5, 0), 85 by 85 pixels; clicks inside it toggle the size
// display mode.
inline constexpr TRectI kLogoRect{5, 0, 90, 85};
// The top of the highest button row, measured from the panel's bottom.
inline constexpr int kUpperRowsFromBottom = 328;
// Buttons 10 to 15 exist only on a panel higher than this: their top row then lies below
// the logo, so no button covers it.
inline constexpr int kToolPanelShortHeight = kLogoRect.bottom + kUpperRowsFromBottom - 1;
inline constexpr TColour kLogoFrameColour = 0xD2D2D2;

// A button's caption: "排点" for tool state 108; else the main menu's text of the command,
// whole when it is 4 bytes or fewer in the two-byte code page, its third and fourth
// characters for tool state 106, else its first two characters. UTF-8.
std::string GetButtonCaption(int commandId, int toolState);

// A panel button: a raised-look CBtn that stands for one tool state (0 for none).
class CBtnLayout : public CBtn {
 public:
  // Stores the tool state, sets the latch mode and look 0, and creates a visible "TBTN"
  // child of the parent at (x, y, x + 42, y + 38) with the caption of GetButtonCaption and
  // the command id as its id. Non-zero on success.
  virtual int Create(int x, int y, int latchModeIn, int commandId, int toolStateIn, TWinHandle parent);
  // Nothing when the button's id already is the command id. Else: the id becomes the
  // command id, a tool state above 0 replaces the button's, the caption follows; when the
  // latch mode changes a latched button is released first; then it repaints.
  void Rebind(int latchModeIn, int toolStateIn, int commandId);
  // The command id the button posts (0 without a window).
  int CommandId() const;

  std::int32_t toolState = 0;

 protected:
  // While the mouse is over the button the frame shows its command's status text.
  std::int64_t OnMessage(const TMsg& msg) override;

 private:
  void TellFrame(int commandId, bool none);
  bool highlighted_ = false;
};

class CMrk : public TWindow, public CCmdTarget {
 public:
  CMrk();
  ~CMrk() override;

  // Creates the panel's window (class "TMRK") as a visible child; its creation makes the
  // buttons for the height of rect. Non-zero on success.
  int CreatePanel(TWinHandle frame, const TRectI& rect, int id);

  // Creates the buttons of the table for a panel of client height h: 10 to 15 (only when h
  // is more than kToolPanelShortHeight), then 0 to 9.
  void OnCreate(int h);
  // Places the buttons for a client height h, as the table does at creation: buttons 10 to
  // 15 are made (bound for the screen shown) or removed as h crosses kToolPanelShortHeight.
  // The panel calls it whenever its size changes, so the frame's final size decides.
  void LayOutButtons(int h);
  // The logo at (5, 0); with the size display mode on, a 2-pixel frame in 0xD2D2D2 around it.
  void PaintLogo(TDC& dc);
  void OnPaint();
  // PaintLogo on the panel's window now.
  void RedrawLogo();
  // A click on the logo toggles the size display mode of the document.
  void OnLButtonDown(TPointI p);
  // Releases every other latched button of the panel.
  void OnButtonLatched(const CBtn* sender);
  // Latches exactly the latch-mode buttons that stand for the tool state; repaints those
  // that change.
  void PressToolButtons(int toolState);
  // Repaints the parameter panel's colour swatch, then rebinds the buttons for the screen
  // (backScreen 0 front, 1 back); graded: the pattern holds graded copies.
  void SetScreenMode(int backScreen, int graded);
  // Rebinds button 0 alone (32921 清除扩缩 when graded, else 32894 清屏).
  void RebindFirstButton(int commandId);

  // The panel's commands: each starts a tool state in the document (34129 and 34134 restore
  // and record the part positions). With ui given only the update rule answers. 1 when the
  // id is the panel's.
  int OnCmdMsg(int id, TCmdUI* ui) override;
  std::int64_t OnMessage(const TMsg& msg) override;

  // Button i (0..15); one without a window is not on the panel.
  CBtnLayout& Button(int i) { return buttons_[static_cast<std::size_t>(i)]; }
  bool HasButton(int i) const;

 private:
  void MakeButton(int i, int h);
  // Buttons 12 to 15 as the front or the back screen binds them (those that exist).
  void RebindUpperButtons(bool back);

  std::array<CBtnLayout, kToolButtonCount> buttons_;
  TBitmap logo_;
  int laidOutHeight_ = -1;
  bool backScreen_ = false;
};

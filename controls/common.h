// Owner-drawn value controls shared by both programs: the base that every custom control
// of the dialogs and panels builds on, the integer spinner CInteger and the label CLabCtrl.
//
// A control is either created by code as a child window, or takes over a custom control
// that a dialog's template names (AttachToDialog, from the dialog's OnInitDialog). Values
// change with the mouse (left click next or up, right click previous or down) or with keys
// the owning dialog forwards. Every change is reported: to the dialog the control serves
// (TDialog::OnControlMessage with the control's id, the message and its first parameter),
// or else posted to the parent window (second parameter: the control object).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/dialogs.h"
#include "platform/draw.h"
#include "platform/windows.h"

// Colours of the platform's user interface that the controls paint with.
inline constexpr TColour kSysButtonFace = MakeColour(236, 233, 216);
inline constexpr TColour kSysWindowFrame = MakeColour(0, 0, 0);
inline constexpr TColour kSysHighlight = MakeColour(255, 255, 255);
inline constexpr TColour kSysShadow = MakeColour(128, 128, 128);
inline constexpr TColour kSysDarkShadow = MakeColour(64, 64, 64);

// The step a spinner takes: step itself, except that a step of 1 becomes 100 while Ctrl
// is held and else 10 while Shift is held (key state of the current message).
int EffectiveStep(int step);
// The stepping keys of the value controls: Space, Right and Down step forward (1), Left
// and Up back (0); any other key gives -1.
int KeyStepDirection(std::uint32_t key);

class CLabCtrl;

class TCustomControl : public TWindow {
 public:
  TCustomControl() = default;
  ~TCustomControl() override = default;

  // Takes over the dialog's custom control `id` (the dialog must be running: call it from
  // OnInitDialog). The template's text becomes the window text and its tab-stop style the
  // control's. 1 on success, 0 when the control has no window or the object has one.
  int AttachToDialog(TDialog& dlg, int id);
  TDialog* Dialog() const { return dialog_; }
  int ControlId() const;
  // Tab-stop style: clicks on CIntCtrl, CTxtCtrl take the focus only with it.
  bool tabStop = false;

  // Paints the control into dc (the window's own context when it paints itself).
  virtual void Paint(TDC& dc) = 0;
  // Paints the control on its window now; nothing without a window.
  void Repaint();
  // The window takes input (true without a window). A disabled value control is painted
  // on the button face with its text greyed.
  bool Enabled() const;

 protected:
  std::int64_t OnMessage(const TMsg& msg) override;
  // Reports a change: to the dialog, else posted to the parent window.
  void NotifyParent(std::uint32_t msg, std::uint64_t wparam);
  // The font of the parent: the dialog's template font, else 12-pixel "宋体".
  TFontDesc ParentFont() const;
  // Takes the focus when the window does not have it.
  void TakeFocus();

 private:
  TDialog* dialog_ = nullptr;
};

// A control that may show its focus on a linked label (CDdlb, CIntCtrl, CInteger).
class TLabelledControl : public TCustomControl {
 public:
  CLabCtrl* label = nullptr;   // not owned
 protected:
  std::int64_t OnMessage(const TMsg& msg) override;
};

// Integer spinner: white cell with "%-d" in 11-point "宋体". Set up field by field.
class CInteger : public TLabelledControl {
 public:
  int step = 1;
  int wrap = 0;
  int value = 0;
  int minimum = 0;
  int maximum = 0;

  // up != 0 adds, else subtracts the effective step. A result past a bound becomes the
  // other bound with wrap on; without wrap the value stays and nothing is repainted or
  // sent. A change repaints and reports 0x8002 (first parameter 0). 1 when it changed.
  int Step(int up);
  // Space, Right and Down step up; Left and Up step down; other keys are ignored. 1 when
  // the key was one of them. Keys typed on the control's own window come here too.
  int HandleKey(std::uint32_t key);
  void Paint(TDC& dc) override;

 protected:
  std::int64_t OnMessage(const TMsg& msg) override;
};

// A label that can show that its linked control has the focus.
class CLabCtrl : public TCustomControl {
 public:
  std::optional<TFontDesc> font;          // empty: the parent's font
  TColour textColour = 0x000000;
  TColour background = kSysButtonFace;
  int focus = 0;

  // Sets the focus flag and repaints.
  void SetFocusFlag(int flag);
  // Focus flag set: a focus rectangle around the client area (no fill); else the client
  // area filled with the background. Then the window text at (2, 4), transparent.
  void Paint(TDC& dc) override;
};

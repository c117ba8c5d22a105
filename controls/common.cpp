/*
 * Gives the value controls their shared behaviour: taking over a dialog's window, painting at once
 * and reporting changes. A message enters the most derived OnMessage, which handles its own clicks
 * and keys and passes the rest down through TLabelledControl to TCustomControl. A step stores the
 * value, repaints and only then notifies, so the receiver of a report finds the new value in the
 * object.
 */
#include "controls/common.h"

#include <cstdio>
#include <limits>

#include "platform/feedback.h"

int EffectiveStep(int step) {
  if (step != 1) return step;
  if (IsCtrlDown()) return 100;
  if (IsShiftDown()) return 10;
  return 1;
}

// ---- the base ----

int TCustomControl::AttachToDialog(TDialog& dlg, int id) {
  // Both checks come before dialog_ is set, so a failed attach leaves the control reporting as it
  // did before.
  const TWinHandle win = dlg.ItemWindow(id);
  if (win == 0 || !AttachWindowObject(win, *this)) return 0;
  dialog_ = &dlg;
  SetWinText(win, dlg.ItemText(id));
  for (const TControlTemplate& c : dlg.Template().controls)
    if (c.id == id) tabStop = (c.style & CtlStyleTabStop) != 0;
  Repaint();
  return 1;
}

int TCustomControl::ControlId() const { return WindowId(Handle()); }

// Paints straight away on a window context instead of waiting for a paint message, so callers must
// set their fields first.
void TCustomControl::Repaint() {
  if (Handle() == 0) return;
  TDC dc = TDC::ForWindow(Handle());
  if (dc.IsValid()) Paint(dc);
}

bool TCustomControl::Enabled() const { return Handle() == 0 || IsWinEnabled(Handle()) != 0; }

std::int64_t TCustomControl::OnMessage(const TMsg& msg) {
  // Enabling repaints too, because the derived Paint methods choose colours by Enabled().
  if (msg.id == MsgPaint || msg.id == MsgEnable) {
    Repaint();
    return 0;
  }
  return DefaultHandling(msg);
}

void TCustomControl::NotifyParent(std::uint32_t msg, std::uint64_t wparam) {
  if (dialog_ != nullptr) {
    // The dialog's windows are not the program's: it is told directly, by control id.
    dialog_->OnControlMessage(ControlId(), msg, static_cast<std::int64_t>(wparam));
    return;
  }
  // The posted message carries this object's address, so the control must still exist when the
  // parent handles it.
  const TWinHandle parent = WindowParent(Handle());
  if (parent != 0) PostMsg(parent, msg, wparam, reinterpret_cast<std::intptr_t>(this));
}

TFontDesc TCustomControl::ParentFont() const {
  TFontDesc f;
  f.height = 12;
  if (dialog_ != nullptr) {
    const TDialogTemplate& t = dialog_->Template();
    // Face and height are replaced independently: a template with only a height keeps the default
    // face.
    if (t.fontFace != nullptr) f.face = t.fontFace;
    if (t.fontHeight > 0) f.height = t.fontHeight;
  }
  return f;
}

void TCustomControl::TakeFocus() {
  if (Handle() != 0 && FocusWindow() != Handle()) SetFocusWin(Handle());
}

std::int64_t TLabelledControl::OnMessage(const TMsg& msg) {
  // The label is only a side effect of the focus change; the message still goes on to the base.
  if (label != nullptr && (msg.id == MsgSetFocus || msg.id == MsgKillFocus))
    label->SetFocusFlag(msg.id == MsgSetFocus ? 1 : 0);
  return TCustomControl::OnMessage(msg);
}

// ---- CInteger ----

int CInteger::Step(int up) {
  // The sum is formed in 64 bits, so a value near the limits of int cannot overflow before the
  // range check.
  const long long step64 = EffectiveStep(step);
  const long long next = static_cast<long long>(value) + (up ? step64 : -step64);
  int result;
  if (next > maximum) {
    // With bounds 0 to 100, value 95 and step 10, 105 becomes 0 with wrap on; without it the value
    // stays 95 and is not pulled to 100.
    if (!wrap) return 0;
    result = minimum;
  } else if (next < minimum) {
    if (!wrap) return 0;
    result = maximum;
  } else {
    result = static_cast<int>(next);
  }
  // Wrapping can land on the same value, as when both bounds are equal; that is no change and is
  // not reported.
  if (result == value) return 0;
  value = result;
  Repaint();
  NotifyParent(MsgValueChanged, 0);
  return 1;
}

int KeyStepDirection(std::uint32_t key) {
  switch (key) {
    case KeySpace:
    case KeyRight:
    case KeyDown:
      return 1;
    case KeyLeft:
    case KeyUp:
      return 0;
    default:
      return -1;
  }
}

int CInteger::HandleKey(std::uint32_t key) {
  const int direction = KeyStepDirection(key);
  if (direction < 0) return 0;
  // The result of Step is ignored: a stepping key counts as used even when the value is held at a
  // bound.
  Step(direction);
  return 1;
}

void CInteger::Paint(TDC& dc) {
  const TSizeI size = dc.Size();
  const bool enabled = Enabled();
  dc.FillRect(TRectI{0, 0, size.cx, size.cy}, TBrush{BrushSolid, enabled ? 0xFFFFFFu : kSysButtonFace});
  dc.SelectFont(TFontDesc{"宋体", 15, 400, false});
  dc.SetTransparent(true);
  dc.SetTextColour(enabled ? 0x000000u : kSysShadow);
  dc.TextOut(2, 0, std::to_string(value));
}

std::int64_t CInteger::OnMessage(const TMsg& msg) {
  switch (msg.id) {
    case MsgLButtonDown:
    case MsgRButtonDown:
      TakeFocus();
      Step(msg.id == MsgLButtonDown ? 1 : 0);
      return 0;
    case MsgKeyDown:
      // The keys reach the focused control's own window: it does what its dialog would.
      if (HandleKey(static_cast<std::uint32_t>(msg.wparam))) return 1;
      return TLabelledControl::OnMessage(msg);
    default:
      return TLabelledControl::OnMessage(msg);
  }
}

// ---- CLabCtrl ----

void CLabCtrl::SetFocusFlag(int flag) {
  focus = flag != 0 ? 1 : 0;
  Repaint();
}

void CLabCtrl::Paint(TDC& dc) {
  const TSizeI size = dc.Size();
  const TRectI all{0, 0, size.cx, size.cy};
  if (focus) {
    // A dotted focus rectangle, drawn without filling the inside.
    const TPen old = dc.SelectPen(TPen{PenDot, 1, 0x000000});
    const TBrush oldBrush = dc.SelectBrush(TBrush{BrushHollow, 0});
    dc.Rectangle(all);
    dc.SelectBrush(oldBrush);
    dc.SelectPen(old);
  } else {
    // The full fill also wipes the dotted rectangle left from when the focus flag was set.
    dc.FillRect(all, TBrush{BrushSolid, background});
  }
  dc.SelectFont(font ? *font : ParentFont());
  dc.SetTransparent(true);
  dc.SetTextColour(textColour);
  if (Handle() != 0) dc.TextOut(2, 4, WinText(Handle()));
}

/*
 * Implements the button, the colour cell and the list, number and text spinners on top of
 * TCustomControl. Mouse and key messages arrive in OnMessage, which turns them into a step, a
 * click or a press; the spinners then store the new state, repaint and call NotifyParent, and a
 * step that changes nothing stays silent. The button instead holds the mouse capture from press to
 * release and sends its messages to the parent windows itself. Item tables are held as spans, so
 * the caller's table must outlive the control's use of it.
 */
#include "controls/controls.h"

#include <algorithm>
#include <cstdio>

#include "platform/feedback.h"

namespace {

// The platform's push-button frame over r: raised, or sunken while pushed.
void DrawPushFrame(TDC& dc, const TRectI& r, bool pushed) {
  dc.FillRect(r, TBrush{BrushSolid, kSysButtonFace});
  // A rectangle under two pixels either way has no room for two opposite edges and keeps just the
  // fill.
  if (r.Width() < 2 || r.Height() < 2) return;
  const TPen old = dc.Pen();
  // End coordinates follow the GDI rule that LineTo leaves out its end point, hence the rr + 1, b
  // + 1 and l - 1 below.
  auto line = [&dc](TColour c, int x0, int y0, int x1, int y1) {
    dc.SelectPen(TPen{PenSolid, 1, c});
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
  };
  // The right and bottom of a rectangle lie outside it, so rr and b are the last column and row
  // inside.
  const int l = r.left, t = r.top, rr = r.right - 1, b = r.bottom - 1;
  if (pushed) {
    line(kSysShadow, l, b, l, t);
    line(kSysShadow, l, t, rr + 1, t);
    line(kSysShadow, rr, t, rr, b);
    line(kSysShadow, rr, b, l - 1, b);
  } else {
    line(kSysHighlight, l, b, l, t);
    line(kSysHighlight, l, t, rr, t);
    line(kSysWindowFrame, rr, t, rr, b + 1);
    line(kSysWindowFrame, rr, b, l - 1, b);
    if (r.Width() > 3 && r.Height() > 3) {
      line(kSysShadow, rr - 1, t + 1, rr - 1, b);
      line(kSysShadow, rr - 1, b - 1, l, b - 1);
    }
  }
  dc.SelectPen(old);
}

// Text centred on one line in r.
void DrawCentred(TDC& dc, const TRectI& r, const std::string& text, int dx, int dy) {
  // dx and dy move the text off centre, for the pushed look and for the light copy behind disabled
  // text.
  const TSizeI ext = dc.TextExtent(text);
  const int x = r.left + (r.Width() - ext.cx) / 2 + dx;
  const int y = r.top + (r.Height() - ext.cy) / 2 + dy;
  dc.TextOut(x, y, text);
}

// A child's notification target: its parent window.
TWinHandle ParentOf(TWinHandle win) { return WindowParent(win); }

// Gives the neighbouring index, or the same index when there is nowhere to go, which callers read
// as no change. With 5 items, forward from 4 gives 0 with wrap on and 4 without.
int StepIndex(int index, int count, int wrap, int forward) {
  if (count <= 0) return index;
  if (forward) {
    if (index < count - 1) return index + 1;
    return wrap ? 0 : index;
  }
  // An index beyond the table steps back onto its last item: 9 with 5 items gives min(8, 4) = 4.
  if (index > 0) return std::min(index - 1, count - 1);
  return wrap ? count - 1 : index;
}

// An index kept inside a table of count items (0 when the table is empty).
int ClampIndex(int index, int count) {
  // With 3 items, index 7 becomes 2; a negative index becomes 0.
  if (index >= count) index = count > 0 ? count - 1 : 0;
  return index < 0 ? 0 : index;
}

// The usable number of items: count limited to the table's real size, so that an index below the
// result can be read from items even if count is larger.
int ItemCount(int count, std::span<const TItemEntry> items) {
  return std::clamp(count, 0, static_cast<int>(items.size()));
}

}  // namespace

// ---- CBtn ----

CBtn::CBtn() {
  font.face = "宋体";
  font.height = 16;
}

int CBtn::Create(int x, int y, int width, int height, std::string_view text, TWinHandle parent,
                 int latchModeIn, int id, int lookIn) {
  // Mode and look are stored before the window is created, so a paint during creation already uses
  // them.
  latchMode = latchModeIn;
  look = lookIn;
  return TWindow::Create("TBTN", text, WinChild | WinVisible, TRectI{x, y, x + width, y + height}, parent, id);
}

// Sets the latch from code: pressed follows it and the button is repainted, but no message goes to
// the parent. Returns 0 for a button without latch mode or one already in that state.
int CBtn::SetLatched(int flag) {
  flag = flag != 0 ? 1 : 0;
  if (!latchMode || flag == latched) return 0;
  latched = flag;
  pressed = flag;
  Repaint();
  return 1;
}

// Draws one of four looks: 0 a raised push button, 1 a framed flat cell, 2 a flat cell without
// frame, 3 a drop-down triangle without text. Any other look draws nothing.
void CBtn::Paint(TDC& dc) {
  const TSizeI size = dc.Size();
  const TRectI all{0, 0, size.cx, size.cy};
  const std::string text = Handle() != 0 ? WinText(Handle()) : std::string();
  dc.SelectFont(font);
  dc.SetTransparent(true);
  const int shift = pressed ? 1 : 0;
  switch (look) {
    case 0: {
      DrawPushFrame(dc, all, pressed != 0);
      const TRectI inner{all.left + 5, all.top + 2, all.right - 5, all.bottom - 2};
      if (Handle() != 0 && !IsWinEnabled(Handle())) {
        // Disabled text is drawn twice: a light copy one pixel right and down, then the grey text
        // over it, which makes it look engraved.
        dc.SetTextColour(kSysHighlight);
        DrawCentred(dc, inner, text, 1, 1);
        dc.SetTextColour(kSysShadow);
        DrawCentred(dc, inner, text, 0, 0);
      } else {
        dc.SetTextColour(kSysWindowFrame);
        DrawCentred(dc, inner, text, shift, shift);
      }
      break;
    }
    case 1: {
      // While pressed each colour channel drops to four fifths, so 200 becomes 160.
      TColour fill = fillColour;
      if (pressed)
        fill = MakeColour(ColourRed(fill) * 4 / 5, ColourGreen(fill) * 4 / 5, ColourBlue(fill) * 4 / 5);
      const TPen oldPen = dc.SelectPen(TPen{PenSolid, 1, frameColour});
      const TBrush oldBrush = dc.SelectBrush(TBrush{BrushSolid, fill});
      dc.Rectangle(all);
      dc.SelectBrush(oldBrush);
      dc.SelectPen(oldPen);
      dc.SetTextColour(pressed ? kSysWindowFrame : kSysShadow);
      DrawCentred(dc, all, text, shift, shift);
      break;
    }
    case 2:
      dc.FillRect(all, TBrush{BrushSolid, pressed ? fillColour : 0xFFFFFF});
      dc.SetTextColour(pressed ? kSysWindowFrame : kSysShadow);
      DrawCentred(dc, all, text, shift, shift);
      break;
    case 3: {
      if (pressed) {
        dc.FillRect(all, TBrush{BrushSolid, kSysButtonFace});
        DrawPushFrame(dc, TRectI{all.left + 1, all.top + 1, all.right, all.bottom}, true);
      } else {
        dc.FillRect(all, TBrush{BrushSolid, kSysButtonFace});
      }
      // A black downward triangle: rows one pixel lower and shorter at both ends.
      const TPen oldPen = dc.SelectPen(TPen{PenSolid, 1, 0x000000});
      int left = all.left + 1;
      int right = all.right - 1;
      // Each row loses one pixel at both ends until the ends meet. In a 20 x 18 button the rows
      // start at y = 6 from 1 to 19, and the ninth and last, at y = 14, runs from 9 to 11.
      for (int y = all.top + all.Height() / 3; left < right && y < all.bottom; ++y, ++left, --right) {
        dc.MoveTo(left, y);
        dc.LineTo(right, y);
      }
      dc.SelectPen(oldPen);
      break;
    }
    default:
      break;
  }
}

// Completes a click. It counts only if this button still holds the capture and the release is
// inside the client area; then a latch button locks down and tells its parent, and a button with a
// non-zero id posts its command.
void CBtn::OnLButtonUp(TPointI p) {
  const TWinHandle self = Handle();
  if (CaptureWindow() != self) return;
  const TRectI client = ClientRect(self);
  // Released outside, the click is cancelled. The pressed look is not reset here; the mouse-move
  // and capture-lost cases of OnMessage do that.
  if (!client.Contains(p)) {
    ReleaseCapture();
    return;
  }
  if (latchMode) {
    // A button already latched ignores the click and sends no command; SetLatched(0) lets it up
    // again.
    if (latched) {
      ReleaseCapture();
      return;
    }
    // The state is set before the message is sent, so the parent's handler already sees this
    // button latched.
    latched = 1;
    pressed = 1;
    Repaint();
    SendMsg(ParentOf(self), MsgLatched, 0, reinterpret_cast<std::intptr_t>(this));
    // The handler runs inside SendMsg and may destroy this window; in that case nothing further
    // may touch the button.
    if (!IsWindowAlive(self)) return;
  } else {
    pressed = 0;
    Repaint();
  }
  const int id = WindowId(self);
  if (id != 0) {
    const TWinHandle parent = ParentOf(self);
    if (look == 0) {
      // Through the main frame's routing, like a menu command.
      const TWinHandle target = WindowParent(parent);
      // Look 0 addresses the parent's parent and falls back to the parent when there is none.
      PostMsg(target != 0 ? target : parent, MsgCommand, static_cast<std::uint32_t>(id), 0);
    } else {
      // The other looks post to the direct parent, with the id cut to 16 bits and the button's
      // window as second parameter, as a control's command is laid out in Win32.
      PostMsg(parent, MsgCommand, static_cast<std::uint32_t>(id) & 0xFFFFu, static_cast<std::int64_t>(self));
    }
  }
  // A latched button stays down through the loss of capture, because the capture-lost case skips
  // it while latched is set.
  ReleaseCapture();
}

std::int64_t CBtn::OnMessage(const TMsg& msg) {
  switch (msg.id) {
    case MsgLButtonDown:
    // The second press of a quick pair arrives as a double click; treating it as a press keeps
    // fast clicking from losing every other click.
    case MsgLButtonDblClk:
      SetCapture(Handle());
      if (!pressed) {
        pressed = 1;
        Repaint();
      }
      return 0;
    case MsgMouseMove:
      // While the capture is held the button follows the cursor: up when it leaves the client
      // area, down again when it returns with the left button held. A latched button does not
      // move.
      if (CaptureWindow() == Handle() && !latched) {
        const int now = (msg.wparam & MouseKeyLeft) != 0 && ClientRect(Handle()).Contains(msg.pos) ? 1 : 0;
        if (now != pressed) {
          pressed = now;
          Repaint();
        }
      }
      return 0;
    case MsgLButtonUp:
      OnLButtonUp(msg.pos);
      return 0;
    case MsgCaptureLost:
      // Covers a capture taken away in the middle of a press, which would otherwise leave the
      // button drawn down.
      if (pressed && !latched) {
        pressed = 0;
        Repaint();
      }
      return 0;
    case MsgEnable:
      DefaultHandling(msg);
      Repaint();
      return 0;
    default:
      return TCustomControl::OnMessage(msg);
  }
}

// ---- CClrPick ----

int CClrPick::DoModal() {
  // Runs the colour dialog at x, y, starting from the current colour and custom colours. Both are
  // written back only on OK, so cancelling leaves the object as it was.
  TColourRequest req;
  req.colour = colour;
  req.custom = custom;
  req.fullOpen = true;
  req.placed = true;
  req.position = TPointI{x, y};
  if (!RunColourDialog(req)) return kIdCancel;
  colour = req.colour;
  custom = req.custom;
  return kIdOk;
}

// ---- CClrCtrl ----

void CClrCtrl::SetPalette(const TColour* colours) {
  // Copies 16 colours, so the caller's array must hold at least that many and may go away
  // afterwards. Null keeps the present palette. The index moves to the first entry equal to the
  // current colour and stays put when none matches.
  if (colours == nullptr) return;
  auto copy = std::make_unique<std::array<TColour, 16>>();
  std::copy(colours, colours + 16, copy->begin());
  palette = std::move(copy);
  for (int i = 0; i < 16; ++i)
    if ((*palette)[static_cast<std::size_t>(i)] == colour) {
      index = i;
      break;
    }
}

// Changes the colour and repaints; it neither notifies the parent nor moves the palette index.
void CClrCtrl::SetColour(TColour c) {
  colour = c;
  Repaint();
}

void CClrCtrl::Paint(TDC& dc) {
  const TSizeI size = dc.Size();
  dc.FillRect(TRectI{0, 0, size.cx, size.cy}, TBrush{BrushSolid, colour});
}

// Steps round the palette, which works only in mode 2 with a palette set: forward from 15 comes to
// 0, back from 0 to 15. It goes by index, so after a SetColour from outside it continues from the
// old palette place.
void CClrCtrl::Cycle(int forward) {
  if (mode != 2 || !palette) return;
  index = std::clamp(index, 0, 15);
  index = forward ? (index == 15 ? 0 : index + 1) : (index == 0 ? 15 : index - 1);
  SetColour((*palette)[static_cast<std::size_t>(index)]);
}

std::int64_t CClrCtrl::OnMessage(const TMsg& msg) {
  switch (msg.id) {
    case MsgLButtonDown:
      Cycle(1);
      return 0;
    case MsgRButtonDown:
    case MsgRButtonDblClk:
      Cycle(0);
      return 0;
    case MsgLButtonDblClk:
      // In mode 2 a double click is one more step, so rapid clicking keeps cycling; in mode 0 it
      // opens the colour dialog instead.
      if (mode == 2) {
        Cycle(1);
      } else if (mode == 0) {
        CClrPick pick(colour);
        // The palette is offered as the dialog's custom colours; of the result only the chosen
        // colour is taken back.
        if (palette) pick.custom = *palette;
        pick.x = x;
        pick.y = y;
        if (pick.DoModal() == kIdOk) SetColour(pick.colour);
      }
      return 0;
    default:
      return TCustomControl::OnMessage(msg);
  }
}

// ---- CDdlb ----

void CDdlb::SetItems(std::span<const TItemEntry> table) {
  // Keeps a view of the table, not a copy. The index is pulled into the new range without a
  // repaint or report, so the caller must repaint if the control is showing.
  items = table;
  count = static_cast<int>(table.size());
  index = ClampIndex(index, count);
}

int CDdlb::Step(int forward) {
  const int next = StepIndex(index, ItemCount(count, items), wrap, forward);
  if (next == index) return 0;
  index = next;
  Repaint();
  NotifyParent(MsgValueChanged, 0);
  return 1;
}

int CDdlb::HandleKey(std::uint32_t key) {
  const int direction = KeyStepDirection(key);
  if (direction < 0) return 0;
  // The key is used up even when the list is at its end and does not move.
  Step(direction);
  return 1;
}

void CDdlb::Paint(TDC& dc) {
  const TSizeI size = dc.Size();
  const bool enabled = Enabled();
  dc.FillRect(TRectI{0, 0, size.cx, size.cy}, TBrush{BrushSolid, enabled ? 0xFFFFFFu : kSysButtonFace});
  const int n = ItemCount(count, items);
  // An index outside the table or an entry without text leaves the cell blank, with the background
  // already painted.
  if (index < 0 || index >= n || items[static_cast<std::size_t>(index)].text == nullptr) return;
  dc.SelectFont(ParentFont());
  dc.SetTransparent(true);
  dc.SetTextColour(enabled ? 0x000000u : kSysShadow);
  dc.TextOut(2, 3, items[static_cast<std::size_t>(index)].text);
}

std::int64_t CDdlb::OnMessage(const TMsg& msg) {
  switch (msg.id) {
    case MsgLButtonDown:
    case MsgRButtonDown:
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

// ---- CIntCtrl ----

int CIntCtrl::Step(int up) {
  const long long s = EffectiveStep(step);
  const long long next = static_cast<long long>(value) + (up ? s : -s);
  int result;
  if (next > maximum) result = wrap ? minimum : maximum;
  else if (next < minimum) result = wrap ? maximum : minimum;
  else result = static_cast<int>(next);
  if (result == value) return 0;
  value = result;
  Repaint();
  NotifyParent(MsgValueChanged, up ? 1 : 0);
  return 1;
}

std::string CIntCtrl::Text() const {
  // The width is capped at 32 below, so the text and its terminator fit this buffer. With zeroFill
  // and 3 digits, 7 reads "007"; negative values are written without padding.
  char buf[48];
  if (zeroFill && value >= 0)
    std::snprintf(buf, sizeof buf, "%0*d", std::clamp(digits, 0, 32), value);
  else
    std::snprintf(buf, sizeof buf, "%-d", value);
  return buf;
}

void CIntCtrl::Paint(TDC& dc) {
  const TSizeI size = dc.Size();
  const bool enabled = Enabled();
  dc.FillRect(TRectI{0, 0, size.cx, size.cy}, TBrush{BrushSolid, enabled ? background : kSysButtonFace});
  dc.SelectFont(TFontDesc{"New Times Roman", 15, 400, false});
  dc.SetTransparent(true);
  dc.SetTextColour(enabled ? 0x000000u : kSysShadow);
  dc.TextOut(2, 0, Text());
}

std::int64_t CIntCtrl::OnMessage(const TMsg& msg) {
  switch (msg.id) {
    case MsgLButtonDown:
    case MsgRButtonDown:
      // The focus comes before the step, so a linked label already shows it when the change is
      // reported.
      if (tabStop) TakeFocus();
      Step(msg.id == MsgLButtonDown ? 1 : 0);
      return TLabelledControl::OnMessage(msg);
    default:
      return TLabelledControl::OnMessage(msg);
  }
}

// ---- CUpDown ----

void CUpDown::Paint(TDC& dc) {
  const TSizeI size = dc.Size();
  const bool enabled = Enabled();
  dc.FillRect(TRectI{0, 0, size.cx, size.cy}, TBrush{BrushSolid, kSysButtonFace});
  const int half = size.cy / 2;
  dc.SelectPen(TPen{PenSolid, 1, kSysShadow});
  dc.MoveTo(0, half);
  dc.LineTo(size.cx, half);
  // A small triangle in each half, pointing up and down.
  const int cx = size.cx / 2;
  // The triangles are sized from the smaller of the width and half the height. For 18 x 30, half
  // is 15 and w is 5: the upper triangle has its tip at (9, 5) and its base on y = 10, and the
  // lower one runs from y = 20 to its tip at y = 25.
  const int w = std::max(1, std::min(size.cx, half) / 3);
  const TColour ink = enabled ? 0x000000u : kSysShadow;
  dc.SelectPen(TPen{PenSolid, 1, ink});
  dc.SelectBrush(TBrush{BrushSolid, ink});
  const int upTop = half / 2 - w / 2, downTop = half + half / 2 - w / 2;
  const TPointI up[] = {{cx, upTop}, {cx + w, upTop + w}, {cx - w, upTop + w}};
  const TPointI down[] = {{cx - w, downTop}, {cx + w, downTop}, {cx, downTop + w}};
  dc.Polygon(up);
  dc.Polygon(down);
}

// A left press steps by position, up in the upper half and down in the lower. Everything else goes
// to CIntCtrl, where a right press steps down wherever it lands.
std::int64_t CUpDown::OnMessage(const TMsg& msg) {
  if (msg.id != MsgLButtonDown) return CIntCtrl::OnMessage(msg);
  const TRectI client = Handle() != 0 ? ClientRect(Handle()) : TRectI{};
  Step(msg.pos.y < (client.top + client.bottom) / 2 ? 1 : 0);
  return 0;
}

// ---- CShnCtrl ----

int CShnCtrl::Click(TPointI p, int left) {
  const TRectI client = Handle() != 0 ? ClientRect(Handle()) : TRectI{};
  std::uint32_t message;
  if (p.x > client.right - 10 && p.y < client.top + 10) {
    value ^= 0x80u;
    message = MsgDeactivated;   // 0x8001: the mark toggled
  } else {
    // The step is used as it stands, without EffectiveStep, since Ctrl has another meaning here.
    const long long next = static_cast<long long>(value & 0x7Fu) + (left ? step : -static_cast<long long>(step));
    // A step out of range is refused, not clamped. The 0 to 0x7F test holds whatever the bounds
    // are, so a step cannot spill into the mark bit.
    if (next < minimum || next > maximum || next < 0 || next > 0x7F) return 0;
    // The mark is carried over: 0x85 stepped up by 1 becomes 0x86.
    value = (value & 0x80u) | static_cast<std::uint32_t>(next);
    message = MsgValueChanged;
  }
  Repaint();
  // With Ctrl held the change is made and shown, and 1 is returned, but nobody is notified.
  if (!IsCtrlDown()) NotifyParent(message, 0);
  return 1;
}

void CShnCtrl::Paint(TDC& dc) {
  const TSizeI size = dc.Size();
  dc.FillRect(TRectI{0, 0, size.cx, size.cy}, TBrush{BrushSolid, 0xFFFFFF});
  dc.SelectFont(TFontDesc{"New Times Roman", 16, 400, false});
  dc.SetTransparent(true);
  dc.SetTextColour(0x000000);
  dc.TextOut(2, 0, std::to_string(Number()));
  // The mark is painted as a 10-pixel square in the corner where Click toggles it.
  if (Marked()) dc.FillRect(TRectI{size.cx - 10, 0, size.cx, 10}, TBrush{BrushSolid, MakeColour(104, 80, 80)});
}

std::int64_t CShnCtrl::OnMessage(const TMsg& msg) {
  switch (msg.id) {
    case MsgLButtonDown:
    case MsgRButtonDown:
      Click(msg.pos, msg.id == MsgLButtonDown ? 1 : 0);
      return 0;
    default:
      return TCustomControl::OnMessage(msg);
  }
}

// ---- CTxtCtrl ----

void CTxtCtrl::SetItems(std::span<const TItemEntry> table) {
  // As with CDdlb, the table is only referenced and the index is corrected silently.
  items = table;
  count = static_cast<int>(table.size());
  index = ClampIndex(index, count);
}

int CTxtCtrl::Step(int forward) {
  const int next = StepIndex(index, ItemCount(count, items), wrap, forward);
  if (next == index) return 0;
  index = next;
  Repaint();
  NotifyParent(MsgValueChanged, 0);
  return 1;
}

void CTxtCtrl::Paint(TDC& dc) {
  // Without a table nothing is painted, not even the background, so whatever was on the window
  // stays.
  if (items.empty()) return;
  const TSizeI size = dc.Size();
  dc.FillRect(TRectI{0, 0, size.cx, size.cy}, TBrush{BrushSolid, background});
  const int n = ItemCount(count, items);
  if (index < 0 || index >= n || items[static_cast<std::size_t>(index)].text == nullptr) return;
  dc.SelectFont(font ? *font : ParentFont());
  dc.SetBackColour(background);
  // The text is drawn opaque, its cells filled with the background colour set just before.
  dc.SetTransparent(false);
  dc.SetTextColour(textColour);
  dc.TextOut(2, 3, items[static_cast<std::size_t>(index)].text);
}

std::int64_t CTxtCtrl::OnMessage(const TMsg& msg) {
  switch (msg.id) {
    case MsgLButtonDown:
    case MsgRButtonDown:
      // Only a control with the tab-stop style takes the focus on a click; the step happens either
      // way.
      if (tabStop) TakeFocus();
      Step(msg.id == MsgLButtonDown ? 1 : 0);
      return 0;
    default:
      return TCustomControl::OnMessage(msg);
  }
}

// The owner-drawn controls of the dialogs and the tool panel: the push/latch button CBtn
// (window class "TBTN"), the colour swatch CClrCtrl ("TCOLOR") with its placed colour
// dialog CClrPick, the cyclic lists CDdlb ("TDIALOG") and CTxtCtrl, the integer spinner
// CIntCtrl with its up-down form CUpDown and the shoe-size cell CShnCtrl. The base, CInteger and CLabCtrl are in
// controls/common.h.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "controls/common.h"

// One entry of an item table of CDdlb and CTxtCtrl: the item's text (UTF-8) and a word of
// the owner's. The controls do not own their tables.
struct TItemEntry {
  const char* text;
  std::int32_t value = 0;
};

// Push button (latch mode 0) or latching button, painted in one of four looks.
class CBtn : public TCustomControl {
 public:
  CBtn();   // latch mode 1, look 0, 16-pixel "宋体", frame 0, fill white, released
  ~CBtn() override = default;

  // Creates a visible child window of class "TBTN" with the text, the rectangle
  // (x, y, x + width, y + height), the parent and the id. Non-zero on success.
  int Create(int x, int y, int width, int height, std::string_view text, TWinHandle parent,
             int latchMode, int id, int look);
  // Latch mode only: when flag differs from the latched flag, latched and pressed become
  // flag and the button repaints; 1 then, else 0.
  int SetLatched(int flag);

  void Paint(TDC& dc) override;

  int latchMode = 1;
  int look = 0;          // 0 push-button frame (posts its command to the parent's parent)
  TFontDesc font;
  TColour frameColour = 0x000000;
  TColour fillColour = 0xFFFFFF;
  int pressed = 0;
  int latched = 0;

 protected:
  std::int64_t OnMessage(const TMsg& msg) override;

 private:
  void OnLButtonUp(TPointI p);
};

// The colour dialog of a swatch, placed at a screen point, full open.
class CClrPick {
 public:
  explicit CClrPick(TColour colour) : colour(colour) {}
  // kIdOk with the choice in colour (and custom), else kIdCancel.
  int DoModal();
  TColour colour;
  std::array<TColour, 16> custom{};
  int x = 0;
  int y = 0;
};

// Colour swatch. Mode 0: a left double click opens the colour dialog; mode 2 with a
// palette: clicks cycle through it; other modes are inert. It reports nothing: the
// dialog reads the colour.
class CClrCtrl : public TCustomControl {
 public:
  // Replaces the palette by a copy of the 16 colours (null does nothing) and makes the
  // first entry equal to the current colour the current index (kept when none matches).
  void SetPalette(const TColour* colours);
  // Stores the colour and fills the swatch with it at once.
  void SetColour(TColour c);
  void Paint(TDC& dc) override;

  int mode = 0;
  std::unique_ptr<std::array<TColour, 16>> palette;
  int index = 0;
  TColour colour = 0;
  int x = 0;   // where the colour dialog opens on the screen
  int y = 0;

 protected:
  std::int64_t OnMessage(const TMsg& msg) override;

 private:
  void Cycle(int forward);
};

// Cyclic list: the current item's text on white in the dialog's font.
class CDdlb : public TLabelledControl {
 public:
  // Forward: index + 1 below the last item, else 0 with wrap, else nothing; back the
  // mirror. A change repaints and reports 0x8002 (first parameter 0). 1 when it changed.
  int Step(int forward);
  // Space, Right and Down step forward; Left and Up back; 1 when the key was one of them.
  // Keys typed on the control's own window come here too.
  int HandleKey(std::uint32_t key);
  // The table and its count (the control does not own it); the index is kept in range.
  void SetItems(std::span<const TItemEntry> items);
  void Paint(TDC& dc) override;

  int wrap = 0;
  std::span<const TItemEntry> items;
  int index = 0;
  int count = 0;

 protected:
  std::int64_t OnMessage(const TMsg& msg) override;
};

// Integer spinner that clamps (or wraps) at its bounds, optionally zero-filled.
class CIntCtrl : public TLabelledControl {
 public:
  // Up adds, down subtracts the effective step. Past the maximum: the minimum with wrap,
  // else the maximum; past the minimum: the maximum with wrap, else the minimum. A change
  // repaints and reports 0x8002 (first parameter 1 up, 0 down). 1 when it changed.
  int Step(int up);
  // "%0<digits>d" for a value of 0 or more with zero fill, else "%-d".
  std::string Text() const;
  void Paint(TDC& dc) override;

  int step = 1;
  int wrap = 0;
  int zeroFill = 0;
  int value = 0;
  int minimum = 0;
  int maximum = 0;
  int digits = 0;
  TColour background = 0xFFFFFF;   // the window class's background

 protected:
  std::int64_t OnMessage(const TMsg& msg) override;
};

// Up-down arrows beside an edit: a click on the upper half steps the value up, on the lower
// half down, within [minimum, maximum], and reports 0x8002 as CIntCtrl does; the dialog
// writes the value into the edit.
class CUpDown : public CIntCtrl {
 public:
  void Paint(TDC& dc) override;

 protected:
  std::int64_t OnMessage(const TMsg& msg) override;
};

// Shoe-size cell: the size number in the low 7 bits of the value word, a mark in bit 7
// toggled by a click in the top-right 10-pixel corner.
class CShnCtrl : public TCustomControl {
 public:
  // Left (up) or right button at a client point: toggles the mark in the corner (0x8001),
  // else steps the number within [minimum, maximum] (0x8002). Reported unless Ctrl is
  // held. 1 when the value changed.
  int Click(TPointI p, int left);
  int Number() const { return static_cast<int>(value & 0x7F); }
  int Marked() const { return (value & 0x80) != 0 ? 1 : 0; }
  void Paint(TDC& dc) override;

  std::uint32_t value = 0;
  int step = 1;
  int minimum = 0;
  int maximum = 99;

 protected:
  std::int64_t OnMessage(const TMsg& msg) override;
};

// Cyclic text in its own font and colours.
class CTxtCtrl : public TCustomControl {
 public:
  // As CDdlb::Step.
  int Step(int forward);
  void SetItems(std::span<const TItemEntry> items);
  void Paint(TDC& dc) override;

  std::optional<TFontDesc> font;   // empty: the parent's font
  TColour background = 0xFFFFFF;
  TColour textColour = 0x000000;
  std::span<const TItemEntry> items;
  int wrap = 0;
  int count = 0;
  int index = 0;

 protected:
  std::int64_t OnMessage(const TMsg& msg) override;
};

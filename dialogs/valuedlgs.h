// The small value prompts that open next to the mouse in the middle of a tool: a point by
// distance and angle or by dX and dY (CCond), one length or a percentage (CDist), a spacing
// and a repeat count (CEliPrm), two lengths (CLenWid) and a count (CNum).
//
// The opener fills the members, calls DoModal and reads the members back only when it
// answers kIdOk. Lengths are held in 0.01 mm and shown in millimetres (value / 100) or, with
// the settings' centimetre flag, in centimetres (value / 1000); typed lengths are converted
// back by the same factor. Angles are held in radians and shown in degrees. OK with a field
// that holds anything but a number (letters, "12abc") sounds the refusal tone and keeps the
// dialog open with that field's text selected; an empty field reads as 0. The dialogs refuse
// no number, the openers check what they need; one too large for a float reads as 0.
#pragma once

#include <array>
#include <cstdint>

#include "geometry/pixels.h"
#include "platform/dialogs.h"
#include "controls/controls.h"

// Moves the running dialog (not resized) next to the screen point through PlacePopup:
// centred above the point, 30 pixels clear of it, kept inside its owner window (or the
// screen holding the point when there is no owner), below the point when it would rise
// above the owner.
void PlaceAtPoint(TDialog& dlg, TPointI screenPoint);

// Dialog numbers: lengths in 0.01 mm shown in the display unit (DialogDivisor, 100 with no
// settings), angles in radians shown in degrees. A typed value that is no number, or
// overflows the float, reads as 0.
float DialogDivisor();
void ShowLength(TDialog& dlg, int id, float length, int decimals);
float ReadLength(const TDialog& dlg, int id);
void ShowAngle(TDialog& dlg, int id, float radians, int decimals);
float ReadAngle(const TDialog& dlg, int id);

// "定点条件" (template 570): a point relative to a reference, by distance and angle (mode 0)
// or by dX and dY (mode 1). A click on a group box (or a disabled edit inside it) switches
// to that group's mode. OK stores all four values whatever the mode and remembers the mode
// for the next CCond of the program.
class CCond : public TDialog {
 public:
  CCond();   // mode taken from the remembered mode

  int OnInitDialog() override;
  void OnOK() override;
  void OnDialogClick(TPointI client, int button) override;

  // The mode the next CCond opens in (0 when the program starts); tests set it back.
  static int32_t& RememberedMode();

  float length = 0;  // distance, 0.01 mm
  float angle = 0;   // radians
  float dx = 0;      // 0.01 mm
  float dy = 0;
  TPointI position;  // screen pixels: where the dialog opens
  int32_t mode = 0;  // 0 distance and angle, 1 dX and dY

 private:
  void EnableMode(int32_t m);
};

// "输入距离" (template 529): one value; mode 1 a plain number ("输入百分比"), every other
// mode a length with the caption of the mode (2 to 10, else "输入距离").
class CDist : public TDialog {
 public:
  CDist();

  int OnInitDialog() override;
  void OnOK() override;

  // The caption of a mode.
  static const char* CaptionOf(int mode);

  float value = 0;   // 0.01 mm, or the plain number in mode 1
  int mode = 0;
  TPointI position;
};

// "输入间距" (template 555): a spacing and a repeat count (spinner, 1 to 99).
class CEliPrm : public TDialog {
 public:
  CEliPrm();

  int OnInitDialog() override;
  void OnOK() override;

  float spacing = 0;   // 0.01 mm
  int32_t count = 0;   // repeat count
  TPointI position;

 private:
  CIntCtrl repeat_;
};

// "输入长宽" (template 562): two lengths, captions and labels by mode (0 "输入长宽", 1
// "输入长与高", 2 "输入偏离"), and the settings' centre-lines option (option bit 0x100: new
// rectangles get centre lines), which OK sets or clears in the settings.
class CLenWid : public TDialog {
 public:
  CLenWid();

  int OnInitDialog() override;
  void OnOK() override;

  std::array<float, 2> values{};  // length and width, 0.01 mm
  int mode = 0;
  int32_t centreLines = 0;          // the box's state after OK
  TPointI position;
};

// "输入等分数" (template 567): a count on a spinner between minimum and maximum; caption by
// mode (1 "输入切刀数", 2 "输入线条数", else "输入等分数").
class CNum : public TDialog {
 public:
  CNum();

  int OnInitDialog() override;
  void OnOK() override;

  int32_t value = 1;     // the count
  int32_t minimum = 1;
  int32_t maximum = 99;
  int mode = 0;
  TPointI position;

 private:
  CIntCtrl spinner_;
};

// The small value prompts that open next to the mouse in the middle of a tool: a point by
// distance and angle or by dX and dY (CCond), one length or a percentage (CDist), a spacing
// and a repeat count (CEliPrm), two lengths (CLenWid) and a count (CNum).
//
// The opener fills the values (document/valuedlgs_values.h), runs the dialog with its run
// function and reads the values back only when it answers kIdOk. Lengths are held in 0.01 mm and shown in millimetres (value / 100) or, with
// the settings' centimetre flag, in centimetres (value / 1000); typed lengths are converted
// back by the same factor. Angles are held in radians and shown in degrees. OK with a field
// that holds anything but a number (letters, "12abc") sounds the refusal tone and keeps the
// dialog open with that field's text selected; an empty field reads as 0. The dialogs refuse
// no number, the openers check what they need; one too large for a float reads as 0.
#pragma once

#include <array>
#include <cstdint>

#include "controls/controls.h"
#include "document/valuedlgs_values.h"
#include "geometry/pixels.h"
#include "platform/dialogs.h"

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
class CCond : public TDialog, public TCondValues {
 public:
  CCond();   // mode taken from the remembered mode
  explicit CCond(const TCondValues& values);

  int OnInitDialog() override;
  void OnOK() override;
  void OnDialogClick(TPointI client, int button) override;

 private:
  void EnableMode(int32_t m);
};

// "输入距离" (template 529): one value; mode 1 a plain number ("输入百分比"), every other
// mode a length with the caption of the mode (2 to 10, else "输入距离").
class CDist : public TDialog, public TDistValues {
 public:
  CDist();
  explicit CDist(const TDistValues& values);

  int OnInitDialog() override;
  void OnOK() override;

  // The caption of a mode.
  static const char* CaptionOf(int mode);
};

// "输入间距" (template 555): a spacing and a repeat count (spinner, 1 to 99).
class CEliPrm : public TDialog, public TEliPrmValues {
 public:
  CEliPrm();
  explicit CEliPrm(const TEliPrmValues& values);

  int OnInitDialog() override;
  void OnOK() override;

 private:
  CIntCtrl repeat_;
};

// "输入长宽" (template 562): two lengths, captions and labels by mode (0 "输入长宽", 1
// "输入长与高", 2 "输入偏离"), and the settings' centre-lines option (option bit 0x100: new
// rectangles get centre lines), which OK sets or clears in the settings.
class CLenWid : public TDialog, public TLenWidValues {
 public:
  CLenWid();
  explicit CLenWid(const TLenWidValues& values);

  int OnInitDialog() override;
  void OnOK() override;
};

// "输入等分数" (template 567): a count on a spinner between minimum and maximum; caption by
// mode (1 "输入切刀数", 2 "输入线条数", else "输入等分数").
class CNum : public TDialog, public TNumValues {
 public:
  CNum();
  explicit CNum(const TNumValues& values);

  int OnInitDialog() override;
  void OnOK() override;

 private:
  CIntCtrl spinner_;
};

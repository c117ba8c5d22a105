// The positioning and scaling prompts of the editing tools: where along a line and how far
// from it a perpendicular goes (CInpTpl), and the scale change of a line or a selection
// (CPrmScl).
//
// The opener fills the values (tools/posdlgs_values.h), runs the dialog with its run
// function and reads the values back only when it answers kIdOk. Lengths are held in 0.01 mm and shown in the display unit (DialogDivisor);
// text that is not a number reads as 0 and nothing is refused.
#pragma once

#include <cstdint>

#include "geometry/pixels.h"
#include "platform/dialogs.h"
#include "tools/posdlgs_values.h"

// "定位参数" (template 572): the offset along the line from its nearer end, the height of
// the perpendicular and the offset as a percentage of the line's length. One of offset and
// percentage is the input (the other follows it); a click on the disabled one makes it the
// input. OK remembers the input mode for the next CInpTpl of the program.
class CInpTpl : public TDialog, public TInpTplValues {
 public:
  CInpTpl();   // input mode taken from the remembered mode
  explicit CInpTpl(const TInpTplValues& values);

  int OnInitDialog() override;
  void OnOK() override;
  // A left click goes to OnLButtonDown.
  void OnDialogClick(TPointI client, int button) override;
  // A click on the disabled edit, which cannot take it itself, switches the input mode to it.
  void OnLButtonDown(TPointI client);
  int OnCommand(int id, int code) override;

 private:
  void EnableMode(int32_t m);
  void OnChangeOffset();
  void OnChangePercent();
  bool updating_ = false;
};

// "改变线条组的大小" (template 554): the starting length and width, their changes and the
// changes in per cent; with keep-ratio the width follows the length (and the other way
// round). OK leaves the relative changes in lengthRatio and widthRatio (0.05 = 5 % larger).
class CPrmScl : public TDialog, public TPrmSclValues {
 public:
  CPrmScl();
  explicit CPrmScl(const TPrmSclValues& values);

  int OnInitDialog() override;
  void OnOK() override;
  int OnCommand(int id, int code) override;

 private:
  // One axis's fields and starting size, so that length and width share the handlers.
  struct TAxis {
    int size, delta, percent;
    float start;
  };
  TAxis Length() const;
  TAxis Width() const;
  // The change notifications of the six edits.
  void OnChangeLength();
  void OnChangeWidth();
  void OnChangeLengthDelta();
  void OnChangeWidthDelta();
  void OnChangeLengthPercent();
  void OnChangeWidthPercent();
  void OnChangeSize(const TAxis& axis, const TAxis& other);
  void OnChangeDelta(const TAxis& axis, const TAxis& other);
  void OnChangePercent(const TAxis& axis, const TAxis& other);
  bool updating_ = false;
};

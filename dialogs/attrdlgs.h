// The attribute dialogs of lines (CPlAtr, CPlAtr1), piece segments (CFlAtr), single elements
// (stitch mark and motif CPtnAtr, text and size label CStrAtr, notch CShpAtr, mark CSgnAtr,
// chamfer CCobAtr, seam allowance or seam line CSidAtr), parts and pieces (CPtAtr) and base
// points (CRgnAtr).
//
// Each edits copies of the element's values (tools/attrdlgs_values.h): the constructor
// copies them in, the opener runs the dialog and, only when it answers OK (or a chamfer's 6
// and 7), writes the values back into the model. Lengths are held in 0.01 mm and shown in millimetres or, with the
// settings' centimetre flag, in centimetres; angles are held in radians and shown in degrees.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/ctrldlgs.h"
#include "tools/attrdlgs_values.h"
#include "geometry/types.h"
#include "model/records.h"
#include "platform/dialogs.h"
#include "controls/controls.h"

// "线条属性" (template 138) of one line, or of all selected lines of a part (single 0: no
// extension offered).
class CPlAtr : public TDialog, public TPlAtrValues {
 public:
  // nearStart: the extension shown is the line's start extension, else its end one.
  CPlAtr(const TLine& line, float length, bool nearStart);
  explicit CPlAtr(const TPlAtrValues& values);

  int OnInitDialog() override;
  void OnOK() override;
  int OnCommand(int id, int code) override;

 private:
  CIntCtrl width_;
  CClrCtrl colour_;
};

// "图案属性" / "定针属性" (template 537).
class CPtnAtr : private TBuiltTemplate, public TDialog, public TPtnAtrValues {
 public:
  // mode 1 a stitch mark (the needle diameter is shown), 0 a motif: the dialog is 65 pixels
  // narrower, its buttons moved left by as much and the diameter hidden. at: the mouse on
  // the screen; a selected element's dialog stays where the host puts it.
  CPtnAtr(uint32_t flags, const TBasePoint* basePoint, int highestIndex, int mode, TPointI at,
          float diameter = 0);
  explicit CPtnAtr(const TPtnAtrValues& values);

  int OnInitDialog() override;
  void OnOK() override;
};

// "字串属性" / "鞋号属性" (template 535).
class CStrAtr : public TDialog, public TStrAtrValues {
 public:
  explicit CStrAtr(const TText& text);
  // A size label; the opener puts the series' name template into `text`.
  explicit CStrAtr(const TSizeLabel& label);
  explicit CStrAtr(const TStrAtrValues& values);

  int OnInitDialog() override;
  void OnOK() override;
};

// "记号属性" of a notch (template 536): the angle and depth are shown, not edited.
class CShpAtr : public TDialog, public TShpAtrValues {
 public:
  CShpAtr(const TNotch& notch, TPointI at);
  explicit CShpAtr(const TShpAtrValues& values);

  int OnInitDialog() override;
  void OnOK() override;
};

// "记号属性" of a mark (template 544).
class CSgnAtr : public TDialog, public TSgnAtrValues {
 public:
  CSgnAtr(const TMark& mark, TPointI at);
  explicit CSgnAtr(const TSgnAtrValues& values);

  int OnInitDialog() override;
  void OnOK() override;
};

// "倒角属性" (template 545): OK ends with 1, 转实线 with 6 and 边角线 with 7, each after the
// radius was read back.
class CCobAtr : public TDialog, public TCobAtrValues {
 public:
  explicit CCobAtr(const TChamfer& chamfer);
  explicit CCobAtr(const TCobAtrValues& values);

  int OnInitDialog() override;
  void OnOK() override;
  int OnCommand(int id, int code) override;

 private:
  void ReadBack();
};

// "槽线属性" (template 541). The selector shows 中 without the orientation flag, else 外 for a
// negative offset and 内 otherwise; the offset is shown without sign.
class CSlotAtr : public TDialog, public TSlotAtrValues {
 public:
  CSlotAtr(const TSlot& slot, TPointI at);
  explicit CSlotAtr(const TSlotAtrValues& values);

  int OnInitDialog() override;
  void OnOK() override;

 private:
  CTxtCtrl side_;
};

// "扩边属性" (template 553): the margin without sign; OK negates it when 改变方向 is ticked.
class CSidAtr : public TDialog, public TSidAtrValues {
 public:
  CSidAtr();
  explicit CSidAtr(const TSidAtrValues& values);

  int OnInitDialog() override;
  void OnOK() override;
};

// "线条属性" (template 564) of a piece segment: lengths always in millimetres.
class CFlAtr : public TDialog, public TFlAtrValues {
 public:
  CFlAtr();
  explicit CFlAtr(const TFlAtrValues& values);

  int OnInitDialog() override;
  void OnOK() override;
};

// "线条扩展属性" (template 174): base point, curve method, line type and two flags of a line.
class CPlAtr1 : public TDialog, public TPlAtr1Values {
 public:
  explicit CPlAtr1(const TLine& line);
  explicit CPlAtr1(const TPlAtr1Values& values);

  int OnInitDialog() override;
  void OnOK() override;
};

// "部位属性" (template 137), "分片特性" in piece mode: the measures are shown, kind, shrink
// flag, date, colour and piece count edited. The date is typed as year-month-day.
class CPtAtr : public TDialog, public TPtAtrValues {
 public:
  CPtAtr();
  explicit CPtAtr(const TPtAtrValues& values);

  int OnInitDialog() override;
  void OnOK() override;

 private:
  CTxtCtrl kind_;
  CClrCtrl colour_;
  CIntCtrl count_;
};

// "基点属性" (template 538): how the base point takes its reference length and width and its
// grade steps, its owner and its direction. OK writes the reference values and the four
// mode nibbles into the base point; the opener applies the owner and the direction.
class CRgnAtr : public TDialog, public TRgnAtrValues {
 public:
  CRgnAtr(TBasePoint& basePoint, const TPart& part, TSizeSeries& series, TPointI at);
  explicit CRgnAtr(const TRgnAtrValues& values);

  int OnInitDialog() override;
  void OnOK() override;
  int OnCommand(int id, int code) override;
  void OnControlMessage(int id, std::uint32_t msg, std::int64_t param) override;

 private:
  // The edit of a mode selector shows its value by the selector's entry; editable only on
  // 自定义.
  void ShowValue(int selectorId);
  bool locked_[4]{};   // the field may not be edited (a graded pattern, per-size targets)
  CTxtCtrl lengthMode_;
  CTxtCtrl widthMode_;
  CTxtCtrl lengthStepMode_;
  CTxtCtrl widthStepMode_;
};

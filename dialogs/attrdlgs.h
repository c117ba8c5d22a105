// The attribute dialogs of lines (CPlAtr, CPlAtr1), piece segments (CFlAtr), single elements
// (stitch mark and motif CPtnAtr, text and size label CStrAtr, notch CShpAtr, mark CSgnAtr,
// chamfer CCobAtr, seam allowance or seam line CSidAtr), parts and pieces (CPtAtr) and base
// points (CRgnAtr).
//
// Each edits copies of the element's values: the constructor copies them in, the opener
// shows the dialog and, only when it answers OK (or a chamfer's 6 and 7), writes the members
// back into the model. Lengths are held in 0.01 mm and shown in millimetres or, with the
// settings' centimetre flag, in centimetres; angles are held in radians and shown in degrees.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/ctrldlgs.h"
#include "geometry/types.h"
#include "model/records.h"
#include "platform/dialogs.h"
#include "controls/controls.h"

// "线条属性" (template 138) of one line, or of all selected lines of a part (single 0: no
// extension offered).
class CPlAtr : public TDialog {
 public:
  // nearStart: the extension shown is the line's start extension, else its end one.
  CPlAtr(const TLine& line, float length, bool nearStart);

  int OnInitDialog() override;
  void OnOK() override;
  int OnCommand(int id, int code) override;

  int32_t mode = 0;       // output mode 0..3
  int32_t style = 0;      // source-line style 0..2
  int32_t width = 1;
  TColour colour = 0;
  int32_t fold = 0;
  int32_t auxiliary = 0;
  int32_t single = 1;
  int32_t extend = 0;     // the picked end's extension flag
  float extension = 0;    // 0.01 mm
  float length = 0;       // shown in the caption

 private:
  CIntCtrl width_;
  CClrCtrl colour_;
};

// "图案属性" / "定针属性" (template 537).
class CPtnAtr : private TBuiltTemplate, public TDialog {
 public:
  // mode 1 a stitch mark (the needle diameter is shown), 0 a motif: the dialog is 65 pixels
  // narrower, its buttons moved left by as much and the diameter hidden. at: the mouse on
  // the screen; a selected element's dialog stays where the host puts it.
  CPtnAtr(uint32_t flags, const TBasePoint* basePoint, int highestIndex, int mode, TPointI at,
          float diameter = 0);

  int OnInitDialog() override;
  void OnOK() override;

  bool selected = false;
  int32_t fold = 0;
  int32_t cut = 0;
  int32_t baseIndex = -1;   // -1 without base point
  int32_t highestIndex = -1;
  int32_t choice = 0;       // 0 不变, 1 删除, 2 更新
  float diameter = 0;       // stitch marks, 0.01 mm
  int mode = 0;
  TPointI position;
};

// "字串属性" / "鞋号属性" (template 535).
class CStrAtr : public TDialog {
 public:
  explicit CStrAtr(const TText& text);
  // A size label; the opener puts the series' name template into `text`.
  explicit CStrAtr(const TSizeLabel& label);

  int OnInitDialog() override;
  void OnOK() override;

  bool selected = false;
  int32_t fold = 0;
  int32_t cut = 0;          // half cut
  int32_t direction = 0;    // 0 横排, 1 竖排
  float angle = 0;
  float width = 0;
  float height = 0;
  std::string text;         // UTF-8 while the dialog runs; the opener converts
  int mode = 0;             // 1 size label, 0 text
};

// "记号属性" of a notch (template 536): the angle and depth are shown, not edited.
class CShpAtr : public TDialog {
 public:
  CShpAtr(const TNotch& notch, TPointI at);

  int OnInitDialog() override;
  void OnOK() override;

  float angle = 0;
  float depth = 0;
  int32_t fold = 0;
  int32_t cut = 0;
  TPointI position;
};

// "记号属性" of a mark (template 544).
class CSgnAtr : public TDialog {
 public:
  CSgnAtr(const TMark& mark, TPointI at);

  int OnInitDialog() override;
  void OnOK() override;

  float depth = 0;
  float width = 0;
  int32_t fold = 0;
  int32_t cut = 0;
  TPointI position;
};

// "倒角属性" (template 545): OK ends with 1, 转实线 with 6 and 边角线 with 7, each after the
// radius was read back.
class CCobAtr : public TDialog {
 public:
  explicit CCobAtr(const TChamfer& chamfer);

  int OnInitDialog() override;
  void OnOK() override;
  int OnCommand(int id, int code) override;

  float radius = 0;
  int32_t fold = 0;
  int32_t cut = 0;
  TPointI position;

 private:
  void ReadBack();
};

// "槽线属性" (template 541). The selector shows 中 without the orientation flag, else 外 for a
// negative offset and 内 otherwise; the offset is shown without sign.
class CSlotAtr : public TDialog {
 public:
  CSlotAtr(const TSlot& slot, TPointI at);

  int OnInitDialog() override;
  void OnOK() override;

  float depth = 0;
  float offset = 0;       // signed
  float angle = 0;
  int32_t fold = 0;
  int32_t cut = 0;
  int32_t oriented = 0;   // slot flag 0x20000
  int32_t turned = 0;     // 1 when OK changed the orientation flag
  TPointI position;

 private:
  CTxtCtrl side_;
};

// "扩边属性" (template 553): the margin without sign; OK negates it when 改变方向 is ticked.
class CSidAtr : public TDialog {
 public:
  CSidAtr();

  int OnInitDialog() override;
  void OnOK() override;

  float margin = 0;
  int32_t release = 0;   // 解除关联
  int32_t flip = 0;      // 改变方向
};

// "线条属性" (template 564) of a piece segment: lengths always in millimetres.
class CFlAtr : public TDialog {
 public:
  CFlAtr();

  int OnInitDialog() override;
  void OnOK() override;

  uint32_t flags = 0;     // the segment's flag word: mode (low nibble), style (bits 4-7), fold
  int32_t extend = 0;     // the picked end's extension flag
  float extension = 0;    // 0.01 mm
  float length = 0;       // shown in the caption
};

// "线条扩展属性" (template 174): base point, curve method, line type and two flags of a line.
class CPlAtr1 : public TDialog {
 public:
  explicit CPlAtr1(const TLine& line);

  int OnInitDialog() override;
  void OnOK() override;

  int32_t curveMethod = 0;   // 0..4
  int32_t type = 0;          // 0 ordinary, 1 length, 2 width, 3 centre line
  int32_t baseIndex = -1;    // -1 without base point
  int32_t highestIndex = -1; // set by the opener; below 0 disables the list
  int32_t fixedLength = 0;
  int32_t selfSymmetric = 0;
};

// "部位属性" (template 137), "分片特性" in piece mode: the measures are shown, kind, shrink
// flag, date, colour and piece count edited. The date is typed as year-month-day.
class CPtAtr : public TDialog {
 public:
  CPtAtr();

  int OnInitDialog() override;
  void OnOK() override;

  int32_t pieceMode = 0;
  int32_t shrink = 0;
  int32_t kind = 0;          // 帮 0, 底 1, 里 2, 样 3
  TColour colour = 0;
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
  int32_t count = 1;         // 1..8
  float lengthStep = 0;      // 0.01 mm
  float widthStep = 0;
  float length = 0;
  float width = 0;
  float perimeter = 0;
  float area = 0;            // 0.01 mm squared

 private:
  CTxtCtrl kind_;
  CClrCtrl colour_;
  CIntCtrl count_;
};

// "基点属性" (template 538): how the base point takes its reference length and width and its
// grade steps, its owner and its direction. OK writes the reference values and the four
// mode nibbles into the base point; the opener applies the owner and the direction.
class CRgnAtr : public TDialog {
 public:
  CRgnAtr(TBasePoint& basePoint, const TPart& part, TSizeSeries& series, TPointI at);

  int OnInitDialog() override;
  void OnOK() override;
  int OnCommand(int id, int code) override;
  void OnControlMessage(int id, std::uint32_t msg, std::int64_t param) override;

  TBasePoint* basePoint;
  const TPart* part;
  TSizeSeries* series;
  // The pattern the targets belong to: checked for grading data left after they are cleared.
  TPattern* pattern = nullptr;
  TPointI position;
  int32_t ownIndex = 0;
  int32_t ownerIndex = -1;   // -1: the root base point (no parent)
  int32_t independent = 0;   // 独立方向: the axis-aligned flag clear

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

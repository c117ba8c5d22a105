// What the attribute dialogs (dialogs/attrdlgs.h) take from the tools and hand back, and the
// functions that run them. Each values struct is made from the element (its constructor
// copies the element's values in); the dialog derives from it, and its run function builds
// the dialog on the values, runs it next to owner and leaves the values as the dialog left
// them. The tool writes them back into the model only when the run answers OK (or a
// chamfer's 6 and 7).
//
// Lengths are in 0.01 mm, angles in radians.
#pragma once

#include <cstdint>
#include <string>

#include "geometry/pixels.h"
#include "geometry/types.h"
#include "model/records.h"
#include "platform/dialogs.h"
#include "platform/types.h"

// "线条属性" of one line, or of all selected lines of a part (single 0: no extension
// offered).
struct TPlAtrValues {
  // nearStart: the extension shown is the line's start extension, else its end one.
  TPlAtrValues(const TLine& line, float length, bool nearStart);

  int32_t mode = 0;       // output mode 0..3
  int32_t style = 0;      // source-line style 0..2
  int32_t width = 1;
  TColour colour = 0;
  int32_t fold = 0;
  int32_t auxiliary = 0;
  int32_t single = 1;
  int32_t extend = 0;     // the picked end's extension flag
  float extension = 0;
  float length = 0;       // shown in the caption
};
int RunPlAtr(TPlAtrValues& values, TWinHandle owner = 0);

// "图案属性" / "定针属性".
struct TPtnAtrValues {
  // mode 1 a stitch mark (the needle diameter is shown), 0 a motif. at: the mouse on the
  // screen; a selected element's dialog stays where the host puts it.
  TPtnAtrValues(uint32_t flags, const TBasePoint* basePoint, int highestIndex, int mode, TPointI at,
                float diameter = 0);

  bool selected = false;
  int32_t fold = 0;
  int32_t cut = 0;
  int32_t baseIndex = -1;   // -1 without base point
  int32_t highestIndex = -1;
  int32_t choice = 0;       // 0 不变, 1 删除, 2 更新
  float diameter = 0;       // stitch marks
  int mode = 0;
  TPointI position;
};
int RunPtnAtr(TPtnAtrValues& values, TWinHandle owner = 0);

// "字串属性" / "鞋号属性".
struct TStrAtrValues {
  explicit TStrAtrValues(const TText& text);
  // A size label; the opener puts the series' name template into `text`.
  explicit TStrAtrValues(const TSizeLabel& label);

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
int RunStrAtr(TStrAtrValues& values, TWinHandle owner = 0);

// "记号属性" of a notch: the angle and depth are shown, not edited.
struct TShpAtrValues {
  TShpAtrValues(const TNotch& notch, TPointI at);

  float angle = 0;
  float depth = 0;
  int32_t fold = 0;
  int32_t cut = 0;
  TPointI position;
};
int RunShpAtr(TShpAtrValues& values, TWinHandle owner = 0);

// "记号属性" of a mark.
struct TSgnAtrValues {
  TSgnAtrValues(const TMark& mark, TPointI at);

  float depth = 0;
  float width = 0;
  int32_t fold = 0;
  int32_t cut = 0;
  TPointI position;
};
int RunSgnAtr(TSgnAtrValues& values, TWinHandle owner = 0);

// "倒角属性": OK ends with 1, 转实线 with 6 and 边角线 with 7, each after the radius was read
// back.
struct TCobAtrValues {
  explicit TCobAtrValues(const TChamfer& chamfer);

  float radius = 0;
  int32_t fold = 0;
  int32_t cut = 0;
  TPointI position;
};
int RunCobAtr(TCobAtrValues& values, TWinHandle owner = 0);

// "槽线属性": the offset is signed.
struct TSlotAtrValues {
  TSlotAtrValues(const TSlot& slot, TPointI at);

  float depth = 0;
  float offset = 0;
  float angle = 0;
  int32_t fold = 0;
  int32_t cut = 0;
  int32_t oriented = 0;   // slot flag 0x20000
  int32_t turned = 0;     // 1 when OK changed the orientation flag
  TPointI position;
};
int RunSlotAtr(TSlotAtrValues& values, TWinHandle owner = 0);

// "扩边属性": the margin without sign; OK negates it when 改变方向 is ticked.
struct TSidAtrValues {
  float margin = 0;
  int32_t release = 0;   // 解除关联
  int32_t flip = 0;      // 改变方向
};
int RunSidAtr(TSidAtrValues& values, TWinHandle owner = 0);

// "线条属性" of a piece segment.
struct TFlAtrValues {
  uint32_t flags = 0;     // the segment's flag word: mode (low nibble), style (bits 4-7), fold
  int32_t extend = 0;     // the picked end's extension flag
  float extension = 0;
  float length = 0;       // shown in the caption
};
int RunFlAtr(TFlAtrValues& values, TWinHandle owner = 0);

// "线条扩展属性": base point, curve method, line type and two flags of a line.
struct TPlAtr1Values {
  explicit TPlAtr1Values(const TLine& line);

  int32_t curveMethod = 0;   // 0..4
  int32_t type = 0;          // 0 ordinary, 1 length, 2 width, 3 centre line
  int32_t baseIndex = -1;    // -1 without base point
  int32_t highestIndex = -1; // set by the opener; below 0 disables the list
  int32_t fixedLength = 0;
  int32_t selfSymmetric = 0;
};
int RunPlAtr1(TPlAtr1Values& values, TWinHandle owner = 0);

// "部位属性", "分片特性" in piece mode: the measures are shown, kind, shrink flag, date,
// colour and piece count edited.
struct TPtAtrValues {
  int32_t pieceMode = 0;
  int32_t shrink = 0;
  int32_t kind = 0;          // 帮 0, 底 1, 里 2, 样 3
  TColour colour = 0;
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
  int32_t count = 1;         // 1..8
  float lengthStep = 0;
  float widthStep = 0;
  float length = 0;
  float width = 0;
  float perimeter = 0;
  float area = 0;            // 0.01 mm squared
};
int RunPtAtr(TPtAtrValues& values, TWinHandle owner = 0);

// "基点属性": OK writes the reference values and the four mode nibbles into the base point;
// the opener applies the owner and the direction.
struct TRgnAtrValues {
  TRgnAtrValues(TBasePoint& basePoint, const TPart& part, TSizeSeries& series, TPointI at);

  TBasePoint* basePoint;
  const TPart* part;
  TSizeSeries* series;
  // The pattern the targets belong to: checked for grading data left after they are cleared.
  TPattern* pattern = nullptr;
  TPointI position;
  int32_t ownIndex = 0;
  int32_t ownerIndex = -1;   // -1: the root base point (no parent)
  int32_t independent = 0;   // 独立方向: the axis-aligned flag clear
};
int RunRgnAtr(TRgnAtrValues& values, TWinHandle owner = 0);

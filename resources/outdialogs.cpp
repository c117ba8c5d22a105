/*
 * Lays out the dialogs of the output side: cutting, device, port, output choice and print
 * correction. Macros build the repeated rows, deriving ids and positions from a few arguments, and
 * each is undefined after its last use. The tables then go into templates, and one span of
 * pointers hands these out. Ids are mostly plain numbers here while dialog code uses the header's
 * constants, so the two must change together.
 */
#include "resources/outdialogs.h"

namespace {

constexpr std::uint32_t kTab = CtlStyleTabStop;
// All custom controls in these tables have this one class, even the hidden one of 设备选择, so the
// class does not tell what a control shows.
constexpr const char* kSpin = kOutSpinnerClass;

// Makes a frame and six boxes in two rows of three, with (x, y) as the frame's corner. The boxes
// stand in the order of kCutKindBoxes, whose position gives the bit: 图案 is fourth, so its bit is
// 0x8, although its id 2021 is the second lowest. There is no comma after the last entry; the
// place of use adds it.
#define KIND_BOXES(x, y)                                                    \
  {2265, CtlGroupBox, "决定割出", {x, y, x + 200, y + 76}},                 \
      {2020, CtlCheckBox, "定针", {x + 10, y + 18, x + 70, y + 36}, kTab},  \
      {2023, CtlCheckBox, "号标", {x + 70, y + 18, x + 130, y + 36}, kTab}, \
      {2024, CtlCheckBox, "记号", {x + 130, y + 18, x + 190, y + 36}, kTab}, \
      {2021, CtlCheckBox, "图案", {x + 10, y + 46, x + 70, y + 64}, kTab},  \
      {2022, CtlCheckBox, "内线", {x + 70, y + 46, x + 130, y + 64}, kTab}, \
      {2025, CtlCheckBox, "槽线", {x + 130, y + 46, x + 190, y + 64}, kTab}

// Each custom control's label has the control's id plus 10, so 2304 goes with 2314, which the
// header also names kCutSpacingLabel.
const TControlTemplate kCutBackControls[] = {
    {2311, CtlStatic, "使用材质", {15, 15, 72, 35}},
    {2301, CtlCustom, "", {80, 15, 125, 35}, kTab, kSpin},
    {2312, CtlStatic, "切割方式", {15, 40, 72, 60}},
    {2302, CtlCustom, "", {80, 40, 110, 60}, kTab, kSpin},
    {2313, CtlStatic, "重复", {155, 15, 186, 35}},
    {2303, CtlCustom, "", {193, 15, 213, 35}, kTab, kSpin},
    {2314, CtlStatic, "刀距", {230, 80, 258, 100}},
    {2304, CtlCustom, "", {262, 80, 290, 100}, kTab, kSpin},
    {2315, CtlStatic, "全刀", {15, 70, 72, 90}},
    {2305, CtlCustom, "", {80, 70, 100, 90}, kTab, kSpin},
    {2316, CtlStatic, "转角提刀", {15, 94, 72, 114}},
    {2306, CtlCustom, "", {80, 94, 100, 114}, kTab, kSpin},
    {2317, CtlStatic, "半刀", {15, 118, 72, 138}},
    {2307, CtlCustom, "", {80, 118, 100, 138}, kTab, kSpin},
    {2318, CtlStatic, "笔画", {15, 142, 72, 162}},
    {2308, CtlCustom, "", {80, 142, 100, 162}, kTab, kSpin},
    KIND_BOXES(10, 172),
    {kIdOk, CtlDefaultButton, "确认", {222, 176, 296, 200}, kTab},
    {kIdCancel, CtlButton, "取消", {222, 204, 296, 228}, kTab},
    {2053, CtlButton, "应用", {222, 232, 296, 256}, kTab},
};

// Has the same kind boxes and button ids as the back screen's table but none of the controls 2301
// to 2308, so code serving both dialogs must not count on finding those here.
const TControlTemplate kCutFrontControls[] = {
    KIND_BOXES(10, 10),
    {kIdOk, CtlDefaultButton, "确认", {222, 12, 296, 36}, kTab},
    {kIdCancel, CtlButton, "取消", {222, 40, 296, 64}, kTab},
    {2053, CtlButton, "应用", {222, 68, 296, 92}, kTab},
};

#undef KIND_BOXES

// Row i has counter 2320 + i and label 2325 + i, with the counter's top at 70 + 24 * i; row 3 gets
// 2323, 2328 and y 142. i may run from 0 to 4 only, because a row 5 would give its counter id
// 2325, the label of row 0. Pass i as a plain number, since the macro multiplies it without
// brackets.
#define BUTTON_ROW(i, text)                                                       \
  {2325 + i, CtlStatic, text, {307, 70 + 24 * i, 351, 90 + 24 * i}},             \
      {2320 + i, CtlCustom, "", {356, 70 + 24 * i, 376, 90 + 24 * i}, kTab, kSpin}

// The mirror boxes' ids run against their order on the screen: X is 2059 and Y is 2055.
const TControlTemplate kMachineControls[] = {
    {-1, CtlStatic, "输出范围", {10, 13, 74, 31}},
    {2061, CtlComboBox, "", {76, 10, 290, 34}, kTab},
    {-2, CtlStatic, "X:", {10, 45, 30, 63}},
    {2001, CtlEdit, "", {32, 42, 140, 64}, kTab},
    {-3, CtlStatic, "Y:", {150, 45, 170, 63}},
    {2002, CtlEdit, "", {172, 42, 290, 64}, kTab},
    {2060, CtlCheckBox, "直接输出", {10, 74, 100, 92}, kTab},
    {2059, CtlCheckBox, "X镜像", {110, 74, 190, 92}, kTab},
    {2055, CtlCheckBox, "Y镜像", {200, 74, 290, 92}, kTab},
    {-4, CtlStatic, "打印机", {10, 105, 74, 123}},
    {2056, CtlComboBox, "", {76, 102, 290, 126}, kTab},
    {-5, CtlStatic, "图纸比例", {10, 137, 74, 155}},
    {2000, CtlEdit, "", {76, 134, 160, 156}, kTab},
    {2054, CtlButton, "测试页", {170, 133, 290, 157}, kTab},
    BUTTON_ROW(0, "定点键"),
    BUTTON_ROW(1, "退点键"),
    BUTTON_ROW(2, "顶点键"),
    BUTTON_ROW(3, "结束键"),
    BUTTON_ROW(4, "角点键"),
    // Takes the test page worker's end message.
    {2340, CtlCustom, "", {0, 0, 1, 1}, CtlStyleHidden, kSpin},
    {kIdOk, CtlDefaultButton, "确 认", {76, 196, 160, 222}, kTab},
    {kIdCancel, CtlButton, "取 消", {170, 196, 254, 222}, kTab},
};

#undef BUTTON_ROW

#define PORT_ROW(label_id, label, id, y)                    \
  {label_id, CtlStatic, label, {10, y + 3, 80, y + 21}}, \
      {id, CtlCustom, "", {84, y, 150, y + 22}, kTab, kSpin}

// The check box has no text of its own and relies on the label 后屏序号 beside it. 最后停位 (2149) stands
// above 输出方式 (2145), so ids do not rise from row to row.
const TControlTemplate kPortControls[] = {
    {2070, CtlStatic, "后屏序号", {10, 13, 80, 31}},
    {2020, CtlCheckBox, "", {84, 10, 150, 32}, kTab},
    PORT_ROW(2071, "并口号", 2137, 40),
    PORT_ROW(2072, "扩展号", 2141, 70),
    PORT_ROW(2073, "最后停位", 2149, 100),
    PORT_ROW(2074, "输出方式", 2145, 130),
    PORT_ROW(2075, "对称画出", 2153, 160),
    PORT_ROW(2076, "结束补角", 2157, 190),
    {kIdOk, CtlDefaultButton, "确认", {164, 10, 234, 34}, kTab},
    {kIdCancel, CtlButton, "取消", {164, 40, 234, 64}, kTab},
};

#undef PORT_ROW

// Makes one box per set, id + n for set n at x 10 + 40 * n, and a label at the right with the id
// negated. For 记号, set 3 is box 2047 at x 130, and the label is -2044.
#define MMS_ROW(label, id, y)                                                                   \
  {id, CtlCheckBox, "", {10, y, 40, y + 18}, kTab}, {id + 1, CtlCheckBox, "", {50, y, 80, y + 18}, kTab},      \
      {id + 2, CtlCheckBox, "", {90, y, 120, y + 18}, kTab},                                  \
      {id + 3, CtlCheckBox, "", {130, y, 160, y + 18}, kTab},                                 \
      {id + 4, CtlCheckBox, "", {170, y, 200, y + 18}, kTab},                                 \
      {id + 5, CtlCheckBox, "", {210, y, 240, y + 18}, kTab}, {-id, CtlStatic, label, {250, y, 290, y + 18}}

// Name edit 2000 + n stands above the column of set n. The first ids of the rows are not evenly
// spaced (2044 is followed by 2231), so a box is found as kMmsRows[row] + n: row 4, set 2 is 2237
// + 2 = 2239. A seventh set would not fit, as 2032 + 6 is already the first box of 鞋号.
const TControlTemplate kMmsControls[] = {
    {2000, CtlEdit, "", {6, 8, 40, 30}, kTab},
    {2001, CtlEdit, "", {46, 8, 80, 30}, kTab},
    {2002, CtlEdit, "", {86, 8, 120, 30}, kTab},
    {2003, CtlEdit, "", {126, 8, 160, 30}, kTab},
    {2004, CtlEdit, "", {166, 8, 200, 30}, kTab},
    {2005, CtlEdit, "", {206, 8, 240, 30}, kTab},
    MMS_ROW("定针", 2032, 40),
    MMS_ROW("鞋号", 2038, 64),
    MMS_ROW("记号", 2044, 88),
    MMS_ROW("图案", 2231, 112),
    MMS_ROW("字串", 2237, 136),
    MMS_ROW("槽线", 2243, 160),
    MMS_ROW("水平", 2249, 184),
    {kIdOk, CtlDefaultButton, "确认", {10, 214, 80, 238}, kTab},
    {kIdCancel, CtlButton, "取消", {90, 214, 160, 238}, kTab},
    {2053, CtlButton, "缺省", {170, 214, 240, 238}, kTab},
};

#undef MMS_ROW

// Each column has its scale above its offset under one shared label: 长度 for x (2330, 2331) and 宽度
// for y (2332, 2333).
const TControlTemplate kPrtControls[] = {
    {-1, CtlStatic, "长度", {12, 16, 42, 36}},
    {2330, CtlCustom, "", {50, 16, 86, 36}, kTab, kSpin},
    {2331, CtlCustom, "", {50, 40, 86, 60}, kTab, kSpin},
    {-2, CtlStatic, "宽度", {100, 16, 130, 36}},
    {2332, CtlCustom, "", {138, 16, 174, 36}, kTab, kSpin},
    {2333, CtlCustom, "", {138, 40, 174, 60}, kTab, kSpin},
    {kIdOk, CtlDefaultButton, "确认", {190, 14, 260, 38}, kTab},
    {kIdCancel, CtlButton, "取消", {190, 42, 260, 66}, kTab},
};

const TDialogTemplate kCutBack{kCutSetupBackTemplateId, "切割设置", {306, 262}, kCutBackControls};
// Has the same caption as the back screen's dialog, so only the template id, 525 or 173, tells the
// two apart.
const TDialogTemplate kCutFront{kCutSetupFrontTemplateId, "切割设置", {306, 98}, kCutFrontControls};
const TDialogTemplate kMachine{kMachineTemplateId, "设备选择", {390, 232}, kMachineControls};
const TDialogTemplate kPort{kOutPortTemplateId, "端口方案", {244, 222}, kPortControls};
const TDialogTemplate kMms{kMmsTemplateId, "输出选择", {296, 246}, kMmsControls};
const TDialogTemplate kPrt{kPrtCrtTemplateId, "打印校正", {270, 72}, kPrtControls};

// The templates have no accessors of their own, so one that is not listed here cannot be reached
// from other files.
const TDialogTemplate* const kAll[] = {&kCutBack, &kCutFront, &kMachine, &kPort, &kMms, &kPrt};

}  // namespace

std::span<const TDialogTemplate* const> OutDialogTemplates() { return kAll; }

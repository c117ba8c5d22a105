/*
 * Holds the layouts of the general settings, options and display-colour dialogs. Two row macros,
 * one for labelled edits and one for colour swatches, expand into the control tables, which feed
 * three templates and then a single pointer list for the resource set. Two further controls belong
 * to the options dialog but stay outside its template and are handed out separately, for the
 * caller to add when they are wanted.
 */
#include "resources/setdialogs.h"

namespace {

// scandialogs.cpp has a constant of the same name; the unnamed namespace keeps the two apart.
constexpr std::uint32_t kTab = CtlStyleTabStop;

// An edit with its label to the left, in a row of the 设定 dialog's two columns.
#define LENGTH_ROW(label_id, label, id, x, y) \
  {label_id, CtlStatic, label, {x, y + 3, x + 64, y + 21}}, {id, CtlEdit, "", {x + 66, y, x + 136, y + 22}, kTab}

// Ids are written as plain numbers here, so they have to be kept equal to the kStp constants in
// the header by hand. They don't follow the order of the rows: 等距 is 2016 and stands between 2005
// and 2011. LENGTH_ROW(-2, ..., 2000, 16, 20) gives a label at {16, 23, 80, 41} and an edit at
// {82, 20, 152, 42}. The five seam rows must stay inside the first group box: the last one ends at
// 124 + 22 = 146, and the box at 150.
const TControlTemplate kStpControls[] = {
    {-1, CtlGroupBox, "", {8, 4, 158, 150}},
    LENGTH_ROW(-2, "扩边", 2000, 16, 20),
    LENGTH_ROW(-3, "搭边", 2001, 16, 46),
    LENGTH_ROW(-4, "折边", 2002, 16, 72),
    LENGTH_ROW(-5, "修边", 2003, 16, 98),
    LENGTH_ROW(-6, "帮脚", 2004, 16, 124),
    LENGTH_ROW(-7, "针径", 2005, 16, 160),
    LENGTH_ROW(-8, "等距", 2016, 16, 186),
    LENGTH_ROW(-9, "网格单位", 2011, 16, 212),
    LENGTH_ROW(-10, "针距检测", 2012, 16, 238),
    LENGTH_ROW(-11, "槽线深度", 2013, 170, 20),
    LENGTH_ROW(-12, "倒角半径", 2014, 170, 46),
    LENGTH_ROW(-13, "记号深度", 2015, 170, 72),
    LENGTH_ROW(-14, "安全距离", 2017, 170, 98),
    LENGTH_ROW(-15, "时间间隔", 2006, 170, 124),
    LENGTH_ROW(-16, "文件记数", 2009, 170, 150),
    {-17, CtlStatic, "吸附范围", {170, 181, 234, 199}},
    {2115, CtlCustom, "", {236, 178, 286, 200}, kTab, kSetSpinnerClass},
    {-18, CtlStatic, "抓点范围", {170, 207, 234, 225}},
    {2116, CtlCustom, "", {236, 204, 286, 226}, kTab, kSetSpinnerClass},
    {-19, CtlStatic, "最近文件", {170, 233, 234, 251}},
    {2192, CtlCustom, "", {236, 230, 286, 252}, kTab, kSetSpinnerClass},
    {2020, CtlCheckBox, "自动保存", {324, 20, 440, 38}, kTab},
    {2023, CtlCheckBox, "自动满屏", {324, 42, 440, 60}, kTab},
    {2021, CtlCheckBox, "显示网格", {324, 64, 440, 82}, kTab},
    {2022, CtlCheckBox, "缺省路径", {324, 86, 440, 104}, kTab},
    {2024, CtlCheckBox, "多元选取", {324, 108, 440, 126}, kTab},
    {2025, CtlCheckBox, "端点指示", {324, 130, 440, 148}, kTab},
    {2026, CtlCheckBox, "同点移动", {324, 152, 440, 170}, kTab},
    {-20, CtlGroupBox, "鼠标中键", {316, 176, 448, 226}},
    {2107, CtlRadio, "推移", {324, 196, 380, 214}, kTab | CtlStyleGroup},
    {2108, CtlRadio, "放缩", {384, 196, 440, 214}, kTab},
    {-21, CtlStatic, "提取方式", {16, 273, 80, 291}},
    {2102, CtlComboBox, "", {82, 270, 222, 294}, kTab},
    {2103, CtlComboBox, "", {226, 270, 326, 294}, kTab},
    {-22, CtlStatic, "输出单位", {16, 303, 80, 321}},
    {-23, CtlStatic, "长度", {82, 303, 112, 321}},
    {2104, CtlComboBox, "", {114, 300, 204, 324}, kTab},
    {-24, CtlStatic, "面积", {212, 303, 242, 321}},
    {2105, CtlComboBox, "", {244, 300, 344, 324}, kTab},
    {kIdOk, CtlDefaultButton, "确认", {364, 268, 444, 294}, kTab},
    {kIdCancel, CtlButton, "取消", {364, 300, 444, 326}, kTab},
};

#undef LENGTH_ROW

// Many ids recur from 设定 with another meaning: 2104 is the length unit there and the size label
// style here, 2115 the snap range there and the line width here. Code shared by both dialogs
// therefore can't go by the id alone. The space at the right between 槽线尖角, which ends at 58, and
// the group box, which starts at 102, is kept free for the insert-point step.
const TControlTemplate kOptControls[] = {
    {-1, CtlStatic, "鞋号形式", {10, 13, 74, 31}},
    {2104, CtlComboBox, "", {76, 10, 146, 34}, kTab},
    {2020, CtlCheckBox, "鞋号带＃", {160, 12, 260, 30}, kTab},
    {-2, CtlStatic, "缺省原线", {10, 43, 74, 61}},
    {2105, CtlComboBox, "", {76, 40, 146, 64}, kTab},
    {-3, CtlStatic, "描点方法", {10, 73, 74, 91}},
    {2194, CtlComboBox, "", {76, 70, 146, 94}, kTab},
    {2021, CtlCheckBox, "槽线尖角", {160, 40, 260, 58}, kTab},
    {-4, CtlGroupBox, "鞋底扩缩却省指定", {8, 102, 262, 158}},
    {2022, CtlCheckBox, "长度按实际底长", {16, 116, 254, 134}, kTab},
    {2023, CtlCheckBox, "宽度按围度的1/3", {16, 136, 254, 154}, kTab},
    {-5, CtlStatic, "缺省线宽", {10, 171, 74, 189}},
    {2115, CtlCustom, "", {76, 168, 116, 190}, kTab, kSetSpinnerClass},
    {-6, CtlStatic, "虚线", {10, 201, 40, 219}},
    {-7, CtlStatic, "长部", {42, 201, 74, 219}},
    {2116, CtlCustom, "", {76, 198, 116, 220}, kTab, kSetSpinnerClass},
    {-8, CtlStatic, "短部", {126, 201, 158, 219}},
    {2192, CtlCustom, "", {160, 198, 200, 220}, kTab, kSetSpinnerClass},
    {2057, CtlButton, "应用", {10, 234, 80, 260}, kTab},
    {kIdOk, CtlDefaultButton, "确认", {100, 234, 170, 260}, kTab},
    {kIdCancel, CtlButton, "取消", {190, 234, 260, 260}, kTab},
};

// The insert-point step under 槽线尖角, made only when the dialog opens with Shift held.
const TControlTemplate kOptInsertControls[] = {
    {kOptInsertLabel, CtlStatic, "插点", {160, 62, 190, 80}},
    {kOptInsertStep, CtlCustom, "", {195, 60, 232, 78}, kTab, kSetSpinnerClass},
};

// A swatch with its label to the right, in the display-colour dialog's two columns.
#define SWATCH_ROW(label_id, label, id, x, y) \
  {id, CtlCustom, "", {x, y, x + 40, y + 20}, 0, kSetSwatchClass}, \
  {label_id, CtlStatic, label, {x + 46, y + 2, x + 150, y + 20}}

// The rows follow kDisplaySwatchIds, seven to a column and 26 apart. The id, not the place, ties a
// swatch to its setting, so a row may move but its id must keep its index in that array.
// SWATCH_ROW(-8, ..., 1016, 170, 10) gives a swatch at {170, 10, 210, 30} and its label at {216,
// 12, 320, 30}. Swatches have style 0 and so are no tab stops; the four buttons are.
const TControlTemplate kDisplayControls[] = {
    SWATCH_ROW(-1, "工作区背景", 1001, 10, 10),
    SWATCH_ROW(-2, "图案区背景", 1004, 10, 36),
    SWATCH_ROW(-3, "图案区网格", 1003, 10, 62),
    SWATCH_ROW(-4, "扩边", 1019, 10, 88),
    SWATCH_ROW(-5, "固定", 1018, 10, 114),
    SWATCH_ROW(-6, "定距从线", 1006, 10, 140),
    SWATCH_ROW(-7, "对称从线", 1015, 10, 166),
    SWATCH_ROW(-8, "共用区", 1016, 170, 10),
    SWATCH_ROW(-9, "接顺区", 1017, 170, 36),
    SWATCH_ROW(-10, "前对称控制", 1020, 170, 62),
    SWATCH_ROW(-11, "长度线", 1008, 170, 88),
    SWATCH_ROW(-12, "宽度线", 1010, 170, 114),
    SWATCH_ROW(-13, "辅助线", 1014, 170, 140),
    SWATCH_ROW(-14, "加亮线", 1005, 170, 166),
    {1000, CtlButton, "恢复", {10, 200, 80, 226}, kTab},
    {2053, CtlButton, "常用色组", {90, 200, 170, 226}, kTab},
    {kIdOk, CtlDefaultButton, "确认", {180, 200, 250, 226}, kTab},
    {kIdCancel, CtlButton, "取消", {256, 200, 326, 226}, kTab},
};

#undef SWATCH_ROW

// The size has to cover the outermost controls: the middle-button group box ends at 448 and the
// cancel button at 326, so 456 by 336 leaves margins of 8 and 10.
const TDialogTemplate kStp{kStpTemplateId, "设定", {456, 336}, kStpControls};
const TDialogTemplate kOpt{kOptTemplateId, "选项", {272, 270}, kOptControls};
const TDialogTemplate kDisplay{kDisplayTemplateId, "改变显示颜色", {336, 236}, kDisplayControls};

const TDialogTemplate* const kAll[] = {&kStp, &kOpt, &kDisplay};

}  // namespace

std::span<const TDialogTemplate* const> SetDialogTemplates() { return kAll; }
// These two stay out of kOpt because that template is constant and shared through the resource
// set; adding them there would show them at each opening. Their ids, 2196 and 2197, don't occur in
// kOptControls, so the two tables can be joined without a clash.
std::span<const TControlTemplate> OptInsertStepControls() { return kOptInsertControls; }

/*
 * Describes the element attribute dialogs as constant data: control tables with ids, kinds,
 * captions and rectangles, a template that joins each table to a dialog id, title and size, and
 * one list of the templates for callers. Nothing here creates a window or holds a value; the code
 * that runs a dialog reaches its controls by id. Ids are distinct within a dialog but reused
 * between dialogs, so an id means something only together with its template. Custom entries name a
 * window class as their last member, and that class has to be registered before the dialog is
 * built.
 */
#include "resources/attrdialogs.h"

namespace {

// Rectangles are left, top, right, bottom in the dialog. The two lists run down to 120 across the
// rows under them, 110 high where an edit takes 22, so overlapping rectangles are normal for a
// combo box and no layout slip. Plain captions take negative ids, counted from -1 in each table;
// the diameter caption has a positive id of its own, so it can be addressed together with its
// edit.
const TControlTemplate kPtnAtrControls[] = {
    {-1, CtlStatic, "基点序号", {10, 14, 70, 32}},
    {kPtnAtrBasePoint, CtlComboBox, "", {74, 10, 134, 120}, CtlStyleTabStop},
    {-2, CtlStatic, "选择", {10, 44, 70, 62}},
    {kAtrChoice, CtlComboBox, "", {74, 40, 134, 120}, CtlStyleTabStop},
    {kAtrCut, CtlCheckBox, "决定割出", {10, 72, 100, 90}, CtlStyleTabStop},
    {kAtrFold, CtlCheckBox, "参与对折", {10, 96, 100, 114}, CtlStyleTabStop},
    {kPtnAtrDiameterLabel, CtlStatic, "针径", {142, 14, 176, 32}},
    {kPtnAtrDiameter, CtlEdit, "", {178, 10, 238, 32}, CtlStyleTabStop},
    {kIdOk, CtlDefaultButton, "确认", {178, 60, 238, 84}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {178, 92, 238, 116}, CtlStyleTabStop},
};

// The numbers in the shared value ids don't follow the screen: the wide edit on top is kAtrValue2,
// the angle kAtrValue0, the width kAtrValue3 and the height kAtrValue1. The 决定割出 box is
// kAtrCheck20 (2020) here, while the pattern, notch, mark, corner and slot tables use kAtrCut
// (2022) for the same caption; code shared between these dialogs must allow for that.
const TControlTemplate kStrAtrControls[] = {
    {kAtrValue2, CtlEdit, "", {10, 10, 250, 32}, CtlStyleTabStop},
    {kAtrChoice, CtlComboBox, "", {10, 40, 90, 120}, CtlStyleTabStop},
    {-1, CtlStatic, "旋转角度", {100, 44, 160, 62}},
    {kAtrValue0, CtlEdit, "", {164, 40, 250, 62}, CtlStyleTabStop},
    {-2, CtlStatic, "宽度", {10, 74, 50, 92}},
    {kAtrValue3, CtlEdit, "", {54, 70, 124, 92}, CtlStyleTabStop},
    {-3, CtlStatic, "高度", {132, 74, 172, 92}},
    {kAtrValue1, CtlEdit, "", {176, 70, 250, 92}, CtlStyleTabStop},
    {kAtrCheck20, CtlCheckBox, "决定割出", {10, 102, 100, 120}, CtlStyleTabStop},
    {kAtrFold, CtlCheckBox, "参与对折", {110, 102, 200, 120}, CtlStyleTabStop},
    {kIdOk, CtlDefaultButton, "确认", {50, 130, 120, 154}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {140, 130, 210, 154}, CtlStyleTabStop},
};

// Both measures are read-only and carry no tab stop, so only the two boxes can be changed here.
// The angle is kAtrValue0 and the depth kAtrValue1.
const TControlTemplate kShpAtrControls[] = {
    {-1, CtlStatic, "夹角", {10, 14, 50, 32}},
    {kAtrValue0, CtlEdit, "", {54, 10, 134, 32}, CtlStyleReadOnly},
    {-2, CtlStatic, "深度", {10, 44, 50, 62}},
    {kAtrValue1, CtlEdit, "", {54, 40, 134, 62}, CtlStyleReadOnly},
    {kAtrCut, CtlCheckBox, "决定割出", {10, 72, 100, 90}, CtlStyleTabStop},
    {kAtrFold, CtlCheckBox, "参与对折", {10, 96, 100, 114}, CtlStyleTabStop},
    {kIdOk, CtlDefaultButton, "确认", {146, 8, 206, 32}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {146, 40, 206, 64}, CtlStyleTabStop},
};

// Laid out like the notch table, but the edits accept input and the ids run the other way down:
// the depth, kAtrValue1, stands above the width, kAtrValue0. Depth keeps the same id in both
// dialogs.
const TControlTemplate kSgnAtrControls[] = {
    {-1, CtlStatic, "深度", {10, 14, 50, 32}},
    {kAtrValue1, CtlEdit, "", {54, 10, 134, 32}, CtlStyleTabStop},
    {-2, CtlStatic, "宽度", {10, 44, 50, 62}},
    {kAtrValue0, CtlEdit, "", {54, 40, 134, 62}, CtlStyleTabStop},
    {kAtrCut, CtlCheckBox, "决定割出", {10, 72, 100, 90}, CtlStyleTabStop},
    {kAtrFold, CtlCheckBox, "参与对折", {10, 96, 100, 114}, CtlStyleTabStop},
    {kIdOk, CtlDefaultButton, "确认", {146, 8, 206, 32}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {146, 40, 206, 64}, CtlStyleTabStop},
};

// The single edit is kAtrValue1; there is no kAtrValue0 in this dialog, so a loop over the value
// ids must not expect one.
const TControlTemplate kCobAtrControls[] = {
    {-1, CtlStatic, "半径", {10, 14, 50, 32}},
    {kAtrValue1, CtlEdit, "", {54, 10, 134, 32}, CtlStyleTabStop},
    {kAtrCut, CtlCheckBox, "决定割出", {10, 42, 100, 60}, CtlStyleTabStop},
    {kAtrFold, CtlCheckBox, "参与对折", {10, 66, 100, 84}, CtlStyleTabStop},
    {kIdOk, CtlDefaultButton, "确认", {146, 8, 206, 32}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {146, 40, 206, 64}, CtlStyleTabStop},
    {kCobAtrToLines, CtlButton, "转实线", {10, 94, 90, 118}, CtlStyleTabStop},
    {kCobAtrCornerLines, CtlButton, "边角线", {110, 94, 190, 118}, CtlStyleTabStop},
};

// Two shared ids carry other meanings here: kAtrCheck20 is 解除关联 and kAtrFold is 改变方向, not the 参与对折
// it stands for in the other tables that use it. Handle them per dialog, not by the name of the
// constant.
const TControlTemplate kSidAtrControls[] = {
    {kAtrCheck20, CtlCheckBox, "解除关联", {10, 10, 100, 28}, CtlStyleTabStop},
    {kAtrFold, CtlCheckBox, "改变方向", {10, 36, 100, 54}, CtlStyleTabStop},
    {-1, CtlStatic, "边距", {10, 66, 50, 84}},
    {kAtrValue0, CtlEdit, "", {54, 62, 134, 84}, CtlStyleTabStop},
    {kIdOk, CtlDefaultButton, "确认", {146, 8, 206, 32}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {146, 40, 206, 64}, CtlStyleTabStop},
};

// The spinner and the swatch are custom controls, told apart only by their class name; the swatch
// has no tab stop. Their ids are 2115 for the width and 2116 for the colour, the reverse of the
// piece dialog, where 2115 is the swatch and 2116 a spinner. kPlAtrAuxiliary has the value of
// kAtrCut (2022), so the two can't both appear in this table.
const TControlTemplate kPlAtrControls[] = {
    {-1, CtlStatic, "边线", {10, 14, 44, 32}},
    {kPlAtrEdge, CtlComboBox, "", {48, 10, 118, 120}, CtlStyleTabStop},
    {-2, CtlStatic, "原线", {126, 14, 160, 32}},
    {kPlAtrStyle, CtlComboBox, "", {164, 10, 234, 120}, CtlStyleTabStop},
    {-3, CtlStatic, "线宽", {10, 44, 44, 62}},
    {kPlAtrWidth, CtlCustom, "", {48, 40, 98, 62}, CtlStyleTabStop, kAtrSpinnerClass},
    {kPlAtrColour, CtlCustom, "", {126, 40, 176, 62}, 0, kAtrSwatchClass},
    {kAtrCheck20, CtlCheckBox, "延伸", {10, 74, 60, 92}, CtlStyleTabStop},
    {kAtrValue0, CtlEdit, "", {64, 70, 134, 92}, CtlStyleTabStop},
    {kAtrFold, CtlCheckBox, "参与对折", {10, 100, 100, 118}, CtlStyleTabStop},
    {kPlAtrAuxiliary, CtlCheckBox, "辅助线", {110, 100, 200, 118}, CtlStyleTabStop},
    {kIdOk, CtlDefaultButton, "确认", {40, 128, 110, 152}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {140, 128, 210, 152}, CtlStyleTabStop},
};

// Top to bottom the edits are kAtrValue1, kAtrValue0 and kAtrValue2. The orientation is a custom
// spinner, so its choices are not in the table and have to come from the code that fills the
// control.
const TControlTemplate kSlotAtrControls[] = {
    {-1, CtlStatic, "深度", {10, 14, 50, 32}},
    {kAtrValue1, CtlEdit, "", {54, 10, 134, 32}, CtlStyleTabStop},
    {-2, CtlStatic, "偏离", {10, 44, 50, 62}},
    {kAtrValue0, CtlEdit, "", {54, 40, 134, 62}, CtlStyleTabStop},
    {-3, CtlStatic, "夹角", {10, 74, 50, 92}},
    {kAtrValue2, CtlEdit, "", {54, 70, 134, 92}, CtlStyleTabStop},
    {-4, CtlStatic, "朝向", {10, 104, 50, 122}},
    {kSlotAtrSide, CtlCustom, "", {54, 100, 104, 122}, CtlStyleTabStop, kAtrSpinnerClass},
    {kAtrCut, CtlCheckBox, "决定割出", {10, 130, 100, 148}, CtlStyleTabStop},
    {kAtrFold, CtlCheckBox, "参与对折", {110, 130, 200, 148}, CtlStyleTabStop},
    {kIdOk, CtlDefaultButton, "确认", {146, 8, 206, 32}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {146, 40, 206, 64}, CtlStyleTabStop},
};

// A shorter form of the line dialog with the same ids for the controls they share, so common code
// can serve both. The row with width and colour and the auxiliary box are absent, and code must
// not assume them. What followed that row sits 30 higher: the fold box starts at 70 instead of
// 100, and the dialog is 130 high instead of 160.
const TControlTemplate kFlAtrControls[] = {
    {-1, CtlStatic, "边线", {10, 14, 44, 32}},
    {kPlAtrEdge, CtlComboBox, "", {48, 10, 118, 120}, CtlStyleTabStop},
    {-2, CtlStatic, "原线", {126, 14, 160, 32}},
    {kPlAtrStyle, CtlComboBox, "", {164, 10, 234, 120}, CtlStyleTabStop},
    {kAtrCheck20, CtlCheckBox, "延伸", {10, 44, 60, 62}, CtlStyleTabStop},
    {kAtrValue0, CtlEdit, "", {64, 40, 134, 62}, CtlStyleTabStop},
    {kAtrFold, CtlCheckBox, "参与对折", {10, 70, 100, 88}, CtlStyleTabStop},
    {kIdOk, CtlDefaultButton, "确认", {40, 98, 110, 122}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {140, 98, 210, 122}, CtlStyleTabStop},
};

// The confirm button reads 确定 here and 确认 in the other tables; find it by kIdOk, not by its text.
// The curve list stands above the type list although its id is the higher one (2105 against 2104).
const TControlTemplate kPlAtr1Controls[] = {
    {-1, CtlStatic, "基点序号", {10, 14, 70, 32}},
    {kPlAtr1BasePoint, CtlComboBox, "", {74, 10, 134, 120}, CtlStyleTabStop},
    {-2, CtlStatic, "曲线方法", {10, 44, 70, 62}},
    {kPlAtr1Curve, CtlComboBox, "", {74, 40, 134, 120}, CtlStyleTabStop},
    {-3, CtlStatic, "类型", {10, 74, 70, 92}},
    {kPlAtr1Type, CtlComboBox, "", {74, 70, 154, 160}, CtlStyleTabStop},
    {kPlAtr1Fixed, CtlCheckBox, "长度固定", {10, 102, 100, 120}, CtlStyleTabStop},
    {kPlAtr1SelfSymmetric, CtlCheckBox, "自对称", {110, 102, 200, 120}, CtlStyleTabStop},
    {kIdOk, CtlDefaultButton, "确定", {166, 8, 226, 32}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {166, 40, 226, 64}, CtlStyleTabStop},
};

// The six measures are read-only edits without tab stops, filled by code alone. Their ids are not
// in screen order: the length is 2000 and its step 2003, the width 2001 and its step 2008.
const TControlTemplate kPtAtrControls[] = {
    {-1, CtlStatic, "种类", {10, 14, 44, 32}},
    {kPtAtrKind, CtlCustom, "", {48, 10, 98, 32}, CtlStyleTabStop, kAtrSpinnerClass},
    {kPtAtrShrink, CtlCheckBox, "缩水版", {110, 12, 190, 30}, CtlStyleTabStop},
    {-2, CtlStatic, "日期", {10, 44, 44, 62}},
    {kPtAtrDate, CtlEdit, "", {48, 40, 148, 62}, CtlStyleTabStop},
    {-3, CtlStatic, "长", {10, 74, 44, 92}},
    {kPtAtrLength, CtlEdit, "", {48, 70, 118, 92}, CtlStyleReadOnly},
    {-4, CtlStatic, "±", {122, 74, 136, 92}},
    {kPtAtrLengthStep, CtlEdit, "", {140, 70, 210, 92}, CtlStyleReadOnly},
    {-5, CtlStatic, "宽", {10, 100, 44, 118}},
    {kPtAtrWidth, CtlEdit, "", {48, 96, 118, 118}, CtlStyleReadOnly},
    {-6, CtlStatic, "±", {122, 100, 136, 118}},
    {kPtAtrWidthStep, CtlEdit, "", {140, 96, 210, 118}, CtlStyleReadOnly},
    {-7, CtlStatic, "周长", {10, 126, 44, 144}},
    {kPtAtrPerimeter, CtlEdit, "", {48, 122, 118, 144}, CtlStyleReadOnly},
    {-8, CtlStatic, "面积", {122, 126, 156, 144}},
    {kPtAtrArea, CtlEdit, "", {160, 122, 230, 144}, CtlStyleReadOnly},
    {-9, CtlStatic, "配色", {10, 156, 44, 174}},
    {kPtAtrColour, CtlCustom, "", {48, 152, 98, 174}, 0, kAtrSwatchClass},
    {-10, CtlStatic, "片数", {110, 156, 144, 174}},
    {kPtAtrCount, CtlCustom, "", {148, 152, 198, 174}, CtlStyleTabStop, kAtrSpinnerClass},
    {kIdOk, CtlDefaultButton, "确认", {40, 184, 110, 208}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {140, 184, 210, 208}, CtlStyleTabStop},
};

// Four rows, 30 apart, pair a mode spinner with an edit. The edits are consecutive, 2000 to 2003,
// but the modes are 2115, 2116, 2192 and 2193, so a row's mode id can't be computed from its edit
// id by a fixed offset. The owner list reaches down to 230, below the dialog's height of 224.
const TControlTemplate kRgnAtrControls[] = {
    {-1, CtlStatic, "长度", {10, 14, 54, 32}},
    {kRgnAtrLengthMode, CtlCustom, "", {58, 10, 148, 32}, CtlStyleTabStop, kAtrSpinnerClass},
    {kRgnAtrLength, CtlEdit, "", {152, 10, 222, 32}, CtlStyleTabStop},
    {-2, CtlStatic, "宽度", {10, 44, 54, 62}},
    {kRgnAtrWidthMode, CtlCustom, "", {58, 40, 148, 62}, CtlStyleTabStop, kAtrSpinnerClass},
    {kRgnAtrWidth, CtlEdit, "", {152, 40, 222, 62}, CtlStyleTabStop},
    {-3, CtlStatic, "长等差", {10, 74, 54, 92}},
    {kRgnAtrLengthStepMode, CtlCustom, "", {58, 70, 148, 92}, CtlStyleTabStop, kAtrSpinnerClass},
    {kRgnAtrLengthStep, CtlEdit, "", {152, 70, 222, 92}, CtlStyleTabStop},
    {-4, CtlStatic, "宽等差", {10, 104, 54, 122}},
    {kRgnAtrWidthStepMode, CtlCustom, "", {58, 100, 148, 122}, CtlStyleTabStop, kAtrSpinnerClass},
    {kRgnAtrWidthStep, CtlEdit, "", {152, 100, 222, 122}, CtlStyleTabStop},
    {-5, CtlStatic, "归属序号", {10, 134, 70, 152}},
    {kRgnAtrOwner, CtlComboBox, "", {74, 130, 134, 230}, CtlStyleTabStop},
    {-6, CtlStatic, "本身序号", {142, 134, 198, 152}},
    {kRgnAtrOwnIndex, CtlEdit, "", {200, 130, 240, 152}, CtlStyleReadOnly},
    {kRgnAtrIndependent, CtlCheckBox, "独立方向", {10, 162, 100, 180}, CtlStyleTabStop},
    {kRgnAtrTargets, CtlButton, "目标参数", {110, 160, 190, 182}, CtlStyleTabStop},
    {kIdOk, CtlDefaultButton, "确认", {40, 192, 110, 216}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {140, 192, 210, 216}, CtlStyleTabStop},
};

// The edge list is the only value the user can change; the tool number is read-only.
const TControlTemplate kPntAtrControls[] = {
    {-1, CtlStatic, "边线", {10, 14, 44, 32}},
    {kPntAtrEdge, CtlComboBox, "", {48, 10, 118, 120}, CtlStyleTabStop},
    {-2, CtlStatic, "笔号", {10, 44, 44, 62}},
    {kPntAtrToolNumber, CtlEdit, "", {48, 40, 118, 62}, CtlStyleReadOnly},
    {kIdOk, CtlDefaultButton, "确认", {130, 8, 190, 32}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {130, 40, 190, 64}, CtlStyleTabStop},
};

// In these templates the width is the rightmost control edge plus 10, and the height leaves at
// least 8 under the lowest control, combo boxes aside. The piece dialog shows it: 230 + 10 = 240
// wide, 208 + 8 = 216 high. Moving or adding a control near an edge means changing the size here
// too.
const TDialogTemplate kPntAtr{kPntAtrTemplateId, "输出属性", {200, 76}, kPntAtrControls};
// Shares its title with kPlAtr, as kShpAtr does with kSgnAtr, so only the template id tells such
// dialogs apart.
const TDialogTemplate kFlAtr{kFlAtrTemplateId, "线条属性", {244, 130}, kFlAtrControls};
const TDialogTemplate kPlAtr1{kPlAtr1TemplateId, "线条扩展属性", {236, 130}, kPlAtr1Controls};
const TDialogTemplate kPtAtr{kPtAtrTemplateId, "部位属性", {240, 216}, kPtAtrControls};
const TDialogTemplate kRgnAtr{kRgnAtrTemplateId, "基点属性", {250, 224}, kRgnAtrControls};
const TDialogTemplate kSlotAtr{kSlotAtrTemplateId, "槽线属性", {216, 156}, kSlotAtrControls};
const TDialogTemplate kPlAtr{kPlAtrTemplateId, "线条属性", {244, 160}, kPlAtrControls};
const TDialogTemplate kPtnAtr{kPtnAtrTemplateId, "图案属性", {248, 124}, kPtnAtrControls};
const TDialogTemplate kStrAtr{kStrAtrTemplateId, "字串属性", {260, 162}, kStrAtrControls};
const TDialogTemplate kShpAtr{kShpAtrTemplateId, "记号属性", {216, 122}, kShpAtrControls};
const TDialogTemplate kSgnAtr{kSgnAtrTemplateId, "记号属性", {216, 122}, kSgnAtrControls};
const TDialogTemplate kCobAtr{kCobAtrTemplateId, "倒角属性", {216, 126}, kCobAtrControls};
const TDialogTemplate kSidAtr{kSidAtrTemplateId, "扩边属性", {216, 92}, kSidAtrControls};

// The templates have internal linkage, so one that is not listed here can't be reached from
// outside. The order is not that of the ids; look a template up by its id, which is unique in the
// list, and not by position.
const TDialogTemplate* const kAll[] = {&kPtnAtr, &kStrAtr, &kShpAtr, &kSgnAtr, &kCobAtr, &kSidAtr, &kPlAtr, &kSlotAtr,
                                     &kFlAtr, &kPlAtr1, &kPtAtr, &kRgnAtr, &kPntAtr};

}  // namespace

// The span refers to static storage, so it and the pointers in it stay valid for the whole run and
// the caller frees nothing.
std::span<const TDialogTemplate* const> AttrDialogTemplates() { return kAll; }

#include "resources/attrdialogs.h"

namespace {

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

const TControlTemplate kSidAtrControls[] = {
    {kAtrCheck20, CtlCheckBox, "解除关联", {10, 10, 100, 28}, CtlStyleTabStop},
    {kAtrFold, CtlCheckBox, "改变方向", {10, 36, 100, 54}, CtlStyleTabStop},
    {-1, CtlStatic, "边距", {10, 66, 50, 84}},
    {kAtrValue0, CtlEdit, "", {54, 62, 134, 84}, CtlStyleTabStop},
    {kIdOk, CtlDefaultButton, "确认", {146, 8, 206, 32}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {146, 40, 206, 64}, CtlStyleTabStop},
};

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

const TDialogTemplate kSlotAtr{kSlotAtrTemplateId, "槽线属性", {216, 156}, kSlotAtrControls};
const TDialogTemplate kPlAtr{kPlAtrTemplateId, "线条属性", {244, 160}, kPlAtrControls};
const TDialogTemplate kPtnAtr{kPtnAtrTemplateId, "图案属性", {248, 124}, kPtnAtrControls};
const TDialogTemplate kStrAtr{kStrAtrTemplateId, "字串属性", {260, 162}, kStrAtrControls};
const TDialogTemplate kShpAtr{kShpAtrTemplateId, "记号属性", {216, 122}, kShpAtrControls};
const TDialogTemplate kSgnAtr{kSgnAtrTemplateId, "记号属性", {216, 122}, kSgnAtrControls};
const TDialogTemplate kCobAtr{kCobAtrTemplateId, "倒角属性", {216, 126}, kCobAtrControls};
const TDialogTemplate kSidAtr{kSidAtrTemplateId, "扩边属性", {216, 92}, kSidAtrControls};

const TDialogTemplate* const kAll[] = {&kPtnAtr, &kStrAtr, &kShpAtr, &kSgnAtr, &kCobAtr, &kSidAtr, &kPlAtr, &kSlotAtr};

}  // namespace

std::span<const TDialogTemplate* const> AttrDialogTemplates() { return kAll; }

/*
 * Describes the point-row and seam-allowance dialogs as constant data: their controls, where these
 * stand, and the window class of the custom ones. The control tables feed two templates, and these
 * feed a pointer list that goes into the program's resource set. Code that wants just one of the
 * dialogs takes it by reference from its accessor.
 */
#include "resources/rowdialogs.h"

namespace {

// The main edit takes a count or a spacing, so its caption has a named id through which other code
// can address it. The result edit is read-only and is left out of the tab stops. A custom control
// needs the sixth value, its window class; the other kinds leave it out.
const TControlTemplate kPrmDzsControls[] = {
    {kDzsMainLabel, CtlStatic, "点数", {10, 14, 50, 32}},
    {kDzsMain, CtlEdit, "", {54, 10, 124, 32}, CtlStyleTabStop},
    {kDzsFurther, CtlEdit, "", {130, 10, 190, 32}, CtlStyleTabStop},
    {kDzsResult, CtlEdit, "", {196, 10, 286, 32}, CtlStyleReadOnly},
    {2071, CtlStatic, "直径", {10, 44, 50, 62}},
    {kDzsDiameter, CtlEdit, "", {54, 40, 124, 62}, CtlStyleTabStop},
    {2072, CtlStatic, "边距", {130, 44, 170, 62}},
    {kDzsOffset, CtlEdit, "", {174, 40, 244, 62}, CtlStyleTabStop},
    {-1, CtlStatic, "首延", {10, 74, 50, 92}},
    {kDzsStartExt, CtlEdit, "", {54, 70, 124, 92}, CtlStyleTabStop},
    {-2, CtlStatic, "尾延", {130, 74, 170, 92}},
    {kDzsEndExt, CtlEdit, "", {174, 70, 244, 92}, CtlStyleTabStop},
    {2073, CtlStatic, "选择", {10, 104, 50, 122}},
    {kDzsChoice, CtlComboBox, "", {54, 100, 144, 122}, CtlStyleTabStop},
    {kDzsInsertMode, CtlCustom, "", {154, 100, 244, 122}, CtlStyleTabStop, kRowControlClass},
    {2074, CtlStatic, "码间隔", {10, 134, 60, 152}},
    {kDzsInterval, CtlCustom, "", {64, 130, 104, 152}, CtlStyleTabStop, kRowControlClass},
    {2075, CtlStatic, "针增减", {130, 134, 180, 152}},
    {kDzsCountChange, CtlCustom, "", {184, 130, 214, 152}, CtlStyleTabStop, kRowControlClass},
    {kDzsDropFirst, CtlCheckBox, "首点忽略", {10, 162, 100, 180}, CtlStyleTabStop},
    {kDzsDropLast, CtlCheckBox, "尾点忽略", {110, 162, 200, 180}, CtlStyleTabStop},
    {kDzsCut, CtlCheckBox, "决定割出", {10, 186, 100, 204}, CtlStyleTabStop},
    {kDzsFold, CtlCheckBox, "参与对折", {110, 186, 200, 204}, CtlStyleTabStop},
    {kIdOk, CtlDefaultButton, "确认", {60, 214, 130, 238}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {160, 214, 230, 238}, CtlStyleTabStop},
};

// The five radios form one unbroken run with ids 2107 to 2111 in the same order. The first alone
// carries the group and tab-stop styles, so a control placed among them or a group style on a
// later one would break up the run.
const TControlTemplate kPrmSideControls[] = {
    {2070, CtlStatic, "边距", {10, 14, 50, 32}},
    {kSideWidth, CtlEdit, "", {54, 10, 134, 32}, CtlStyleTabStop},
    {kSideGroup, CtlGroupBox, "类型", {8, 40, 212, 96}},
    {kSideOwn, CtlRadio, "自选", {16, 56, 76, 72}, CtlStyleTabStop | CtlStyleGroup},
    {kSideOverlap, CtlRadio, "搭边", {80, 56, 140, 72}},
    {kSideFold, CtlRadio, "折边", {144, 56, 204, 72}},
    {kSideTrim, CtlRadio, "修边", {16, 76, 76, 92}},
    {kSideLasting, CtlRadio, "帮脚", {80, 76, 140, 92}},
    {2071, CtlStatic, "原线", {10, 108, 50, 126}},
    {kSideLineStyle, CtlComboBox, "", {54, 104, 134, 126}, CtlStyleTabStop},
    {kIdOk, CtlDefaultButton, "确认", {146, 8, 206, 32}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {146, 102, 206, 126}, CtlStyleTabStop},
};

// The size leaves a margin of 10 past the outermost controls: the result edit ends at 286 and the
// buttons at 238, which gives 296 by 248. Moving those edges means changing the size too.
const TDialogTemplate kPrmDzs{kPrmDzsTemplateId, "排点参数", {296, 248}, kPrmDzsControls};
const TDialogTemplate kPrmSide{kPrmSideTemplateId, "自动扩边", {220, 136}, kPrmSideControls};

const TDialogTemplate* const kAll[] = {&kPrmDzs, &kPrmSide};

}  // namespace

const TDialogTemplate& PrmDzsTemplate() { return kPrmDzs; }
const TDialogTemplate& PrmSideTemplate() { return kPrmSide; }
std::span<const TDialogTemplate* const> RowDialogTemplates() { return kAll; }

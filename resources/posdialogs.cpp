/*
 * Holds two small input dialogs as constant tables and hands them out singly by reference or
 * together as a list of pointers. A template joins an id, a caption, a size and a control table.
 * QolmResources gathers the list into the set whose dialogs are found by id.
 */
#include "resources/posdialogs.h"

namespace {

// The table goes row by row across the dialog, so the percentage (2002) stands before the height
// (2001); find a field by its id, not by its position here.
const TControlTemplate kInpTplControls[] = {
    {-1, CtlStatic, "偏离", {10, 14, 50, 32}},
    {kInpTplOffset, CtlEdit, "", {54, 10, 134, 32}, CtlStyleTabStop},
    {kInpTplPercent, CtlEdit, "", {142, 10, 202, 32}, CtlStyleTabStop},
    {-2, CtlStatic, "%", {206, 14, 222, 32}},
    {-3, CtlStatic, "高度", {10, 44, 50, 62}},
    {kInpTplHeight, CtlEdit, "", {54, 40, 134, 62}, CtlStyleTabStop},
    {kIdOk, CtlDefaultButton, "确认", {30, 72, 100, 96}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {130, 72, 200, 96}, CtlStyleTabStop},
};

// A width field's id is that of its length counterpart plus one: 2000 and 2001, 2002 and 2003,
// 2004 and 2005. The numbers overlap those of 定位参数, so an id has a meaning only within its own
// dialog.
const TControlTemplate kPrmSclControls[] = {
    {-1, CtlStatic, "原长度", {10, 14, 60, 32}},
    {kPrmSclLength, CtlEdit, "", {62, 10, 142, 32}, CtlStyleTabStop},
    {-2, CtlStatic, "±", {148, 14, 162, 32}},
    {kPrmSclLengthDelta, CtlEdit, "", {164, 10, 234, 32}, CtlStyleTabStop},
    {kPrmSclLengthPercent, CtlEdit, "", {240, 10, 290, 32}, CtlStyleTabStop},
    {-3, CtlStatic, "%", {294, 14, 310, 32}},
    {-4, CtlStatic, "原宽度", {10, 44, 60, 62}},
    {kPrmSclWidth, CtlEdit, "", {62, 40, 142, 62}, CtlStyleTabStop},
    {-5, CtlStatic, "±", {148, 44, 162, 62}},
    {kPrmSclWidthDelta, CtlEdit, "", {164, 40, 234, 62}, CtlStyleTabStop},
    {kPrmSclWidthPercent, CtlEdit, "", {240, 40, 290, 62}, CtlStyleTabStop},
    {-6, CtlStatic, "%", {294, 44, 310, 62}},
    {kPrmSclKeepRatio, CtlCheckBox, "长宽同比", {10, 72, 110, 90}, CtlStyleTabStop},
    {kIdOk, CtlDefaultButton, "确认", {130, 70, 200, 94}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {220, 70, 290, 94}, CtlStyleTabStop},
};

const TDialogTemplate kInpTpl{kInpTplTemplateId, "定位参数", {232, 104}, kInpTplControls};
const TDialogTemplate kPrmScl{kPrmSclTemplateId, "改变线条组的大小", {318, 102}, kPrmSclControls};

const TDialogTemplate* const kAll[] = {&kInpTpl, &kPrmScl};

}  // namespace

const TDialogTemplate& InpTplTemplate() { return kInpTpl; }
const TDialogTemplate& PrmSclTemplate() { return kPrmScl; }
std::span<const TDialogTemplate* const> PositionDialogTemplates() { return kAll; }

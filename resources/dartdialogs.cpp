/*
 * Lays out the dialogs for dart and pleat parameters and hands them out one by one or together in
 * a span. Both use control id 2115 with the same window class, yet it is a text selector in 开省参数
 * and a spinner in 加裥参数, so neither id nor class tells which it is; the dialog's own code has to
 * set it up.
 */
#include "resources/dartdialogs.h"

namespace {

// Both are 170 wide: a title bar needs that to show a four-character caption whole.
const TControlTemplate kPrmShengControls[] = {
    {-1, CtlStatic, "宽度", {10, 14, 50, 32}},
    {kShengWidth, CtlEdit, "", {54, 10, 160, 32}, CtlStyleTabStop},
    {-2, CtlStatic, "方式", {10, 44, 50, 62}},
    {kShengMode, CtlCustom, "", {54, 40, 160, 62}, CtlStyleTabStop, kDartControlClass},
    {kIdOk, CtlDefaultButton, "确认", {10, 74, 80, 98}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {90, 74, 160, 98}, CtlStyleTabStop},
};

// The rows start 30 apart. Two rows more than in 开省参数 move the buttons from y 74 to 134 and raise
// the dialog's height from 108 to 168, so a further row would shift both by 30 again.
const TControlTemplate kPrmPckControls[] = {
    {-1, CtlStatic, "上深度", {10, 14, 60, 32}},
    {kPckUpper, CtlEdit, "", {64, 10, 160, 32}, CtlStyleTabStop},
    {-2, CtlStatic, "下深度", {10, 44, 60, 62}},
    {kPckLower, CtlEdit, "", {64, 40, 160, 62}, CtlStyleTabStop},
    {-3, CtlStatic, "数目", {10, 74, 60, 92}},
    {kPckCount, CtlCustom, "", {64, 70, 104, 92}, CtlStyleTabStop, kDartControlClass},
    {-4, CtlStatic, "方向", {10, 104, 60, 122}},
    {kPckDirection, CtlCustom, "", {64, 100, 160, 122}, CtlStyleTabStop, kDartControlClass},
    {kIdOk, CtlDefaultButton, "确认", {10, 134, 80, 158}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {90, 134, 160, 158}, CtlStyleTabStop},
};

const TDialogTemplate kPrmSheng{kPrmShengTemplateId, "开省参数", {170, 108}, kPrmShengControls};
const TDialogTemplate kPrmPck{kPrmPckTemplateId, "加裥参数", {170, 168}, kPrmPckControls};

const TDialogTemplate* const kAll[] = {&kPrmSheng, &kPrmPck};

}  // namespace

const TDialogTemplate& PrmShengTemplate() { return kPrmSheng; }
const TDialogTemplate& PrmPckTemplate() { return kPrmPck; }
std::span<const TDialogTemplate* const> DartDialogTemplates() { return kAll; }

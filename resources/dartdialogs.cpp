#include "resources/dartdialogs.h"

namespace {

const TControlTemplate kPrmShengControls[] = {
    {-1, CtlStatic, "宽度", {10, 14, 50, 32}},
    {kShengWidth, CtlEdit, "", {54, 10, 134, 32}, CtlStyleTabStop},
    {-2, CtlStatic, "方式", {10, 44, 50, 62}},
    {kShengMode, CtlCustom, "", {54, 40, 134, 62}, CtlStyleTabStop, kDartControlClass},
    {kIdOk, CtlDefaultButton, "确认", {10, 74, 70, 98}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {80, 74, 140, 98}, CtlStyleTabStop},
};

const TControlTemplate kPrmPckControls[] = {
    {-1, CtlStatic, "上深度", {10, 14, 60, 32}},
    {kPckUpper, CtlEdit, "", {64, 10, 144, 32}, CtlStyleTabStop},
    {-2, CtlStatic, "下深度", {10, 44, 60, 62}},
    {kPckLower, CtlEdit, "", {64, 40, 144, 62}, CtlStyleTabStop},
    {-3, CtlStatic, "数目", {10, 74, 60, 92}},
    {kPckCount, CtlCustom, "", {64, 70, 104, 92}, CtlStyleTabStop, kDartControlClass},
    {-4, CtlStatic, "方向", {10, 104, 60, 122}},
    {kPckDirection, CtlCustom, "", {64, 100, 144, 122}, CtlStyleTabStop, kDartControlClass},
    {kIdOk, CtlDefaultButton, "确认", {10, 134, 70, 158}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {84, 134, 144, 158}, CtlStyleTabStop},
};

const TDialogTemplate kPrmSheng{kPrmShengTemplateId, "开省参数", {150, 108}, kPrmShengControls};
const TDialogTemplate kPrmPck{kPrmPckTemplateId, "加裥参数", {156, 168}, kPrmPckControls};

const TDialogTemplate* const kAll[] = {&kPrmSheng, &kPrmPck};

}  // namespace

const TDialogTemplate& PrmShengTemplate() { return kPrmSheng; }
const TDialogTemplate& PrmPckTemplate() { return kPrmPck; }
std::span<const TDialogTemplate* const> DartDialogTemplates() { return kAll; }

/*
 * Describes five small value prompts as constant control rows, each array bound by a template to
 * its dialog id, title and size. Control ids are unique within one prompt but not between them:
 * 2000 is the first edit field in four of the prompts, and 2115 is the spinner in two. Code that
 * reads a value therefore has to know which dialog it is working on.
 */
#include "resources/valuedialogs.h"

namespace {

// Two group boxes split the prompt into distance with angle above and the two offsets below. The
// boxes have named ids so that code can address them, while the captions -1 to -4 have none.
const TControlTemplate kCondControls[] = {
    {kCondPolarGroup, CtlGroupBox, "", {8, 4, 242, 58}},
    {-1, CtlStatic, "距离", {16, 24, 48, 42}},
    {kCondDistance, CtlEdit, "", {50, 20, 120, 42}, CtlStyleTabStop},
    {-2, CtlStatic, "角度", {128, 24, 160, 42}},
    {kCondAngle, CtlEdit, "", {162, 20, 234, 42}, CtlStyleTabStop},
    {kCondDeltaGroup, CtlGroupBox, "", {8, 62, 242, 116}},
    {-3, CtlStatic, "ΔX", {16, 82, 48, 100}},
    {kCondDx, CtlEdit, "", {50, 78, 120, 100}, CtlStyleTabStop},
    {-4, CtlStatic, "ΔY", {128, 82, 160, 100}},
    {kCondDy, CtlEdit, "", {162, 78, 234, 100}, CtlStyleTabStop},
    {kIdOk, CtlDefaultButton, "确认", {40, 124, 110, 148}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {140, 124, 210, 148}, CtlStyleTabStop},
};

const TControlTemplate kDistControls[] = {
    {kDistValue, CtlEdit, "", {10, 10, 110, 32}, CtlStyleTabStop},
    {kIdOk, CtlDefaultButton, "确认", {120, 8, 180, 32}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {120, 38, 180, 62}, CtlStyleTabStop},
};

// The repeat value is a spinner of a custom class, not an edit field, so its row needs the class
// name as a last entry.
const TControlTemplate kEliPrmControls[] = {
    {kValueLabel1, CtlStatic, "间距", {10, 14, 50, 32}},
    {kEliPrmSpacing, CtlEdit, "", {54, 10, 134, 32}, CtlStyleTabStop},
    {kValueLabel2, CtlStatic, "重复", {10, 44, 50, 62}},
    {kEliPrmRepeat, CtlCustom, "", {54, 40, 104, 62}, CtlStyleTabStop, kSpinnerClass},
    {kIdOk, CtlDefaultButton, "确认", {146, 8, 206, 32}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {146, 40, 206, 64}, CtlStyleTabStop},
};

// Shares the label ids kValueLabel1 and kValueLabel2 with the spacing prompt, where the same ids
// carry other captions.
const TControlTemplate kLenWidControls[] = {
    {kValueLabel1, CtlStatic, "长度", {10, 14, 50, 32}},
    {kLenWidLength, CtlEdit, "", {54, 10, 134, 32}, CtlStyleTabStop},
    {kValueLabel2, CtlStatic, "宽度", {10, 44, 50, 62}},
    {kLenWidWidth, CtlEdit, "", {54, 40, 134, 62}, CtlStyleTabStop},
    {kLenWidCentreLines, CtlCheckBox, "中线", {10, 70, 100, 88}, CtlStyleTabStop},
    {kIdOk, CtlDefaultButton, "确认", {146, 8, 206, 32}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {146, 40, 206, 64}, CtlStyleTabStop},
};

const TControlTemplate kNumControls[] = {
    {kNumCount, CtlCustom, "", {10, 10, 70, 34}, CtlStyleTabStop, kSpinnerClass},
    {kIdOk, CtlDefaultButton, "确认", {146, 8, 206, 32}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {146, 40, 206, 64}, CtlStyleTabStop},
};

const TDialogTemplate kCond{kCondTemplateId, "定点条件", {250, 156}, kCondControls};
const TDialogTemplate kDist{kDistTemplateId, "输入距离", {190, 70}, kDistControls};
const TDialogTemplate kEliPrm{kEliPrmTemplateId, "输入间距", {216, 74}, kEliPrmControls};
const TDialogTemplate kLenWid{kLenWidTemplateId, "输入长宽", {216, 96}, kLenWidControls};
// Wide enough for a title bar to show its five-character captions whole.
const TDialogTemplate kNum{kNumTemplateId, "输入等分数", {216, 72}, kNumControls};

// Holds addresses, so the list and the accessors below lead to the same objects. A template left
// out here would be missing from the resource list even if it had an accessor.
const TDialogTemplate* const kAll[] = {&kCond, &kDist, &kEliPrm, &kLenWid, &kNum};

}  // namespace

const TDialogTemplate& CondTemplate() { return kCond; }
const TDialogTemplate& DistTemplate() { return kDist; }
const TDialogTemplate& EliPrmTemplate() { return kEliPrm; }
const TDialogTemplate& LenWidTemplate() { return kLenWid; }
const TDialogTemplate& NumTemplate() { return kNum; }
std::span<const TDialogTemplate* const> ValueDialogTemplates() { return kAll; }

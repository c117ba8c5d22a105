/*
 * Lays out the correction dialog and hands out the same template both by reference and in a span
 * of one element.
 */
#include "resources/correctdialog.h"

#include "resources/valuedialogs.h"

namespace {

// The group box frames three rows 28 apart, each label set 4 lower than its field. The labels have
// named positive ids, so dialog code can address them.
const TControlTemplate kCorrectControls[] = {
    {kCorrectGroup, CtlGroupBox, "修正值", {6, 4, 150, 106}},
    {kCorrectLabel1, CtlStatic, "样长", {14, 24, 54, 42}},
    {kCorrectValue1, CtlEdit, "", {58, 20, 142, 42}, CtlStyleTabStop},
    {kCorrectLabel2, CtlStatic, "围度", {14, 52, 54, 70}},
    {kCorrectValue2, CtlEdit, "", {58, 48, 142, 70}, CtlStyleTabStop},
    {kCorrectSizeLabel, CtlStatic, "码间隔", {14, 80, 54, 98}},
    {kCorrectSizeSpinner, CtlCustom, "", {58, 76, 118, 98}, CtlStyleTabStop, kSpinnerClass},
    {kIdOk, CtlDefaultButton, "确认", {160, 10, 220, 34}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {160, 42, 220, 66}, CtlStyleTabStop},
};

const TDialogTemplate kCorrect{kCorrectTemplateId, "原样修正", {230, 114}, kCorrectControls};
const TDialogTemplate* const kAll[] = {&kCorrect};

}  // namespace

const TDialogTemplate& CorrectTemplate() { return kCorrect; }
std::span<const TDialogTemplate* const> CorrectDialogTemplates() { return kAll; }

/*
 * Lays out a dialog of three buttons that asks how to extend a line end.
 */
#include "resources/extenddialog.h"

namespace {

// Moving the point uses the OK id and giving up the cancel id, so adding a point needs an id of
// its own.
const TControlTemplate kExtPlControls[] = {
    {kIdOk, CtlDefaultButton, "移点", {10, 10, 70, 34}, CtlStyleTabStop},
    {kExtPlAddPoint, CtlButton, "加点", {80, 10, 140, 34}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {150, 10, 210, 34}, CtlStyleTabStop},
};

const TDialogTemplate kExtPl{kExtPlTemplateId, "选择延伸方式", {220, 44}, kExtPlControls};
const TDialogTemplate* const kAll[] = {&kExtPl};

}  // namespace

const TDialogTemplate& ExtPlTemplate() { return kExtPl; }
std::span<const TDialogTemplate* const> ExtendDialogTemplates() { return kAll; }

#include "resources/ctrldialogs.h"

namespace {

const TControlTemplate kScnAtrControls[] = {
    {-1, CtlStatic, "前接顺区", {10, 14, 70, 32}},
    {kScnAtrFront, CtlEdit, "", {74, 10, 144, 32}, CtlStyleTabStop},
    {-2, CtlStatic, "后接顺区", {10, 44, 70, 62}},
    {kScnAtrBack, CtlEdit, "", {74, 40, 144, 62}, CtlStyleTabStop},
    {-3, CtlStatic, "基点序号", {10, 74, 70, 92}},
    {kScnAtrBasePoint, CtlComboBox, "", {74, 70, 144, 92}, CtlStyleTabStop},
    {kIdOk, CtlDefaultButton, "确认", {160, 8, 220, 32}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {160, 38, 220, 62}, CtlStyleTabStop},
    {kCtrlDelete, CtlButton, "删除", {160, 68, 220, 92}, CtlStyleTabStop},
};

const TControlTemplate kShadeControls[] = {
    {kShadeLabel, CtlStatic, "前接顺区", {10, 14, 70, 32}},
    {kShadeLength, CtlEdit, "", {74, 10, 144, 32}, CtlStyleTabStop},
    {kIdOk, CtlDefaultButton, "确认", {156, 8, 216, 32}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {156, 38, 216, 62}, CtlStyleTabStop},
};

// The per-size dialogs' fixed controls, placed for one row of cells; the dialogs move them
// below the last row.
const TControlTemplate kPrmSlaveControls[] = {
    {kIdOk, CtlDefaultButton, "确认", {15, 70, 75, 94}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {85, 70, 145, 94}, CtlStyleTabStop},
    {kPrmSlaveEmpty, CtlButton, "清空", {155, 70, 215, 94}, CtlStyleTabStop},
    {kCtrlDelete, CtlButton, "删除", {225, 70, 285, 94}, CtlStyleTabStop},
};

const TControlTemplate kPrmShaControls[] = {
    {kPrmShaIndexLabel, CtlStatic, "基点序号", {15, 79, 75, 97}},
    {kPrmShaIndex, CtlEdit, "", {78, 75, 118, 97}, CtlStyleReadOnly},
    {kIdOk, CtlDefaultButton, "确认", {130, 75, 190, 99}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {200, 75, 260, 99}, CtlStyleTabStop},
};

const TDialogTemplate kScnAtr{kScnAtrTemplateId, "共用段属性", {230, 102}, kScnAtrControls};
const TDialogTemplate kShade{kShadeTemplateId, "接顺区大小", {226, 70}, kShadeControls};
const TDialogTemplate kPrmSlave{kPrmSlaveTemplateId, "定距参数", {300, 135}, kPrmSlaveControls};
const TDialogTemplate kPrmSha{kPrmShaTemplateId, "基点共用说明", {280, 140}, kPrmShaControls};

const TDialogTemplate* const kAll[] = {&kScnAtr, &kShade, &kPrmSlave, &kPrmSha};

}  // namespace

std::span<const TDialogTemplate* const> CtrlDialogTemplates() { return kAll; }

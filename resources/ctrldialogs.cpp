/*
 * Lays out the grading-control dialogs, a choice dialog and a clearing dialog as constant control
 * tables, each wrapped in a template with its id, caption, size and, for some, a font. The tables
 * of 定距参数, the sharing dialog and 目标参数 hold just the fixed controls, because the cells depend on
 * the sizes and are added when the dialog opens. That happens on a copy, so these constants stay
 * the same for the next opening. The templates leave through one span of pointers.
 */
#include "resources/ctrldialogs.h"

namespace {

// The rows start 30 apart. kCtrlDelete is 2053, an id that kObjSelNext and kRestore also use in
// other dialogs, so what 2053 means depends on the dialog it comes from.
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

// The arrows start at x 144, just where the edit ends, so the two look like one field; move or
// widen them together. The label has a named id, so its text can be changed.
const TControlTemplate kShadeControls[] = {
    {kShadeLabel, CtlStatic, "前接顺区", {10, 14, 70, 32}},
    {kShadeLength, CtlEdit, "", {74, 10, 144, 32}, CtlStyleTabStop},
    {kShadeSpin, CtlCustom, "", {144, 10, 160, 32}, 0, kShadeSpinClass},
    {kIdOk, CtlDefaultButton, "确认", {172, 8, 232, 32}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {172, 38, 232, 62}, CtlStyleTabStop},
};

// The per-size dialogs' fixed controls, placed for one row of cells; the dialogs move them
// below the last row.
const TControlTemplate kPrmSlaveControls[] = {
    {kIdOk, CtlDefaultButton, "确认", {15, 70, 75, 94}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {85, 70, 145, 94}, CtlStyleTabStop},
    {kPrmSlaveEmpty, CtlButton, "清空", {155, 70, 215, 94}, CtlStyleTabStop},
    {kCtrlDelete, CtlButton, "删除", {225, 70, 285, 94}, CtlStyleTabStop},
};

// The index edit is read-only and is no tab stop. It and its label serve base-point mode alone, so
// the sharing dialog has to deal with both when it opens in another mode.
const TControlTemplate kPrmShaControls[] = {
    {kPrmShaIndexLabel, CtlStatic, "基点序号", {15, 79, 75, 97}},
    {kPrmShaIndex, CtlEdit, "", {78, 75, 118, 97}, CtlStyleReadOnly},
    {kIdOk, CtlDefaultButton, "确认", {130, 75, 190, 99}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {200, 75, 260, 99}, CtlStyleTabStop},
};

// The kind and count texts are empty here and get their content while the dialog runs.
const TControlTemplate kObjSelControls[] = {
    {kObjSelNext, CtlButton, "下一个", {8, 8, 88, 64}, CtlStyleTabStop},
    {kObjSelKind, CtlStatic, "", {96, 12, 196, 30}},
    {kObjSelCount, CtlStatic, "", {96, 40, 196, 58}},
    {kIdOk, CtlDefaultButton, "确认", {204, 8, 264, 32}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {204, 40, 264, 64}, CtlStyleTabStop},
};

// The boxes step by 24, with a wider step of 36 before the last two, 共用指定 and 定距指定. Their ids do
// not follow the order on the screen (2025, 2021, 2026, 2023, 2022, 2024), so reach a box by its
// named constant and not by adding its row to a first id.
const TControlTemplate kCleanControls[] = {
    {kCleanTargets, CtlCheckBox, "目标参数", {16, 10, 116, 28}, CtlStyleTabStop | CtlStyleLeftText},
    {kCleanCommonMode, CtlCheckBox, "共模说明", {16, 34, 116, 52}, CtlStyleTabStop},
    {kCleanSharingNotes, CtlCheckBox, "共用说明", {16, 58, 116, 76}, CtlStyleTabStop},
    {kCleanFixedNotes, CtlCheckBox, "定距说明", {16, 82, 116, 100}, CtlStyleTabStop},
    {kCleanShared, CtlCheckBox, "共用指定", {16, 118, 116, 136}, CtlStyleTabStop},
    {kCleanFixedRules, CtlCheckBox, "定距指定", {16, 142, 116, 160}, CtlStyleTabStop},
    {kIdOk, CtlDefaultButton, "确定", {136, 10, 196, 34}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {136, 42, 196, 66}, CtlStyleTabStop},
};

// The buttons of 目标参数, where one row of sizes leaves them; the dialog moves them below
// its rows.
const TControlTemplate kDstPrmControls[] = {
    {kIdOk, CtlDefaultButton, "确认", {110, 88, 170, 112}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {180, 88, 240, 112}, CtlStyleTabStop},
    {kRestore, CtlButton, "恢复", {250, 88, 310, 112}, CtlStyleTabStop},
};

// Row r has group box 2267 + r with its top at 26 + 32 * r, and its two edits 4 lower. The edit
// ids follow no such rule: they match kGradeEdits, where row r has its 长码差 at index 2r and its 宽码差
// at 2r + 1. For 法国, r is 2, which gives indices 4 and 5 and ids 2005 and 2007. Change an id here
// and in that array together.
const TControlTemplate kDlgStdControls[] = {
    {-1, CtlStatic, "长码差", {90, 6, 150, 24}},
    {-2, CtlStatic, "宽码差", {160, 6, 220, 24}},
    {2267, CtlGroupBox, "统一", {8, 26, 230, 54}},
    {2000, CtlEdit, "", {90, 30, 150, 50}, CtlStyleTabStop},
    {2001, CtlEdit, "", {160, 30, 220, 50}, CtlStyleTabStop},
    {2268, CtlGroupBox, "中国", {8, 58, 230, 86}},
    {2003, CtlEdit, "", {90, 62, 150, 82}, CtlStyleTabStop},
    {2002, CtlEdit, "", {160, 62, 220, 82}, CtlStyleTabStop},
    {2269, CtlGroupBox, "法国", {8, 90, 230, 118}},
    {2005, CtlEdit, "", {90, 94, 150, 114}, CtlStyleTabStop},
    {2007, CtlEdit, "", {160, 94, 220, 114}, CtlStyleTabStop},
    {2270, CtlGroupBox, "英国", {8, 122, 230, 150}},
    {2006, CtlEdit, "", {90, 126, 150, 146}, CtlStyleTabStop},
    {2008, CtlEdit, "", {160, 126, 220, 146}, CtlStyleTabStop},
    {2271, CtlGroupBox, "美国", {8, 154, 230, 182}},
    {2009, CtlEdit, "", {90, 158, 150, 178}, CtlStyleTabStop},
    {2004, CtlEdit, "", {160, 158, 220, 178}, CtlStyleTabStop},
    {kIdOk, CtlDefaultButton, "确认", {244, 30, 304, 54}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {244, 62, 304, 86}, CtlStyleTabStop},
    {kRestore, CtlButton, "恢复", {244, 94, 304, 118}, CtlStyleTabStop},
};

const TDialogTemplate kScnAtr{kScnAtrTemplateId, "共用段属性", {230, 102}, kScnAtrControls};
const TDialogTemplate kShade{kShadeTemplateId, "接顺区大小", {242, 70}, kShadeControls};
const TDialogTemplate kPrmSlave{kPrmSlaveTemplateId, "定距参数", {300, 135}, kPrmSlaveControls};
const TDialogTemplate kPrmSha{kPrmShaTemplateId, "基点共用说明", {280, 140}, kPrmShaControls};

// Their font of 9 points is 12 pixels high on the screen.
const TDialogTemplate kObjSel{kObjSelTemplateId, "多元选取", {272, 72}, kObjSelControls, "宋体", 12};
// The height is in pixels: 9 points at 96 dots per inch make 9 * 96 / 72 = 12.
const TDialogTemplate kClean{kCleanTemplateId, "全清方案", {206, 170}, kCleanControls, "宋体", 12};

// Changed values show in the bold font, 宋体 14 pixels high.
const TDialogTemplate kDstPrm{kDstPrmTemplateId, "目标参数", {350, 150}, kDstPrmControls, "宋体", 12, 14};
const TDialogTemplate kDlgStd{kDlgStdTemplateId, "各国等差标准", {314, 190}, kDlgStdControls};

// A new template has to be added here, since the list is the one way to reach these templates from
// other files.
const TDialogTemplate* const kAll[] = {&kScnAtr, &kShade, &kPrmSlave, &kPrmSha, &kObjSel,
                                       &kClean,  &kDstPrm, &kDlgStd};

}  // namespace

std::span<const TDialogTemplate* const> CtrlDialogTemplates() { return kAll; }

/*
 * Keeps three dialogs as constant tables. A row array gives the id, kind, caption and rectangle of
 * each control, and a template ties one such array to a dialog id, title and size. The accessors
 * and the list at the end lead to the same three objects.
 */
#include "resources/shelldialogs.h"

namespace {

// Rectangles read left, top, right, bottom. The 0 in the two custom rows fills the style field, so
// that the window class after it lands in its own place.
const TControlTemplate kAboutControls[] = {
    {kAboutLogo, CtlCustom, "", {16, 16, 80, 80}, 0, kLogoClass},
    {kAboutProduct, CtlStatic, "Qolm 鞋样设计与放码系统", {96, 16, 372, 34}},
    {kAboutVersion, CtlStatic, "版本 1.0", {96, 38, 372, 56}},
    {kAboutNotice, CtlStatic, "版权所有 (C) Qolm 开发者，保留所有权利。", {96, 60, 372, 78}},
    {kAboutAddress, CtlCustom, "", {96, 82, 372, 100}, 0, kLinkClass},
    {kAboutMaker, CtlStatic, "Qolm 开发者\n鞋样设计、放码与切割", {96, 110, 372, 146}},
    {kIdOk, CtlDefaultButton, "确定", {300, 160, 372, 186}, CtlStyleTabStop},
    {kAboutBuild, CtlStatic, "", {16, 166, 200, 184}},
};

const TControlTemplate kHelpControls[] = {
    {kHelpEdit, CtlEdit, "", {8, 8, 468, 392}, CtlStyleReadOnly | CtlStyleMultiLine | CtlStyleTabStop},
    {kIdOk, CtlDefaultButton, "关闭", {478, 8, 552, 34}, CtlStyleTabStop},
    {kHelpPrint, CtlButton, "打印", {478, 42, 552, 68}, CtlStyleTabStop},
};

// The group box and the captions take ids -1 to -4, distinct within the dialog but without named
// constants.
const TControlTemplate kNewDrwControls[] = {
    {-1, CtlGroupBox, "", {8, 6, 252, 112}},
    {-2, CtlStatic, "X:", {20, 26, 44, 44}},
    {kNewDrwWidth, CtlEdit, "", {48, 24, 160, 46}, CtlStyleTabStop},
    {-3, CtlStatic, "Y:", {20, 54, 44, 72}},
    {kNewDrwHeight, CtlEdit, "", {48, 52, 160, 74}, CtlStyleTabStop},
    {-4, CtlStatic, "输入范围", {20, 84, 84, 102}},
    {kNewDrwArea, CtlComboBox, "", {88, 80, 240, 104}, CtlStyleTabStop},
    {kIdOk, CtlDefaultButton, "确认", {60, 120, 140, 146}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {160, 120, 240, 146}, CtlStyleTabStop},
};

const TDialogTemplate kAbout{kAboutTemplateId, "版权信息", {388, 196}, kAboutControls};
const TDialogTemplate kHelp{kHelpTemplateId, "操作指导", {560, 400}, kHelpControls};
const TDialogTemplate kNewDrw{kNewDrwTemplateId, "输入范围", {260, 156}, kNewDrwControls};

const TDialogTemplate* const kAll[] = {&kAbout, &kHelp, &kNewDrw};

}  // namespace

const TDialogTemplate& AboutTemplate() { return kAbout; }
const TDialogTemplate& HelpTemplate() { return kHelp; }
const TDialogTemplate& NewDrwTemplate() { return kNewDrw; }
// The span views a static array, so it stays valid for the whole run. A new template must be added
// to kAll to show up here.
std::span<const TDialogTemplate* const> ShellDialogTemplates() { return kAll; }

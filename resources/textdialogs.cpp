/*
 * Describes the text entry dialog and the library list as constant rows, each array bound to its
 * title and size by a template. The accessors give single templates and the last function gives
 * both, all of them the same static objects.
 */
#include "resources/textdialogs.h"

namespace {

// The direction box is created without entries, so its choices have to be filled in at run time in
// the order that the header gives for their indexes.
const TControlTemplate kTxtInpControls[] = {
    {kTxtInpText, CtlEdit, "", {10, 10, 290, 32}, CtlStyleTabStop},
    {kTxtInpLibrary, CtlButton, "字串选择", {300, 8, 380, 32}, CtlStyleTabStop},
    {kTxtInpDirection, CtlComboBox, "", {10, 42, 90, 66}, CtlStyleTabStop},
    {kTxtInpWidthLabel, CtlStatic, "宽度", {100, 46, 136, 64}},
    {kTxtInpWidth, CtlEdit, "", {138, 42, 198, 64}, CtlStyleTabStop},
    {kTxtInpHeightLabel, CtlStatic, "高度", {206, 46, 242, 64}},
    {kTxtInpHeight, CtlEdit, "", {244, 42, 300, 64}, CtlStyleTabStop},
    {kIdOk, CtlDefaultButton, "确认", {220, 76, 290, 100}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {300, 76, 370, 100}, CtlStyleTabStop},
};

// No buttons: a chosen line, Enter, Esc or the close box end it.
const TControlTemplate kTxtSlctControls[] = {
    {kTxtSlctList, CtlListBox, "", {0, 0, 240, 200}, CtlStyleTabStop},
};

const TDialogTemplate kTxtInp{kTxtInpTemplateId, "请输入字串", {390, 110}, kTxtInpControls};
const TDialogTemplate kTxtSlct{kTxtSlctTemplateId, "字串选择", {240, 200}, kTxtSlctControls};

const TDialogTemplate* const kAll[] = {&kTxtInp, &kTxtSlct};

}  // namespace

const TDialogTemplate& TxtInpTemplate() { return kTxtInp; }
const TDialogTemplate& TxtSlctTemplate() { return kTxtSlct; }
std::span<const TDialogTemplate* const> TextDialogTemplates() { return kAll; }

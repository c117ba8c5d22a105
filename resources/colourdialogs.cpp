/*
 * Lays out two dialogs as constant tables and hands them to the rest of the program. Each control
 * table feeds a dialog template that adds an id, a caption and a size, and a list of pointers to
 * both templates backs the span for the resource set. The accessors return references to these
 * same objects, which have static storage and so stay valid for the whole run. Control ids need to
 * be unique only inside one dialog: 2053 and 3000 each occur in both.
 */
#include "resources/colourdialogs.h"

namespace {

// Swatch i has id 3000 + i and sits in column i % 8 of row i / 8, its left edge at 10 + 48 * (i %
// 8). Swatch 11 is thus in column 3 of the lower row, at x 154 and y 47. A swatch is 49 wide but
// the step is 48, so neighbours overlap by one pixel and leave no gap.
const TControlTemplate kPenClrControls[] = {
    {kPenClrSwatch + 0, CtlCustom, "", {10, 10, 59, 33}, 0, kColourSwatchClass},
    {kPenClrSwatch + 1, CtlCustom, "", {58, 10, 107, 33}, 0, kColourSwatchClass},
    {kPenClrSwatch + 2, CtlCustom, "", {106, 10, 155, 33}, 0, kColourSwatchClass},
    {kPenClrSwatch + 3, CtlCustom, "", {154, 10, 203, 33}, 0, kColourSwatchClass},
    {kPenClrSwatch + 4, CtlCustom, "", {202, 10, 251, 33}, 0, kColourSwatchClass},
    {kPenClrSwatch + 5, CtlCustom, "", {250, 10, 299, 33}, 0, kColourSwatchClass},
    {kPenClrSwatch + 6, CtlCustom, "", {298, 10, 347, 33}, 0, kColourSwatchClass},
    {kPenClrSwatch + 7, CtlCustom, "", {346, 10, 395, 33}, 0, kColourSwatchClass},
    {kPenClrSwatch + 8, CtlCustom, "", {10, 47, 59, 70}, 0, kColourSwatchClass},
    {kPenClrSwatch + 9, CtlCustom, "", {58, 47, 107, 70}, 0, kColourSwatchClass},
    {kPenClrSwatch + 10, CtlCustom, "", {106, 47, 155, 70}, 0, kColourSwatchClass},
    {kPenClrSwatch + 11, CtlCustom, "", {154, 47, 203, 70}, 0, kColourSwatchClass},
    {kPenClrSwatch + 12, CtlCustom, "", {202, 47, 251, 70}, 0, kColourSwatchClass},
    {kPenClrSwatch + 13, CtlCustom, "", {250, 47, 299, 70}, 0, kColourSwatchClass},
    {kPenClrSwatch + 14, CtlCustom, "", {298, 47, 347, 70}, 0, kColourSwatchClass},
    {kPenClrSwatch + 15, CtlCustom, "", {346, 47, 395, 70}, 0, kColourSwatchClass},
    {kPenClrTabs, CtlListBox, "", {10, 80, 130, 200}, CtlStyleTabStop},
    {-1, CtlStatic, "笔号", {150, 84, 190, 102}},
    {kPenClrPen, CtlComboBox, "", {194, 80, 260, 102}, CtlStyleTabStop},
    {kPenClrName, CtlStatic, "", {150, 115, 300, 135}},
    {kPenClrGroup, CtlButton, "当前颜色组", {150, 146, 250, 170}, CtlStyleTabStop},
    {kIdOk, CtlDefaultButton, "确认", {150, 180, 210, 204}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {230, 180, 290, 204}, CtlStyleTabStop},
};

// Row i, counted from 0, has the text i + 1, swatch 3000 + i and check box 2020 + i, with its top
// at 10 + 24 * i. Row 8 shows "9" and has swatch 3008, box 2028 and top 202. The two id runs must
// stay consecutive if a colour's index is to lead to its controls by addition. A tenth row would
// reach y 241, past the dialog's height of 230.
const TControlTemplate kSelClrControls[] = {
    {-1, CtlStatic, "1", {10, 10, 26, 25}},
    {kSelClrSwatch + 0, CtlCustom, "", {30, 10, 80, 25}, 0, kColourSwatchClass},
    {kSelClrFirstBox + 0, CtlCheckBox, "", {88, 10, 106, 25}, CtlStyleTabStop},
    {-2, CtlStatic, "2", {10, 34, 26, 49}},
    {kSelClrSwatch + 1, CtlCustom, "", {30, 34, 80, 49}, 0, kColourSwatchClass},
    {kSelClrFirstBox + 1, CtlCheckBox, "", {88, 34, 106, 49}, CtlStyleTabStop},
    {-3, CtlStatic, "3", {10, 58, 26, 73}},
    {kSelClrSwatch + 2, CtlCustom, "", {30, 58, 80, 73}, 0, kColourSwatchClass},
    {kSelClrFirstBox + 2, CtlCheckBox, "", {88, 58, 106, 73}, CtlStyleTabStop},
    {-4, CtlStatic, "4", {10, 82, 26, 97}},
    {kSelClrSwatch + 3, CtlCustom, "", {30, 82, 80, 97}, 0, kColourSwatchClass},
    {kSelClrFirstBox + 3, CtlCheckBox, "", {88, 82, 106, 97}, CtlStyleTabStop},
    {-5, CtlStatic, "5", {10, 106, 26, 121}},
    {kSelClrSwatch + 4, CtlCustom, "", {30, 106, 80, 121}, 0, kColourSwatchClass},
    {kSelClrFirstBox + 4, CtlCheckBox, "", {88, 106, 106, 121}, CtlStyleTabStop},
    {-6, CtlStatic, "6", {10, 130, 26, 145}},
    {kSelClrSwatch + 5, CtlCustom, "", {30, 130, 80, 145}, 0, kColourSwatchClass},
    {kSelClrFirstBox + 5, CtlCheckBox, "", {88, 130, 106, 145}, CtlStyleTabStop},
    {-7, CtlStatic, "7", {10, 154, 26, 169}},
    {kSelClrSwatch + 6, CtlCustom, "", {30, 154, 80, 169}, 0, kColourSwatchClass},
    {kSelClrFirstBox + 6, CtlCheckBox, "", {88, 154, 106, 169}, CtlStyleTabStop},
    {-8, CtlStatic, "8", {10, 178, 26, 193}},
    {kSelClrSwatch + 7, CtlCustom, "", {30, 178, 80, 193}, 0, kColourSwatchClass},
    {kSelClrFirstBox + 7, CtlCheckBox, "", {88, 178, 106, 193}, CtlStyleTabStop},
    {-9, CtlStatic, "9", {10, 202, 26, 217}},
    {kSelClrSwatch + 8, CtlCustom, "", {30, 202, 80, 217}, 0, kColourSwatchClass},
    {kSelClrFirstBox + 8, CtlCheckBox, "", {88, 202, 106, 217}, CtlStyleTabStop},
    {kSelClrAllOn, CtlButton, "全开[&A]", {120, 10, 190, 34}, CtlStyleTabStop},
    {kSelClrAllOff, CtlButton, "全关[&C]", {120, 44, 190, 68}, CtlStyleTabStop},
    {kIdOk, CtlDefaultButton, "确认", {120, 150, 190, 174}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {120, 184, 190, 208}, CtlStyleTabStop},
};

const TDialogTemplate kPenClr{kPenClrTemplateId, "笔色定义", {406, 214}, kPenClrControls};
const TDialogTemplate kSelClr{kSelClrTemplateId, "开颜色线", {200, 230}, kSelClrControls};

// A template left out of this list can still be had from its own accessor but is missing from the
// span for the resource set.
const TDialogTemplate* const kAll[] = {&kPenClr, &kSelClr};

}  // namespace

const TDialogTemplate& PenClrTemplate() { return kPenClr; }
const TDialogTemplate& SelClrTemplate() { return kSelClr; }
std::span<const TDialogTemplate* const> ColourDialogTemplates() { return kAll; }

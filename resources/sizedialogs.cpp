/*
 * Lays out two dialogs of the size series as constant control rows. The first is complete as it
 * stands, while the second has just three buttons and leaves its upper part free for rows put in
 * at run time. Custom rows name their window class: one class serves the values that can be
 * changed, another the captions that act as label buttons. Both templates leave here through one
 * list, since there is no accessor for a single one.
 */
#include "resources/sizedialogs.h"

namespace {

// Window class of the custom selectors, counters and spinners.
constexpr const char* kValueClass = "TDIALOG";
// Used for the captions 2092 to 2097, which are custom controls, whereas the other captions are
// plain statics.
constexpr const char* kLabelClass = "TBTN";

// The label buttons must keep consecutive ids in this order, because the header describes them as
// a run: kCardFirstLabel 2092 plus kCardLabelCount 6 ends at 2097, the 半号 caption. The two shrink
// values are captioned in ‰, so 15 reads as 1.5 percent. They have no tab stop, unlike the other
// value controls.
const TControlTemplate kCardControls[] = {
    {2070, CtlStatic, "楦底样", {10, 12, 60, 30}},
    {kCardLastLength, CtlEdit, "", {62, 10, 115, 30}, CtlStyleTabStop},
    {2090, CtlStatic, "+", {117, 12, 127, 30}},
    {kCardLengthAdj, CtlCustom, "", {130, 11, 160, 28}, CtlStyleTabStop, kValueClass},
    {2072, CtlStatic, "长码差", {175, 12, 225, 30}},
    {kCardLengthGrade, CtlEdit, "", {227, 10, 270, 30}, CtlStyleTabStop},
    {2071, CtlStatic, "楦跖围", {10, 35, 60, 53}},
    {kCardLastGirth, CtlEdit, "", {62, 33, 115, 53}, CtlStyleTabStop},
    {2091, CtlStatic, "+", {117, 35, 127, 53}},
    {kCardWidthAdj, CtlCustom, "", {130, 34, 160, 51}, CtlStyleTabStop, kValueClass},
    {2073, CtlStatic, "宽码差", {175, 35, 225, 53}},
    {kCardWidthGrade, CtlEdit, "", {227, 33, 270, 53}, CtlStyleTabStop},
    {2075, CtlStatic, "扩缩范围：", {10, 72, 100, 90}},
    {kCardSystem, CtlCustom, "", {312, 70, 384, 90}, CtlStyleTabStop, kValueClass},
    {2092, CtlCustom, "鞋类", {88, 105, 120, 125}, 0, kLabelClass},
    {kCardClass, CtlCustom, "", {125, 105, 160, 125}, CtlStyleTabStop, kValueClass},
    {2093, CtlCustom, "基本码", {180, 105, 227, 125}, 0, kLabelClass},
    {kCardBase, CtlCustom, "", {232, 105, 265, 124}, CtlStyleTabStop, kValueClass},
    {2094, CtlCustom, "鞋型", {275, 105, 307, 125}, 0, kLabelClass},
    {kCardFitting, CtlCustom, "", {312, 105, 372, 124}, CtlStyleTabStop, kValueClass},
    {2095, CtlCustom, "从", {135, 132, 155, 152}, 0, kLabelClass},
    {kCardSmallest, CtlCustom, "", {160, 132, 193, 151}, CtlStyleTabStop, kValueClass},
    {2096, CtlCustom, "到", {207, 132, 227, 152}, 0, kLabelClass},
    {kCardLargest, CtlCustom, "", {232, 132, 265, 151}, CtlStyleTabStop, kValueClass},
    {2097, CtlCustom, "半号", {275, 132, 307, 152}, 0, kLabelClass},
    {kCardHalf, CtlCustom, "", {312, 132, 342, 151}, CtlStyleTabStop, kValueClass},
    {2074, CtlStatic, "报告", {10, 165, 50, 183}},
    {kCardTemplate, CtlEdit, "", {52, 163, 250, 183}, CtlStyleTabStop},
    {2076, CtlStatic, "自动存", {260, 165, 305, 183}},
    {kCardAutoSave, CtlCustom, "", {310, 163, 360, 183}, CtlStyleTabStop, kValueClass},
    {kCardSaveGraded, CtlCheckBox, "扩缩保存", {10, 192, 100, 210}, CtlStyleTabStop},
    {kCardSavePictures, CtlCheckBox, "图片保存", {110, 192, 200, 210}, CtlStyleTabStop},
    {2265, CtlGroupBox, "缩水版比例", {210, 188, 390, 228}},
    {-1, CtlStatic, "X向", {218, 205, 240, 221}},
    {kCardShrinkX, CtlCustom, "", {242, 204, 280, 221}, 0, kValueClass},
    {-2, CtlStatic, "‰", {282, 205, 296, 221}},
    {-3, CtlStatic, "Y向", {302, 205, 324, 221}},
    {kCardShrinkY, CtlCustom, "", {326, 204, 364, 221}, 0, kValueClass},
    {-4, CtlStatic, "‰", {366, 205, 380, 221}},
    {kIdOk, CtlDefaultButton, "确认", {100, 238, 170, 262}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {220, 238, 290, 262}, CtlStyleTabStop},
};

// The buttons start at y = 70 in a dialog 135 high, which leaves the 70 units above them empty for
// the size rows. Moving them up would take that room away.
const TControlTemplate kPartSlctControls[] = {
    {kIdOk, CtlDefaultButton, "确认", {15, 70, 75, 94}, CtlStyleTabStop},
    {kIdCancel, CtlButton, "取消", {85, 70, 145, 94}, CtlStyleTabStop},
    {kPartSlctToggle, CtlButton, "全选/不选", {155, 70, 235, 94}, CtlStyleTabStop},
};

const TDialogTemplate kCard{kCardTemplateId, "本码参数", {400, 272}, kCardControls};
const TDialogTemplate kPartSlct{kPartSlctTemplateId, "选号输出", {250, 135}, kPartSlctControls};

const TDialogTemplate* const kAll[] = {&kCard, &kPartSlct};

}  // namespace

// Returns a view of static storage, so the caller has nothing to free.
std::span<const TDialogTemplate* const> SizeDialogTemplates() { return kAll; }

/*
 * Lays out the three scan-setting dialogs as constant tables and offers them as one list of
 * pointers. A row macro writes the label and edit pairs of the two simpler dialogs, while 高级 is
 * placed by hand because it mixes edits with custom counters and choosers. There are no accessors
 * for single templates, so other code gets them through the list or, by id, through the resource
 * set.
 */
#include "resources/scandialogs.h"

namespace {

constexpr std::uint32_t kTab = CtlStyleTabStop;

// An edit with its label to the left, in the 矢量化参数 dialog's two columns.
#define EDIT_ROW(label_id, label, id, x, y) \
  {label_id, CtlStatic, label, {x, y + 3, x + 64, y + 21}}, {id, CtlEdit, "", {x + 66, y, x + 136, y + 22}, kTab}

// A row expands to two controls, so the ten rows and three buttons make 23 entries. EDIT_ROW(-6,
// ..., 160, 10), for example, puts the label at {160, 13, 224, 31} and the edit at {226, 10, 296,
// 32}. Rows are 28 apart; ids 2000 to 2004 fill the left column and 2005 to 2009 the right.
const TControlTemplate kAdvControls[] = {
    EDIT_ROW(-1, "有效定针", kAdvMinRun, 10, 10),
    EDIT_ROW(-2, "有效部位", kAdvPartPixels, 10, 38),
    EDIT_ROW(-3, "最大步长", kAdvMaxStep, 10, 66),
    EDIT_ROW(-4, "较小偏差", kAdvSmallDeviation, 10, 94),
    EDIT_ROW(-5, "较大偏差", kAdvLargeDeviation, 10, 122),
    EDIT_ROW(-6, "近零线段", kAdvNearZero, 160, 10),
    EDIT_ROW(-7, "最小线段", kAdvMinSegment, 160, 38),
    EDIT_ROW(-8, "最小转角", kAdvMinTurn, 160, 66),
    EDIT_ROW(-9, "极端转角", kAdvExtremeTurn, 160, 94),
    EDIT_ROW(-10, "极大针径", kAdvStitchSize, 160, 122),
    {kScanDefaultButton, CtlButton, "缺省", {10, 160, 90, 186}, kTab},
    {kIdOk, CtlDefaultButton, "确认", {130, 160, 210, 186}, kTab},
    {kIdCancel, CtlButton, "取消", {220, 160, 300, 186}, kTab},
};

// The edits end at 146 (10 + 136), which leaves room for the buttons beside them from 160 on.
const TControlTemplate kArcControls[] = {
    EDIT_ROW(-1, "圆弧偏差", kArcDeviation, 10, 10),
    EDIT_ROW(-2, "直线偏差", kLineDeviation, 10, 38),
    {kIdOk, CtlDefaultButton, "确认", {160, 10, 230, 36}, kTab},
    {kIdCancel, CtlButton, "取消", {160, 42, 230, 68}, kTab},
};

#undef EDIT_ROW

// The four correction counters share one label and have consecutive ids, 2300 to 2303, so code can
// reach one by adding its index to kScanCorrection0. Four captions also occur in 矢量化参数 but with
// other ids and partly other control kinds: 较小偏差 is an edit with id 2003 there and a custom
// control with id 2115 here.
const TControlTemplate kScanControls[] = {
    {-1, CtlStatic, "扫描校正", {8, 18, 68, 34}},
    {kScanCorrection0, CtlCustom, "", {70, 15, 110, 35}, kTab, kScanControlClass},
    {kScanCorrection0 + 1, CtlCustom, "", {120, 15, 160, 35}, kTab, kScanControlClass},
    {kScanCorrection0 + 2, CtlCustom, "", {170, 15, 210, 35}, kTab, kScanControlClass},
    {kScanCorrection0 + 3, CtlCustom, "", {220, 15, 260, 35}, kTab, kScanControlClass},
    {-2, CtlStatic, "分辨率", {8, 49, 68, 65}},
    {kScanResolution, CtlEdit, "", {70, 46, 130, 68}, kTab},
    {-3, CtlStatic, "扫描方式", {140, 49, 200, 65}},
    {kScanMode, CtlCustom, "", {202, 46, 262, 68}, kTab, kScanControlClass},
    {-4, CtlStatic, "导入单位", {8, 79, 68, 95}},
    {kScanImportUnit, CtlCustom, "", {70, 76, 130, 98}, kTab, kScanControlClass},
    {kScanCorrectDxf, CtlCheckBox, "校正 DXF", {140, 78, 262, 96}, kTab},
    {-5, CtlStatic, "较小偏差", {8, 109, 68, 125}},
    {kScanSmallDeviation, CtlCustom, "", {70, 106, 110, 128}, kTab, kScanControlClass},
    {-6, CtlStatic, "较大偏差", {140, 109, 200, 125}},
    {kScanLargeDeviation, CtlCustom, "", {202, 106, 242, 128}, kTab, kScanControlClass},
    {-7, CtlStatic, "有效定针", {8, 139, 68, 155}},
    {kScanMinRun, CtlCustom, "", {70, 136, 110, 158}, kTab, kScanControlClass},
    {-8, CtlStatic, "极大针径", {140, 139, 200, 155}},
    {kScanStitchSize, CtlEdit, "", {202, 136, 262, 158}, kTab},
    {-9, CtlGroupBox, "曲线精度", {8, 164, 262, 206}},
    {kScanCurveDeviation, CtlCustom, "", {20, 182, 60, 202}, kTab, kScanControlClass},
    {kScanCurveChord, CtlCustom, "", {80, 182, 130, 202}, kTab, kScanControlClass},
    {kScanDefaultButton, CtlButton, "缺省", {8, 212, 78, 238}, kTab},
    {kIdOk, CtlDefaultButton, "确定", {104, 212, 174, 238}, kTab},
    {kIdCancel, CtlButton, "取消", {192, 212, 262, 238}, kTab},
};

const TDialogTemplate kAdv{kAdvTemplateId, "矢量化参数", {310, 196}, kAdvControls};
const TDialogTemplate kArc{kArcTemplateId, "圆弧化参数", {240, 78}, kArcControls};
const TDialogTemplate kScan{kScanTemplateId, "高级", {270, 246}, kScanControls};

// A new template reaches the resource set by being listed here. Its template id must differ from
// those of the other groups too, since they all end up in one list that is searched by id.
const TDialogTemplate* const kAll[] = {&kAdv, &kArc, &kScan};

}  // namespace

std::span<const TDialogTemplate* const> ScanDialogTemplates() { return kAll; }

// Dialog templates of the settings dialogs: 设定 (135), 选项 (136) and 改变显示颜色 (139),
// with the ids of their controls.
#pragma once

#include <span>

#include "platform/dialogs.h"

inline constexpr int kStpTemplateId = 135;
inline constexpr int kOptTemplateId = 136;
inline constexpr int kDisplayTemplateId = 139;

// 设定: the five seam presets are 2000 to 2004.
inline constexpr int kStpSeam0 = 2000;
inline constexpr int kStpNeedle = 2005;
inline constexpr int kStpInterval = 2006;
inline constexpr int kStpCounter = 2009;
inline constexpr int kStpGrid = 2011;
inline constexpr int kStpStitchCheck = 2012;
inline constexpr int kStpSlotDepth = 2013;
inline constexpr int kStpChamfer = 2014;
inline constexpr int kStpMarkDepth = 2015;
inline constexpr int kStpOffset = 2016;
inline constexpr int kStpSafety = 2017;
inline constexpr int kStpAutoSave = 2020;
inline constexpr int kStpShowGrid = 2021;
inline constexpr int kStpDefaultFolders = 2022;
inline constexpr int kStpAutoFit = 2023;
inline constexpr int kStpMultiPick = 2024;
inline constexpr int kStpEndMarks = 2025;
inline constexpr int kStpMoveCoincident = 2026;
inline constexpr int kStpSnapRange = 2115;
inline constexpr int kStpPickRange = 2116;
inline constexpr int kStpRecentFiles = 2192;
inline constexpr int kStpExtractMode = 2102;
inline constexpr int kStpExtractLines = 2103;
inline constexpr int kStpLengthUnit = 2104;
inline constexpr int kStpAreaUnit = 2105;
inline constexpr int kStpMiddlePans = 2107;
inline constexpr int kStpMiddleZooms = 2108;

// 选项.
inline constexpr int kOptLabelStyle = 2104;
inline constexpr int kOptLabelHash = 2020;
inline constexpr int kOptLineStyle = 2105;
inline constexpr int kOptCurveType = 2194;
inline constexpr int kOptSharpSlotsBox = 2021;
inline constexpr int kOptLengthByLastBox = 2022;
inline constexpr int kOptWidthByGirthBox = 2023;
inline constexpr int kOptLineWidth = 2115;
inline constexpr int kOptDashLong = 2116;
inline constexpr int kOptDashShort = 2192;
inline constexpr int kOptApply = 2057;
// The insert-point step, made only when the dialog opens with Shift held.
inline constexpr int kOptInsertLabel = 2196;
inline constexpr int kOptInsertStep = 2197;

// 改变显示颜色: the fourteen swatches, in the order of the settings they edit (see
// CDisplay), and the two buttons.
inline constexpr int kDisplaySwatchIds[14] = {1001, 1004, 1003, 1019, 1018, 1006, 1015,
                                              1016, 1017, 1020, 1008, 1010, 1014, 1005};
inline constexpr int kDisplayRestore = 1000;
inline constexpr int kDisplayCommonColours = 2053;

// Window classes of the custom controls.
inline constexpr const char* kSetSpinnerClass = "TDIALOG";
inline constexpr const char* kSetSwatchClass = "TCOLOR";

std::span<const TDialogTemplate* const> SetDialogTemplates();
// 选项's label and spinner of the insert-point step, added to its template with Shift held.
std::span<const TControlTemplate> OptInsertStepControls();

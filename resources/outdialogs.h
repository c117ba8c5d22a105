// Dialog templates of the output side: 切割设置 (173 on the back screen, 525 on the front),
// 设备选择 (526), 端口方案 (558), 输出选择 (134) and 打印校正 (522), with the ids of their
// controls.
#pragma once

#include <span>

#include "platform/dialogs.h"

inline constexpr int kCutSetupBackTemplateId = 173;
inline constexpr int kCutSetupFrontTemplateId = 525;
inline constexpr int kMachineTemplateId = 526;
inline constexpr int kOutPortTemplateId = 558;
inline constexpr int kMmsTemplateId = 134;
inline constexpr int kPrtCrtTemplateId = 522;

// 切割设置: the six kind boxes (the bits 0x1 .. 0x20 in this order), 应用 and the custom
// controls of the back screen.
inline constexpr int kCutKindBoxes[6] = {2020, 2023, 2024, 2021, 2022, 2025};
inline constexpr int kCutApply = 2053;
inline constexpr int kCutMaterial = 2301;
inline constexpr int kCutMethod = 2302;
inline constexpr int kCutRepeat = 2303;
inline constexpr int kCutSpacing = 2304;
inline constexpr int kCutFull = 2305;
inline constexpr int kCutCorner = 2306;
inline constexpr int kCutHalf = 2307;
inline constexpr int kCutPen = 2308;
inline constexpr int kCutSpacingLabel = 2314;

// 设备选择.
inline constexpr int kMachineScale = 2000;
inline constexpr int kMachineWidth = 2001;
inline constexpr int kMachineHeight = 2002;
inline constexpr int kMachineTestPage = 2054;
inline constexpr int kMachineMirrorY = 2055;
inline constexpr int kMachinePrinter = 2056;
inline constexpr int kMachineMirrorX = 2059;
inline constexpr int kMachineDirect = 2060;
inline constexpr int kMachineModel = 2061;
// The five digitizer button counters (set point, undo point, vertex, end, corner point).
inline constexpr int kMachineButtons[5] = {2320, 2321, 2322, 2323, 2324};

// 端口方案.
inline constexpr int kPortPage = 2020;
inline constexpr int kPortIndex = 2137;
inline constexpr int kPortExtension = 2141;
inline constexpr int kPortOutputMode = 2145;
inline constexpr int kPortStop = 2149;
inline constexpr int kPortSymmetric = 2153;
inline constexpr int kPortCornerEnd = 2157;

// 输出选择: name edits of sets 0 to 5, then one row of six boxes per kind.
inline constexpr int kMmsNames = 2000;
inline constexpr int kMmsRows[7] = {2032, 2038, 2044, 2231, 2237, 2243, 2249};
inline constexpr int kMmsDefault = 2053;

// 打印校正: scale x, offset x, scale y, offset y.
inline constexpr int kPrtScaleX = 2330;
inline constexpr int kPrtOffsetX = 2331;
inline constexpr int kPrtScaleY = 2332;
inline constexpr int kPrtOffsetY = 2333;

// Window classes of the custom controls.
inline constexpr const char* kOutSpinnerClass = "TDIALOG";

std::span<const TDialogTemplate* const> OutDialogTemplates();

// Dialog templates of the scan-input settings: 矢量化参数 (528), 圆弧化参数 (556) and 高级
// (523), with the ids of their controls.
#pragma once

#include <span>

#include "platform/dialogs.h"

inline constexpr int kAdvTemplateId = 528;
inline constexpr int kArcTemplateId = 556;
inline constexpr int kScanTemplateId = 523;

// Both 矢量化参数 and 高级 have it.
inline constexpr int kScanDefaultButton = 2058;

// 矢量化参数: the ten edits 2000 to 2009 in this order.
inline constexpr int kAdvMinRun = 2000;
inline constexpr int kAdvPartPixels = 2001;
inline constexpr int kAdvMaxStep = 2002;
inline constexpr int kAdvSmallDeviation = 2003;
inline constexpr int kAdvLargeDeviation = 2004;
inline constexpr int kAdvNearZero = 2005;
inline constexpr int kAdvMinSegment = 2006;
inline constexpr int kAdvMinTurn = 2007;
inline constexpr int kAdvExtremeTurn = 2008;
inline constexpr int kAdvStitchSize = 2009;

// 圆弧化参数.
inline constexpr int kArcDeviation = 2000;
inline constexpr int kLineDeviation = 2001;

// 高级. The four correction counters (x scale, y scale, x skew, y skew) are 2300 to 2303.
inline constexpr int kScanCorrection0 = 2300;
inline constexpr int kScanResolution = 2000;
inline constexpr int kScanStitchSize = 2001;
inline constexpr int kScanCorrectDxf = 2020;
inline constexpr int kScanSmallDeviation = 2115;
inline constexpr int kScanLargeDeviation = 2116;
inline constexpr int kScanImportUnit = 2192;
inline constexpr int kScanMode = 2193;
inline constexpr int kScanMinRun = 2194;
inline constexpr int kScanCurveChord = 2198;
inline constexpr int kScanCurveDeviation = 2199;

// Window class of the counters, spinners and choosers.
inline constexpr const char* kScanControlClass = "TDIALOG";

std::span<const TDialogTemplate* const> ScanDialogTemplates();

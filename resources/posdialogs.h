// Dialog templates of the positioning and scaling prompts: 定位参数 (572), where along a line
// and how far from it a perpendicular goes, and 改变线条组的大小 (554), the scale change of a
// line or a selection.
#pragma once

#include <span>

#include "platform/dialogs.h"

inline constexpr int kInpTplTemplateId = 572;
inline constexpr int kPrmSclTemplateId = 554;

// 定位参数: offset along the line, height of the perpendicular, offset as a percentage.
inline constexpr int kInpTplOffset = 2000;
inline constexpr int kInpTplHeight = 2001;
inline constexpr int kInpTplPercent = 2002;

// 改变线条组的大小: the starting sizes, their changes, the changes in per cent and the
// keep-ratio box.
inline constexpr int kPrmSclLength = 2000;
inline constexpr int kPrmSclWidth = 2001;
inline constexpr int kPrmSclLengthDelta = 2002;
inline constexpr int kPrmSclWidthDelta = 2003;
inline constexpr int kPrmSclLengthPercent = 2004;
inline constexpr int kPrmSclWidthPercent = 2005;
inline constexpr int kPrmSclKeepRatio = 2020;

const TDialogTemplate& InpTplTemplate();
const TDialogTemplate& PrmSclTemplate();
// The two, for the program's resource set.
std::span<const TDialogTemplate* const> PositionDialogTemplates();

// Dialog templates of the value prompts opened at the cursor: 定点条件 (570), 输入距离
// (529), 输入间距 (555), 输入长宽 (562) and 输入等分数 (567), with the ids of their controls.
#pragma once

#include <span>

#include "platform/dialogs.h"

inline constexpr int kCondTemplateId = 570;
inline constexpr int kDistTemplateId = 529;
inline constexpr int kEliPrmTemplateId = 555;
inline constexpr int kLenWidTemplateId = 562;
inline constexpr int kNumTemplateId = 567;

// 定点条件: distance and angle in one group box, dX and dY in the other.
inline constexpr int kCondDistance = 2000;
inline constexpr int kCondAngle = 2001;
inline constexpr int kCondDx = 2002;
inline constexpr int kCondDy = 2003;
inline constexpr int kCondPolarGroup = 2213;
inline constexpr int kCondDeltaGroup = 2214;

// 输入距离: the one value.
inline constexpr int kDistValue = 2000;

// 输入间距: the spacing and the repeat spinner.
inline constexpr int kEliPrmSpacing = 2000;
inline constexpr int kEliPrmRepeat = 2115;

// Labels of the first and second value (输入间距, 输入长宽).
inline constexpr int kValueLabel1 = 2070;
inline constexpr int kValueLabel2 = 2071;

// 输入长宽: length, width and the centre-lines check box.
inline constexpr int kLenWidLength = 2000;
inline constexpr int kLenWidWidth = 2001;
inline constexpr int kLenWidCentreLines = 2020;

// 输入等分数: the count spinner.
inline constexpr int kNumCount = 2115;

// Window class of the integer spinners.
inline constexpr const char* kSpinnerClass = "TDIALOG";

const TDialogTemplate& CondTemplate();
const TDialogTemplate& DistTemplate();
const TDialogTemplate& EliPrmTemplate();
const TDialogTemplate& LenWidTemplate();
const TDialogTemplate& NumTemplate();
// The five, for the program's resource set.
std::span<const TDialogTemplate* const> ValueDialogTemplates();

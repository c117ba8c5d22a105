// Dialog templates of the size series: 本码参数 (133) and the size choice of the size-output
// commands, 选号输出 (141), with the ids of their controls. The size choice adds a label and
// a selector per size to a copy of its template when it opens.
#pragma once

#include <span>

#include "platform/dialogs.h"

inline constexpr int kCardTemplateId = 133;
inline constexpr int kPartSlctTemplateId = 141;

// 本码参数.
inline constexpr int kCardLastLength = 2000;
inline constexpr int kCardLengthGrade = 2001;
inline constexpr int kCardLastGirth = 2002;
inline constexpr int kCardWidthGrade = 2003;
inline constexpr int kCardTemplate = 2004;
inline constexpr int kCardAutoSave = 2115;
inline constexpr int kCardSaveGraded = 2020;
inline constexpr int kCardSavePictures = 2021;
// The selectors, counters and spinners made when the dialog opens.
inline constexpr int kCardSystem = 3000;
inline constexpr int kCardClass = 3001;
inline constexpr int kCardBase = 3002;
inline constexpr int kCardFitting = 3003;
inline constexpr int kCardSmallest = 3004;
inline constexpr int kCardLargest = 3005;
inline constexpr int kCardHalf = 3006;
inline constexpr int kCardLengthAdj = 3007;
inline constexpr int kCardWidthAdj = 3008;
// The labels of the shoe class, base size, fitting, size range and half-size controls, in
// that order (label buttons).
inline constexpr int kCardFirstLabel = 2092;
inline constexpr int kCardLabelCount = 6;
// 缩水版比例: X向 and Y向, bound to nothing.
inline constexpr int kCardShrinkX = 2116;
inline constexpr int kCardShrinkY = 2192;

// 选号输出: 全选/不选.
inline constexpr int kPartSlctToggle = 2053;

std::span<const TDialogTemplate* const> SizeDialogTemplates();

// Dialog templates of the line-colour dialogs: 笔色定义 (527), a plotter pen number for each
// of the 16 line colours, and 开颜色线 (568), lines shown or hidden by colour.
#pragma once

#include <span>

#include "platform/dialogs.h"

inline constexpr int kPenClrTemplateId = 527;
inline constexpr int kSelClrTemplateId = 568;

// 笔色定义
inline constexpr int kPenClrTabs = 2062;       // one entry per colour of the shown group
inline constexpr int kPenClrPen = 2102;        // pen number 1 to 8
inline constexpr int kPenClrGroup = 2053;      // 当前颜色组
inline constexpr int kPenClrName = 2200;       // the selected colour's name
inline constexpr int kPenClrSwatch = 3000;     // 3000 to 3015: the upper row, then the lower

// 开颜色线
inline constexpr int kSelClrFirstBox = 2020;   // 2020 to 2028
inline constexpr int kSelClrAllOn = 2053;
inline constexpr int kSelClrAllOff = 2181;
inline constexpr int kSelClrSwatch = 3000;     // 3000 to 3008

// Window class of the swatches.
inline constexpr const char* kColourSwatchClass = "TCOLOR";

const TDialogTemplate& PenClrTemplate();
const TDialogTemplate& SelClrTemplate();
// The two, for the program's resource set.
std::span<const TDialogTemplate* const> ColourDialogTemplates();

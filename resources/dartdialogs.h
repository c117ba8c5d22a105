// Dialog templates of the dart and pleat parameters: 开省参数 (574), the width and opening of
// a fixed dart, and 加裥参数 (571), the depths, count and direction of pleats.
#pragma once

#include <span>

#include "platform/dialogs.h"

inline constexpr int kPrmShengTemplateId = 574;
inline constexpr int kPrmPckTemplateId = 571;

// 开省参数
inline constexpr int kShengWidth = 2000;
inline constexpr int kShengMode = 2115;       // text selector

// 加裥参数
inline constexpr int kPckUpper = 2000;
inline constexpr int kPckLower = 2003;
inline constexpr int kPckCount = 2115;        // spinner
inline constexpr int kPckDirection = 2116;    // text selector

// Window class of the spinner and the text selectors.
inline constexpr const char* kDartControlClass = "TDIALOG";

const TDialogTemplate& PrmShengTemplate();
const TDialogTemplate& PrmPckTemplate();
// The two, for the program's resource set.
std::span<const TDialogTemplate* const> DartDialogTemplates();

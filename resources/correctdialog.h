// Dialog template of the correction dialog 原样修正 (552), with the ids of its controls.
#pragma once

#include <span>

#include "platform/dialogs.h"

inline constexpr int kCorrectTemplateId = 552;

inline constexpr int kCorrectValue1 = 2000;
inline constexpr int kCorrectValue2 = 2001;
inline constexpr int kCorrectLabel1 = 2070;
inline constexpr int kCorrectLabel2 = 2071;
inline constexpr int kCorrectSizeLabel = 2072;
inline constexpr int kCorrectSizeSpinner = 2115;
inline constexpr int kCorrectGroup = 2265;

const TDialogTemplate& CorrectTemplate();
// The template, for the program's resource set.
std::span<const TDialogTemplate* const> CorrectDialogTemplates();

// Dialog template of 选择延伸方式 (563): how a line end is extended, by moving its end point
// or by adding a new one.
#pragma once

#include <span>

#include "platform/dialogs.h"

inline constexpr int kExtPlTemplateId = 563;
// The 加点 button; 移点 is the OK button.
inline constexpr int kExtPlAddPoint = 2053;

const TDialogTemplate& ExtPlTemplate();
// The one template, for the program's resource set.
std::span<const TDialogTemplate* const> ExtendDialogTemplates();

// How the extend tool asks "选择延伸方式" (dialogs/extenddlg.h): 移点 ends with kIdOk (the end
// point moves), 加点 with kExtPlAddResult (a new end point is added), 取消 and Esc with
// kIdCancel.
#pragma once

#include "platform/dialogs.h"
#include "platform/types.h"

inline constexpr int kExtPlAddResult = 6;

int RunExtPl(TWinHandle owner = 0);

// The menus and accelerator tables of the main program.
#pragma once

#include <span>

#include "platform/resources.h"

inline constexpr int kMainMenuId = 131;
// The back screen's menu bar: menu 131 with the back screen's names.
inline constexpr int kBackMenuId = 153;
inline constexpr int kMainAccelId = 131;
// The recent-file entry the framework replaces with the recent-file list.
inline constexpr int kRecentFileFirst = 57616;

std::span<const TMenuRow> MainMenuRows();
// Menu 153: the rows of menu 131, with 34072 named "长方形" and 连角 (32830) and 指定 (32831)
// at the end of 图形; no command serves those two, so they stay greyed.
std::span<const TMenuRow> BackMenuRows();
std::span<const TAccelEntry> MainAccelerators();

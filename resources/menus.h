// The menus and accelerator tables of the main program.
#pragma once

#include <span>

#include "platform/resources.h"

inline constexpr int kMainMenuId = 131;
inline constexpr int kMainAccelId = 131;
// The recent-file entry the framework replaces with the recent-file list.
inline constexpr int kRecentFileFirst = 57616;

std::span<const TMenuRow> MainMenuRows();
std::span<const TAccelEntry> MainAccelerators();

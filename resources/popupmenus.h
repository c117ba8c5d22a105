// Menu 132: the popup menus that windows and tools track themselves (the bottom strip's
// right-button menus first). Its submenus are found by their index.
#pragma once

#include <span>

#include "platform/resources.h"

inline constexpr int kPopupMenuId = 132;

std::span<const TMenuRow> PopupMenuRows();

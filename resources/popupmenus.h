// Menu 132: the popup menus that windows and tools track themselves (the bottom strip's
// right-button menus first). Its submenus are found by their index or their title.
#pragma once

#include <span>
#include <string_view>

#include "platform/resources.h"

inline constexpr int kPopupMenuId = 132;
std::span<const TMenuRow> PopupMenuRows();
// The index of the submenu with this title; -1 when there is none.
int PopupSubmenuIndex(std::string_view title);

// Menu 154: the back-screen select tool's menu of one path node.
inline constexpr int kPageNodeMenuId = 154;
std::span<const TMenuRow> PageNodeMenuRows();

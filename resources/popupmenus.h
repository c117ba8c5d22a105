// Menu 132: the popup menus that windows and tools track themselves (the bottom strip's
// right-button menus first). Its submenus are found by their index.
#pragma once

#include <span>

#include "platform/resources.h"

inline constexpr int kPopupMenuId = 132;
// The curve library's menu on the canvas (tool 180).
inline constexpr int kCurveLibrarySubmenu = 2;

std::span<const TMenuRow> PopupMenuRows();

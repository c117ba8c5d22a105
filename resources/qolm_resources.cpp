#include "resources/qolm_resources.h"

#include "resources/menus.h"
#include "resources/strings.h"

namespace {

// Cursors of the tools (hot spot at the point they act on) and the main window's icon.
const TImageResource kCursors[] = {
    {508, ":/qolm/cursors/508.png", 15, 15},  // drawing: cross-hair
    {509, ":/qolm/cursors/509.png", 15, 15},  // a point: cross-hair with a ring
    {510, ":/qolm/cursors/510.png", 15, 15},  // moving
    {511, ":/qolm/cursors/511.png", 15, 15},  // a box
    {512, ":/qolm/cursors/512.png", 15, 15},  // rotating
    {513, ":/qolm/cursors/513.png", 12, 12},  // zooming
    {514, ":/qolm/cursors/514.png", 15, 15},  // busy
    {515, ":/qolm/cursors/515.png", 0, 0},    // picking
    {516, ":/qolm/cursors/516.png", 15, 15},  // panning
};
const TImageResource kIcons[] = {{131, ":/qolm/icons/131.png"}};

TResourceSet MakeSet() {
  static TMenuResource menus[] = {{kMainMenuId, MainMenuRows()}};
  static TAccelResource accels[] = {{kMainAccelId, MainAccelerators()}};
  TResourceSet set;
  set.strings = MainStrings();
  set.menus = menus;
  set.accelerators = accels;
  set.cursors = kCursors;
  set.icons = kIcons;
  return set;
}

}  // namespace

const TResourceSet& QolmResources() {
  static const TResourceSet set = MakeSet();
  return set;
}

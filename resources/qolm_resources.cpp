#include "resources/qolm_resources.h"

#include "resources/menus.h"
#include "resources/popupmenus.h"
#include "resources/strings.h"
#include <vector>

#include "resources/attrdialogs.h"
#include "resources/commdialog.h"
#include "resources/correctdialog.h"
#include "resources/colourdialogs.h"
#include "resources/ctrldialogs.h"
#include "resources/dartdialogs.h"
#include "resources/extenddialog.h"
#include "resources/outdialogs.h"
#include "resources/posdialogs.h"
#include "resources/scandialogs.h"
#include "resources/setdialogs.h"
#include "resources/shelldialogs.h"
#include "resources/sizedialogs.h"
#include "resources/textdialogs.h"
#include "resources/rowdialogs.h"
#include "resources/valuedialogs.h"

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
// Bitmaps of the panels.
const TImageResource kBitmaps[] = {
    // The parameter panel's display icons, off and on: scan, auxiliary lines, all sizes.
    {142, ":/qolm/icons/142.png"}, {143, ":/qolm/icons/143.png"}, {144, ":/qolm/icons/144.png"},
    {145, ":/qolm/icons/145.png"}, {146, ":/qolm/icons/146.png"}, {147, ":/qolm/icons/147.png"},
    {149, ":/qolm/icons/149.png"},  // the tool panel's logo, 85 by 85
};

TResourceSet MakeSet() {
  static TMenuResource menus[] = {
      {kMainMenuId, MainMenuRows()},
      {kBackMenuId, BackMenuRows()},
      {kPopupMenuId, PopupMenuRows()},
      {kPageNodeMenuId, PageNodeMenuRows()},
  };
  static TAccelResource accels[] = {{kMainAccelId, MainAccelerators()}};
  TResourceSet set;
  set.strings = MainStrings();
  set.menus = menus;
  set.accelerators = accels;
  set.cursors = kCursors;
  set.icons = kIcons;
  // Dialog templates found by id.
  static const std::vector<const TDialogTemplate*> dialogs = [] {
    std::vector<const TDialogTemplate*> all;
    for (std::span<const TDialogTemplate* const> group :
         {ShellDialogTemplates(), ValueDialogTemplates(), TextDialogTemplates(), AttrDialogTemplates(),
          SetDialogTemplates(), CommDialogTemplates(), CtrlDialogTemplates(), PositionDialogTemplates(),
          ExtendDialogTemplates(), CorrectDialogTemplates(), RowDialogTemplates(), SizeDialogTemplates(),
          ScanDialogTemplates(), DartDialogTemplates(), ColourDialogTemplates(),
          OutDialogTemplates()})
      all.insert(all.end(), group.begin(), group.end());
    return all;
  }();
  set.dialogs = dialogs;
  set.bitmaps = kBitmaps;
  return set;
}

}  // namespace

const TResourceSet& QolmResources() {
  static const TResourceSet set = MakeSet();
  return set;
}

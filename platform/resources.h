// Resources by id: the string table, menus, accelerator tables, cursors, bitmaps, icons and
// dialog templates of one program. resources/ holds the tables; the program installs its
// set once at start. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/types.h"

struct TStringEntry {
  int id;
  const char* text;
};

// Menu table rows. A row with MenuPopup opens a submenu that the rows up to the matching
// MenuEnd row fill; text may hold "\t" followed by the key text.
enum : std::uint32_t {
  MenuSeparator = 0x1,
  MenuPopup = 0x2,
  MenuEnd = 0x4,
  MenuGrayed = 0x8,
  MenuChecked = 0x10,
};
struct TMenuRow {
  int id;
  const char* text;
  std::uint32_t flags;
};
struct TMenuResource {
  int id;
  std::span<const TMenuRow> rows;
};

// Accelerators: a key (TKey) with modifiers, giving a command id.
enum : std::uint32_t { AccelShift = 0x1, AccelCtrl = 0x2, AccelAlt = 0x4 };
struct TAccelEntry {
  std::uint32_t key;
  std::uint32_t modifiers;
  int command;
};
struct TAccelResource {
  int id;
  std::span<const TAccelEntry> entries;
};

// Cursors, bitmaps and icons: an image file or Qt resource path.
struct TImageResource {
  int id;
  const char* path;
  int hotX = 0;
  int hotY = 0;
};

struct TDialogTemplate;  // dialogs.h

struct TResourceSet {
  std::span<const TStringEntry> strings;
  std::span<const TMenuResource> menus;
  std::span<const TAccelResource> accelerators;
  std::span<const TImageResource> cursors;
  std::span<const TImageResource> bitmaps;
  std::span<const TImageResource> icons;
  std::span<const TDialogTemplate* const> dialogs;
};

// Installs the program's resource set (the object must live as long as the program);
// returns the previous one. Null installs an empty set.
const TResourceSet* SetResources(const TResourceSet* set);
const TResourceSet& Resources();

// The string of an id, empty when the table has none; found reports which.
std::string LoadString(int id, bool* found = nullptr);
const TMenuResource* FindMenu(int id);
const TAccelResource* FindAccelerators(int id);
const TImageResource* FindCursor(int id);
const TImageResource* FindBitmap(int id);
const TImageResource* FindIcon(int id);
const TDialogTemplate* FindDialogTemplate(int id);

// The command of a key in a table, 0 when none.
int AccelCommand(const TAccelResource& table, std::uint32_t key, std::uint32_t modifiers);
// The text of a menu item by command id (searched through every submenu, key text cut
// at "\t", "&" markers removed); empty when no item has the id.
std::string MenuItemText(int menuId, int commandId);

// Menu bar and accelerators of a top-level window. Choosing an item posts MsgCommand with
// its id to the window; before a menu opens the window is sent MsgInitMenu once per item
// (wparam the command id) and answers with TMenuUpdate bits.
enum : std::int64_t {
  MenuUpdateHandled = 0x1,
  MenuUpdateEnabled = 0x2,
  MenuUpdateChecked = 0x4,
  MenuUpdateCheckable = 0x8,  // the item shows a check mark (checked or not); implied by Checked
};
int SetWindowMenu(TWinHandle frame, int menuId);
int SetWindowAccelerators(TWinHandle frame, int accelId);
// Enables or checks an item of the window's menu bar by command id (all items with it).
void EnableMenuCommand(TWinHandle frame, int commandId, bool enable);
void CheckMenuCommand(TWinHandle frame, int commandId, bool check);
int IsMenuCommandEnabled(TWinHandle frame, int commandId);
// Runs a menu command as if chosen: refreshes the item's state and, when enabled, posts
// MsgCommand. Returns 1 when posted.
int ChooseMenuCommand(TWinHandle frame, int commandId);

// Replaces the run of items with the ids first .. first + room - 1 in the window's menu bar
// (at least one of them must be there) by one item per text, with the ids first, first + 1,
// ...; with no texts, one item `emptyText` with the id first stands in their place. Texts
// beyond room are left out. Returns the number of items placed, 0 when no item had an id of
// the run.
int SetMenuCommandList(TWinHandle frame, int first, int room, std::span<const std::string> texts,
                       std::string_view emptyText);

// A popup menu: submenu `sub` of menu `menuId` (or the whole menu when sub is -1), shown at
// a screen point and tracked until the user chooses; returns the chosen id (0 none). The
// owner is asked for item states first. Nothing is posted.
int TrackPopup(int menuId, int sub, TPointI screen, TWinHandle owner);

// Tests answer popups themselves: the chooser is given the items that would show
// (enabled ones only) and returns an id.
struct TPopupItem {
  int id;
  std::string text;
  bool enabled;
  bool checked;
};
class TPopupChooser {
 public:
  virtual ~TPopupChooser() = default;
  virtual int Choose(std::span<const TPopupItem> items) = 0;
};
TPopupChooser* SetPopupChooser(TPopupChooser* chooser);

// Input as Qt would deliver it, for tests of the translation into the program's messages
// (the offscreen platform has no real mouse or keyboard), and a picture of a running dialog.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

// InjectDrag is a move with the button held.
enum TInjectKind : int {
  InjectPress = 0, InjectRelease = 1, InjectDoubleClick = 2, InjectMove = 3, InjectLeave = 4, InjectDrag = 5
};
// button 'L', 'R' or 'M'; keyState KeyState* modifier bits. The event goes to the window's
// client widget through Qt, which queues the translated message.
void InjectMouse(TWinHandle win, TInjectKind kind, char button, TPointI client, std::uint32_t keyState = 0);
// A tablet event on the window's client widget through Qt: the pen at a fraction (0..1) of
// the desktop across and down, pressing or releasing button 'L' (the tip), 'M' or 'R'.
void InjectTablet(TWinHandle win, TInjectKind kind, char button, double across, double down);
// A key (TKey) pressed or released with modifiers.
void InjectKey(TWinHandle win, std::uint32_t key, std::uint32_t keyState, bool down);
// A click and a key as the user gives them, through Qt's test library. The click (press and
// release of button 'L', 'R' or 'M') is a spontaneous event, so Qt moves the keyboard focus
// as a real click does, by the widget's focus policy. The key goes to the top-level window of
// win, and Qt hands it to whatever holds that window's focus; 0 for a key the injection does
// not know or no such window.
void ClickAsUser(TWinHandle win, char button, TPointI client, std::uint32_t keyState = 0);
int TypeKeyAsUser(TWinHandle win, std::uint32_t key, std::uint32_t keyState = 0);
// A key pressed and released on the widget that has the keyboard focus in the topmost
// visible dialog of the Qt dialog host, as the user types it; 0 when no dialog shows, none of
// its widgets has the focus, or the key is not one the injection knows.
int PressKeyInTopDialog(std::uint32_t key, std::uint32_t keyState = 0);
// The same on whatever has the keyboard focus now: an open menu, else the focused widget
// of the active window.
int PressKeyInFocus(std::uint32_t key, std::uint32_t keyState = 0);
// Opens the menu under the index-th title of the frame's menu bar as a click on the title
// does; 1 when it shows.
int OpenMenuBarMenu(TWinHandle frame, int index);
// A control of the topmost visible dialog of the Qt dialog host as it shows: its font's
// weight (400 normal, 700 bold) and pixel height, and whether a check box has its text on
// the left. found false when no dialog or no such control shows.
struct TShownControl {
  bool found = false;
  int weight = 0;
  int fontHeight = 0;
  bool textOnLeft = false;
};
TShownControl TopDialogControl(int id);
// Saves the topmost visible dialog of the Qt dialog host as PNG; 0 when none shows.
int GrabTopDialogPng(std::string_view path);
// Takes a maximised frame out of that state as the window manager does on a title-bar
// double click.
void InjectRestore(TWinHandle frame);
// Triggers the menu bar item of a command as a click on it would.
int TriggerMenuItem(TWinHandle frame, int commandId);
// Highlights the menu bar item of a command as the mouse resting on it does; 1 when found.
int HoverMenuItem(TWinHandle frame, int commandId);
// Opens the menu that holds a command's item from the menu bar (through its submenus, as
// clicks on their titles do) and moves the mouse onto the item in it, a Qt mouse event on
// the open menu; 1 when the menu showed and the move reached it. The menus stay open until
// CloseMenus.
int MoveMouseOntoMenuItem(TWinHandle frame, int commandId);
void CloseMenus(TWinHandle frame);
// Chooses a command's menu bar item as the user does with the modifiers (KeyState* bits)
// held: the menus opened down to it as above, then a click on the item, or with byKey Enter
// on it, through Qt's test library. 1 when the item showed and took the click or key.
int ChooseMenuItemAsUser(TWinHandle frame, int commandId, std::uint32_t keyState, bool byKey = false);
// The topmost visible file dialog of the Qt host: reports a selection of path to its hooks
// as a move in its list does, clicks the extra check box of that text, or cancels it.
// Each returns 0 when no file dialog shows (or no shown check box has the text).
int SelectInTopFileDialog(std::string_view path);
int ClickTopFileDialogCheck(std::string_view text);
int CancelTopFileDialog();
// The texts of the topmost file dialog's visible labels and buttons.
std::vector<std::string> TopFileDialogTexts();
// The topmost file dialog's detail view, once its folder is listed: the texts of each
// listed row (name, size, type, date), and per column its width (cx) and the width its
// entries need (cy). Empty without a file dialog.
std::vector<std::vector<std::string>> TopFileDialogRows();
std::vector<TSizeI> TopFileDialogColumns();

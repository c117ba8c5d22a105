// The program's resource set, menus on Qt menu bars and popup menus, accelerators.
#include "platform/resources.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/qt_bridge.h"
#include "platform/system.h"

namespace {
// Serves lookups from the installed resource set and turns its flat menu tables into live Qt
// menus. Build stores each command's id in its action's data, and the later steps (refreshing,
// enabling, checking, replacing, choosing) find an item by that id. Before a menu opens or a
// command is chosen through the code, Refresh asks the owner window for the item's current state.
// Choices from a window's menu bar travel to the frame as posted MsgCommand messages, whereas
// TrackPopup returns the id to its caller. The installed set and the popup chooser are shared by
// the whole program and are not owned here.
const TResourceSet kEmpty{};
// Never null, so lookups need no check: with no set installed they search empty lists.
const TResourceSet* g_set = &kEmpty;
TPopupChooser* g_chooser = nullptr;

// With duplicate ids the first entry wins. The result points into the installed set and is valid
// only as long as that set is.
template <typename T>
const T* FindById(std::span<const T> list, int id) {
  for (const T& e : list)
    if (e.id == id) return &e;
  return nullptr;
}

// Cuts the shortcut after a tab and drops the mnemonic marks, while a doubled ampersand stands for
// a real one: "&Open\tCtrl+O" gives "Open" and "R&&D" gives "R&D". A null text gives an empty
// string.
std::string CleanText(const char* text) {
  std::string s = text != nullptr ? text : "";
  if (std::size_t tab = s.find('\t'); tab != std::string::npos) s.erase(tab);
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      if (i + 1 < s.size() && s[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += s[i];
  }
  return out;
}

// A command the user chose from a menu carries the modifiers held at the click or key that
// chose it (Qt's state of that event), not those of the message handled last: handlers tell
// variants of a command by them.
void PostChosenCommand(TWinHandle owner, int id) {
  TMsg m;
  m.win = owner;
  m.id = MsgCommand;
  m.wparam = static_cast<std::uint64_t>(id);
  m.screen = CurrentMsg().screen;
  m.keyState = KeyStateOf(QGuiApplication::keyboardModifiers(), QGuiApplication::mouseButtons());
  m.time = TickCount();
  PostRecord(m);
}

// Builds Qt menus from rows [begin, end); returns the index after the consumed rows.
std::size_t Build(QMenu* into, QMenuBar* bar, std::span<const TMenuRow> rows, std::size_t i, TWinHandle owner,
                  bool postCommands, std::vector<QMenu*>* menus) {
  // Rows are a flat list in which a popup row is followed by its items and a MenuEnd row. For
  // popup, item, end, popup, the call at index 0 recurses from 1, the nested call meets the end
  // row at 2 and returns 3, and the loop goes on with the second popup.
  while (i < rows.size()) {
    const TMenuRow& r = rows[i];
    if (r.flags & MenuEnd) return i + 1;
    if (r.flags & MenuSeparator) {
      if (into != nullptr) into->addSeparator();
      ++i;
      continue;
    }
    QString text = QString::fromUtf8(r.text != nullptr ? r.text : "");
    if (r.flags & MenuPopup) {
      // A null into means the top level of a menu bar, so bar must be set then. The recursion
      // passes a null bar because below that level there is always a menu to add to.
      QMenu* sub = into != nullptr ? into->addMenu(text) : bar->addMenu(text);
      if (menus != nullptr) menus->push_back(sub);
      if (r.flags & MenuGrayed) sub->setEnabled(false);
      i = Build(sub, nullptr, rows, i + 1, owner, postCommands, menus);
      continue;
    }
    QAction* a = into != nullptr ? into->addAction(text) : bar->addAction(text);
    a->setData(r.id);
    if (r.flags & MenuGrayed) a->setEnabled(false);
    if (r.flags & MenuChecked) {
      a->setCheckable(true);
      a->setChecked(true);
    }
    if (postCommands) {
      // The handler runs long after this loop, so it captures copies of the id and the owner
      // instead of the row reference.
      int id = r.id;
      QObject::connect(a, &QAction::triggered, [owner, id] { PostChosenCommand(owner, id); });
    }
    ++i;
  }
  return i;
}

// Qt highlights no greyed item, so no hover reports the mouse on one: the menu's own mouse
// moves tell the frame which greyed item the mouse is on, as a highlight does.
class TGreyedItemHover : public QObject {
 public:
  // The menu becomes the filter's QObject parent, so the filter is deleted with the menu it
  // watches.
  TGreyedItemHover(QMenu* menu, TWinHandle frame) : QObject(menu), menu_(menu), frame_(frame) {}
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == menu_ && e->type() == QEvent::MouseMove) {
      const QAction* a = menu_->actionAt(static_cast<QMouseEvent*>(e)->position().toPoint());
      if (a != nullptr && !a->isEnabled() && !a->isSeparator() && a->menu() == nullptr)
        SendMsg(frame_, MsgMenuSelect, static_cast<std::uint64_t>(a->data().toInt()), 0);
    }
    // The event is only observed; returning true would keep the menu from tracking the mouse
    // itself.
    return false;
  }

 private:
  QMenu* menu_;
  TWinHandle frame_;
};

// Asks the owner for the state of every item of a menu.
void Refresh(const QList<QAction*>& actions, TWinHandle owner) {
  for (QAction* a : actions) {
    if (a->isSeparator() || a->menu() != nullptr) continue;
    int id = a->data().toInt();
    if (id == 0) continue;
    std::int64_t r = SendMsg(owner, MsgInitMenu, static_cast<std::uint64_t>(id), 0);
    // An owner that does not handle the question leaves the item as it was, for instance greyed by
    // its table row.
    if (r & MenuUpdateHandled) {
      a->setEnabled((r & MenuUpdateEnabled) != 0);
      // Checkable must be set before the check mark, as Qt ignores setChecked on an action that is
      // not checkable. A reply with neither flag clears the mark but leaves the item checkable.
      if (r & (MenuUpdateCheckable | MenuUpdateChecked)) a->setCheckable(true);
      a->setChecked((r & MenuUpdateChecked) != 0);
    }
  }
}

// Visits items depth first in menu order. An action that opens a submenu is replaced by the
// submenu's items, but separators are passed on, so callers must filter them out.
void ForEachAction(QWidget* w, const std::function<void(QAction*)>& f) {
  for (QAction* a : w->actions()) {
    if (a->menu() != nullptr) ForEachAction(a->menu(), f);
    else f(a);
  }
}

}  // namespace

// The set is kept by pointer and must outlive its installation. The previous one is returned so
// that a caller can put it back; null installs the empty set.
const TResourceSet* SetResources(const TResourceSet* set) {
  const TResourceSet* old = g_set;
  g_set = set != nullptr ? set : &kEmpty;
  return old;
}
const TResourceSet& Resources() { return *g_set; }

// An id with an empty text and an unknown id both return an empty string; found tells them apart.
std::string LoadString(int id, bool* found) {
  for (const TStringEntry& e : g_set->strings) {
    if (e.id == id) {
      if (found != nullptr) *found = true;
      return e.text != nullptr ? e.text : "";
    }
  }
  if (found != nullptr) *found = false;
  return {};
}
const TMenuResource* FindMenu(int id) { return FindById(g_set->menus, id); }
const TAccelResource* FindAccelerators(int id) { return FindById(g_set->accelerators, id); }
const TImageResource* FindCursor(int id) { return FindById(g_set->cursors, id); }
const TImageResource* FindBitmap(int id) { return FindById(g_set->bitmaps, id); }
const TImageResource* FindIcon(int id) { return FindById(g_set->icons, id); }
// The dialogs are a list of pointers that may hold null, so FindById does not fit here.
const TDialogTemplate* FindDialogTemplate(int id) {
  for (const TDialogTemplate* t : g_set->dialogs)
    if (t != nullptr && t->id == id) return t;
  return nullptr;
}

// Modifiers must match exactly: an entry for Ctrl+S does not answer Ctrl+Shift+S. The result 0
// means no entry matched.
int AccelCommand(const TAccelResource& table, std::uint32_t key, std::uint32_t modifiers) {
  for (const TAccelEntry& e : table.entries)
    if (e.key == key && e.modifiers == modifiers) return e.command;
  return 0;
}

// Reads the table rather than a window's live menu, so texts put in by SetMenuCommandList are not
// seen here.
std::string MenuItemText(int menuId, int commandId) {
  const TMenuResource* m = FindMenu(menuId);
  if (m == nullptr || commandId == 0) return {};
  for (const TMenuRow& r : m->rows)
    if (!(r.flags & (MenuPopup | MenuEnd | MenuSeparator)) && r.id == commandId) return CleanText(r.text);
  return {};
}

// Everything is checked before the old bar is deleted, so a failed call leaves the window's
// present menu in place. A child window is refused.
int SetWindowMenu(TWinHandle frame, int menuId) {
  TWinRecord* rec = FindRecord(frame);
  const TMenuResource* m = FindMenu(menuId);
  if (rec == nullptr || rec->parent != 0 || m == nullptr || rec->top == nullptr) return 0;
  if (rec->menuBar != nullptr) delete rec->menuBar.data();
  auto* bar = new QMenuBar(rec->top);
  std::vector<QMenu*> menus;
  Build(nullptr, bar, m->rows, 0, frame, true, &menus);
  for (QMenu* menu : menus) {
    // States are asked for each time the menu is about to show, so the owner does not have to push
    // every change to the menu.
    QObject::connect(menu, &QMenu::aboutToShow, [menu, frame] { Refresh(menu->actions(), frame); });
    QObject::connect(menu, &QMenu::aboutToHide, [frame] { PostMsg(frame, MsgExitMenuLoop); });
    // While an item is highlighted the frame is told which.
    QObject::connect(menu, &QMenu::hovered, [frame](QAction* a) {
      // Separators and submenu titles have no command, so they are reported as 0.
      const int id = a->isSeparator() || a->menu() != nullptr ? 0 : a->data().toInt();
      SendMsg(frame, MsgMenuSelect, static_cast<std::uint64_t>(id), 0);
    });
    menu->installEventFilter(new TGreyedItemHover(menu, frame));
  }
  if (auto* lay = qobject_cast<QVBoxLayout*>(rec->top->layout())) {
    lay->setMenuBar(bar);
    // The client area shrinks now, so that a layout computed from it right after holds.
    lay->activate();
  }
  rec->menuBar = bar;
  rec->menuId = menuId;
  return 1;
}

int SetWindowAccelerators(TWinHandle frame, int accelId) {
  TWinRecord* rec = FindRecord(frame);
  if (rec == nullptr || FindAccelerators(accelId) == nullptr) return 0;
  rec->accelId = accelId;
  return 1;
}

// The walk cannot stop early, so the null test on found keeps the first match. The action belongs
// to its menu: do not hold the pointer across SetWindowMenu or SetMenuCommandList, which delete
// actions.
static QAction* FindAction(TWinHandle frame, int commandId) {
  TWinRecord* rec = FindRecord(frame);
  if (rec == nullptr || rec->menuBar == nullptr) return nullptr;
  QAction* found = nullptr;
  ForEachAction(rec->menuBar, [&](QAction* a) {
    if (found == nullptr && !a->isSeparator() && a->data().toInt() == commandId) found = a;
  });
  return found;
}

// This holds until the next Refresh of the item: if the frame then handles MsgInitMenu, its answer
// replaces the state set here.
void EnableMenuCommand(TWinHandle frame, int commandId, bool enable) {
  if (QAction* a = FindAction(frame, commandId)) a->setEnabled(enable);
}
void CheckMenuCommand(TWinHandle frame, int commandId, bool check) {
  if (QAction* a = FindAction(frame, commandId)) {
    a->setCheckable(true);
    a->setChecked(check);
  }
}
int IsMenuCommandEnabled(TWinHandle frame, int commandId) {
  QAction* a = FindAction(frame, commandId);
  if (a == nullptr) return 1;  // a command without a menu item (an accelerator only)
  Refresh(QList<QAction*>{a}, frame);
  return a->isEnabled() ? 1 : 0;
}
// Replaces the items with ids first to first + room - 1. With first 100 and room 4, six texts
// yield items 100 to 103 and the last two are dropped; no texts yield one item 100 showing
// emptyText. At least one item of the range must already be in a menu, since it marks the place,
// and that leftover item lets a later call find the run again.
int SetMenuCommandList(TWinHandle frame, int first, int room, std::span<const std::string> texts,
                       std::string_view emptyText) {
  TWinRecord* rec = FindRecord(frame);
  if (rec == nullptr || rec->menuBar == nullptr || room <= 0) return 0;
  // The menu that holds the run, and the run's items in their order.
  QMenu* menu = nullptr;
  QList<QAction*> run;
  std::function<void(QWidget*)> walk = [&](QWidget* w) {
    for (QAction* a : w->actions()) {
      if (a->menu() != nullptr) {
        walk(a->menu());
        continue;
      }
      const int id = a->isSeparator() ? 0 : a->data().toInt();
      if (id < first || id >= first + room) continue;
      auto* owner = qobject_cast<QMenu*>(w);
      // The first menu found with an item of the range is the one changed; matching items directly
      // on the bar or in other menus are left alone.
      if (owner == nullptr || (menu != nullptr && owner != menu)) continue;
      menu = owner;
      run.push_back(a);
    }
  };
  walk(rec->menuBar);
  if (menu == nullptr || run.isEmpty()) return 0;
  auto place = [&](int id, const QString& text, QAction* before) {
    auto* a = new QAction(text, menu);
    a->setData(id);
    QObject::connect(a, &QAction::triggered, [frame, id] { PostChosenCommand(frame, id); });
    menu->insertAction(before, a);
  };
  // New items go in front of the first old one, and the old ones are deleted only afterwards,
  // because the insertion point must stay alive until the last insert.
  QAction* before = run.front();
  const int count = std::min(static_cast<int>(texts.size()), room);
  for (int i = 0; i < count; ++i)
    place(first + i, QString::fromStdString(texts[static_cast<std::size_t>(i)]), before);
  if (count == 0) place(first, QString::fromUtf8(emptyText.data(), static_cast<int>(emptyText.size())), before);
  for (QAction* old : run) {
    menu->removeAction(old);
    // removeAction only takes the action out of the menu and does not free it.
    delete old;
  }
  return count == 0 ? 1 : count;
}

// Chooses an item from code as the user would: the owner is asked for its state first, and a
// greyed or absent item gives 0. The command is posted, so 1 means it was queued, not that it was
// carried out.
int ChooseMenuCommand(TWinHandle frame, int commandId) {
  QAction* a = FindAction(frame, commandId);
  if (a == nullptr) return 0;
  Refresh(QList<QAction*>{a}, frame);
  if (!a->isEnabled()) return 0;
  PostMsg(frame, MsgCommand, static_cast<std::uint64_t>(commandId), 0);
  return 1;
}

// The chooser is not owned and must live until it is replaced; null brings back the real Qt popup.
TPopupChooser* SetPopupChooser(TPopupChooser* chooser) {
  TPopupChooser* old = g_chooser;
  g_chooser = chooser;
  return old;
}

// Returns the chosen command id, or 0 when the menu or submenu does not exist or nothing was
// chosen. A negative sub shows the whole menu; otherwise sub counts submenus only, so with item,
// popup, separator, popup, a sub of 1 means the last entry. No command is posted, leaving the
// caller to act on the id.
int TrackPopup(int menuId, int sub, TPointI screen, TWinHandle owner) {
  const TMenuResource* m = FindMenu(menuId);
  if (m == nullptr) return 0;
  StartPlatform();
  QMenu root;
  Build(&root, nullptr, m->rows, 0, owner, false, nullptr);
  QMenu* shown = &root;
  if (sub >= 0) {
    int k = 0;
    shown = nullptr;
    for (QAction* a : root.actions()) {
      if (a->menu() == nullptr) continue;
      if (k++ == sub) {
        shown = a->menu();
        break;
      }
    }
    if (shown == nullptr) return 0;
  }
  // These menus have no aboutToShow handler, so nested submenus must be brought up to date before
  // the popup opens.
  std::function<void(QMenu*)> refreshAll = [&](QMenu* menu) {
    Refresh(menu->actions(), owner);
    for (QAction* a : menu->actions())
      if (a->menu() != nullptr) refreshAll(a->menu());
  };
  refreshAll(shown);
  if (g_chooser != nullptr) {
    std::vector<TPopupItem> items;
    // The chooser gets one flat list, with the items of nested submenus in their menu order.
    ForEachAction(shown, [&](QAction* a) {
      if (a->isSeparator() || a->data().toInt() == 0) return;
      items.push_back(TPopupItem{a->data().toInt(), a->text().toStdString(), a->isEnabled(), a->isChecked()});
    });
    int id = g_chooser->Choose(items);
    // The answer counts only if it names a listed, enabled item, the same limit a user has in the
    // real popup.
    for (const TPopupItem& it : items)
      if (it.id == id && it.enabled) return id;
    return 0;
  }
  // exec waits until the popup closes and gives null when it is dismissed. The id is read here
  // because the actions die with root on return.
  QAction* chosen = shown->exec(QPoint(screen.x, screen.y));
  return chosen != nullptr ? chosen->data().toInt() : 0;
}

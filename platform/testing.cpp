/*
 * Drives the program's windows, menus and dialogs from test code as a user's input would. The
 * Inject functions for mouse, pen and keys build one Qt event and send it straight to the widget
 * behind a window handle, so its handler has run when the call returns; the AsUser functions go
 * through QTest, some after opening real menus. Menu functions walk the frame's menu bar by
 * command id, and dialog functions look up the visible dialog anew at each call, so no pointer is
 * kept between calls. A missing target gives 0, an empty result or no action. Like other widget
 * code, all of it belongs on the GUI thread.
 */
#include "platform/testing.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointingDevice>
#include <QScreen>
#include <QTabletEvent>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include "platform/messages.h"
#include "platform/qt_bridge.h"

// The bits are tested one by one, so Shift and Ctrl together give both modifiers; other bits of
// the word are ignored.
static Qt::KeyboardModifiers Mods(std::uint32_t s) {
  Qt::KeyboardModifiers m;
  if (s & KeyStateShift) m |= Qt::ShiftModifier;
  if (s & KeyStateCtrl) m |= Qt::ControlModifier;
  if (s & KeyStateAlt) m |= Qt::AltModifier;
  return m;
}

// Sends a single event at a position in the widget's own coordinates. A click takes two calls, a
// press and a release. A button letter other than 'R' or 'M' counts as the left one.
void InjectMouse(TWinHandle win, TInjectKind kind, char button, TPointI client, std::uint32_t keyState) {
  QWidget* w = QtWidgetOf(win);
  if (w == nullptr) return;
  // A leave event carries neither position nor button, so it is sent before any of the mouse event
  // is worked out.
  if (kind == InjectLeave) {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(w, &leave);
    return;
  }
  Qt::MouseButton b = button == 'R' ? Qt::RightButton : button == 'M' ? Qt::MiddleButton : Qt::LeftButton;
  QEvent::Type t = kind == InjectPress         ? QEvent::MouseButtonPress
                   : kind == InjectRelease     ? QEvent::MouseButtonRelease
                   : kind == InjectDoubleClick ? QEvent::MouseButtonDblClick
                                               : QEvent::MouseMove;
  // Qt's held buttons are the state after the event: a press includes its own button, a release no
  // longer does. That is also what tells a drag from a move: both are MouseMove, but only the drag
  // has the button held.
  Qt::MouseButtons held = (kind == InjectRelease || kind == InjectMove) ? Qt::NoButton : Qt::MouseButtons(b);
  const bool move = kind == InjectMove || kind == InjectDrag;
  QPointF local(client.x, client.y);
  QPointF global = w->mapToGlobal(local.toPoint());
  // No button changes during a move, so the changed button is none even for a drag.
  QMouseEvent e(t, local, global, move ? Qt::NoButton : b, held, Mods(keyState));
  QCoreApplication::sendEvent(w, &e);
}

// The position is a fraction of the whole desktop, not of the window. On a desktop of 1920 by 1080
// at 0,0, across 0.25 and down 0.5 give the global point 480,540. TakeTabletEvent divides by its
// area again: with the same area and an x extent of 20000 the packet's x is 5000. Its y counts
// upwards, so down 0 is the tablet's upper edge.
void InjectTablet(TWinHandle win, TInjectKind kind, char button, double across, double down) {
  QWidget* w = QtWidgetOf(win);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (w == nullptr || screen == nullptr) return;
  // Static because the event only points to its device; each call thus comes from the same pen.
  // The last two numbers are its touch points and its buttons.
  static QPointingDevice pen(QStringLiteral("Test tablet pen"), 0x7AB1, QInputDevice::DeviceType::Stylus,
                             QPointingDevice::PointerType::Pen,
                             QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
  const QRect area = screen->virtualGeometry();
  const QPointF global(area.x() + across * area.width(), area.y() + down * area.height());
  const QPointF local = w->mapFromGlobal(global);
  Qt::MouseButton b = button == 'R' ? Qt::RightButton : button == 'M' ? Qt::MiddleButton : Qt::LeftButton;
  const QEvent::Type t = kind == InjectPress ? QEvent::TabletPress
                         : kind == InjectRelease ? QEvent::TabletRelease
                                                 : QEvent::TabletMove;
  // TakeTabletEvent reads the changed button only for a press or release. A press with 'R' becomes
  // the button word 2 << 16 | 2, which is 131074.
  const Qt::MouseButton changed = kind == InjectMove ? Qt::NoButton : b;
  const Qt::MouseButtons held = kind == InjectPress ? Qt::MouseButtons(b) : Qt::NoButton;
  QTabletEvent e(t, &pen, local, global, kind == InjectPress ? 0.5 : 0.0, 0, 0, 0, 0, 0, Qt::NoModifier, changed,
                 held);
  QCoreApplication::sendEvent(w, &e);
}

// The Qt key and text of a key code; false for a key the injection does not know.
static bool QtKeyOf(std::uint32_t key, std::uint32_t keyState, int& qk, QString& text) {
  // Digits, letters and function keys are mapped by their distance from the first of the run,
  // which needs unbroken runs on both sides. Shift does not alter a digit's text.
  if (key >= Key0 && key <= Key9) {
    qk = Qt::Key_0 + static_cast<int>(key - Key0);
    text = QChar(static_cast<char16_t>(key));
  } else if (key >= KeyA && key <= KeyZ) {
    qk = Qt::Key_A + static_cast<int>(key - KeyA);
    // The letter's code is used as its upper-case character: 65 gives "A" with Shift, and 65 + 32
    // = 97, "a", without.
    text = QChar(static_cast<char16_t>((keyState & KeyStateShift) ? key : key + 32));
  } else if (key >= KeyF1 && key <= KeyF12) {
    qk = Qt::Key_F1 + static_cast<int>(key - KeyF1);
  } else {
    switch (key) {
      case KeyEscape: qk = Qt::Key_Escape; break;
      case KeyReturn: qk = Qt::Key_Return; break;
      case KeySpace: qk = Qt::Key_Space; text = QStringLiteral(" "); break;
      case KeyTab: qk = Qt::Key_Tab; break;
      case KeyLeft: qk = Qt::Key_Left; break;
      case KeyRight: qk = Qt::Key_Right; break;
      case KeyUp: qk = Qt::Key_Up; break;
      case KeyDown: qk = Qt::Key_Down; break;
      case KeyHome: qk = Qt::Key_Home; break;
      case KeyInsert: qk = Qt::Key_Insert; break;
      case KeyDelete: qk = Qt::Key_Delete; break;
      case KeyAlt: qk = Qt::Key_Alt; break;
      default: return false;
    }
  }
  return true;
}

// Sends one half of a key stroke to the widget itself, whether or not it has the focus. Modifiers
// exist only as flags in the event; no press of Shift or Ctrl comes before it.
void InjectKey(TWinHandle win, std::uint32_t key, std::uint32_t keyState, bool down) {
  QWidget* w = QtWidgetOf(win);
  int qk = 0;
  QString text;
  if (w == nullptr || !QtKeyOf(key, keyState, qk, text)) return;
  QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, qk, Mods(keyState), text);
  QCoreApplication::sendEvent(w, &e);
}

// Sends press and release in one call, where InjectMouse needs one call for each.
void ClickAsUser(TWinHandle win, char button, TPointI client, std::uint32_t keyState) {
  QWidget* w = QtWidgetOf(win);
  if (w == nullptr) return;
  const Qt::MouseButton b = button == 'R' ? Qt::RightButton : button == 'M' ? Qt::MiddleButton : Qt::LeftButton;
  QTest::mouseClick(w, b, Mods(keyState), QPoint(client.x, client.y));
}

// The handle only selects the top-level window. The key enters at that window, so Qt tries
// shortcuts and then picks the focus widget, which may be another than win. The result 1 says the
// key was sent, not that something handled it.
int TypeKeyAsUser(TWinHandle win, std::uint32_t key, std::uint32_t keyState) {
  QWidget* w = QtWidgetOf(win);
  int qk = 0;
  QString text;
  if (w == nullptr || !QtKeyOf(key, keyState, qk, text)) return 0;
  QWindow* top = w->window()->windowHandle();
  // A widget has no window handle until its native window has been created.
  if (top == nullptr) return 0;
  QTest::keyClick(top, static_cast<Qt::Key>(qk), Mods(keyState));
  return 1;
}

// A closed dialog can stay in Qt's list until it is destroyed, hence the test for visibility.
// While a dialog runs modally its opener is blocked, so calls that use this must come from within
// the event loop, for example from a timer.
static QDialog* TopDialog() {
  QDialog* top = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d != nullptr && d->isVisible()) top = d;
  return top;
}

// A key press and release on the widget, which may go while it handles the press.
static int PressKeyOn(QWidget* focus, std::uint32_t key, std::uint32_t keyState) {
  int qk = 0;
  QString text;
  if (focus == nullptr || !QtKeyOf(key, keyState, qk, text)) return 0;
  QPointer<QWidget> target(focus);
  QKeyEvent press(QEvent::KeyPress, qk, Mods(keyState), text);
  QCoreApplication::sendEvent(target, &press);
  // The pointer turns null when the press destroyed the widget, as a key that closes a dialog may
  // do. The press was delivered, so this still counts as done.
  if (target.isNull()) return 1;
  QKeyEvent release(QEvent::KeyRelease, qk, Mods(keyState), text);
  QCoreApplication::sendEvent(target, &release);
  return 1;
}

// A dialog remembers its focus widget even while its window is inactive. When no child has had the
// focus this is null, and PressKeyOn answers 0.
int PressKeyInTopDialog(std::uint32_t key, std::uint32_t keyState) {
  QDialog* top = TopDialog();
  return top != nullptr ? PressKeyOn(top->focusWidget(), key, keyState) : 0;
}

int PressKeyInFocus(std::uint32_t key, std::uint32_t keyState) {
  // An open popup takes the keyboard while the focus widget can remain the one behind it, so the
  // popup is asked first.
  QWidget* target = QApplication::activePopupWidget();
  if (target == nullptr) target = QApplication::focusWidget();
  return PressKeyOn(target, key, keyState);
}

TShownControl TopDialogControl(int id) {
  QDialog* top = TopDialog();
  // A control is found by its object name, the id in decimal digits: id 1001 looks for "1001".
  QWidget* w = top != nullptr ? top->findChild<QWidget*>(QString::number(id)) : nullptr;
  if (w == nullptr) return {};
  // The weight is folded to two values: whatever Qt counts as bold reads 700, the rest 400. The
  // pixel size is -1 for a font set in points.
  return {true, w->font().bold() ? 700 : 400, w->font().pixelSize(), w->layoutDirection() == Qt::RightToLeft};
}

int GrabTopDialogPng(std::string_view path) {
  QDialog* top = TopDialog();
  if (top == nullptr) return 0;
  // The dialog is rendered from its widgets, not copied from the screen, so windows covering it do
  // not show. The format is PNG whatever the path's extension.
  return top->grab().save(QString::fromUtf8(path.data(), static_cast<int>(path.size())), "PNG") ? 1 : 0;
}

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <functional>
#include <vector>

// Searches depth first without opening a menu; the first match wins. An entry with a submenu is
// only descended into, never matched. Entries without data read as 0, so a command id should not
// be 0.
static QAction* MenuBarAction(TWinHandle frame, int commandId) {
  TWinRecord* rec = FindRecord(frame);
  if (rec == nullptr || rec->menuBar == nullptr) return nullptr;
  QAction* found = nullptr;
  std::function<void(QWidget*)> walk = [&](QWidget* w) {
    for (QAction* a : w->actions()) {
      if (a->menu() != nullptr) walk(a->menu());
      else if (found == nullptr && a->data().toInt() == commandId) found = a;
    }
  };
  walk(rec->menuBar);
  return found;
}

int TriggerMenuItem(TWinHandle frame, int commandId) {
  QAction* found = MenuBarAction(frame, commandId);
  // Qt ignores a trigger on a disabled action without a word; the test here lets the caller see it
  // as 0.
  if (found == nullptr || !found->isEnabled()) return 0;
  found->trigger();
  return 1;
}

int HoverMenuItem(TWinHandle frame, int commandId) {
  QAction* found = MenuBarAction(frame, commandId);
  if (found == nullptr) return 0;
  // There is no test for enabled here, unlike TriggerMenuItem: a disabled item can be hovered too.
  found->hover();
  return 1;
}

// Opens the menus from the menu bar down to a command's item, as clicks on their titles do,
// and moves the mouse onto the item; the open menu that shows the item, or null.
static QMenu* OpenMenusDownTo(TWinHandle frame, int commandId, QAction*& item) {
  TWinRecord* rec = FindRecord(frame);
  if (rec == nullptr || rec->menuBar == nullptr) return nullptr;
  // The titles from the menu bar down to the item.
  std::vector<QAction*> path;
  // Each entry is pushed before it is tried and popped when it leads nowhere, so on success the
  // path holds just the chain of titles and the item, such as File, Recent, item.
  std::function<bool(QWidget*)> walk = [&](QWidget* w) {
    for (QAction* a : w->actions()) {
      path.push_back(a);
      if (a->menu() != nullptr ? walk(a->menu()) : a->data().toInt() == commandId) return true;
      path.pop_back();
    }
    return false;
  };
  // A command lying directly on the menu bar gives a path of one entry and has no menu to open.
  if (!walk(rec->menuBar) || path.size() < 2) return nullptr;
  rec->menuBar->setActiveAction(path.front());
  // Events are handled after each step so that the menu is really shown before the next one is
  // tested.
  QCoreApplication::processEvents();
  QMenu* menu = path.front()->menu();
  // Opens the submenus between title and item. A path of three entries runs this once, for the
  // middle one; a path of two skips it.
  for (std::size_t i = 1; i + 1 < path.size(); ++i) {
    // A menu that did not open ends the attempt. Those opened before stay open until CloseMenus.
    if (menu == nullptr || !menu->isVisible()) return nullptr;
    menu->setActiveAction(path[i]);
    QCoreApplication::processEvents();
    menu = path[i]->menu();
  }
  if (menu == nullptr || !menu->isVisible()) return nullptr;
  item = path.back();
  // Two moves: a menu takes the mouse only once it has moved some way inside it.
  const QPoint at = menu->actionGeometry(item).center();
  for (QPoint p : {at + QPoint(0, -2), at}) {
    QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(menu->mapToGlobal(p)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(menu, &move);
    QCoreApplication::processEvents();
  }
  return menu;
}

int MoveMouseOntoMenuItem(TWinHandle frame, int commandId) {
  QAction* item = nullptr;
  return OpenMenusDownTo(frame, commandId, item) != nullptr ? 1 : 0;
}

int ChooseMenuItemAsUser(TWinHandle frame, int commandId, std::uint32_t keyState, bool byKey) {
  QAction* item = nullptr;
  QMenu* menu = OpenMenusDownTo(frame, commandId, item);
  if (menu == nullptr) return 0;
  if (byKey) {
    // Return acts on the highlighted entry, so without this test another command could run when
    // the mouse moves did not highlight the item.
    if (menu->activeAction() != item) return 0;
    QTest::keyClick(menu, Qt::Key_Return, Mods(keyState));
  } else {
    QTest::mouseClick(menu, Qt::LeftButton, Mods(keyState), menu->actionGeometry(item).center());
  }
  QCoreApplication::processEvents();
  return 1;
}

void CloseMenus(TWinHandle frame) {
  TWinRecord* rec = FindRecord(frame);
  if (rec == nullptr || rec->menuBar == nullptr) return;
  std::function<void(QWidget*)> hide = [&](QWidget* w) {
    for (QAction* a : w->actions())
      if (QMenu* sub = a->menu()) {
        // Submenus are hidden before the menu that holds them.
        hide(sub);
        sub->hide();
      }
  };
  hide(rec->menuBar);
  QCoreApplication::processEvents();
}

int OpenMenuBarMenu(TWinHandle frame, int index) {
  TWinRecord* rec = FindRecord(frame);
  if (rec == nullptr || rec->menuBar == nullptr) return 0;
  const QList<QAction*> titles = rec->menuBar->actions();
  // The index counts the entries of the bar from 0, including those without a menu, which are
  // refused.
  if (index < 0 || index >= titles.size() || titles[index]->menu() == nullptr) return 0;
  rec->menuBar->setActiveAction(titles[index]);
  QCoreApplication::processEvents();
  return titles[index]->menu()->isVisible() ? 1 : 0;
}

void InjectRestore(TWinHandle frame) {
  TWinRecord* rec = FindRecord(frame);
  // Only a top-level frame is restored; showNormal ends the minimised as well as the maximised
  // state.
  if (rec == nullptr || rec->parent != 0 || rec->top == nullptr) return;
  rec->top->showNormal();
}

#include <QAbstractButton>
#include <QCheckBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QCoreApplication>
#include <QThread>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QTreeView>

// Looks for file dialogs alone, so another kind of dialog open at the same time is not picked, as
// TopDialog might.
static QFileDialog* TopFileDialog() {
  QFileDialog* top = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QFileDialog*>(w); d != nullptr && d->isVisible()) top = d;
  return top;
}

int SelectInTopFileDialog(std::string_view path) {
  QFileDialog* fd = TopFileDialog();
  if (fd == nullptr) return 0;
  // What the dialog reports when the user moves to an entry of its list.
  Q_EMIT fd->currentChanged(QString::fromUtf8(path.data(), static_cast<int>(path.size())));
  return 1;
}

int ClickTopFileDialogCheck(std::string_view text) {
  QFileDialog* fd = TopFileDialog();
  if (fd == nullptr) return 0;
  const QString want = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
  for (QCheckBox* cb : fd->findChildren<QCheckBox*>()) {
    // The text must match exactly, including an '&' that marks a shortcut letter.
    if (cb->text() != want || !cb->isVisible()) continue;
    // A click toggles, so a second call puts the check back.
    cb->click();
    return 1;
  }
  return 0;
}

int CancelTopFileDialog() {
  QFileDialog* fd = TopFileDialog();
  if (fd == nullptr) return 0;
  fd->reject();
  return 1;
}

std::vector<std::string> TopFileDialogTexts() {
  std::vector<std::string> out;
  QFileDialog* fd = TopFileDialog();
  if (fd == nullptr) return out;
  // Check boxes are buttons too, so their texts are included. The order is that of the child
  // objects, not of the screen.
  for (QWidget* w : fd->findChildren<QWidget*>()) {
    if (!w->isVisible()) continue;
    if (auto* l = qobject_cast<QLabel*>(w); l != nullptr && !l->text().isEmpty()) out.push_back(l->text().toStdString());
    if (auto* b = qobject_cast<QAbstractButton*>(w); b != nullptr && !b->text().isEmpty())
      out.push_back(b->text().toStdString());
  }
  return out;
}

// The detail view of the topmost file dialog once its folder is listed, or null.
static QTreeView* ListedFileView() {
  QFileDialog* fd = TopFileDialog();
  if (fd == nullptr) return nullptr;
  // This is the object name inside Qt's own file dialog; without such a child the result is null.
  auto* tree = fd->findChild<QTreeView*>(QStringLiteral("treeView"));
  if (tree == nullptr || tree->model() == nullptr) return nullptr;
  // The folder is listed by a worker and its rows arrive through queued events: handle
  // events until the listing shows (a bound only for a folder that never lists).
  QElapsedTimer waited;
  waited.start();
  // An empty folder has no rows either, so it waits out the full 20 seconds and then still gives
  // the view.
  while (tree->model()->rowCount(tree->rootIndex()) == 0 && waited.elapsed() < 20000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The pause leaves the worker time to list instead of spinning on an empty event queue.
    QThread::msleep(2);
  }
  QCoreApplication::processEvents();
  return tree;
}

std::vector<std::vector<std::string>> TopFileDialogRows() {
  std::vector<std::vector<std::string>> rows;
  QTreeView* tree = ListedFileView();
  if (tree == nullptr) return rows;
  // The view's own model is read, so rows come in the order the dialog shows them.
  const QAbstractItemModel* model = tree->model();
  for (int r = 0; r < model->rowCount(tree->rootIndex()); ++r) {
    std::vector<std::string> cells;
    for (int c = 0; c < model->columnCount(tree->rootIndex()); ++c)
      cells.push_back(model->index(r, c, tree->rootIndex()).data(Qt::DisplayRole).toString().toStdString());
    rows.push_back(std::move(cells));
  }
  return rows;
}

std::vector<TSizeI> TopFileDialogColumns() {
  std::vector<TSizeI> columns;
  QTreeView* tree = ListedFileView();
  if (tree == nullptr) return columns;
  // Column hints are measured on laid-out rows, so a pending layout is carried out first.
  tree->doItemsLayout();
  // Each pair is the column's present width and the width its contents ask for: 100 and 140 mean
  // that text is cut off. The cast is needed because QTreeView makes sizeHintForColumn protected
  // while its base class has it public.
  for (int c = 0; c < tree->header()->count(); ++c)
    columns.push_back(TSizeI{tree->header()->sectionSize(c), static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(c)});
  return columns;
}

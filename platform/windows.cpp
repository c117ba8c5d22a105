// Windows on Qt widgets. Every window has a client widget that shows the window's backing
// image; a top-level window's client sits in a container with the menu bar. Qt input of
// the client widgets is translated into the program's messages and queued.
#include "platform/windows.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QIcon>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTabletEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <map>
#include <unordered_map>

#include "platform/qt_bridge.h"
#include "platform/resources.h"
#include "platform/system.h"

namespace {

// A window's life runs from RegisterWindowClass through TWindow::Create, which enters a record
// into g_records, to Destroy, which takes it out. In between, functions find the record by handle
// and do nothing or return a default once it is gone. Qt input and timers are queued with PostMsg
// or PostRecord, while creation, destruction, enabling, capture and focus calls use SendMsg.
// Capture, focus, cursor, clip and Caps Lock are state of the whole program, shared by the input
// translation and the calls that set them.
std::map<std::string, TWindowClass, std::less<>> g_classes;
// Holds the records by unique_ptr, so a pointer from FindRecord stays good while other windows
// come and go, and dies with its own entry. Look the record up again after a SendMsg, since the
// handler may have destroyed the window.
std::unordered_map<TWinHandle, std::unique_ptr<TWinRecord>> g_records;
// Starts at 1 because 0 stands for no window. Handles are only counted up, so a stale one finds no
// record instead of a newer window's.
TWinHandle g_nextHandle = 1;
TWinHandle g_capture = 0;
TWinHandle g_focus = 0;
int g_cursorId = 0;
TPointI g_cursorPos;
// A rectangle without width or height means no limit, see Clamped.
TRectI g_clip;
// Qt's modifier flags carry no Caps Lock state, so Key flips this on a press and KeyStateOf
// reports it.
bool g_capsLock = false;

// Makes the wparam of mouse messages. Alt and Caps Lock have no bit here; handlers find them in
// keyState.
std::uint64_t MouseFlags(std::uint32_t keyState) {
  std::uint64_t f = 0;
  if (keyState & KeyStateLeft) f |= MouseKeyLeft;
  if (keyState & KeyStateRight) f |= MouseKeyRight;
  if (keyState & KeyStateShift) f |= MouseKeyShift;
  if (keyState & KeyStateCtrl) f |= MouseKeyCtrl;
  if (keyState & KeyStateMiddle) f |= MouseKeyMiddle;
  return f;
}

// Right and bottom lie outside the clip: with left 0 and right 100, an x of 120 becomes 99. The
// size test also keeps std::clamp from getting a lower bound above the upper one.
TPointI Clamped(TPointI p) {
  if (g_clip.Width() > 0 && g_clip.Height() > 0) {
    p.x = std::clamp(p.x, g_clip.left, g_clip.right - 1);
    p.y = std::clamp(p.y, g_clip.top, g_clip.bottom - 1);
  }
  return p;
}

// Ranges are mapped by offset (Key_C is Key_A + 2, so KeyA + 2), the rest by table. The operator
// signs get the numeric pad's codes here, and Key replaces them for the main keyboard. 0 means the
// key has no code, and Key then posts no key message for it.
std::uint32_t TranslateKey(int key) {
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return Key0 + static_cast<std::uint32_t>(key - Qt::Key_0);
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return KeyA + static_cast<std::uint32_t>(key - Qt::Key_A);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return KeyF1 + static_cast<std::uint32_t>(key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace: return KeyBack;
    case Qt::Key_Tab: case Qt::Key_Backtab: return KeyTab;
    case Qt::Key_Return: case Qt::Key_Enter: return KeyReturn;
    case Qt::Key_Shift: return KeyShift;
    case Qt::Key_Control: return KeyControl;
    case Qt::Key_Alt: return KeyAlt;
    case Qt::Key_Pause: return KeyPause;
    case Qt::Key_CapsLock: return KeyCapital;
    case Qt::Key_Escape: return KeyEscape;
    case Qt::Key_Space: return KeySpace;
    case Qt::Key_PageUp: return KeyPrior;
    case Qt::Key_PageDown: return KeyNext;
    case Qt::Key_End: return KeyEnd;
    case Qt::Key_Home: return KeyHome;
    case Qt::Key_Left: return KeyLeft;
    case Qt::Key_Up: return KeyUp;
    case Qt::Key_Right: return KeyRight;
    case Qt::Key_Down: return KeyDown;
    case Qt::Key_Insert: return KeyInsert;
    case Qt::Key_Delete: return KeyDelete;
    case Qt::Key_Asterisk: return KeyMultiply;
    case Qt::Key_Plus: return KeyAdd;
    case Qt::Key_Minus: return KeySubtract;
    case Qt::Key_Period: return KeyDecimal;
    case Qt::Key_Slash: return KeyDivide;
    default: return 0;
  }
}

// The program's own image for an id wins over Qt's busy and forbidden shapes. An unknown id or an
// image that fails to load gives the arrow, and that result is cached too, so it is not tried
// again. Needs a running Qt application because of QPixmap.
QCursor CursorFor(int id) {
  static std::map<int, QCursor> cache;
  if (auto it = cache.find(id); it != cache.end()) return it->second;
  QCursor c(Qt::ArrowCursor);
  if (const TImageResource* res = FindCursor(id)) {
    QPixmap pm(QString::fromUtf8(res->path));
    if (!pm.isNull()) c = QCursor(pm, res->hotX, res->hotY);
  } else if (id == kBusyCursorId) {
    c = QCursor(Qt::WaitCursor);
  } else if (id == kNotAllowedCursorId) {
    c = QCursor(Qt::ForbiddenCursor);
  }
  cache.emplace(id, c);
  return c;
}

}  // namespace

std::uint32_t KeyStateOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
  std::uint32_t s = 0;
  if (mods & Qt::ShiftModifier) s |= KeyStateShift;
  if (mods & Qt::ControlModifier) s |= KeyStateCtrl;
  if (mods & Qt::AltModifier) s |= KeyStateAlt;
  if (g_capsLock) s |= KeyStateCapsLock;
  if (buttons & Qt::LeftButton) s |= KeyStateLeft;
  if (buttons & Qt::RightButton) s |= KeyStateRight;
  if (buttons & Qt::MiddleButton) s |= KeyStateMiddle;
  return s;
}

// The widget that shows a window's backing image and turns its input into messages.
class TClientWidget : public QWidget {
 public:
  TClientWidget(TWinHandle h, QWidget* parent) : QWidget(parent), handle_(h) {
    // paintEvent covers the whole widget with the backing image, so Qt need not erase the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking Qt reports moves only while a button is held.
    setMouseTracking(true);
    setTabletTracking(true);   // the tablet cursor reports where it hovers, as the mouse does
  }
  TWinHandle handle_;

 protected:
  // Only copies the backing image to the screen; the program's drawing goes into that image
  // beforehand. The record can be missing because Destroy erases it before it deletes the widget.
  void paintEvent(QPaintEvent*) override {
    TWinRecord* rec = FindRecord(handle_);
    if (rec == nullptr) return;
    EnsureBacking(*rec);
    QPainter p(this);
    p.drawImage(0, 0, rec->backing);
  }
  void resizeEvent(QResizeEvent*) override {
    TWinRecord* rec = FindRecord(handle_);
    if (rec == nullptr) return;
    EnsureBacking(*rec);
    if (rec->isStatusBar) RefreshStatusBar(*rec);
    // The height goes into the upper bits and the width into the lower 16: 800 x 600 gives (600 <<
    // 16) | 800 = 39322400.
    PostMsg(handle_, MsgSize, 0, (static_cast<std::int64_t>(height()) << 16) | width());
    InvalidateWin(handle_);
  }
  // Refusing the focus change makes Qt deliver Tab and Shift+Tab to keyPressEvent as ordinary
  // keys.
  bool focusNextPrevChild(bool) override { return false; }
  // Goes through screen coordinates because the message may belong to another window: while a
  // window has the capture it gets the event, with the position in its own client area. If its
  // client starts at screen (100, 100), a pointer at (90, 130) gives (-10, 30), so handlers must
  // accept positions outside the client.
  void Mouse(QMouseEvent* e, std::uint32_t id) {
    TMsg m;
    m.id = id;
    m.keyState = KeyStateOf(e->modifiers(), e->buttons());
    QPoint g = e->globalPosition().toPoint();
    m.screen = Clamped(TPointI{g.x(), g.y()});
    g_cursorPos = m.screen;
    TWinHandle target = g_capture != 0 ? g_capture : handle_;
    m.win = target;
    m.pos = ScreenToClient(target, m.screen);
    m.wparam = MouseFlags(m.keyState);
    m.time = TickCount();
    PostRecord(m);
  }
  // Returns 0 for buttons without a message, such as the side buttons; the callers then post
  // nothing.
  static std::uint32_t Press(Qt::MouseButton b, bool dbl) {
    switch (b) {
      case Qt::LeftButton: return dbl ? MsgLButtonDblClk : MsgLButtonDown;
      case Qt::RightButton: return dbl ? MsgRButtonDblClk : MsgRButtonDown;
      case Qt::MiddleButton: return dbl ? MsgMButtonDblClk : MsgMButtonDown;
      default: return 0;
    }
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (std::uint32_t id = Press(e->button(), false)) Mouse(e, id);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    TWinRecord* rec = FindRecord(handle_);
    // Qt sends the double click in place of the second press. A class without ClassDoubleClicks
    // gets a plain button-down instead, so that fast clicks are not lost to it.
    bool dbl = rec != nullptr && (rec->cls.traits & ClassDoubleClicks) != 0;
    if (std::uint32_t id = Press(e->button(), dbl)) Mouse(e, id);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    std::uint32_t id = e->button() == Qt::LeftButton    ? MsgLButtonUp
                       : e->button() == Qt::RightButton ? MsgRButtonUp
                       : e->button() == Qt::MiddleButton ? static_cast<std::uint32_t>(MsgMButtonUp)
                                                        : 0u;
    if (id != 0) Mouse(e, id);
  }
  void mouseMoveEvent(QMouseEvent* e) override { Mouse(e, MsgMouseMove); }
  // Goes to the widget the pointer left, even while another window has the capture.
  void leaveEvent(QEvent*) override {
    TMsg m;
    m.win = handle_;
    m.id = MsgMouseLeave;
    m.time = TickCount();
    PostRecord(m);
  }
  void tabletEvent(QTabletEvent* e) override {
    if (TakeTabletEvent(handle_, e)) e->accept();
    else e->ignore();
  }
  // Unlike Mouse, the wheel ignores the capture, does not clamp to the clip and leaves g_cursorPos
  // alone. The lparam is Qt's vertical angle in eighths of a degree, 120 for the usual notch,
  // positive when turned away from the user.
  void wheelEvent(QWheelEvent* e) override {
    TMsg m;
    m.win = handle_;
    m.id = MsgMouseWheel;
    m.keyState = KeyStateOf(e->modifiers(), e->buttons());
    QPoint g = e->globalPosition().toPoint();
    m.screen = TPointI{g.x(), g.y()};
    m.pos = ScreenToClient(handle_, m.screen);
    m.wparam = MouseFlags(m.keyState);
    m.lparam = e->angleDelta().y();
    m.time = TickCount();
    PostRecord(m);
  }
  // One press can queue two messages: the key message, if the key has a code, then MsgChar, if it
  // yields a printable character. Caps Lock is handled before the dialog test can return.
  void Key(QKeyEvent* e, bool down) {
    if (e->key() == Qt::Key_CapsLock && down) g_capsLock = !g_capsLock;
    // In a dialog Enter and Esc are the dialog's (its default button, its cancel), also
    // while one of its custom controls has the focus.
    const bool dialogKey = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape;
    if (dialogKey && qobject_cast<QDialog*>(window()) != nullptr) {
      // An ignored key event passes on to the parent widget, and so reaches the dialog.
      e->ignore();
      return;
    }
    std::uint32_t key = TranslateKey(e->key());
    if (e->modifiers() & Qt::KeypadModifier) {
      // The numeric keypad has codes of its own.
      if (e->key() >= Qt::Key_0 && e->key() <= Qt::Key_9) key = KeyNumpad0 + static_cast<std::uint32_t>(e->key() - Qt::Key_0);
    } else {
      // The main keyboard's signs get codes apart from the pad's: TranslateKey made Key_Minus
      // KeySubtract, and here it becomes 0xBD. Plus and equals share one code. An asterisk off the
      // pad has no key code, so only its MsgChar goes out.
      switch (e->key()) {
        case Qt::Key_Plus: case Qt::Key_Equal: key = 0xBB; break;
        case Qt::Key_Comma: key = 0xBC; break;
        case Qt::Key_Minus: key = 0xBD; break;
        case Qt::Key_Period: key = 0xBE; break;
        case Qt::Key_Slash: key = 0xBF; break;
        case Qt::Key_Asterisk: key = 0; break;
        default: break;
      }
    }
    TMsg m;
    m.win = handle_;
    m.keyState = KeyStateOf(e->modifiers(), QGuiApplication::mouseButtons());
    // Qt reports Shift+Tab as Backtab, which TranslateKey turns into KeyTab; the shift bit is what
    // still tells the two apart.
    if (e->key() == Qt::Key_Backtab) m.keyState |= KeyStateShift;
    // The Alt key's own press and release count as Alt events whatever the modifiers say at that
    // moment.
    bool alt = (m.keyState & KeyStateAlt) != 0 || e->key() == Qt::Key_Alt;
    m.screen = g_cursorPos;
    m.time = TickCount();
    if (key != 0) {
      m.id = down ? (alt ? MsgSysKeyDown : MsgKeyDown) : (alt ? MsgSysKeyUp : MsgKeyUp);
      m.wparam = key;
      // 1 for a first press or a release, 2 for a repeat while the key is held down.
      m.lparam = e->isAutoRepeat() ? 2 : 1;
      PostRecord(m);
    }
    // Combinations with Ctrl or Alt yield no character. toUcs4 joins a surrogate pair into one
    // code point, and only the first code point is sent. Control characters are dropped, such as
    // Backspace (8), Tab (9) and Enter (13), as is 0x7F; handlers see those keys through
    // MsgKeyDown.
    if (down && !alt && !(m.keyState & KeyStateCtrl) && !e->text().isEmpty()) {
      char32_t cp = e->text().toUcs4().value(0);
      if (cp >= 0x20 && cp != 0x7F) {
        m.id = MsgChar;
        m.wparam = cp;
        PostRecord(m);
      }
    }
  }
  void keyPressEvent(QKeyEvent* e) override { Key(e, true); }
  void keyReleaseEvent(QKeyEvent* e) override { Key(e, false); }
  void focusInEvent(QFocusEvent*) override {
    g_focus = handle_;
    PostMsg(handle_, MsgSetFocus);
  }
  // g_focus is left as it is, so it still names the window while the menu bar has the keys.
  // SetFocusWin relies on this to give them back.
  void focusOutEvent(QFocusEvent*) override { PostMsg(handle_, MsgKillFocus); }
};

// The container of a top-level window: the menu bar over the client widget.
class TFrameWidget : public QWidget {
 public:
  explicit TFrameWidget(TWinHandle h) : handle_(h) {
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
  }
  TWinHandle handle_;

 protected:
  // Qt must not close the frame by itself: the queued MsgClose lets the window's handler decide,
  // and DefaultHandling then destroys the window.
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    PostMsg(handle_, MsgClose);
  }
  // The window manager took the frame out of its maximised state: the frame may keep it.
  void changeEvent(QEvent* e) override {
    QWidget::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange) return;
    auto* change = static_cast<QWindowStateChangeEvent*>(e);
    bool was = (change->oldState() & Qt::WindowMaximized) != 0;
    Qt::WindowStates now = windowState();
    // Only a change from maximised to normal goes on; minimising a maximised frame does not count
    // as a restore.
    if (!was || (now & (Qt::WindowMaximized | Qt::WindowMinimized)) != 0) return;
    // A result other than 0 means the frame wants to stay maximised. The call is queued so that it
    // runs after Qt has finished the present state change, and with the frame as its context it is
    // dropped if the frame is deleted first.
    if (SendMsg(handle_, MsgSysCommand, kRestoreByCaption, 0) != 0)
      QMetaObject::invokeMethod(this, [this] { showMaximized(); }, Qt::QueuedConnection);
  }
  // A restore as the title-bar double click gives it: the command with the platform's low bits.
  static constexpr std::uint64_t kRestoreByCaption = 61728u | 2u;
};

std::uint32_t KeyOfQtKey(int qtKey) { return TranslateKey(qtKey); }

TWinRecord* FindRecord(TWinHandle win) {
  auto it = g_records.find(win);
  return it == g_records.end() ? nullptr : it->second.get();
}

QWidget* QtWidgetOf(TWinHandle win) {
  TWinRecord* rec = FindRecord(win);
  return rec != nullptr ? rec->client.data() : nullptr;
}

std::vector<TWinHandle> TopLevelWindows() {
  std::vector<TWinHandle> out;
  for (auto& [h, rec] : g_records)
    if (rec->parent == 0 && !rec->isStatusBar) out.push_back(h);
  // The map has no useful order. Sorted handles are in order of creation, so FindTopLevel returns
  // the oldest window of a class.
  std::sort(out.begin(), out.end());
  return out;
}

QColor ToQColor(TColour c) { return QColor(ColourRed(c), ColourGreen(c), ColourBlue(c)); }

// Makes the backing image match the client's size. The old picture stays at the top left and new
// area gets the class background: growing from 100 to 120 pixels wide keeps 100 columns and fills
// 20. The size is at least 1 x 1 because a QImage without area is null and cannot be painted on.
void EnsureBacking(TWinRecord& rec) {
  if (rec.client == nullptr) return;
  QSize want = rec.client->size();
  if (want.width() < 1) want.setWidth(1);
  if (want.height() < 1) want.setHeight(1);
  if (rec.backing.size() == want) return;
  QImage img(want, QImage::Format_RGB32);
  img.fill(ToQRgb(rec.cls.background));
  if (!rec.backing.isNull()) {
    QPainter p(&img);
    p.drawImage(0, 0, rec.backing);
  }
  rec.backing = img;
}

// Returns 0 for an empty name or one already taken; the first registration stays in force.
int RegisterWindowClass(const TWindowClass& cls) {
  if (cls.name.empty() || g_classes.count(cls.name) != 0) return 0;
  g_classes.emplace(cls.name, cls);
  return 1;
}

// The map's std::less<> allows the search by string_view without building a string. The pointer
// stays valid because no class is removed from the map here.
const TWindowClass* FindWindowClass(std::string_view name) {
  auto it = g_classes.find(name);
  return it == g_classes.end() ? nullptr : &it->second;
}

TWindow::TWindow() = default;
// By now the derived part of the object is gone, so a virtual call made during Destroy ends in
// TWindow's version. A derived class that must act on its own destruction has to call Destroy
// earlier, for example in its own destructor.
TWindow::~TWindow() { Destroy(); }

int TWindow::Create(std::string_view className, std::string_view title, std::uint32_t style,
                    const TRectI& rect, TWinHandle parent, int id) {
  // An object holds one window at a time; after Destroy it can be created again.
  if (handle_ != 0) return 0;
  const TWindowClass* cls = FindWindowClass(className);
  if (cls == nullptr) return 0;
  TWinRecord* parentRec = nullptr;
  if (parent != 0) {
    parentRec = FindRecord(parent);
    if (parentRec == nullptr) return 0;
  }
  StartPlatform();
  // A child of a window that takes no focus takes none either, otherwise a click on the child
  // would move the focus into it.
  if (parentRec != nullptr && (style & WinChild) != 0 && (parentRec->style & WinNoFocus) != 0) style |= WinNoFocus;
  auto rec = std::make_unique<TWinRecord>();
  rec->handle = g_nextHandle++;
  rec->object = this;
  rec->cls = *cls;
  rec->id = id;
  rec->style = style;
  rec->title = std::string(title);
  QString qtitle = QString::fromUtf8(title.data(), static_cast<int>(title.size()));
  if (parentRec != nullptr && (style & WinChild) != 0 && (style & WinEdge) != 0) {
    // A sunken one-pixel edge outside the client area, which is 2 pixels smaller.
    rec->parent = parent;
    auto* edge = new QFrame(parentRec->client);
    edge->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    edge->setLineWidth(1);
    // A rect of 100 x 20 gives an edge of that size and a client of 98 x 18 at (1, 1). The minimum
    // of 3 leaves at least one client pixel inside the edge.
    edge->setGeometry(rect.left, rect.top, std::max(3, rect.Width()), std::max(3, rect.Height()));
    rec->top = edge;
    rec->client = new TClientWidget(rec->handle, edge);
    rec->client->setGeometry(1, 1, edge->width() - 2, edge->height() - 2);
  } else if (parentRec != nullptr && (style & WinChild) != 0) {
    rec->parent = parent;
    rec->client = new TClientWidget(rec->handle, parentRec->client);
    rec->top = rec->client.data();
    rec->client->setGeometry(rect.left, rect.top, std::max(1, rect.Width()), std::max(1, rect.Height()));
  } else {
    // Also taken when a parent is given without WinChild: the window is then top-level, its record
    // names no parent, and destroying that parent does not destroy it.
    rec->parent = 0;
    auto* frame = new TFrameWidget(rec->handle);
    frame->setWindowTitle(qtitle);
    if (const TImageResource* icon = cls->iconId != 0 ? FindIcon(cls->iconId) : nullptr)
      frame->setWindowIcon(QIcon(QString::fromUtf8(icon->path)));
    rec->top = frame;
    rec->client = new TClientWidget(rec->handle, frame);
    // The stretch of 1 gives the client all the height that the menu bar leaves.
    static_cast<QVBoxLayout*>(frame->layout())->addWidget(rec->client, 1);
    rec->client->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    frame->setGeometry(rect.left, rect.top, std::max(1, rect.Width()), std::max(1, rect.Height()));
  }
  rec->client->setCursor(CursorFor(cls->cursorId < 0 ? 0 : cls->cursorId));
  if (style & WinNoFocus) rec->client->setFocusPolicy(Qt::NoFocus);
  if (style & WinDisabled) rec->top->setEnabled(false);
  handle_ = rec->handle;
  // The handler of MsgCreate may destroy the window, which resets handle_ to 0, so the steps after
  // it use this copy.
  TWinHandle h = handle_;
  TWinRecord* raw = rec.get();
  g_records.emplace(h, std::move(rec));
  // The image, the record and handle_ are in place before MsgCreate, so its handler can already
  // draw and create children.
  EnsureBacking(*raw);
  SendMsg(h, MsgCreate);
  // The window was destroyed while handling MsgCreate, which makes the creation fail.
  if (FindRecord(h) == nullptr) return 0;
  if (style & WinVisible) ShowWin(h, true);
  return 1;
}

// Takes the window down in a fixed order: children, MsgDestroy, timers, record, widget, then what
// still refers to the handle. Calling it without a window does nothing.
void TWindow::Destroy() {
  TWinHandle h = handle_;
  if (h == 0) return;
  // Children go first.
  std::vector<TWinHandle> children;
  // The handles are collected first because destroying a child erases from g_records, which must
  // not happen during the walk over it.
  for (auto& [ch, rec] : g_records)
    if (rec->parent == h) children.push_back(ch);
  for (TWinHandle ch : children) {
    // Looked up afresh, since destroying one child may already have removed another.
    TWinRecord* rec = FindRecord(ch);
    if (rec == nullptr) continue;
    if (rec->object != nullptr) {
      rec->object->Destroy();
    } else {
      // A child without an object, as CreateBareWindow makes it, has nobody to tell and loses just
      // its widget and record.
      delete rec->top.data();
      g_records.erase(ch);
    }
  }
  // Sent while the record and the widget still exist, so the handler can use the window one last
  // time.
  SendMsg(h, MsgDestroy);
  TWinRecord* rec = FindRecord(h);
  if (rec != nullptr) {
    for (auto& [id, t] : rec->timers) delete t;
    rec->timers.clear();
    QWidget* top = rec->top.data();
    // The record goes before the widget, so events that Qt delivers during the deletion find no
    // record and do not touch a half-destroyed window.
    g_records.erase(h);
    delete top;
  }
  if (g_capture == h) g_capture = 0;
  if (g_focus == h) g_focus = 0;
  // Has to follow the deletion of the widget, which can itself queue a message, such as
  // MsgKillFocus from focusOutEvent.
  RemovePendingFor(h);
  handle_ = 0;
}

std::int64_t TWindow::OnMessage(const TMsg& msg) { return DefaultHandling(msg); }

// An override of OnMessage that wants to keep its window open must not pass MsgClose on to here.
std::int64_t TWindow::DefaultHandling(const TMsg& msg) {
  switch (msg.id) {
    case MsgClose:
      Destroy();
      return 0;
    case MsgSetCursor:
      if (TWinRecord* rec = FindRecord(msg.win)) SetCursorShape(rec->cls.cursorId < 0 ? 0 : rec->cls.cursorId);
      return 1;
    default:
      return 0;
  }
}

TWindow* WindowObject(TWinHandle win) {
  TWinRecord* rec = FindRecord(win);
  return rec != nullptr ? rec->object : nullptr;
}
int IsWindowAlive(TWinHandle win) { return FindRecord(win) != nullptr ? 1 : 0; }
int WindowId(TWinHandle win) {
  TWinRecord* rec = FindRecord(win);
  return rec != nullptr ? rec->id : 0;
}
int SetWindowId(TWinHandle win, int id) {
  TWinRecord* rec = FindRecord(win);
  if (rec == nullptr) return 0;
  rec->id = id;
  return 1;
}
TWinHandle WindowParent(TWinHandle win) {
  TWinRecord* rec = FindRecord(win);
  return rec != nullptr ? rec->parent : 0;
}
TWinHandle ChildById(TWinHandle parent, int id) {
  TWinHandle best = 0;
  // If several children share the id, the lowest handle, the first one created, wins; without that
  // the answer would depend on the map's order.
  for (auto& [h, rec] : g_records)
    if (rec->parent == parent && rec->id == id && (best == 0 || h < best)) best = h;
  return best;
}
TWinHandle FindTopLevel(std::string_view className) {
  for (TWinHandle h : TopLevelWindows())
    if (FindRecord(h)->cls.name == className) return h;
  return 0;
}
std::string WindowClassName(TWinHandle win) {
  TWinRecord* rec = FindRecord(win);
  return rec != nullptr ? rec->cls.name : std::string();
}

void ShowWin(TWinHandle win, bool show) {
  TWinRecord* rec = FindRecord(win);
  if (rec == nullptr || rec->top == nullptr) return;
  // Looks at the style given at creation, not at the present state, so showing such a frame again
  // maximises it again.
  if (show && rec->parent == 0 && (rec->style & WinMaximised)) {
    rec->top->showMaximized();
  } else {
    rec->top->setVisible(show);
  }
  if (show) InvalidateWin(win);
}
int IsWinVisible(TWinHandle win) {
  TWinRecord* rec = FindRecord(win);
  return rec != nullptr && rec->top != nullptr && rec->top->isVisible() ? 1 : 0;
}
void EnableWin(TWinHandle win, bool enable) {
  TWinRecord* rec = FindRecord(win);
  if (rec == nullptr || rec->top == nullptr) return;
  // MsgEnable goes out only on a change. Qt's isEnabled is also false while a parent is disabled,
  // so the comparison is with the effective state.
  if (rec->top->isEnabled() == enable) return;
  rec->top->setEnabled(enable);
  SendMsg(win, MsgEnable, enable ? 1 : 0, 0);
}
int IsWinEnabled(TWinHandle win) {
  TWinRecord* rec = FindRecord(win);
  return rec != nullptr && rec->top != nullptr && rec->top->isEnabled() ? 1 : 0;
}
// The text is kept for child windows too, where WinText returns it, but only a top-level window
// shows it as its title.
void SetWinText(TWinHandle win, std::string_view utf8) {
  TWinRecord* rec = FindRecord(win);
  if (rec == nullptr) return;
  rec->title = std::string(utf8);
  if (rec->parent == 0 && rec->top != nullptr)
    rec->top->setWindowTitle(QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())));
}
std::string WinText(TWinHandle win) {
  TWinRecord* rec = FindRecord(win);
  return rec != nullptr ? rec->title : std::string();
}
void MoveWin(TWinHandle win, const TRectI& r) {
  TWinRecord* rec = FindRecord(win);
  if (rec == nullptr || rec->top == nullptr) return;
  rec->top->setGeometry(r.left, r.top, std::max(1, r.Width()), std::max(1, r.Height()));
  // top differs from client only for a child with a sunken edge, or for a frame, whose layout
  // places the client itself. The edge's client must be resized by hand to stay one pixel inside.
  if (rec->parent != 0 && rec->client != nullptr && rec->top != rec->client.data())
    rec->client->setGeometry(1, 1, std::max(1, rec->top->width() - 2), std::max(1, rec->top->height() - 2));
}

TRectI ClientRect(TWinHandle win) {
  TWinRecord* rec = FindRecord(win);
  if (rec == nullptr || rec->client == nullptr) return {};
  return TRectI{0, 0, rec->client->width(), rec->client->height()};
}
// Covers the menu bar and a child's sunken edge, but not the title bar drawn by the window
// manager. Right and bottom lie just outside.
TRectI WindowScreenRect(TWinHandle win) {
  TWinRecord* rec = FindRecord(win);
  if (rec == nullptr || rec->top == nullptr) return {};
  QPoint g = rec->top->mapToGlobal(QPoint(0, 0));
  return TRectI{g.x(), g.y(), g.x() + rec->top->width(), g.y() + rec->top->height()};
}
TPointI ClientToScreen(TWinHandle win, TPointI p) {
  TWinRecord* rec = FindRecord(win);
  if (rec == nullptr || rec->client == nullptr) return p;
  QPoint g = rec->client->mapToGlobal(QPoint(p.x, p.y));
  return TPointI{g.x(), g.y()};
}
TPointI ScreenToClient(TWinHandle win, TPointI p) {
  TWinRecord* rec = FindRecord(win);
  if (rec == nullptr || rec->client == nullptr) return p;
  QPoint c = rec->client->mapFromGlobal(QPoint(p.x, p.y));
  return TPointI{c.x(), c.y()};
}
TSizeI ScreenSize() {
  StartPlatform();
  QScreen* s = QGuiApplication::primaryScreen();
  if (s == nullptr) return {};
  return TSizeI{s->size().width(), s->size().height()};
}

TRectI ScreenRectAt(TPointI screenPoint) {
  StartPlatform();
  QScreen* s = QGuiApplication::screenAt(QPoint(screenPoint.x, screenPoint.y));
  // A point that lies on no screen falls back to the primary one.
  if (s == nullptr) s = QGuiApplication::primaryScreen();
  if (s == nullptr) return {};
  QRect g = s->geometry();
  return TRectI{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}
int IsWinMaximised(TWinHandle win) {
  TWinRecord* rec = FindRecord(win);
  return rec != nullptr && rec->parent == 0 && rec->top != nullptr && rec->top->isMaximized() ? 1 : 0;
}

// Returns the previous owner. An unknown handle, 0 included, leaves the capture as it was; giving
// it up is ReleaseCapture's task.
TWinHandle SetCapture(TWinHandle win) {
  TWinHandle old = g_capture;
  if (old == win) return old;
  if (FindRecord(win) == nullptr) return old;
  // Set before MsgCaptureLost, so the old owner's handler already sees the new owner in
  // CaptureWindow, and in lparam.
  g_capture = win;
  if (old != 0) {
    if (TWinRecord* o = FindRecord(old); o != nullptr && o->client != nullptr) o->client->releaseMouse();
    SendMsg(old, MsgCaptureLost, 0, win);
  }
  // Looked up again because that handler may have destroyed the window. The grab needs a visible
  // widget; a hidden one still gets the mouse input of the program's client widgets through
  // g_capture.
  if (TWinRecord* rec = FindRecord(win); rec != nullptr && rec->client != nullptr && rec->client->isVisible())
    rec->client->grabMouse();
  return old;
}
void ReleaseCapture() {
  TWinHandle old = g_capture;
  if (old == 0) return;
  // Cleared before the message, so a handler that calls ReleaseCapture again returns at once
  // instead of looping.
  g_capture = 0;
  if (TWinRecord* o = FindRecord(old); o != nullptr && o->client != nullptr) o->client->releaseMouse();
  SendMsg(old, MsgCaptureLost, 0, 0);
}
TWinHandle CaptureWindow() { return g_capture; }
// Returns the window that had the focus before. The old window hears of the loss before the new
// one hears of the gain, and each message names the other window in wparam. Qt's own focus events
// queue messages as well, without that handle.
TWinHandle SetFocusWin(TWinHandle win) {
  TWinHandle old = g_focus;
  TWinRecord* rec = FindRecord(win);
  if (rec == nullptr || rec->client == nullptr) return old;
  if (old == win) {
    // The menu bar may have taken the keys from it meanwhile.
    if (!rec->client->hasFocus()) rec->client->setFocus(Qt::OtherFocusReason);
    return old;
  }
  g_focus = win;
  rec->client->setFocus(Qt::OtherFocusReason);
  if (old != 0) SendMsg(old, MsgKillFocus, win, 0);
  SendMsg(win, MsgSetFocus, old, 0);
  return old;
}
TWinHandle FocusWindow() { return g_focus; }
// 0 also when the active Qt window is not one of the frames here, for example a dialog.
TWinHandle ActiveWindow() {
  QWidget* w = QApplication::activeWindow();
  for (auto& [h, rec] : g_records)
    if (rec->top == w && rec->parent == 0) return h;
  return 0;
}

void InvalidateWin(TWinHandle win) {
  TWinRecord* rec = FindRecord(win);
  if (rec == nullptr) return;
  if (rec->client != nullptr) rec->client->update();
  // paintPending lets many invalidations share one queued MsgPaint. A status bar gets none because
  // RefreshStatusBar draws it directly.
  if (!rec->paintPending && !rec->isStatusBar) {
    rec->paintPending = true;
    PostMsg(win, MsgPaint);
  }
}
// Only shows the backing image again; unlike InvalidateWin it does not ask the program to redraw
// it.
void UpdateWin(TWinHandle win) {
  TWinRecord* rec = FindRecord(win);
  if (rec != nullptr && rec->client != nullptr) rec->client->update();
}

// Sets the shape on every window, replacing the class cursors, and returns the old id so that the
// caller can restore it. Before the Qt application exists only the id is remembered.
int SetCursorShape(int cursorId) {
  int old = g_cursorId;
  g_cursorId = cursorId;
  if (QCoreApplication::instance() != nullptr) {
    QCursor c = CursorFor(cursorId);
    for (auto& [h, rec] : g_records)
      if (rec->client != nullptr) rec->client->setCursor(c);
  }
  return old;
}
int CursorShape() { return g_cursorId; }
// Clamped once more because the clip may have changed since the position was stored.
TPointI CursorPos() { return Clamped(g_cursorPos); }
void SetCursorPos(TPointI screen) {
  g_cursorPos = Clamped(screen);
  if (QCoreApplication::instance() != nullptr) QCursor::setPos(g_cursorPos.x, g_cursorPos.y);
}
void ClipCursorTo(const TRectI& screen) { g_clip = screen; }

// Events are pumped so that the busy shape shows before the caller's long work blocks the event
// loop. The destructor puts back the cursor from before, so nested objects unwind correctly.
TBusyCursor::TBusyCursor() : previous_(SetCursorShape(kBusyCursorId)) { PumpPlatformEvents(); }
TBusyCursor::~TBusyCursor() { SetCursorShape(previous_); }

// A second call with the same id restarts the existing timer with the new interval. At least 1 ms
// is used, since a Qt timer of 0 fires on every pass of the event loop.
int SetTimer(TWinHandle win, int id, int milliseconds) {
  TWinRecord* rec = FindRecord(win);
  if (rec == nullptr) return 0;
  QTimer*& t = rec->timers[id];
  if (t == nullptr) {
    t = new QTimer;
    // Captures the handle and not the record, which may be gone by then. The timer has no Qt
    // parent, so KillTimer or the window's destruction must delete it.
    QObject::connect(t, &QTimer::timeout, [win, id] { PostMsg(win, MsgTimer, static_cast<std::uint64_t>(id), 0); });
  }
  t->start(std::max(1, milliseconds));
  return 1;
}
// Stops further ticks; a MsgTimer already queued is not removed here.
int KillTimer(TWinHandle win, int id) {
  TWinRecord* rec = FindRecord(win);
  if (rec == nullptr) return 0;
  auto it = rec->timers.find(id);
  if (it == rec->timers.end()) return 0;
  delete it->second;
  rec->timers.erase(it);
  return 1;
}
int IsTimerRunning(TWinHandle win, int id) {
  TWinRecord* rec = FindRecord(win);
  return rec != nullptr && rec->timers.count(id) != 0 ? 1 : 0;
}

// ---- status bar ----

namespace {
class TStatusBarWindow : public TWindow {};
// Kept for the life of the process (never destroyed at exit, when Qt may be gone); a bar's
// window goes with its frame.
std::vector<std::unique_ptr<TStatusBarWindow>>& g_statusBars = *new std::vector<std::unique_ptr<TStatusBarWindow>>;
constexpr int kStatusBarHeight = 19;
}  // namespace

namespace {

// The panes' frames in a bar of the width and height: a stretching pane (width -1) takes
// what the fixed panes leave.
std::vector<TRectI> PaneFrames(const std::vector<int>& widths, int barWidth, int barHeight) {
  // Widths 100, -1, 50 in a bar of 300 x 19: fixed is 2 + 102 + 2 + 52 = 158, so the rest is 142,
  // and the frames run from x 2 to 102, 104 to 246 and 248 to 298, each from y 2 to 18. The rest
  // is not shared out, so a bar should have one stretching pane. In a bar that is too narrow the
  // stretching pane shrinks to 0.
  int fixed = 2;
  for (int w : widths) fixed += (w < 0 ? 0 : w) + 2;
  const int rest = std::max(0, barWidth - fixed);
  std::vector<TRectI> frames;
  int x = 2;
  for (int width : widths) {
    const int w = std::max(0, width < 0 ? rest : width);
    frames.push_back(TRectI{x, 2, x + w, barHeight - 1});
    x += w + 2;
  }
  return frames;
}

// A pane's text stands 3 pixels right of its frame's left edge and 2 left of its right.
constexpr int kPaneTextLeft = 3;
constexpr int kPaneTextRight = 2;

}  // namespace

// Redraws the whole bar into its backing image. paneTexts must have an entry for each entry of
// paneWidths; CreateStatusBar sets both to the same count.
void RefreshStatusBar(TWinRecord& rec) {
  EnsureBacking(rec);
  QPainter p(&rec.backing);
  QRect all(0, 0, rec.backing.width(), rec.backing.height());
  p.fillRect(all, QColor(236, 233, 216));
  p.setPen(QColor(160, 160, 160));
  p.drawLine(0, 0, all.width(), 0);
  QFont f = MakeQFont(TFontDesc{"宋体", 12, 400, false});
  p.setFont(f);
  const std::vector<TRectI> frames = PaneFrames(rec.paneWidths, all.width(), all.height());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const TRectI& r = frames[i];
    QRect pane(r.left, r.top, r.Width(), r.Height());
    p.setPen(QColor(128, 128, 128));
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height, hence the -1.
    p.drawRect(pane.adjusted(0, 0, -1, -1));
    p.setPen(Qt::black);
    p.drawText(pane.adjusted(kPaneTextLeft, 0, -kPaneTextRight, 0), Qt::AlignVCenter | Qt::AlignLeft,
               QString::fromStdString(rec.paneTexts[i]));
  }
  if (rec.client != nullptr) rec.client->update();
}

TRectI PaneTextRect(TWinHandle bar, int pane) {
  TWinRecord* rec = FindRecord(bar);
  if (rec == nullptr || !rec->isStatusBar || pane < 0 || pane >= static_cast<int>(rec->paneWidths.size())) return {};
  const TRectI c = ClientRect(bar);
  const TRectI r = PaneFrames(rec->paneWidths, c.Width(), c.Height())[static_cast<std::size_t>(pane)];
  // Matches where RefreshStatusBar puts the text. In a pane narrower than the two margins the
  // right side is held at the left, so the width is 0 and not negative.
  return TRectI{r.left + kPaneTextLeft, r.top, std::max(r.left + kPaneTextLeft, r.right - kPaneTextRight), r.bottom};
}

TWinHandle CreateStatusBar(TWinHandle frame, int id, const int* paneWidths, int paneCount) {
  if (FindRecord(frame) == nullptr || paneCount < 0) return 0;
  TWindowClass cls;
  cls.name = "platform-status-bar";
  // From the second bar on this returns 0 and the class registered first is used.
  RegisterWindowClass(cls);
  TRectI c = ClientRect(frame);
  auto bar = std::make_unique<TStatusBarWindow>();
  // Places the bar along the bottom of the client area: at a height of 600 it takes 581 to 600.
  if (!bar->Create(cls.name, "", WinChild | WinVisible | WinNoFocus, TRectI{0, c.bottom - kStatusBarHeight, c.right, c.bottom},
                   frame, id))
    return 0;
  TWinRecord* rec = FindRecord(bar->Handle());
  rec->isStatusBar = true;
  rec->paneWidths.assign(paneWidths, paneWidths + paneCount);
  rec->paneTexts.assign(static_cast<std::size_t>(paneCount), std::string());
  RefreshStatusBar(*rec);
  // Read before the move, which leaves bar empty.
  TWinHandle h = bar->Handle();
  g_statusBars.push_back(std::move(bar));
  return h;
}

void SetPaneText(TWinHandle bar, int pane, std::string_view utf8) {
  TWinRecord* rec = FindRecord(bar);
  if (rec == nullptr || !rec->isStatusBar || pane < 0 || pane >= static_cast<int>(rec->paneTexts.size())) return;
  rec->paneTexts[static_cast<std::size_t>(pane)] = std::string(utf8);
  RefreshStatusBar(*rec);
  // Repaints at once instead of at the next pass of the event loop, so progress texts show during
  // long work.
  if (rec->client != nullptr) rec->client->repaint();
}
std::string PaneText(TWinHandle bar, int pane) {
  TWinRecord* rec = FindRecord(bar);
  if (rec == nullptr || !rec->isStatusBar || pane < 0 || pane >= static_cast<int>(rec->paneTexts.size())) return {};
  return rec->paneTexts[static_cast<std::size_t>(pane)];
}
int StatusBarHeight(TWinHandle bar) { return FindRecord(bar) != nullptr ? kStatusBarHeight : 0; }

TRectI FrameWorkArea(TWinHandle frame) {
  TRectI r = ClientRect(frame);
  // Takes off the height of each status bar the frame has, shown or not: a client 600 high with
  // one bar leaves 581.
  for (auto& [h, rec] : g_records)
    if (rec->parent == frame && rec->isStatusBar) r.bottom -= kStatusBarHeight;
  return r;
}

int GrabWindowPng(TWinHandle win, std::string_view path) {
  TWinRecord* rec = FindRecord(win);
  if (rec == nullptr || rec->top == nullptr) return 0;
  // Lets pending layout and painting happen first, so that they are in the picture.
  PumpPlatformEvents();
  QPixmap pm = rec->top->grab();
  return pm.save(QString::fromUtf8(path.data(), static_cast<int>(path.size())), "PNG") ? 1 : 0;
}

// ---- embedded windows ----

struct TWindowAccess {
  static void SetHandle(TWindow& w, TWinHandle h) { w.handle_ = h; }
};

// Gives an object to a window created without one. It is refused if the window already has an
// object or the object already has a window. No MsgCreate is sent, and from then on the object's
// Destroy, and so its destructor, takes the window down.
int AttachWindowObject(TWinHandle win, TWindow& object) {
  TWinRecord* rec = FindRecord(win);
  if (rec == nullptr || rec->object != nullptr || object.Handle() != 0) return 0;
  rec->object = &object;
  TWindowAccess::SetHandle(object, win);
  return 1;
}

// Puts a window of a registered class into any Qt widget. It has no TWindow object and no
// MsgCreate is sent; AttachWindowObject can add the object later.
TWinHandle CreateEmbeddedWindow(std::string_view className, const TRectI& rect, QWidget* parent, int id) {
  const TWindowClass* cls = FindWindowClass(className);
  if (cls == nullptr || parent == nullptr) return 0;
  auto rec = std::make_unique<TWinRecord>();
  rec->handle = g_nextHandle++;
  rec->cls = *cls;
  rec->id = id;
  rec->style = WinChild | WinVisible;
  rec->client = new TClientWidget(rec->handle, parent);
  rec->top = rec->client.data();
  rec->client->setGeometry(rect.left, rect.top, std::max(1, rect.Width()), std::max(1, rect.Height()));
  TWinHandle h = rec->handle;
  TWinRecord* raw = rec.get();
  g_records.emplace(h, std::move(rec));
  EnsureBacking(*raw);
  raw->client->show();
  return h;
}

void DestroyEmbeddedWindow(TWinHandle win) {
  TWinRecord* rec = FindRecord(win);
  if (rec == nullptr) return;
  if (rec->object != nullptr) {
    TWindow* obj = rec->object;
    // With an object attached, its Destroy does the whole work, MsgDestroy and children included,
    // and resets the object's handle.
    obj->Destroy();
    return;
  }
  // Without an object no MsgDestroy is sent; the rest keeps the order of TWindow::Destroy, with
  // the record erased before the widget is deleted.
  for (auto& [id, t] : rec->timers) delete t;
  QWidget* top = rec->top.data();
  g_records.erase(win);
  delete top;
  RemovePendingFor(win);
  if (g_capture == win) g_capture = 0;
  if (g_focus == win) g_focus = 0;
}

TWinHandle CreateBareWindow(std::string_view className, const TRectI& rect, TWinHandle parent, int id) {
  TWinRecord* p = FindRecord(parent);
  if (p == nullptr || p->client == nullptr) return 0;
  TWinHandle h = CreateEmbeddedWindow(className, rect, p->client, id);
  // CreateEmbeddedWindow knows only the Qt parent. Setting the handle here lets ChildById find the
  // window and the parent's Destroy take it down.
  if (TWinRecord* rec = FindRecord(h)) rec->parent = parent;
  return h;
}
void DestroyBareWindow(TWinHandle win) { DestroyEmbeddedWindow(win); }

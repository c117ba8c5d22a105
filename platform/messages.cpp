// The message queue and the loops over it.
#include "platform/messages.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/qt_bridge.h"
#include "platform/resources.h"
#include "platform/system.h"

namespace {

std::mutex g_lock;
std::deque<TMsg> g_queue;
// How often the UI thread has gone to sleep for want of events.
std::atomic<std::uint64_t> g_sleeps{0};
TMsg g_current;
QElapsedTimer& Clock() {
  static QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return clock;
}

// Wakes a thread waiting in Qt's event loop: a posted event is enough.
class TWakeObject : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) return true;
    return QObject::event(e);
  }
};
TWakeObject* g_wake = nullptr;
std::thread::id g_uiThread;

class TQtSource : public TMessageSource {
 public:
  int Produce() override {
    StartPlatform();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (PendingCount() > 0) return 1;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return PendingCount() > 0 ? 1 : 0;
  }
};
TQtSource g_qtSource;
TMessageSource* g_source = &g_qtSource;

void Wake() {
  if (QCoreApplication::instance() == nullptr) return;
  if (g_wake == nullptr) return;
  QCoreApplication::postEvent(g_wake, new QEvent(QEvent::User));
}

// Timer ticks and paint requests are not queued twice for the same window.
bool Coalesced(const TMsg& m) {
  if (m.id != MsgTimer && m.id != MsgPaint) return false;
  for (const TMsg& q : g_queue)
    if (q.win == m.win && q.id == m.id && q.wparam == m.wparam) return true;
  return false;
}

}  // namespace

std::uint64_t UiThreadSleeps() { return g_sleeps.load(); }

std::uint32_t TickCount() { return static_cast<std::uint32_t>(Clock().elapsed()); }

void CreateWakeObject() {
  if (g_wake == nullptr) {
    g_wake = new TWakeObject;
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance())
      QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, [] { ++g_sleeps; });
  }
  g_uiThread = std::this_thread::get_id();
  Clock();
}

void PostRecord(const TMsg& msg) {
  {
    std::lock_guard<std::mutex> hold(g_lock);
    if (Coalesced(msg)) return;
    g_queue.push_back(msg);
  }
  Wake();
}

int PostMsg(TWinHandle win, std::uint32_t id, std::uint64_t wparam, std::int64_t lparam) {
  // Window lookups belong to the UI thread; a worker's message is checked when dispatched.
  TMsg m;
  m.win = win;
  m.id = id;
  m.wparam = wparam;
  m.lparam = lparam;
  m.time = TickCount();
  // A message posted by the UI thread carries the state of the message being handled;
  // a worker's carries none (the UI thread's record is not the worker's to read).
  if (std::this_thread::get_id() == g_uiThread) {
    m.keyState = g_current.keyState;
    m.screen = g_current.screen;
  }
  PostRecord(m);
  return 1;
}

std::int64_t SendMsg(TWinHandle win, std::uint32_t id, std::uint64_t wparam, std::int64_t lparam) {
  TWindow* w = WindowObject(win);
  if (w == nullptr) return 0;
  TMsg m = g_current;
  m.win = win;
  m.id = id;
  m.wparam = wparam;
  m.lparam = lparam;
  return w->OnMessage(m);
}

int RemovePendingFor(TWinHandle win) {
  std::lock_guard<std::mutex> hold(g_lock);
  int removed = 0;
  for (auto it = g_queue.begin(); it != g_queue.end();) {
    if (it->win == win && it->id != MsgQuit) {
      it = g_queue.erase(it);
      ++removed;
    } else {
      ++it;
    }
  }
  return removed;
}

int PendingCount() {
  std::lock_guard<std::mutex> hold(g_lock);
  return static_cast<int>(g_queue.size());
}

static bool TakeFront(TMsg& msg) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_queue.empty()) return false;
  msg = g_queue.front();
  g_queue.pop_front();
  return true;
}

int PeekMsg(TMsg& msg, bool wait) {
  if (PendingCount() == 0) {
    if (wait) {
      g_source->Produce();
    } else if (g_source == &g_qtSource) {
      PumpPlatformEvents();
    }
  }
  if (!TakeFront(msg)) return 0;
  g_current = msg;
  // As the cursor moves over a window that does not hold the capture, the window may set
  // its cursor first.
  if (msg.id == MsgMouseMove && msg.win != 0 && CaptureWindow() == 0) SendMsg(msg.win, MsgSetCursor, msg.win, 0);
  return 1;
}

const TMsg& CurrentMsg() { return g_current; }
std::uint32_t CurrentKeyState() { return g_current.keyState; }

std::int64_t DispatchMsg(const TMsg& msg) {
  g_current = msg;
  if (msg.id == MsgKeyDown || msg.id == MsgSysKeyDown) {
    // Accelerators of the window's top-level frame turn the key into that frame's command.
    TWinHandle frame = msg.win;
    while (frame != 0 && WindowParent(frame) != 0) frame = WindowParent(frame);
    if (TWinRecord* rec = FindRecord(frame); rec != nullptr && rec->accelId != 0) {
      if (const TAccelResource* table = FindAccelerators(rec->accelId)) {
        std::uint32_t mods = 0;
        if (msg.keyState & KeyStateShift) mods |= AccelShift;
        if (msg.keyState & KeyStateCtrl) mods |= AccelCtrl;
        if (msg.keyState & KeyStateAlt) mods |= AccelAlt;
        int cmd = AccelCommand(*table, static_cast<std::uint32_t>(msg.wparam), mods);
        if (cmd != 0) {
          if (!IsMenuCommandEnabled(frame, cmd)) return 0;
          return SendMsg(frame, MsgCommand, static_cast<std::uint64_t>(cmd) | (1ull << 16), 0);
        }
      }
    }
  }
  if (msg.id == MsgPaint) {
    if (TWinRecord* rec = FindRecord(msg.win)) rec->paintPending = false;
  }
  TWindow* w = WindowObject(msg.win);
  if (w == nullptr) return 0;
  return w->OnMessage(msg);
}

void PostQuit(int code) { PostMsg(0, MsgQuit, static_cast<std::uint64_t>(code), 0); }

int RunMessageLoop() {
  for (;;) {
    TMsg m;
    if (!PeekMsg(m, true)) continue;
    if (m.id == MsgQuit) return static_cast<int>(m.wparam);
    DispatchMsg(m);
  }
}

TMessageSource* SetMessageSource(TMessageSource* source) {
  TMessageSource* old = g_source;
  g_source = source != nullptr ? source : &g_qtSource;
  return old == &g_qtSource ? nullptr : old;
}

void PumpPlatformEvents() {
  StartPlatform();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

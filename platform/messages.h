// The program's own message queue. Input of the program's windows (mouse, keys, wheel,
// focus, activation) is translated into these records and queued; the normal loop
// dispatches them to the windows; a modal loop takes them with PeekMsg and handles them
// itself. Posting is safe from any thread; everything else belongs to the UI thread.
#pragma once

#include <cstdint>

#include "platform/types.h"

// Message ids. The program's private ids keep their numeric values.
enum : std::uint32_t {
  MsgNone = 0,
  MsgCreate = 0x0001,
  MsgDestroy = 0x0002,
  MsgSize = 0x0005,
  MsgActivate = 0x0006,      // wparam 1 active, 0 inactive (top-level windows)
  MsgSetFocus = 0x0007,
  MsgKillFocus = 0x0008,
  MsgEnable = 0x000A,
  MsgPaint = 0x000F,         // the window's backing image should be brought up to date
  MsgClose = 0x0010,
  MsgQuit = 0x0012,          // ends RunMessageLoop; wparam is the exit code
  MsgActivateApp = 0x001C,   // wparam 1 when the application became active, 0 when not
  MsgSetCursor = 0x0020,
  MsgKeyDown = 0x0100,       // wparam key code (TKey), lparam repeat count
  MsgKeyUp = 0x0101,
  MsgChar = 0x0102,          // wparam Unicode code point
  MsgSysKeyDown = 0x0104,    // a key pressed while Alt is held
  MsgSysKeyUp = 0x0105,
  MsgCommand = 0x0111,       // wparam command id (low 16 bits) | code << 16, lparam sending window
  MsgSysCommand = 0x0112,    // sent to a frame: wparam the system command; the low 4 bits are the platform's
  MsgTimer = 0x0113,         // wparam timer id
  MsgInitMenu = 0x0116,      // sent before a menu shows; see TMenuUpdate in resources.h
  MsgMenuSelect = 0x011F,    // sent to the frame while a menu item or a tool button is highlighted:
                             // wparam its command id (0 a submenu); lparam 1 when none is any more
  MsgMouseMove = 0x0200,     // mouse messages: wparam key flags (MouseKey*), pos client point
  MsgLButtonDown = 0x0201,
  MsgLButtonUp = 0x0202,
  MsgLButtonDblClk = 0x0203,
  MsgRButtonDown = 0x0204,
  MsgRButtonUp = 0x0205,
  MsgRButtonDblClk = 0x0206,
  MsgMButtonDown = 0x0207,
  MsgMButtonUp = 0x0208,
  MsgMButtonDblClk = 0x0209,
  MsgMouseWheel = 0x020A,    // wparam key flags, lparam signed delta (120 a notch)
  MsgCaptureLost = 0x0215,   // lparam the window that takes the capture (0 none)
  MsgExitMenuLoop = 0x0212,
  MsgMouseLeave = 0x02A3,    // the mouse left the window
  MsgLatched = 0x0467,       // a latching button tells its parent (sent)
  MsgTabletPacket = 0x7FF0,  // a tablet or serial digitizer packet is waiting
  MsgDeactivated = 0x8001,   // posted when the application is deactivated; a mark toggled
  MsgValueChanged = 0x8002,  // a value control changed; lparam the control
};

// Key flags that come with a mouse message.
enum : std::uint32_t {
  MouseKeyLeft = 0x1,
  MouseKeyRight = 0x2,
  MouseKeyShift = 0x4,
  MouseKeyCtrl = 0x8,
  MouseKeyMiddle = 0x10,
};

// Key codes of key messages (the PC keyboard's codes; letters and digits are their
// upper-case ASCII codes).
enum TKey : std::uint32_t {
  KeyBack = 0x08, KeyTab = 0x09, KeyReturn = 0x0D, KeyShift = 0x10, KeyControl = 0x11,
  KeyAlt = 0x12, KeyPause = 0x13, KeyCapital = 0x14, KeyEscape = 0x1B, KeySpace = 0x20,
  KeyPrior = 0x21, KeyNext = 0x22, KeyEnd = 0x23, KeyHome = 0x24, KeyLeft = 0x25, KeyUp = 0x26,
  KeyRight = 0x27, KeyDown = 0x28, KeyInsert = 0x2D, KeyDelete = 0x2E,
  Key0 = 0x30, Key9 = 0x39, KeyA = 0x41, KeyZ = 0x5A,
  KeyNumpad0 = 0x60, KeyMultiply = 0x6A, KeyAdd = 0x6B, KeySubtract = 0x6D, KeyDecimal = 0x6E,
  KeyDivide = 0x6F, KeyF1 = 0x70, KeyF2, KeyF3, KeyF4, KeyF5, KeyF6, KeyF7, KeyF8, KeyF9, KeyF10,
  KeyF11, KeyF12,
};

// Modifier and button state carried by every message, as it was when the message was queued.
enum : std::uint32_t {
  KeyStateShift = 0x1,
  KeyStateCtrl = 0x2,
  KeyStateAlt = 0x4,
  KeyStateCapsLock = 0x8,
  KeyStateLeft = 0x10,
  KeyStateRight = 0x20,
  KeyStateMiddle = 0x40,
};

struct TMsg {
  TWinHandle win = 0;        // the window it is for; 0 for a thread message
  std::uint32_t id = MsgNone;
  std::uint64_t wparam = 0;
  std::int64_t lparam = 0;
  TPointI pos;               // mouse messages: the point in the window's client coordinates
  TPointI screen;            // the cursor's screen point when the message was queued
  std::uint32_t keyState = 0;
  std::uint32_t time = 0;    // milliseconds since the platform started
};

// Posts a message to the end of the queue; safe from any thread, wakes a waiting loop.
// Returns 1, or 0 when win is not 0 and names no window.
int PostMsg(TWinHandle win, std::uint32_t id, std::uint64_t wparam = 0, std::int64_t lparam = 0);
// Calls the window's handler at once (UI thread) and returns its result; 0 for no window.
std::int64_t SendMsg(TWinHandle win, std::uint32_t id, std::uint64_t wparam = 0, std::int64_t lparam = 0);
// Queues a complete record (screen point, key state and time as given).
void PostRecord(const TMsg& msg);
// Removes every pending message for one window (MsgQuit stays). Returns how many went.
int RemovePendingFor(TWinHandle win);

// Takes the next message out of the queue into msg. When the queue is empty and wait is
// true, lets the message source produce input first (the Qt source sleeps until the next
// event arrives instead of spinning); returns 0 when nothing came. The message becomes
// the current message for the key-state tests.
int PeekMsg(TMsg& msg, bool wait = true);
// Number of messages waiting.
int PendingCount();
// Hands a message to its window's handler: accelerator keys of the window's frame become
// MsgCommand for that frame first. Returns the handler's result.
std::int64_t DispatchMsg(const TMsg& msg);
// The normal loop: takes and dispatches until MsgQuit; returns its exit code.
int RunMessageLoop();
void PostQuit(int code);

// The current message, as last returned by PeekMsg or being dispatched.
const TMsg& CurrentMsg();
// Key state as of the current message (KeyState* bits).
std::uint32_t CurrentKeyState();

// Where input comes from while the queue is empty. The Qt source pumps Qt's events;
// tests install a scripted source (tests/support/platform/scripted_messages.h).
class TMessageSource {
 public:
  virtual ~TMessageSource() = default;
  // Called by PeekMsg with an empty queue; returns after putting messages into the queue
  // (or after a wait that produced nothing, returning 0).
  virtual int Produce() = 0;
};
// Installs a source (null puts back the Qt source); returns the previous one.
TMessageSource* SetMessageSource(TMessageSource* source);
// Lets Qt handle its pending events without waiting (repaints, timers).
void PumpPlatformEvents();
// How many times the user-interface thread has gone to sleep waiting for events; safe from
// any thread. A loop that waits instead of spinning shows here.
std::uint64_t UiThreadSleeps();
// Milliseconds since the platform started.
std::uint32_t TickCount();

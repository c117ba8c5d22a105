// Windows of the program: named window classes with their traits, window objects that
// handle their messages, and the operations on a window by its handle (show, capture,
// focus, enable, title, coordinates, cursor, timers). Every window shows a backing image
// of its client size: drawing on the window through its device context (draw.h) shows at
// once, also between paint messages and inside modal loops.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/messages.h"
#include "platform/types.h"

// Traits of a window class.
enum : std::uint32_t {
  ClassDoubleClicks = 0x1,   // presses in quick succession arrive as *DblClk messages
};

struct TWindowClass {
  std::string name;
  std::uint32_t traits = 0;
  int cursorId = 0;              // cursor resource shown over the window, 0 the arrow, -1 none
  int iconId = 0;                // icon resource of a top-level window, 0 none
  bool hasBackground = false;
  TColour background = 0xFFFFFF; // fill of a new or resized backing image
};
// Registers a class; returns 0 when the name is empty or already registered.
int RegisterWindowClass(const TWindowClass& cls);
const TWindowClass* FindWindowClass(std::string_view name);

// Window styles.
enum : std::uint32_t {
  WinChild = 0x1,          // a child of its parent (else top level)
  WinVisible = 0x2,
  WinDisabled = 0x4,
  WinFrame = 0x8,          // top-level frame with a title bar
  WinEdge = 0x10,          // a sunken one-pixel edge around the client area
  WinTabStop = 0x20,
  WinMaximised = 0x40,
  // Takes the keyboard focus only from SetFocusWin: a click leaves it where it was (the
  // keys stay with the window that had them). A child window created in such a window has
  // it too.
  WinNoFocus = 0x80,
};

// The base of every window object of the program. A window object owns its window: the
// window goes with the object.
class TWindow {
 public:
  TWindow();
  virtual ~TWindow();
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  // Creates the window of a registered class (rect in the parent's client coordinates,
  // or the screen's for a top-level window). Returns 1, or 0 for an unknown class or
  // when the object already has a window.
  int Create(std::string_view className, std::string_view title, std::uint32_t style,
             const TRectI& rect, TWinHandle parent, int id);
  void Destroy();
  TWinHandle Handle() const { return handle_; }

  // Handles one message; the default handling returns DefaultHandling(msg).
  virtual std::int64_t OnMessage(const TMsg& msg);
  // What the platform does with a message nobody handles (close destroys, paint is empty).
  std::int64_t DefaultHandling(const TMsg& msg);

 private:
  friend struct TWindowAccess;
  TWinHandle handle_ = 0;
};

// The object of a window, or null.
TWindow* WindowObject(TWinHandle win);
int IsWindowAlive(TWinHandle win);
int WindowId(TWinHandle win);
// Gives a child window another control id (a rebound button); 0 for no such window.
int SetWindowId(TWinHandle win, int id);
TWinHandle WindowParent(TWinHandle win);
TWinHandle ChildById(TWinHandle parent, int id);
// The top-level window of a class, or 0 (the single-copy test of one process).
TWinHandle FindTopLevel(std::string_view className);
std::string WindowClassName(TWinHandle win);

void ShowWin(TWinHandle win, bool show);
int IsWinVisible(TWinHandle win);
void EnableWin(TWinHandle win, bool enable);
int IsWinEnabled(TWinHandle win);
void SetWinText(TWinHandle win, std::string_view utf8);
std::string WinText(TWinHandle win);
void MoveWin(TWinHandle win, const TRectI& rect);

// Client rectangle (0, 0, width, height) and the window's rectangle on the screen.
TRectI ClientRect(TWinHandle win);
TRectI WindowScreenRect(TWinHandle win);
TPointI ClientToScreen(TWinHandle win, TPointI p);
TPointI ScreenToClient(TWinHandle win, TPointI p);
TSizeI ScreenSize();
// The rectangle of the screen that holds the point (the primary screen when none does).
TRectI ScreenRectAt(TPointI screenPoint);
// 1 while a top-level window is maximised.
int IsWinMaximised(TWinHandle win);
// When the window manager takes a maximised frame out of that state (a title-bar double
// click, the window menu's restore), the frame is sent MsgSysCommand with 61728 | 2; a
// handler that returns non-zero keeps it maximised.

// The window that receives all mouse input; taking it from another sends that one
// MsgCaptureLost.
TWinHandle SetCapture(TWinHandle win);
void ReleaseCapture();
TWinHandle CaptureWindow();
TWinHandle SetFocusWin(TWinHandle win);
TWinHandle FocusWindow();
TWinHandle ActiveWindow();

// Marks the client area for a MsgPaint and schedules the backing image to be shown.
void InvalidateWin(TWinHandle win);
// Shows the backing image now (the drawing functions call it themselves).
void UpdateWin(TWinHandle win);

// Cursor shape by resource id (0 the arrow); the current one is returned by SetCursorShape.
int SetCursorShape(int cursorId);
int CursorShape();
TPointI CursorPos();
void SetCursorPos(TPointI screen);
// Confines the cursor to a screen rectangle (an empty rectangle frees it). Qt cannot
// confine the real cursor; the platform clamps the positions it reports instead.
void ClipCursorTo(const TRectI& screen);

// Shows the busy cursor while it lives and puts the previous one back.
class TBusyCursor {
 public:
  TBusyCursor();
  ~TBusyCursor();
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
 private:
  int previous_;
};
inline constexpr int kBusyCursorId = 514;
// The standard not-allowed cursor (a drag over a place that takes nothing).
inline constexpr int kNotAllowedCursorId = 32648;

// Timers by (window, id): a running timer of the same pair restarts. The tick arrives as
// MsgTimer through the queue. Returns 1, or 0 for no window.
int SetTimer(TWinHandle win, int id, int milliseconds);
int KillTimer(TWinHandle win, int id);
int IsTimerRunning(TWinHandle win, int id);

// A status bar along the bottom of a top-level window, with panes of the given widths
// (a width of -1 takes the rest). Pane texts are UTF-8; setting one repaints at once.
TWinHandle CreateStatusBar(TWinHandle frame, int id, const int* paneWidths, int paneCount);
void SetPaneText(TWinHandle bar, int pane, std::string_view utf8);
std::string PaneText(TWinHandle bar, int pane);
// Where a pane's text stands in the bar's client area (its 12-pixel "宋体" font); empty for
// no such pane.
TRectI PaneTextRect(TWinHandle bar, int pane);
int StatusBarHeight(TWinHandle bar);
// The client area of a frame below its menu bar and above its status bar, in the
// frame's client coordinates.
TRectI FrameWorkArea(TWinHandle frame);
// Renders a top-level window with its children, menu bar and status bar to a PNG file.
int GrabWindowPng(TWinHandle win, std::string_view path);

// Puts a window object in charge of an existing window (a custom control that a dialog
// host created): from now on the object receives its messages and destroys it. Returns 0
// when the window is unknown or already has an object, or the object has a window.
int AttachWindowObject(TWinHandle win, TWindow& object);
// A child window of a class with no window object yet (dialog hosts make custom controls
// this way; a control object then takes it with AttachWindowObject). Destroyed with its
// parent, or by DestroyBareWindow.
TWinHandle CreateBareWindow(std::string_view className, const TRectI& rect, TWinHandle parent, int id);
void DestroyBareWindow(TWinHandle win);

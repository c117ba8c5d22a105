/*
 * Queues scripted input and feeds it to a message loop one step at a time. The builder methods
 * append steps at the back of a deque, and Produce takes one from the front per call, either
 * running its action or posting its message. Button state is tracked while the script is written,
 * not while it is played, so steps must be queued in the order the loop will see them. An
 * exhausted script fails the test once and then supplies messages meant to end the loop.
 */
#include "tests/support/platform/scripted_messages.h"

#include <gtest/gtest.h>

#include "platform/windows.h"

// The destructor puts back the source replaced here, so nested objects must end in reverse order.
TScriptedMessages::TScriptedMessages() { previous_ = SetMessageSource(this); }
TScriptedMessages::~TScriptedMessages() { SetMessageSource(previous_); }

TScriptedMessages& TScriptedMessages::Mouse(TWinHandle win, std::uint32_t id, int x, int y, std::uint32_t keys) {
  TStep s;
  s.mouse = true;
  s.msg.win = win;
  s.msg.id = id;
  s.msg.pos = TPointI{x, y};
  switch (id) {
    case MsgLButtonDown: buttons_ |= KeyStateLeft; break;
    case MsgRButtonDown: buttons_ |= KeyStateRight; break;
    case MsgMButtonDown: buttons_ |= KeyStateMiddle; break;
    case MsgLButtonUp: buttons_ &= ~KeyStateLeft; break;
    case MsgRButtonUp: buttons_ &= ~KeyStateRight; break;
    case MsgMButtonUp: buttons_ &= ~KeyStateMiddle; break;
    default: break;
  }
  // The buttons were updated first, so a press carries its own button as down and a release no
  // longer does.
  s.msg.keyState = keys | buttons_;
  std::uint64_t f = 0;
  if (s.msg.keyState & KeyStateLeft) f |= MouseKeyLeft;
  if (s.msg.keyState & KeyStateRight) f |= MouseKeyRight;
  if (s.msg.keyState & KeyStateShift) f |= MouseKeyShift;
  if (s.msg.keyState & KeyStateCtrl) f |= MouseKeyCtrl;
  if (s.msg.keyState & KeyStateMiddle) f |= MouseKeyMiddle;
  s.msg.wparam = f;
  script_.push_back(s);
  return *this;
}

static std::uint32_t ButtonId(char b, bool down) {
  switch (b) {
    case 'L': return down ? MsgLButtonDown : MsgLButtonUp;
    case 'R': return down ? MsgRButtonDown : MsgRButtonUp;
    // Any letter other than L or R means the middle button.
    default: return down ? MsgMButtonDown : MsgMButtonUp;
  }
}

TScriptedMessages& TScriptedMessages::Move(TWinHandle win, int x, int y, std::uint32_t keys) {
  return Mouse(win, MsgMouseMove, x, y, keys);
}
TScriptedMessages& TScriptedMessages::Press(TWinHandle win, char button, int x, int y, std::uint32_t keys) {
  return Mouse(win, ButtonId(button, true), x, y, keys);
}
TScriptedMessages& TScriptedMessages::Release(TWinHandle win, char button, int x, int y, std::uint32_t keys) {
  return Mouse(win, ButtonId(button, false), x, y, keys);
}
TScriptedMessages& TScriptedMessages::Click(TWinHandle win, char button, int x, int y, std::uint32_t keys) {
  Press(win, button, x, y, keys);
  return Release(win, button, x, y, keys);
}
TScriptedMessages& TScriptedMessages::Drag(TWinHandle win, char button, TPointI from, TPointI to, int steps,
                                           std::uint32_t keys) {
  Press(win, button, from.x, from.y, keys);
  if (steps < 1) steps = 1;
  // Multiplying before dividing makes the last move land exactly on the target: 0 to 10 in 4 steps
  // gives 2, 5, 7, 10.
  for (int i = 1; i <= steps; ++i)
    Move(win, from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps, keys);
  return Release(win, button, to.x, to.y, keys);
}
TScriptedMessages& TScriptedMessages::Key(TWinHandle win, std::uint32_t key, std::uint32_t keys) {
  bool alt = (keys & KeyStateAlt) != 0;
  TStep down;
  down.msg.win = win;
  down.msg.id = alt ? MsgSysKeyDown : MsgKeyDown;
  down.msg.wparam = key;
  down.msg.lparam = 1;
  down.msg.keyState = keys | buttons_;
  script_.push_back(down);
  TStep up = down;
  up.msg.id = alt ? MsgSysKeyUp : MsgKeyUp;
  script_.push_back(up);
  return *this;
}
TScriptedMessages& TScriptedMessages::Deactivate(std::initializer_list<TWinHandle> targets) {
  for (TWinHandle w : targets) {
    TStep s;
    s.msg.win = w;
    s.msg.id = MsgDeactivated;
    s.msg.keyState = buttons_;
    script_.push_back(s);
  }
  return *this;
}
TScriptedMessages& TScriptedMessages::Message(const TMsg& msg) {
  TStep s;
  s.msg = msg;
  script_.push_back(s);
  return *this;
}

TScriptedMessages& TScriptedMessages::Do(std::function<void()> action) {
  TStep s;
  s.action = std::move(action);
  script_.push_back(std::move(s));
  return *this;
}

int TScriptedMessages::Produce() {
  if (script_.empty()) {
    if (!exhausted_) ADD_FAILURE() << "a loop waited for input after the end of its script";
    exhausted_ = true;
    // End whatever loop is waiting: every modal loop ends on the deactivation message,
    // the normal loop on quit.
    TMsg end;
    // The first empty wait sends the deactivation message, the second and later ones quit.
    end.id = ++emptyWaits_ > 1 ? MsgQuit : MsgDeactivated;
    end.time = TickCount();
    PostRecord(end);
    return 1;
  }
  TStep s = script_.front();
  // Removed before the action runs, so an action that pumps messages itself does not meet this
  // step again.
  script_.pop_front();
  if (s.action) {
    s.action();
    return 1;
  }
  s.msg.time = TickCount();
  // Converted at playback, so the window's position at that moment counts. Steps queued through
  // Message keep their own screen position, though their time is replaced.
  if (s.mouse) s.msg.screen = ClientToScreen(s.msg.win, s.msg.pos);
  PostRecord(s.msg);
  return 1;
}

// A scripted message source: the input a modal loop or the normal loop will see, one
// message handed over each time the queue runs dry. A loop that waits on an exhausted
// script fails the test and is sent the deactivation message, which ends every modal loop.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>

#include "platform/messages.h"

class TScriptedMessages : public TMessageSource {
 public:
  TScriptedMessages();   // installs itself as the message source
  ~TScriptedMessages() override;

  // Mouse input at client points of a window. keys are KeyState* modifier bits; the
  // button state follows from the presses and releases of the script.
  TScriptedMessages& Move(TWinHandle win, int x, int y, std::uint32_t keys = 0);
  TScriptedMessages& Press(TWinHandle win, char button, int x, int y, std::uint32_t keys = 0);
  TScriptedMessages& Release(TWinHandle win, char button, int x, int y, std::uint32_t keys = 0);
  TScriptedMessages& Click(TWinHandle win, char button, int x, int y, std::uint32_t keys = 0);
  // Press, moves in steps, release.
  TScriptedMessages& Drag(TWinHandle win, char button, TPointI from, TPointI to, int steps = 4,
                          std::uint32_t keys = 0);
  // A key pressed and released.
  TScriptedMessages& Key(TWinHandle win, std::uint32_t key, std::uint32_t keys = 0);
  // What the frame posts when the application is deactivated.
  TScriptedMessages& Deactivate(std::initializer_list<TWinHandle> targets);
  TScriptedMessages& Message(const TMsg& msg);
  // Runs the action when the script reaches it (a device that queues its own messages, as
  // the tablet does); the action posts what the loop sees next.
  TScriptedMessages& Do(std::function<void()> action);

  std::size_t Remaining() const { return script_.size(); }
  bool Exhausted() const { return exhausted_; }

  int Produce() override;

 private:
  struct TStep {
    TMsg msg;
    bool mouse = false;
    std::function<void()> action;
  };
  TScriptedMessages& Mouse(TWinHandle win, std::uint32_t id, int x, int y, std::uint32_t keys);
  std::deque<TStep> script_;
  std::uint32_t buttons_ = 0;
  bool exhausted_ = false;
  int emptyWaits_ = 0;
  TMessageSource* previous_ = nullptr;
};

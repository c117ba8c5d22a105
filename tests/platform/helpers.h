// Shared bits of the platform tests.
#pragma once

#include <string>
#include <vector>

#include "platform/messages.h"
#include "platform/windows.h"

// Registers a class once per test program.
inline void EnsureClass(const std::string& name, std::uint32_t traits = 0, TColour background = 0xFFFFFF) {
  if (FindWindowClass(name) != nullptr) return;
  TWindowClass c;
  c.name = name;
  c.traits = traits;
  c.background = background;
  RegisterWindowClass(c);
}

// A window that keeps every message it is given.
class TLogWindow : public TWindow {
 public:
  std::int64_t OnMessage(const TMsg& m) override {
    log.push_back(m);
    return DefaultHandling(m);
  }
  int Count(std::uint32_t id) const {
    int n = 0;
    for (const TMsg& m : log) n += m.id == id;
    return n;
  }
  std::vector<TMsg> log;
};

// Takes queued messages until one with the id comes (dispatching the rest), or gives up
// after a bounded number of waits. Returns 1 when found.
inline int WaitFor(std::uint32_t id, TMsg& out, int waits = 100) {
  for (int i = 0; i < waits; ++i) {
    TMsg m;
    while (PeekMsg(m, i > 0)) {
      if (m.id == id) {
        out = m;
        return 1;
      }
      DispatchMsg(m);
    }
  }
  return 0;
}

inline void DrainQueue() {
  TMsg m;
  PumpPlatformEvents();
  while (PeekMsg(m, false)) {
  }
}

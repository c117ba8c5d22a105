// Waiting for the document's output workers in a test: their messages are handed to the
// document (and anything else dispatched) until no worker is left.
#pragma once

#include <chrono>
#include <thread>

#include "tools/tdocapp.h"
#include "platform/messages.h"

// True once neither page has a worker; false when one still runs after two minutes (a
// hang: a loaded machine takes seconds).
inline bool WaitOutputIdle(TDocApp& doc) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (doc.OutputWorkerAlive(0) || doc.OutputWorkerAlive(1)) {
    TMsg m;
    if (PendingCount() > 0 && PeekMsg(m, false)) {
      if (doc.OnOutputMessage(m) == 0) DispatchMsg(m);
      continue;
    }
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

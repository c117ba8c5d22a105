// Progress of a long page operation in the prompt pane, with Esc (or the deactivation
// message) to stop it. Input that arrives meanwhile is dropped, as a modal loop drops
// what it does not handle; paint messages are still dispatched.
#pragma once

#include <string>

class TLayoutProgress {
 public:
  // name: what runs ("排位"); total: the number of steps of the whole run.
  TLayoutProgress(std::string name, int total);
  // Puts the prompt of the idle state back.
  ~TLayoutProgress();
  TLayoutProgress(const TLayoutProgress&) = delete;
  TLayoutProgress& operator=(const TLayoutProgress&) = delete;

  // At step done (0 to total): every 16th step shows "name... done/total" and looks at
  // the queue. False once the user asked to stop (and on every later call).
  bool Step(int done);
  bool Cancelled() const { return cancelled_; }

 private:
  std::string name_;
  int total_;
  bool cancelled_ = false;
};

// A pseudo-terminal for the serial tests: the master end a test writes a device's bytes into
// and the device a port opens. Header only, so that the ThreadSanitizer tree can use it too.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

class TPseudoTerminal {
 public:
  TPseudoTerminal() : master_(posix_openpt(O_RDWR | O_NOCTTY)) {
    if (master_ >= 0 && (grantpt(master_) != 0 || unlockpt(master_) != 0)) Close();
  }
  ~TPseudoTerminal() { Close(); }
  TPseudoTerminal(const TPseudoTerminal&) = delete;
  TPseudoTerminal& operator=(const TPseudoTerminal&) = delete;

  bool IsOpen() const { return master_ >= 0; }
  int Master() const { return master_; }
  std::string Device() const { return IsOpen() ? std::string(ptsname(master_)) : std::string(); }
  void Close() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

 private:
  int master_;
};

// The parallel port: a device file such as /dev/lp0, or any file or FIFO standing in for
// the cutting table. It is opened without waiting for a reader and written by the thread
// that opened it; every write waits with poll on the port and on a stop signal together, so
// that another thread can cancel a write that is waiting, at once and without closing the
// descriptor under it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum TPortWrite : int {
  kPortWritten = 0,   // every byte went out
  kPortStopped = 1,   // Cancel was called before or while it waited
  kPortFailed = 2,    // the device refused the bytes or went away
};

class TParallelPort {
 public:
  TParallelPort();
  ~TParallelPort();
  TParallelPort(const TParallelPort&) = delete;
  TParallelPort& operator=(const TParallelPort&) = delete;

  // Opens an existing device, file or FIFO for writing (a regular file is emptied first);
  // 0 when it does not exist, cannot be written, or is a FIFO nobody reads. Already open: 1.
  int Open(const std::string& path);
  // Writes all bytes, waiting as long as the device takes unless Cancel is called.
  TPortWrite Write(const std::uint8_t* bytes, std::size_t count);
  // Safe from any thread: the waiting write, and every write after it, ends stopped.
  void Cancel();
  bool Cancelled() const;
  // Closes the device (the writing thread, or the owner once that thread has ended).
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  int stopFd_ = -1;
};

// The device of a port name of the port table ("LPT1", "LPT2"): the profile's
// "Ports"/<name> when set (a FIFO or file may stand in for the cutter), else /dev/lp0 for
// LPT1 and /dev/lp1 for LPT2; "" for any other name.
std::string ParallelPortDevice(std::string_view portName);

// A serial port on a device file (/dev/ttyS0, /dev/ttyUSB0, a pseudo-terminal, ...): opened
// with a line setting, read by a thread of its own that hands every block it reads to a
// callback and stops at once when the port is closed (it waits on the port and on a stop
// signal together).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

struct TSerialLine {
  int baud = 9600;
  int dataBits = 8;   // 5 to 8
  int parity = 0;     // 0 none, 1 odd, 2 even, 3 mark, 4 space
  int stopBits = 0;   // 0 one, 1 one and a half (two on this platform), 2 two
  int flow = 0;       // bit 0 DSR/DTR, bit 1 CTS/RTS, bit 2 XON/XOFF
};

class TSerialPort {
 public:
  // The block size the reader hands over at most.
  static constexpr std::size_t kBlockBytes = 84;
  using TReceive = std::function<void(const std::uint8_t* bytes, std::size_t count)>;

  TSerialPort() = default;
  ~TSerialPort();
  TSerialPort(const TSerialPort&) = delete;
  TSerialPort& operator=(const TSerialPort&) = delete;

  // Opens and sets up the device; 1 on success, 0 (nothing left open) on any failure.
  // Already open: 1.
  int Open(const std::string& device, const TSerialLine& line);
  // Starts the reader thread with the callback (called on that thread) and raises DTR;
  // 0 when the port is not open or the thread cannot start.
  int StartReader(TReceive receive);
  // Stops the reader (it sees the stop at its next wait), then closes the device.
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  void ReaderLoop(TReceive receive);
  int fd_ = -1;
  int stopFd_ = -1;
  std::thread reader_;
};

// The serial devices of this machine (/dev/ttyS*, /dev/ttyUSB*, /dev/ttyACM*), sorted.
std::vector<std::string> SerialDevices();

/*
 * Sets up a terminal device for raw serial input and hands the bytes to a callback on a separate
 * thread. Open must succeed before StartReader, whose thread polls the port together with an
 * eventfd. Close writes to that eventfd, joins the thread and only then closes both descriptors,
 * so the loop never polls a closed one. The two descriptors are the state shared between the
 * threads.
 */
#include "platform/serialport.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

// Sets a rate the terminal interface has no constant for (serialport_rate.cpp).
int SetOtherBaudRate(int fd, int baud);

namespace {

speed_t SpeedConstant(int baud) {
  switch (baud) {
    case 110: return B110;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
  }
}

}  // namespace

TSerialPort::~TSerialPort() { Close(); }

// On a port already open the new line setting is ignored. The members are set only after the last
// step succeeds, so a failure leaves the object closed.
int TSerialPort::Open(const std::string& device, const TSerialLine& line) {
  if (fd_ >= 0) return 1;
  if (line.dataBits < 5 || line.dataBits > 8 || line.baud <= 0) return 0;
  // O_NONBLOCK keeps the open from waiting for a carrier and lets the reader's drain loop end when
  // no bytes are left.
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  termios t{};
  if (::isatty(fd) == 0 || ::tcgetattr(fd, &t) != 0) {
    ::close(fd);
    return 0;
  }
  ::cfmakeraw(&t);
  t.c_cflag |= CREAD | CLOCAL;
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE);
  static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  // The range check above keeps the index within 0 to 3: 7 data bits give index 2, CS7.
  t.c_cflag |= kSizes[line.dataBits - 5];
  t.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD | CMSPAR);
  switch (line.parity) {
    case 1: t.c_cflag |= PARENB | PARODD; break;
    case 2: t.c_cflag |= PARENB; break;
    // With CMSPAR the parity bit is constant: PARODD makes it mark, its absence space.
    case 3: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case 4: t.c_cflag |= PARENB | CMSPAR; break;
    default: break;
  }
  if (line.parity != 0) t.c_iflag |= INPCK;
  if (line.stopBits != 0) t.c_cflag |= CSTOPB;
  else t.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
  if ((line.flow & 2) != 0) t.c_cflag |= CRTSCTS;
  else t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
  if ((line.flow & 4) != 0) {
    t.c_iflag |= IXON | IXOFF;
    t.c_cc[VSTART] = 0x11;
    t.c_cc[VSTOP] = 0x13;
  }
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  const speed_t speed = SpeedConstant(line.baud);
  if (speed != B0) {
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
  }
  // B0 here means a rate without a constant, which is set after tcsetattr so that the old speed in
  // t cannot overwrite it.
  if (::tcsetattr(fd, TCSANOW, &t) != 0 || (speed == B0 && SetOtherBaudRate(fd, line.baud) == 0)) {
    ::close(fd);
    return 0;
  }
  ::tcflush(fd, TCIOFLUSH);
  const int stop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (stop < 0) {
    ::close(fd);
    return 0;
  }
  fd_ = fd;
  stopFd_ = stop;
  return 1;
}

int TSerialPort::StartReader(TReceive receive) {
  if (fd_ < 0 || reader_.joinable()) return 0;
  try {
    reader_ = std::thread([this, receive = std::move(receive)] { ReaderLoop(receive); });
  } catch (...) {
    return 0;
  }
  int bits = TIOCM_DTR;
  ::ioctl(fd_, TIOCMBIS, &bits);   // not every device has the line: a failure is no error
  return 1;
}

void TSerialPort::ReaderLoop(TReceive receive) {
  std::uint8_t block[kBlockBytes];
  for (;;) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
    const int n = ::poll(fds, 2, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if ((fds[1].revents & POLLIN) != 0) return;
    if ((fds[0].revents & (POLLERR | POLLNVAL)) != 0) return;
    // A hang-up with POLLIN still set falls through, so remaining bytes are delivered first.
    if ((fds[0].revents & POLLHUP) != 0 && (fds[0].revents & POLLIN) == 0) {
      // The other end went away (a closed pseudo-terminal): wait for the stop only.
      pollfd s{stopFd_, POLLIN, 0};
      while (::poll(&s, 1, -1) < 0 && errno == EINTR) {
      }
      return;
    }
    for (;;) {
      const ssize_t got = ::read(fd_, block, sizeof block);
      if (got <= 0) break;
      receive(block, static_cast<std::size_t>(got));
    }
  }
}

// Must run on a thread other than the reader, which cannot join itself. A second call finds both
// descriptors at -1 and does nothing.
void TSerialPort::Close() {
  if (stopFd_ >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t w = ::write(stopFd_, &one, sizeof one);
  }
  if (reader_.joinable()) reader_.join();
  if (fd_ >= 0) {
    int bits = TIOCM_DTR;
    ::ioctl(fd_, TIOCMBIC, &bits);
    ::tcflush(fd_, TCIOFLUSH);
    ::close(fd_);
  }
  if (stopFd_ >= 0) ::close(stopFd_);
  fd_ = -1;
  stopFd_ = -1;
}

std::vector<std::string> SerialDevices() {
  std::vector<std::string> devices;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/dev", ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("ttyS", 0) == 0 || name.rfind("ttyUSB", 0) == 0 || name.rfind("ttyACM", 0) == 0)
      devices.push_back(e.path().string());
  }
  // The order is by text, so ttyS10 comes before ttyS2.
  std::sort(devices.begin(), devices.end());
  return devices;
}

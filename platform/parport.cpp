#include "platform/parport.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>


TParallelPort::TParallelPort() : stopFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

TParallelPort::~TParallelPort() {
  Close();
  if (stopFd_ >= 0) ::close(stopFd_);
}

int TParallelPort::Open(const std::string& path) {
  if (fd_ >= 0) return 1;
  if (path.empty() || stopFd_ < 0) return 0;
  // Non-blocking: a FIFO without a reader fails at once (ENXIO) instead of hanging.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return 0;
  }
  if (S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return 0;
  }
  fd_ = fd;
  return 1;
}

bool TParallelPort::Cancelled() const {
  if (stopFd_ < 0) return true;
  pollfd s{stopFd_, POLLIN, 0};
  return ::poll(&s, 1, 0) > 0 && (s.revents & POLLIN) != 0;
}

namespace {

// Holds SIGPIPE back on this thread while it lives, so that a FIFO whose reader went away
// gives EPIPE instead of ending the program; a signal raised meanwhile is taken away.
class TPipeSignalGuard {
 public:
  TPipeSignalGuard() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~TPipeSignalGuard() {
    const timespec zero{0, 0};
    while (sigtimedwait(&pipe_, nullptr, &zero) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  TPipeSignalGuard(const TPipeSignalGuard&) = delete;
  TPipeSignalGuard& operator=(const TPipeSignalGuard&) = delete;

 private:
  sigset_t pipe_{};
  sigset_t old_{};
};

}  // namespace

TPortWrite TParallelPort::Write(const std::uint8_t* bytes, std::size_t count) {
  if (fd_ < 0) return kPortFailed;
  const TPipeSignalGuard guard;
  std::size_t done = 0;
  while (done < count || count == 0) {
    if (Cancelled()) return kPortStopped;
    if (count == 0) return kPortWritten;
    const ssize_t n = ::write(fd_, bytes + done, count - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return kPortFailed;
    // The device is busy: wait until it takes more, or until the stop.
    pollfd fds[2] = {{fd_, POLLOUT, 0}, {stopFd_, POLLIN, 0}};
    const int r = ::poll(fds, 2, -1);
    if (r < 0) {
      if (errno == EINTR) continue;
      return kPortFailed;
    }
    if ((fds[1].revents & POLLIN) != 0) return kPortStopped;
    if ((fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 && (fds[0].revents & POLLOUT) == 0)
      return kPortFailed;
  }
  return kPortWritten;
}

void TParallelPort::Cancel() {
  if (stopFd_ < 0) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t w = ::write(stopFd_, &one, sizeof one);
}

void TParallelPort::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

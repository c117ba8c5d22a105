// The worker threads and their stop signals: the parallel port's cancellable write, the
// output worker that feeds it, and the serial port's reader.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "output/outputworker.h"
#include "platform/parport.h"
#include "platform/serialport.h"
#include "tests/support/pseudo_terminal.h"

namespace {

using namespace std::chrono_literals;

// A FIFO in a fresh folder; its reader end is opened first so that a writer can open it.
class TFifo {
 public:
  TFifo() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qolm-threads-XXXXXX").string();
    if (char* made = mkdtemp(tmpl.data())) folder_ = made;
    path_ = folder_ + "/lpt";
    ::mkfifo(path_.c_str(), 0600);
    readFd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
  }
  ~TFifo() {
    if (readFd_ >= 0) ::close(readFd_);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  const std::string& Path() const { return path_; }
  // What the pipe holds at most, unread.
  std::size_t PipeSize() const { return static_cast<std::size_t>(std::max(0, ::fcntl(readFd_, F_GETPIPE_SZ))); }
  // What the pipe holds now, unread.
  std::size_t InPipe() const {
    int n = 0;
    return ::ioctl(readFd_, FIONREAD, &n) == 0 ? static_cast<std::size_t>(std::max(0, n)) : 0;
  }
  // Waits until the pipe has no room for another block of the output worker, so that the
  // writer waits for the cutter; false when it did not fill within ten seconds.
  bool WaitFull() const {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (InPipe() + TOutputWorker::kWriteBlock <= PipeSize()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  // Everything readable now, without waiting.
  std::vector<uint8_t> Drain() {
    std::vector<uint8_t> out;
    uint8_t buf[4096];
    ssize_t n;
    while ((n = ::read(readFd_, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
    return out;
  }

 private:
  std::string folder_;
  std::string path_;
  int readFd_ = -1;
};

// What a worker posted, handed over under a lock.
class TPosts {
 public:
  void Post(bool ended, int value) {
    std::lock_guard<std::mutex> hold(lock_);
    (ended ? ends_ : progress_).push_back(value);
    changed_.notify_all();
  }
  // The end code, or -1 when none came within the time.
  int WaitEnd(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> hold(lock_);
    if (!changed_.wait_for(hold, limit, [&] { return !ends_.empty(); })) return -1;
    return ends_.front();
  }
  std::vector<int> Progress() {
    std::lock_guard<std::mutex> hold(lock_);
    return progress_;
  }
  std::size_t Ends() {
    std::lock_guard<std::mutex> hold(lock_);
    return ends_.size();
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<int> progress_;
  std::vector<int> ends_;
};

TEST(ParallelPort, AWaitingWriteEndsAtOnceWhenAnotherThreadCancels) {
  TFifo fifo;
  TParallelPort port;
  ASSERT_EQ(port.Open(fifo.Path()), 1);
  // Far more than the pipe holds: the write has to wait for a reader that never reads.
  const std::vector<uint8_t> bytes(1 << 20, 0x55);
  std::atomic<int> result{-1};
  std::thread writer([&] { result = port.Write(bytes.data(), bytes.size()); });
  EXPECT_TRUE(fifo.WaitFull()) << "the write fills the pipe";
  EXPECT_EQ(result.load(), -1) << "the write waits for the cutter";
  const auto asked = std::chrono::steady_clock::now();
  port.Cancel();
  writer.join();
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 2s);
  EXPECT_EQ(result.load(), kPortStopped);
  EXPECT_EQ(port.Write(bytes.data(), 1), kPortStopped) << "a cancelled port stays stopped";
  port.Close();
}

TEST(ParallelPort, OpensOnlyWhatExistsAndAFifoSomebodyReads) {
  TParallelPort port;
  EXPECT_EQ(port.Open(""), 0);
  EXPECT_EQ(port.Open("/nonexistent/lpt"), 0);
  std::string tmpl = (std::filesystem::temp_directory_path() / "qolm-lone-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const std::string lone = tmpl + "/fifo";
  ::mkfifo(lone.c_str(), 0600);
  EXPECT_EQ(port.Open(lone), 0) << "no cutter reads this FIFO";
  EXPECT_EQ(port.Open(tmpl), 0) << "a folder";
  std::filesystem::remove_all(tmpl);
}

TEST(OutputWorker, SendsEveryByteReportsProgressAndEndsOnce) {
  TFifo fifo;
  std::vector<uint8_t> bytes(20000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  TPosts posts;
  TOutputWorker worker(bytes, fifo.Path(), 1);
  ASSERT_EQ(worker.Start([&](bool ended, int value) { posts.Post(ended, value); }), 1);
  std::vector<uint8_t> got;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (got.size() < bytes.size() && std::chrono::steady_clock::now() < deadline) {
    const std::vector<uint8_t> part = fifo.Drain();
    got.insert(got.end(), part.begin(), part.end());
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(posts.WaitEnd(10s), kOutputDone);
  worker.Join();
  EXPECT_EQ(got, bytes);
  EXPECT_EQ(posts.Ends(), 1u);
  const std::vector<int> progress = posts.Progress();
  ASSERT_FALSE(progress.empty());
  for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i], progress[i - 1]);
  EXPECT_LT(progress.back(), 100);
}

TEST(OutputWorker, AStopWhileTheCutterIsBusyEndsItStopped) {
  TFifo fifo;
  TPosts posts;
  TOutputWorker worker(std::vector<uint8_t>(1 << 20, 1), fifo.Path(), 1);
  ASSERT_EQ(worker.Start([&](bool ended, int value) { posts.Post(ended, value); }), 1);
  ASSERT_TRUE(fifo.WaitFull());
  worker.Stop();
  EXPECT_EQ(posts.WaitEnd(5s), kOutputStopped);
  worker.Join();
}

TEST(OutputWorker, AHeldWorkerWritesNothingMoreUntilItGoesOnOrStops) {
  TFifo fifo;
  std::vector<uint8_t> bytes(1 << 20);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 13);
  TPosts posts;
  TOutputWorker worker(bytes, fifo.Path(), 1);
  ASSERT_EQ(worker.Start([&](bool ended, int value) { posts.Post(ended, value); }), 1);
  std::vector<uint8_t> got;
  auto drainFor = [&](std::chrono::milliseconds quiet) {
    // Reads until nothing has come for the time (at most ten seconds).
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    auto last = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - last < quiet && std::chrono::steady_clock::now() < deadline) {
      const std::vector<uint8_t> part = fifo.Drain();
      if (!part.empty()) last = std::chrono::steady_clock::now();
      got.insert(got.end(), part.begin(), part.end());
      std::this_thread::sleep_for(1ms);
    }
  };
  // The pipe fills up and the worker waits on it.
  ASSERT_TRUE(fifo.WaitFull());
  worker.Hold();
  drainFor(200ms);
  // What was in the pipe and the block being written still came; nothing after them.
  EXPECT_LE(got.size(), fifo.PipeSize() + TOutputWorker::kWriteBlock);
  EXPECT_EQ(posts.Ends(), 0u);
  worker.Resume();
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (got.size() < bytes.size() && std::chrono::steady_clock::now() < deadline) drainFor(5ms);
  EXPECT_EQ(posts.WaitEnd(10s), kOutputDone);
  worker.Join();
  EXPECT_EQ(got, bytes);

  // A worker held before its first write ends stopped as soon as it is asked.
  TFifo other;
  TPosts stopped;
  TOutputWorker held(bytes, other.Path(), 1);
  held.Hold();
  ASSERT_EQ(held.Start([&](bool ended, int value) { stopped.Post(ended, value); }), 1);
  std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(other.Drain().empty());
  held.Stop();
  EXPECT_EQ(stopped.WaitEnd(5s), kOutputStopped);
  held.Join();
}

TEST(OutputWorker, APortThatCannotBeOpenedEndsAtOnce) {
  TPosts posts;
  TOutputWorker worker({0x03}, "", 0);
  ASSERT_EQ(worker.Start([&](bool ended, int value) { posts.Post(ended, value); }), 1);
  EXPECT_EQ(posts.WaitEnd(5s), kOutputOpenFailed);
}

TEST(OutputWorker, DestroyingARunningWorkerStopsAndJoinsIt) {
  TFifo fifo;
  TPosts posts;
  {
    TOutputWorker worker(std::vector<uint8_t>(1 << 20, 1), fifo.Path(), 1);
    ASSERT_EQ(worker.Start([&](bool ended, int value) { posts.Post(ended, value); }), 1);
    ASSERT_TRUE(fifo.WaitFull());
  }
  EXPECT_EQ(posts.Ends(), 1u);
}

TEST(SerialPortReader, HandsOverWhatThePseudoTerminalSendsAndStopsOnClose) {
  TPseudoTerminal pty;
  ASSERT_TRUE(pty.IsOpen());
  const int master = pty.Master();
  TSerialPort port;
  ASSERT_EQ(port.Open(pty.Device(), TSerialLine{}), 1);
  std::mutex lock;
  std::vector<uint8_t> got;
  ASSERT_EQ(port.StartReader([&](const uint8_t* b, std::size_t n) {
    std::lock_guard<std::mutex> hold(lock);
    got.insert(got.end(), b, b + n);
  }), 1);
  const uint8_t packet[] = {0x84, 1, 2, 3, 4, 5, 0x84, 6};
  ASSERT_EQ(::write(master, packet, sizeof packet), static_cast<ssize_t>(sizeof packet));
  for (int i = 0; i < 500; ++i) {
    {
      std::lock_guard<std::mutex> hold(lock);
      if (got.size() >= sizeof packet) break;
    }
    std::this_thread::sleep_for(5ms);
  }
  port.Close();
  EXPECT_FALSE(port.IsOpen());
  std::lock_guard<std::mutex> hold(lock);
  EXPECT_EQ(got, std::vector<uint8_t>(packet, packet + sizeof packet));
  pty.Close();
}

}  // namespace

// The worker of one page's output: it owns a copy of the bytes to send and the port, opens
// the port on its own thread, writes the bytes in blocks and reports its progress and its
// end through the post function (which must be safe from any thread). The user-interface
// thread holds it between two blocks while it asks the user, asks it to stop, and joins it
// once it has reported its end.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/parport.h"

enum TOutputEnd : int {
  kOutputDone = 0,
  kOutputStopped = 1,      // the user stopped it
  kOutputWriteFailed = 2,  // the port refused the bytes
  kOutputOpenFailed = 3,   // the port could not be opened
};

class TOutputWorker {
 public:
  // What the worker reports: a percent sent (progress) or its TOutputEnd (end, posted once,
  // as its last act).
  using TPost = std::function<void(bool ended, int value)>;
  // Bytes per write: a hold or a stop is seen between writes, so at most one block more
  // reaches the table, which even a slow cutting table (well above 640 bytes a second)
  // takes within a tenth of a second; the progress moves with the blocks.
  static constexpr std::size_t kWriteBlock = 64;

  TOutputWorker(std::vector<std::uint8_t> bytes, std::string device, int job);
  // Stops a worker that still runs and waits for it.
  ~TOutputWorker();
  TOutputWorker(const TOutputWorker&) = delete;
  TOutputWorker& operator=(const TOutputWorker&) = delete;

  // Starts the thread; 0 when it cannot start.
  int Start(TPost post);
  // Safe from any thread: the worker ends at its next wait (or before its next write),
  // held or not.
  void Stop();
  // Safe from any thread: once the block it is writing has gone, the worker writes nothing
  // more until Resume (or Stop).
  void Hold();
  void Resume();
  // Waits for the thread.
  void Join();
  int Job() const { return job_; }

 private:
  // The thread's entry: runs RunOutput.
  static void OutputThreadProc(TOutputWorker* worker, TPost post);
  // The thread's body: opens the port, writes the bytes and posts the progress and the end.
  void RunOutput(const TPost& post);
  // Waits while the worker is held; false when it was stopped.
  bool WaitWhileHeld();
  std::vector<std::uint8_t> bytes_;
  std::string device_;
  int job_;
  TParallelPort port_;
  std::mutex holdLock_;
  std::condition_variable holdChanged_;
  bool held_ = false;
  bool stopped_ = false;
  std::thread thread_;
};

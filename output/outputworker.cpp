/*
 * Sends a page's bytes to the port from a separate thread, block by block, and posts progress and
 * one final result. Hold, Resume and Stop change flags under holdLock_, which the thread checks
 * before each write.
 */
#include "output/outputworker.h"

#include <algorithm>
#include <utility>

TOutputWorker::TOutputWorker(std::vector<std::uint8_t> bytes, std::string device, int job)
    : bytes_(std::move(bytes)), device_(std::move(device)), job_(job) {}

TOutputWorker::~TOutputWorker() {
  // Stop must come before Join, since a held worker would otherwise never finish.
  Stop();
  Join();
}

int TOutputWorker::Start(TPost post) {
  // A finished thread stays joinable until Join, so a new start is refused until then.
  if (thread_.joinable()) return 0;
  try {
    thread_ = std::thread(&TOutputWorker::OutputThreadProc, this, std::move(post));
  } catch (...) {
    return 0;
  }
  return 1;
}

void TOutputWorker::Stop() {
  {
    std::lock_guard<std::mutex> hold(holdLock_);
    stopped_ = true;
  }
  holdChanged_.notify_all();
  port_.Cancel();
}

void TOutputWorker::Hold() {
  std::lock_guard<std::mutex> hold(holdLock_);
  held_ = true;
}

void TOutputWorker::Resume() {
  {
    std::lock_guard<std::mutex> hold(holdLock_);
    held_ = false;
  }
  holdChanged_.notify_all();
}

bool TOutputWorker::WaitWhileHeld() {
  std::unique_lock<std::mutex> hold(holdLock_);
  // The predicate absorbs spurious wakeups and lets a stop end a hold.
  holdChanged_.wait(hold, [this] { return !held_ || stopped_; });
  return !stopped_;
}

void TOutputWorker::Join() {
  if (thread_.joinable()) thread_.join();
}

void TOutputWorker::OutputThreadProc(TOutputWorker* worker, TPost post) { worker->RunOutput(post); }

void TOutputWorker::RunOutput(const TPost& post) {
  int end = kOutputDone;
  if (!port_.Open(device_)) {
    end = kOutputOpenFailed;
  } else {
    int lastPercent = -1;
    for (std::size_t done = 0; done < bytes_.size();) {
      const std::size_t n = std::min(kWriteBlock, bytes_.size() - done);
      const TPortWrite w = WaitWhileHeld() ? port_.Write(bytes_.data() + done, n) : kPortStopped;
      if (w != kPortWritten) {
        end = w == kPortStopped ? kOutputStopped : kOutputWriteFailed;
        break;
      }
      done += n;
      const int percent = static_cast<int>(done * 100 / bytes_.size());
      // Posts only changed percentages and never 100: 150 bytes go as 64, 64 and 22, posting 42
      // and 85 before the end.
      if (percent != lastPercent && done < bytes_.size()) {
        post(false, percent);
        lastPercent = percent;
      }
    }
    port_.Close();
  }
  post(true, end);
}

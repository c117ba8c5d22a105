// An allocation limit for a test: the global operator new is replaced so that, once armed,
// the allocation that would take the thread that armed it (or, armed for the others, every
// other thread together) past a number of bytes fails with std::bad_alloc, as a large request
// fails when the memory has run out. It fails once: the
// limit is then lifted, as the memory the failed command held comes back when it unwinds.
// Include it in one source file of a test program only (the replacement is program-wide).
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace alloc_limit {

inline std::atomic<long long> left{-1};  // bytes the limited threads may still take; -1 none
inline std::atomic<std::size_t> taken{0};  // bytes the armed thread took while counting
inline std::atomic<std::size_t> granted{0};  // bytes the limited threads took since armed
inline std::atomic<std::size_t> failedAt{0};  // granted when the last failure came
inline std::thread::id armed;
inline std::atomic<bool> counting{false};
inline std::atomic<bool> others{false};  // the limit is on every thread but the armed one
inline std::atomic<int> failures{0};

// Counts what the calling thread allocates until the next Arm or Stop.
inline void Count() {
  armed = std::this_thread::get_id();
  taken = 0;
  left = -1;
  others = false;
  counting = true;
}
// The allocation that takes the calling thread past bytes from now on fails.
inline void Arm(long long bytes) {
  armed = std::this_thread::get_id();
  counting = false;
  others = false;
  granted = 0;
  left = bytes;
}
// The same for what every other thread allocates from now on, together.
inline void ArmOthers(long long bytes) {
  Arm(bytes);
  others = true;
}
inline void Stop() {
  counting = false;
  left = -1;
}
// The budget that lets the allocation that failed last through, so that the next one fails.
inline long long NextBudget() { return static_cast<long long>(failedAt.load()); }

inline void* Allocate(std::size_t n) {
  const bool mine = std::this_thread::get_id() == armed;
  if (mine && counting) taken += n;
  if (mine != others.load()) {
    const long long need = static_cast<long long>(n);
    long long l = left.load();
    while (l >= 0) {
      if (need > l) {
        if (left.compare_exchange_weak(l, -1)) {
          failedAt = granted.load() + n;
          ++failures;
          throw std::bad_alloc();
        }
      } else if (left.compare_exchange_weak(l, l - need)) {
        granted += n;
        break;
      }
    }
  }
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}

}  // namespace alloc_limit

void* operator new(std::size_t n) { return alloc_limit::Allocate(n); }
void* operator new[](std::size_t n) { return alloc_limit::Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return alloc_limit::Allocate(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

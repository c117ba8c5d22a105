// Counts the bytes and allocations of the program by replacing the global operator new.
// Include it in one source file of a benchmark program only (the replacement is program-wide).
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace alloc_count {

inline std::atomic<std::size_t> bytes{0};
inline std::atomic<std::size_t> allocs{0};

// What one call of f allocated.
struct TAllocs {
  std::size_t bytes = 0;
  std::size_t count = 0;
};
template <class F>
TAllocs Measure(F&& f) {
  const std::size_t b0 = bytes.load(), a0 = allocs.load();
  f();
  return {bytes.load() - b0, allocs.load() - a0};
}

}  // namespace alloc_count

void* operator new(std::size_t n) {
  alloc_count::bytes.fetch_add(n, std::memory_order_relaxed);
  alloc_count::allocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

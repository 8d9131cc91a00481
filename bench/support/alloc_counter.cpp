/*
 * Routes global new and delete through malloc and free, bumping one shared atomic counter that
 * note_allocation also feeds and allocations() reads.
 */
#include "bench/support/alloc_counter.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::uint64_t> g_allocations{0};
}

namespace bench {
// Relaxed order is enough: the number guards no other memory.
std::uint64_t allocations() { return g_allocations.load(std::memory_order_relaxed); }
void note_allocation() { g_allocations.fetch_add(1, std::memory_order_relaxed); }
}  // namespace bench

// The replacements pair malloc with free; GCC cannot see that through inlining.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would throw here, so a zero-size request asks for 1 byte.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Counted once, inside the forwarded call.
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

// Counts the physics library's heap allocations too: it allocates through its
// own hooks, not operator new. Link `mission_bench_bullet_alloc` beside
// `mission_bench_alloc` into benchmarks that step the physics.
#include "bench/support/alloc_counter.hpp"

#include <LinearMath/btAlignedAllocator.h>

#include <cstdlib>

namespace {
void* counted_aligned(std::size_t size, int alignment) {
  bench::note_allocation();
  return std::aligned_alloc(static_cast<std::size_t>(alignment), (size + alignment - 1) / alignment * alignment);
}
void counted_aligned_free(void* p) { std::free(p); }
void* counted_alloc(std::size_t size) {
  bench::note_allocation();
  return std::malloc(size);
}
struct InstallBulletCounters {
  InstallBulletCounters() {
    btAlignedAllocSetCustomAligned(counted_aligned, counted_aligned_free);
    btAlignedAllocSetCustom(counted_alloc, counted_aligned_free);
  }
} g_install;
}  // namespace

namespace bench {
// Referenced by the benchmarks so the linker keeps this file's installer.
bool bullet_allocations_counted() { return true; }
}  // namespace bench

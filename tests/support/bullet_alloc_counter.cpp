// The physics library allocates through its own hooks, not operator new:
// these count its allocations with the test's counter.
#include "tests/support/alloc_counter.hpp"

#include <LinearMath/btAlignedAllocator.h>

#include <cstdlib>

namespace {
void* counted_aligned(std::size_t size, int alignment) {
  test::note_allocation();
  const auto a = static_cast<std::size_t>(alignment);
  return std::aligned_alloc(a, (size + a - 1) / a * a);
}
void counted_free(void* p) { std::free(p); }
void* counted_alloc(std::size_t size) {
  test::note_allocation();
  return std::malloc(size);
}
struct InstallBulletCounters {
  InstallBulletCounters() {
    btAlignedAllocSetCustomAligned(counted_aligned, counted_free);
    btAlignedAllocSetCustom(counted_alloc, counted_free);
  }
} g_install;
}  // namespace

namespace test {
bool bullet_allocations_counted() { return true; }
}  // namespace test

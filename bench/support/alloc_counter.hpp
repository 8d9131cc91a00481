// Counts global heap allocations, so benchmarks can report allocations per
// item. Linking `mission_bench_alloc` replaces the global operator new.
#pragma once

#include <cstdint>

namespace bench {
// Heap allocations so far (global operator new, plus any noted by hand).
std::uint64_t allocations();
// For allocators that bypass operator new (a library's own hooks).
void note_allocation();
// Links the physics library's counters in (mission_bench_bullet_alloc).
bool bullet_allocations_counted();
}  // namespace bench

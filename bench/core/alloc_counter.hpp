// Counts global heap allocations, so benchmarks can report allocations per item.
#pragma once

#include <cstdint>

namespace bench {
std::uint64_t allocations();
}

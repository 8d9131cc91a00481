// Counts heap allocations, for tests that show a steady state allocates
// nothing. Linking the `mission_alloc_counter` library replaces the global
// operator new of the test binary (every non-aligned form, all paired with
// free, which the sanitizers check).
#pragma once

namespace test {

// Counts the allocations made while it lives.
class AllocationCounter {
 public:
  AllocationCounter();
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;
  long count() const;
};

// For allocators that bypass operator new (the physics library's hooks).
void note_allocation();
// Links the physics library's counters in (mission_bullet_alloc_counter):
// call it from the test so the linker keeps them.
bool bullet_allocations_counted();

}  // namespace test

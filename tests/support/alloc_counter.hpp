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

}  // namespace test

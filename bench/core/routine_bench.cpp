// Routine resume and wait scheduling, beside a bare coroutine resume.
#include "bench/support/alloc_counter.hpp"
#include "engine/core/world.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <coroutine>
#include <vector>

namespace {

// The larger population of the two resume benchmarks and the fixed one of the two wait benchmarks,
// whose per-wait figures also divide by it.
constexpr int kRoutines = 1000;

// Baseline: the cheapest possible coroutine, resumed by hand.
struct Bare {
  struct promise_type {
    Bare get_return_object() { return Bare{std::coroutine_handle<promise_type>::from_promise(*this)}; }
    // Suspending at the start means a new coroutine has run none of its body, so filling a vector
    // with them does not touch the counter until the first resume.
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() {}
  };
  // Nothing here destroys the frame on its own: a Bare is a plain copyable handle, so whoever
  // holds it must call destroy() exactly once.
  std::coroutine_handle<promise_type> h;
};

// Never returns, so final_suspend is not reached and h can be resumed without end. The frame keeps
// the raw pointer, so the counter has to outlive the last resume.
Bare bare_loop(int* counter) {
  for (;;) {
    ++*counter;
    co_await std::suspend_always{};
  }
}

void BM_BareCoroutineResume(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  int counter = 0;
  std::vector<Bare> routines;
  for (int i = 0; i < n; ++i) routines.push_back(bare_loop(&counter));
  for (auto _ : state) {
    for (Bare& b : routines) b.h.resume();
    // Makes the count observable, so the compiler cannot drop the increments as dead work.
    benchmark::DoNotOptimize(counter);
  }
  // The loops never finish by themselves, so their frames are released here, after the timing.
  for (Bare& b : routines) b.h.destroy();
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BareCoroutineResume)->Arg(64)->Arg(kRoutines);

class Looper final : public eng::Behaviour {
 public:
  int counter = 0;
  // Comes due once per frame; all routines of one Looper add to the same counter.
  eng::Routine every_frame() {
    for (;;) {
      ++counter;
      co_await eng::next_frame();
    }
  }
  eng::Routine waiting(float seconds) {
    for (;;) {
      ++counter;
      co_await eng::wait_seconds(seconds);
    }
  }
};

// Resumes due routines: the scheduler's per-frame pass, without the rest of the frame.
void BM_RoutineResume(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  eng::World world;
  auto* looper = world.create_object("looper")->add_component<Looper>();
  for (int i = 0; i < n; ++i) looper->start_routine(looper->every_frame());
  eng::Time& t = world.time();
  for (auto _ : state) {
    // The world is not stepped here, so the frame number is moved by hand before each pass; the
    // routines are waiting for the next frame.
    ++t.frame_count;
    world.routines().run_due();
  }
  benchmark::DoNotOptimize(looper->counter);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RoutineResume)->Arg(64)->Arg(kRoutines);

// The two above side by side: passes of each alternate in one loop, so a busy
// machine slows both alike and the ratio stays meaningful.
void BM_RoutineResumeAgainstBare(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  int counter = 0;
  std::vector<Bare> bare;
  for (int i = 0; i < n; ++i) bare.push_back(bare_loop(&counter));
  eng::World world;
  auto* looper = world.create_object("looper")->add_component<Looper>();
  for (int i = 0; i < n; ++i) looper->start_routine(looper->every_frame());
  eng::Time& t = world.time();
  using clock = std::chrono::steady_clock;
  double bare_ns = 0, routine_ns = 0;
  for (auto _ : state) {
    auto t0 = clock::now();
    // Ten passes lie between two clock readings, so the cost of reading the clock is spread: with
    // 64 routines over 640 resumes.
    for (int k = 0; k < 10; ++k)
      for (Bare& b : bare) b.h.resume();
    auto t1 = clock::now();
    for (int k = 0; k < 10; ++k) {
      ++t.frame_count;
      world.routines().run_due();
    }
    auto t2 = clock::now();
    bare_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
    routine_ns += std::chrono::duration<double, std::nano>(t2 - t1).count();
  }
  benchmark::DoNotOptimize(counter);
  benchmark::DoNotOptimize(looper->counter);
  for (Bare& b : bare) b.h.destroy();
  // Both sides made this many resumes: 1,000 iterations with 64 routines give 640,000 each.
  const double resumes = static_cast<double>(state.iterations()) * 10.0 * n;
  state.counters["bare_ns"] = bare_ns / resumes;
  state.counters["routine_ns"] = routine_ns / resumes;
  // Both sums cover the same number of resumes, so they divide directly.
  state.counters["ratio"] = routine_ns / bare_ns;
}
BENCHMARK(BM_RoutineResumeAgainstBare)->ArgName("routines")->Arg(64)->Arg(kRoutines);

// Every routine waits 0 s of game time each frame: resume plus scheduling a timed wait.
void BM_RoutineResumeWithTimedWait(benchmark::State& state) {
  eng::World world;
  auto* looper = world.create_object("looper")->add_component<Looper>();
  for (int i = 0; i < kRoutines; ++i) looper->start_routine(looper->waiting(0.0f));
  eng::Time& t = world.time();
  // These passes come before the allocation count is read, so what the routines allocate while
  // starting up stays out of the figure.
  for (int i = 0; i < 100; ++i) {  // warm up
    ++t.frame_count;
    // Timed waits run on game time, so the clock advances along with the frame number, here by a
    // sixtieth of a second.
    t.time += 1.0 / 60.0;
    world.routines().run_due();
  }
  std::uint64_t before = bench::allocations();
  for (auto _ : state) {
    ++t.frame_count;
    t.time += 1.0 / 60.0;
    world.routines().run_due();
  }
  std::uint64_t allocs = bench::allocations() - before;
  state.counters["allocs_per_wait"] =
      benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations() * kRoutines));
  state.SetItemsProcessed(state.iterations() * kRoutines);
}
BENCHMARK(BM_RoutineResumeWithTimedWait);

// Scheduling alone: insert a wait into the timer wheel and take it out again.
void BM_ScheduleWait(benchmark::State& state) {
  eng::World world;
  // Both vectors get their full size at once and are not resized, because each node holds a
  // pointer to its record.
  std::vector<eng::detail::RoutineRecord> records(kRoutines);
  std::vector<eng::detail::RoutineNode> nodes(kRoutines);
  for (int i = 0; i < kRoutines; ++i) nodes[i].set_record(&records[i]);
  float delay = 0.0f;
  std::uint64_t before = bench::allocations();
  for (auto _ : state) {
    for (auto& n : nodes) {
      // Spreads the delays over the range up to 7 s instead of repeating one: the 18th is about
      // 6.66 s, the 19th would be 7.03 s and wraps to about 0.03 s.
      delay += 0.37f;
      if (delay > 7.0f) delay -= 7.0f;
      world.routines().schedule(n, eng::detail::WaitKind::Scaled, delay);
    }
    // Takes every timer out again, so the next iteration can schedule the same nodes and the world
    // is left with no link to the records when they are destroyed. Game time stands still here,
    // and the removal is part of the measured cost.
    for (auto& r : records) r.timer.unlink();
  }
  std::uint64_t allocs = bench::allocations() - before;
  state.counters["allocs_per_wait"] =
      benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations() * kRoutines));
  state.SetItemsProcessed(state.iterations() * kRoutines);
}
BENCHMARK(BM_ScheduleWait);

}  // namespace

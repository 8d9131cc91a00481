// Timed routines: C++20 coroutines owned by a behaviour.
//
//   eng::Routine Door::open_slowly() {
//     anim->set_trigger("open");
//     co_await eng::wait_seconds(1.5f);   // scaled game time
//     collider->set_enabled(false);
//     co_await eng::next_frame();
//   }
//   handle = start_routine(open_slowly());
//
// Starting runs the body up to its first wait in the same call. Waits count
// scaled time, so a time scale of 0 holds every routine. A routine ends when
// its body returns, when it is stopped, when its owner's object is deactivated
// or destroyed, or when a step throws (a missing reference is logged).
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <exception>
#include <utility>

namespace eng {

class Behaviour;
class RoutineScheduler;

struct RoutineHandle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  explicit operator bool() const { return index != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

namespace detail {

// Pooled allocation for coroutine frames: size classes with free lists, so a
// routine started after warm-up allocates nothing from the heap.
void* routine_frame_alloc(std::size_t size);
void routine_frame_free(void* p, std::size_t size);

// What a routine waits for. Running: its body is running now (it is being
// resumed, or started); a routine stopped while running ends at its next wait.
enum class WaitKind : std::uint8_t { None, Running, Scaled, Unscaled, NextFrame, Child };

// Intrusive circular list link; a sentinel links to itself.
struct Link {
  Link* prev = nullptr;
  Link* next = nullptr;
  bool linked() const { return next != nullptr; }
  void make_sentinel() { prev = next = this; }
  void unlink() {
    if (!next) return;
    prev->next = next;
    next->prev = prev;
    prev = next = nullptr;
  }
  void push_back(Link* n) {
    n->prev = prev;
    n->next = this;
    prev->next = n;
    prev = n;
  }
  bool empty() const { return next == this; }
};

struct RoutineRecord;

// The routine's promise: one word, all that resuming it and waiting a frame
// again touch (what it waits for, whether it was stopped, whether it holds a
// place in a frame list) beside the address of its record. With the frame's
// header and the body's own state it then fits the one cache line its frame
// takes. The rest is kept by the scheduler.
struct RoutineNode {
  static constexpr std::uintptr_t kWaitBits = 7;
  static constexpr std::uintptr_t kStopped = 8;       // stopped while running: the frame goes at its next suspension
  static constexpr std::uintptr_t kInFrameList = 16;  // has a place in a frame list (the record says where)
  static constexpr std::uintptr_t kFlagBits = 31;     // records are aligned to a cache line
  std::uintptr_t bits = 0;

  RoutineRecord* record() const { return reinterpret_cast<RoutineRecord*>(bits & ~kFlagBits); }
  void set_record(RoutineRecord* r) { bits = reinterpret_cast<std::uintptr_t>(r) | (bits & kFlagBits); }
  WaitKind wait() const { return static_cast<WaitKind>(bits & kWaitBits); }
  void set_wait(WaitKind w) { bits = (bits & ~kWaitBits) | static_cast<std::uintptr_t>(w); }
  bool stop_requested() const { return (bits & kStopped) != 0; }
  void request_stop() { bits |= kStopped; }
  bool in_frame_list() const { return (bits & kInFrameList) != 0; }
  void set_in_frame_list(bool in) { bits = in ? (bits | kInFrameList) : (bits & ~kInFrameList); }
};

// A routine's bookkeeping beside its frame: timers, frame lists, ownership,
// cancelling and nesting. Kept by the scheduler at a fixed address while the
// routine lives; what a timed wait and its resume read comes first, in the
// record's first cache line.
struct alignas(64) RoutineRecord {
  Link timer;  // first member: a Link* in a timer list is a RoutineRecord*
  double due = 0.0;
  std::uint64_t earliest_frame = 0;  // the first frame in which it may resume
  RoutineNode* node = nullptr;       // null once stopped or ended
  RoutineScheduler* scheduler = nullptr;
  Behaviour* owner = nullptr;
  std::uint32_t frame_slot = 0;  // its place in frame list `frame_list`, while it has one
  std::uint8_t frame_list = 0;
  bool is_invoke = false;  // scheduled operations survive deactivation
  bool failed = false;     // its body threw: the scheduler holds the error
  // Colder: ownership, cancelling and nesting.
  Link owner_link;            // in the owner's routine list
  const void* key = nullptr;  // scheduled operations: what cancel matches
  std::uint32_t slot = 0;     // its index: what a RoutineHandle names
  std::uint32_t generation = 1;
  std::uint32_t next_free = 0;
  std::uint32_t parent = 0;  // slot of a routine awaiting this one (0: none)
  std::uint32_t child = 0;   // slot of the routine this one awaits (0: none)
};

// The routine waits for the next frame and has no place in a frame list yet:
// its scheduler gives it one (out of line, so that a routine's body keeps
// only the quick path of a frame wait).
void wait_next_frame(RoutineNode& node);

// The routine failed: hands the error to its scheduler.
void routine_failed(RoutineNode& node, std::exception_ptr error) noexcept;

inline RoutineRecord* record_of_owner_link(Link* l) {
  return reinterpret_cast<RoutineRecord*>(reinterpret_cast<char*>(l) - offsetof(RoutineRecord, owner_link));
}

}  // namespace detail

class Routine {
 public:
  struct promise_type {
    detail::RoutineNode node;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { detail::routine_failed(node, std::current_exception()); }
    static void* operator new(std::size_t size) { return detail::routine_frame_alloc(size); }
    static void operator delete(void* p, std::size_t size) { detail::routine_frame_free(p, size); }
  };
  using handle_type = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() {
    if (h_) h_.destroy();
  }
  handle_type release() { return std::exchange(h_, {}); }
  explicit operator bool() const { return static_cast<bool>(h_); }

  // `co_await child()` inside a routine runs the child and resumes when it ends.
  struct ChildAwaiter {
    handle_type child;
    bool await_ready() noexcept { return !child; }
    bool await_suspend(std::coroutine_handle<promise_type> parent);
    void await_resume() noexcept {}
  };
  ChildAwaiter operator co_await() && { return ChildAwaiter{release()}; }

 private:
  friend class RoutineScheduler;
  explicit Routine(handle_type h) : h_(h) {}
  handle_type h_;
};

namespace detail {
// The coroutine whose promise holds `node`.
inline std::coroutine_handle<Routine::promise_type> coro_of(RoutineNode& node) {
  return std::coroutine_handle<Routine::promise_type>::from_promise(
      *reinterpret_cast<Routine::promise_type*>(&node));
}
}  // namespace detail

struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  inline void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
  void await_resume() const noexcept {}
};
struct WaitRealtime {
  float seconds;
  bool await_ready() const noexcept { return false; }
  inline void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
  void await_resume() const noexcept {}
};
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  inline void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
  void await_resume() const noexcept {}
};

// Waits this many seconds of scaled game time (at least until the next frame).
inline WaitSeconds wait_seconds(float seconds) { return {seconds}; }
// Waits real (unscaled) seconds; runs on while the time scale is 0.
inline WaitRealtime wait_realtime(float seconds) { return {seconds}; }
// Waits until the routine phase of the next frame.
inline NextFrame next_frame() { return {}; }

// Timer wheel of intrusive nodes: scheduling is O(1) and allocates nothing.
// A bucket holds the nodes due within its 1/64 s; nodes more than one turn
// ahead stay in their bucket and are passed over until their turn comes.
class TimerWheel {
 public:
  static constexpr int kBucketsPerSecond = 64;
  static constexpr std::size_t kBuckets = 512;  // 8 s per turn

  TimerWheel();
  TimerWheel(const TimerWheel&) = delete;
  TimerWheel& operator=(const TimerWheel&) = delete;
  void insert(detail::RoutineRecord* record) {
    std::uint64_t s = slot_of(record->due);
    if (s < next_slot_) s = next_slot_;
    buckets_[s % kBuckets].push_back(&record->timer);
  }
  // Calls fn(record) for every record with due <= now that may resume in `frame`,
  // unlinked, in bucket then insertion order. Nodes scheduled while this runs
  // wait for the next call.
  template <typename Fn>
  void collect_due(double now, std::uint64_t frame, Fn&& fn);

 private:
  static std::uint64_t slot_of(double t) { return t <= 0 ? 0 : static_cast<std::uint64_t>(t * kBucketsPerSecond); }
  detail::Link buckets_[kBuckets];
  std::uint64_t next_slot_ = 0;
};

template <typename Fn>
void TimerWheel::collect_due(double now, std::uint64_t frame, Fn&& fn) {
  constexpr double kTolerance = 1e-6;
  std::uint64_t last = slot_of(now + kTolerance);
  std::uint64_t first = next_slot_;
  if (last - first >= kBuckets) first = last - (kBuckets - 1);
  for (std::uint64_t s = first; s <= last; ++s) {
    detail::Link& bucket = buckets_[s % kBuckets];
    if (bucket.empty()) continue;
    // Detach the bucket so that nodes scheduled by resumed routines land in a fresh list.
    detail::Link pending;
    pending.make_sentinel();
    pending.next = bucket.next;
    pending.prev = bucket.prev;
    pending.next->prev = &pending;
    pending.prev->next = &pending;
    bucket.make_sentinel();
    while (!pending.empty()) {
      detail::Link* l = pending.next;
      l->unlink();
      auto* record = reinterpret_cast<detail::RoutineRecord*>(l);
      // Ask ahead for the next routine's frame and the record after it, so
      // that walking the list and reaching each frame overlap the resumes.
      if (pending.next != &pending) {
        __builtin_prefetch(reinterpret_cast<detail::RoutineRecord*>(pending.next)->node, 1);
        __builtin_prefetch(pending.next->next, 1);
      }
      if (record->earliest_frame > frame) {
        // Due by time but scheduled in this frame: keep it in the current
        // slot, which the next call processes again.
        buckets_[last % kBuckets].push_back(l);
      } else if (record->due <= now + kTolerance) {
        fn(record);
      } else {
        bucket.push_back(l);
      }
    }
  }
  next_slot_ = last;
}

}  // namespace eng

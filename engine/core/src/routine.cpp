#include "engine/core/routine.hpp"

#include "engine/core/world.hpp"

#include <cstdlib>
#include <new>
#include <vector>

namespace eng {

// --- Frame pool ----------------------------------------------------------------

namespace detail {
namespace {
// Frames up to 256 bytes in steps of kGrain, then 512 .. 4096 bytes.
#ifndef ENG_FRAME_GRAIN
#define ENG_FRAME_GRAIN 16
#endif
constexpr std::size_t kGrain = ENG_FRAME_GRAIN;
constexpr std::size_t kSmall = 256 / kGrain;
constexpr std::size_t kClasses = kSmall + 4;
struct FreeFrame {
  FreeFrame* next;
};
FreeFrame* g_free[kClasses] = {};
constexpr std::size_t kBlockBytes = 8192;
std::vector<unsigned char*>& blocks() {
  static std::vector<unsigned char*> all;
  return all;
}

std::size_t class_of(std::size_t size) {
  if (size <= 256) return size == 0 ? 0 : (size - 1) / kGrain;
  std::size_t c = kSmall;
  for (std::size_t cap = 512; cap < size && c < kClasses; cap <<= 1) ++c;
  return c;
}

std::size_t capacity_of(std::size_t c) { return c < kSmall ? (c + 1) * kGrain : std::size_t{512} << (c - kSmall); }
}  // namespace

void* routine_frame_alloc(std::size_t size) {
  std::size_t c = class_of(size);
  if (c >= kClasses) return ::operator new(size);
  if (!g_free[c]) {
    // Frames of a class come from line-aligned blocks, side by side: a frame
    // of one line touches exactly one, and a pass over routines started
    // together walks memory forwards.
    const std::size_t cap = capacity_of(c);
    const std::size_t per_block = cap >= kBlockBytes / 2 ? 2 : kBlockBytes / cap;
    auto* block = static_cast<unsigned char*>(::operator new(per_block * cap, std::align_val_t{64}));
    blocks().push_back(block);  // kept for the whole run, as every pooled frame is
    for (std::size_t i = per_block; i-- > 0;) {
      auto* f = reinterpret_cast<FreeFrame*>(block + i * cap);
      f->next = g_free[c];
      g_free[c] = f;
    }
  }
  FreeFrame* f = g_free[c];
  g_free[c] = f->next;
  return f;
}

void routine_frame_free(void* p, std::size_t size) {
  std::size_t c = class_of(size);
  if (c >= kClasses) {
    ::operator delete(p);
    return;
  }
  auto* f = static_cast<FreeFrame*>(p);
  f->next = g_free[c];
  g_free[c] = f;
}
}  // namespace detail

// A routine with a pointer parameter and a wait in a loop then has a frame of
// one line (the frame's header and the compiler's own state come on top).
static_assert(sizeof(detail::RoutineNode) == sizeof(void*), "keep the routine's promise to what a resume touches");
static_assert(offsetof(detail::RoutineRecord, owner_link) <= 64, "keep what a timed wait reads in the record's first line");

// --- Timer wheel -------------------------------------------------------------

TimerWheel::TimerWheel() {
  for (auto& b : buckets_) b.make_sentinel();
}


// --- Awaitables ----------------------------------------------------------------

bool Routine::ChildAwaiter::await_suspend(std::coroutine_handle<promise_type> parent) {
  auto& n = parent.promise().node;
  if (n.stop_requested()) {
    // Stopped from inside its own body: it ends here, and the child never starts.
    child.destroy();
    child = {};
    return true;
  }
  return n.record()->scheduler->start_child(n, child);
}

void detail::wait_next_frame(RoutineNode& node) {
  if (node.stop_requested()) return;  // stopped from inside its own body (its owner may be gone)
  node.record()->scheduler->schedule(node, WaitKind::NextFrame, 0.0f);
}

void detail::routine_failed(RoutineNode& node, std::exception_ptr error) noexcept {
  // A routine stopped from inside its body goes without a report (and its
  // owner may be gone).
  if (node.stop_requested()) return;
  RoutineRecord& r = *node.record();
  r.failed = true;
  // Read back right after the resume that ended in this (after_resume).
  r.scheduler->failure_ = std::move(error);
}

// --- Scheduler -----------------------------------------------------------------

RoutineScheduler::RoutineScheduler(World& world) : world_(world) {
  record_chunks_.push_back(std::make_unique<detail::RoutineRecord[]>(std::size_t{1} << kRecordShift));
}

RoutineScheduler::~RoutineScheduler() {
  for (std::uint32_t i = 1; i < record_count_; ++i) {
    detail::RoutineRecord& r = record(i);
    if (!r.node) continue;
    detail::RoutineNode* n = r.node;
    r.timer.unlink();
    r.owner_link.unlink();
    r.node = nullptr;
    detail::coro_of(*n).destroy();
  }
}

detail::RoutineRecord& RoutineScheduler::new_record() {
  if (free_head_) {
    detail::RoutineRecord& r = record(free_head_);
    free_head_ = r.next_free;
    return r;
  }
  const std::uint32_t slot = record_count_++;
  if ((slot >> kRecordShift) == record_chunks_.size())
    record_chunks_.push_back(std::make_unique<detail::RoutineRecord[]>(std::size_t{1} << kRecordShift));
  detail::RoutineRecord& r = record(slot);
  r.slot = slot;
  return r;
}

void RoutineScheduler::free_record(detail::RoutineRecord& r) {
  r.owner = nullptr;
  r.key = nullptr;
  r.parent = r.child = 0;
  r.is_invoke = false;
  r.failed = false;
  r.next_free = free_head_;
  free_head_ = r.slot;
}

RoutineHandle RoutineScheduler::start(Behaviour& owner, Routine routine, bool is_invoke, const void* key) {
  auto h = routine.release();
  if (!h) return {};
  auto& n = h.promise().node;
  detail::RoutineRecord& r = new_record();
  r.node = &n;
  r.scheduler = this;
  r.owner = &owner;
  r.is_invoke = is_invoke;
  r.key = key;
  n.set_record(&r);
  ++live_;
  owner.routines_.push_back(&r.owner_link);
  RoutineHandle handle = handle_of(r);
  resume(n);
  return handle;
}

bool RoutineScheduler::start_child(detail::RoutineNode& parent, Routine::handle_type child) {
  detail::RoutineRecord& pr = *parent.record();
  RoutineHandle ch = start(*pr.owner, Routine(std::move(child)), pr.is_invoke, nullptr);
  if (parent.stop_requested()) {
    // The child's first steps stopped the parent: the child goes with it.
    stop(ch);
    return true;
  }
  if (!running(ch)) return false;  // finished at once: the parent goes on
  detail::RoutineRecord& cr = record(ch.index);
  cr.parent = pr.slot;
  pr.child = cr.slot;
  parent.set_wait(detail::WaitKind::Child);
  return true;
}


void RoutineScheduler::after_resume(detail::RoutineNode& node) {
  detail::RoutineRecord& r = *node.record();
  if (node.stop_requested()) {
    if (r.failed) failure_ = nullptr;
    detail::coro_of(node).destroy();
    free_record(r);
    return;
  }
  node.set_wait(detail::WaitKind::None);  // no longer running: what follows may take it apart at once
  if (r.failed) {
    r.failed = false;
    std::exception_ptr e = std::exchange(failure_, nullptr);
    world_.report(r.owner, e, r.is_invoke ? "scheduled operation" : "routine");
    finish(r);
    return;
  }
  if (detail::coro_of(node).done()) finish(r);
}

void RoutineScheduler::finish(detail::RoutineRecord& r) {
  detail::RoutineRecord* parent = record_at(r.parent);
  destroy_node(r);
  if (parent) {
    parent->child = 0;
    resume(*parent->node);
  }
}

void RoutineScheduler::destroy_node(detail::RoutineRecord& r) {
  if (r.child) {
    detail::RoutineRecord& c = record(r.child);
    c.parent = 0;
    r.child = 0;
    destroy_node(c);
  }
  detail::RoutineNode& node = *r.node;
  r.timer.unlink();
  leave_frame_list(node);
  r.owner_link.unlink();
  r.node = nullptr;  // its handles no longer name a running routine
  if (++r.generation == 0) r.generation = 1;
  --live_;
  if (node.wait() == detail::WaitKind::Running) {
    // Destroyed when its body suspends; its record goes with the frame, so
    // that nothing started meanwhile takes it.
    node.request_stop();
  } else {
    detail::coro_of(node).destroy();
    free_record(r);
  }
}

void RoutineScheduler::stop(RoutineHandle h) {
  if (!running(h)) return;
  detail::RoutineRecord& r = record(h.index);
  if (r.parent) record(r.parent).child = 0;
  destroy_node(r);
}

bool RoutineScheduler::running(RoutineHandle h) const {
  if (h.index == 0 || h.index >= record_count_) return false;
  const detail::RoutineRecord& r = record(h.index);
  return r.generation == h.generation && r.node != nullptr;
}

void RoutineScheduler::stop_all(Behaviour& owner, bool include_invokes) {
  detail::Link* l = owner.routines_.next;
  while (l != &owner.routines_) {
    detail::RoutineRecord* r = detail::record_of_owner_link(l);
    if (!include_invokes && r->is_invoke) {
      l = l->next;
      continue;
    }
    // Stop the outermost routine of a chain; its children go with it.
    while (r->parent) r = &record(r->parent);
    destroy_node(*r);
    l = owner.routines_.next;  // the list changed: start over
    // Skip invokes already passed over.
    while (l != &owner.routines_ && !include_invokes && detail::record_of_owner_link(l)->is_invoke) l = l->next;
  }
}

void RoutineScheduler::cancel_invokes(Behaviour& owner, const void* key) {
  detail::Link* l = owner.routines_.next;
  while (l != &owner.routines_) {
    detail::RoutineRecord* r = detail::record_of_owner_link(l);
    detail::Link* next = l->next;
    if (r->is_invoke && r->parent == 0 && (key == nullptr || r->key == key)) {
      destroy_node(*r);
      next = owner.routines_.next;
    }
    l = next;
  }
}

bool RoutineScheduler::is_invoking(const Behaviour& owner, const void* key) const {
  for (const detail::Link* l = owner.routines_.next; l != &owner.routines_; l = l->next) {
    const detail::RoutineRecord* r = detail::record_of_owner_link(const_cast<detail::Link*>(l));
    if (r->is_invoke && r->parent == 0 && (key == nullptr || r->key == key)) return true;
  }
  return false;
}

void RoutineScheduler::join_frame_waits(std::uint64_t frame) {
  // New frame waits join the pass list in the order they came, once they may
  // resume in this frame; those from this frame wait for the next one.
  std::vector<detail::RoutineNode*>& list = frame_lists_[0];
  std::vector<detail::RoutineNode*>& waits = frame_lists_[1];
  std::size_t kept = 0;
  for (detail::RoutineNode* n : waits) {
    if (!n) continue;
    detail::RoutineRecord& r = *n->record();
    if (r.earliest_frame > frame) {
      r.frame_slot = static_cast<std::uint32_t>(kept);
      waits[kept++] = n;
      continue;
    }
    r.frame_list = 0;
    r.frame_slot = static_cast<std::uint32_t>(list.size());
    list.push_back(n);
  }
  waits.resize(kept);
}

void RoutineScheduler::left_pass(detail::RoutineNode& n, std::size_t index, std::size_t& holes) {
  if (n.wait() == detail::WaitKind::Running) after_resume(n);
  // Still in its place means alive; if it waits for something else now (a
  // timer, a child) it leaves. Ended and stopped routines took themselves out.
  if (frame_lists_[0][index] != &n) {
    ++holes;
  } else if (n.wait() != detail::WaitKind::NextFrame) {
    leave_frame_list(n);
    ++holes;
  }
}

void RoutineScheduler::run_due() {
  const Time& t = world_.time();
  in_pass_ = true;
  // Resuming inline is safe: a routine that stops another takes it out of
  // whichever list it is in, and new waits join the pass list next time.
  std::vector<detail::RoutineNode*>& list = frame_lists_[0];
  const std::uint64_t frame = t.frame_count;
  // The routines in the pass list were resumed in an earlier pass and wait a
  // frame again, or joined it as due in this frame. A second pass in one
  // frame resumes none of those resumed in the first again.
  const std::size_t first = frame == last_pass_frame_ ? list.size() : 0;
  last_pass_frame_ = frame;
  if (!frame_lists_[1].empty()) join_frame_waits(frame);
  std::size_t holes = 0;
  // The pass list neither grows nor moves while it runs: new waits go to the other one.
  detail::RoutineNode** const slots = list.data();
  const std::size_t count = list.size();
  for (std::size_t i = first; i < count; ++i) {
    detail::RoutineNode* n = slots[i];
    if (!n) {
      ++holes;
      continue;
    }
    n->set_wait(detail::WaitKind::Running);
    detail::coro_of(*n).resume();
    // Waiting a frame again, in place (a stopped routine never does).
    if (n->wait() == detail::WaitKind::NextFrame) [[likely]] continue;
    left_pass(*n, i, holes);
  }
  if (holes > 0) {
    std::size_t kept = 0;
    for (detail::RoutineNode* n : list) {
      if (!n) continue;
      n->record()->frame_slot = static_cast<std::uint32_t>(kept);
      list[kept++] = n;
    }
    list.resize(kept);
  }
  scaled_.collect_due(t.time, t.frame_count, [&](detail::RoutineRecord* r) { resume(*r->node); });
  unscaled_.collect_due(t.unscaled_time, t.frame_count, [&](detail::RoutineRecord* r) { resume(*r->node); });
  in_pass_ = false;
}

}  // namespace eng

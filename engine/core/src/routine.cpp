#include "engine/core/routine.hpp"

#include "engine/core/world.hpp"

#include <cstdlib>

namespace eng {

// --- Frame pool ----------------------------------------------------------------

namespace detail {
namespace {
constexpr std::size_t kClasses = 7;  // 64 .. 4096 bytes
constexpr std::size_t kMinShift = 6;
struct FreeFrame {
  FreeFrame* next;
};
FreeFrame* g_free[kClasses] = {};

std::size_t class_of(std::size_t size) {
  std::size_t c = 0;
  std::size_t cap = std::size_t{1} << kMinShift;
  while (cap < size && c < kClasses) {
    cap <<= 1;
    ++c;
  }
  return c;
}
}  // namespace

void* routine_frame_alloc(std::size_t size) {
  std::size_t c = class_of(size);
  if (c >= kClasses) return ::operator new(size);
  if (FreeFrame* f = g_free[c]) {
    g_free[c] = f->next;
    return f;
  }
  // Line-aligned, so that a frame of two lines touches exactly two.
  return ::operator new(std::size_t{1} << (kMinShift + c), std::align_val_t{64});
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
// 128 bytes (the frame's header and the compiler's own state come on top).
static_assert(sizeof(detail::RoutineNode) <= 88, "keep the routine's bookkeeping within two cache lines of frame");

// --- Timer wheel -------------------------------------------------------------

TimerWheel::TimerWheel() {
  for (auto& b : buckets_) b.make_sentinel();
}


// --- Awaitables ----------------------------------------------------------------

bool Routine::ChildAwaiter::await_suspend(std::coroutine_handle<promise_type> parent) {
  auto& n = parent.promise().node;
  return n.owner->world().routines().start_child(n, child);
}

void detail::routine_failed(RoutineNode& node, std::exception_ptr error) noexcept {
  // A routine stopped from inside its body goes without a report (and its
  // owner may be gone).
  if (node.stop_requested) return;
  node.failed = true;
  // Read back right after the resume that ended in this (after_resume).
  node.owner->world().routines().failure_ = std::move(error);
}

// --- Scheduler -----------------------------------------------------------------

RoutineScheduler::RoutineScheduler(World& world) : world_(world), slots_(1) {}

RoutineScheduler::~RoutineScheduler() {
  for (Slot& s : slots_)
    if (s.node) {
      detail::RoutineNode* n = s.node;
      n->timer.unlink();
      n->owner_link.unlink();
      s.node = nullptr;
      detail::coro_of(*n).destroy();
    }
}

RoutineHandle RoutineScheduler::handle_of(const detail::RoutineNode& node) const {
  return {node.slot, slots_[node.slot].generation};
}

RoutineHandle RoutineScheduler::start(Behaviour& owner, Routine routine, bool is_invoke, const void* key) {
  auto h = routine.release();
  if (!h) return {};
  auto& n = h.promise().node;
  n.owner = &owner;
  n.is_invoke = is_invoke;
  n.key = key;
  std::uint32_t slot;
  if (free_head_) {
    slot = free_head_;
    free_head_ = slots_[slot].next_free;
  } else {
    slot = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  slots_[slot].node = &n;
  n.slot = slot;
  ++live_;
  owner.routines_.push_back(&n.owner_link);
  RoutineHandle handle = handle_of(n);
  resume(n);
  return handle;
}

bool RoutineScheduler::start_child(detail::RoutineNode& parent, Routine::handle_type child) {
  RoutineHandle ch = start(*parent.owner, Routine(std::move(child)), parent.is_invoke, nullptr);
  if (!running(ch)) return false;  // finished at once: the parent goes on
  detail::RoutineNode* cn = slots_[ch.index].node;
  cn->parent = parent.slot;
  parent.child = cn->slot;
  parent.wait = detail::WaitKind::Child;
  return true;
}


void RoutineScheduler::after_resume(detail::RoutineNode& node) {
  if (node.stop_requested) {
    if (node.failed) failure_ = nullptr;
    detail::coro_of(node).destroy();
    return;
  }
  if (node.failed) {
    node.failed = false;
    std::exception_ptr e = std::exchange(failure_, nullptr);
    world_.report(node.owner, e, node.is_invoke ? "scheduled operation" : "routine");
    finish(node);
    return;
  }
  if (detail::coro_of(node).done()) finish(node);
}

void RoutineScheduler::finish(detail::RoutineNode& node) {
  detail::RoutineNode* parent = node_at(node.parent);
  destroy_node(node);
  if (parent) {
    parent->child = 0;
    resume(*parent);
  }
}

void RoutineScheduler::destroy_node(detail::RoutineNode& node) {
  if (node.child) {
    detail::RoutineNode* c = node_at(node.child);
    c->parent = 0;
    node.child = 0;
    destroy_node(*c);
  }
  node.timer.unlink();
  leave_frame_list(node);
  node.owner_link.unlink();
  Slot& s = slots_[node.slot];
  s.node = nullptr;
  if (++s.generation == 0) s.generation = 1;
  s.next_free = free_head_;
  free_head_ = node.slot;
  --live_;
  if (node.resuming) {
    node.stop_requested = true;  // destroyed when its body suspends
  } else {
    detail::coro_of(node).destroy();
  }
}

void RoutineScheduler::stop(RoutineHandle h) {
  if (!running(h)) return;
  detail::RoutineNode& n = *slots_[h.index].node;
  if (n.parent) node_at(n.parent)->child = 0;
  destroy_node(n);
}

bool RoutineScheduler::running(RoutineHandle h) const {
  return h.index != 0 && h.index < slots_.size() && slots_[h.index].generation == h.generation &&
         slots_[h.index].node != nullptr;
}

void RoutineScheduler::stop_all(Behaviour& owner, bool include_invokes) {
  detail::Link* l = owner.routines_.next;
  while (l != &owner.routines_) {
    detail::RoutineNode* n = detail::node_of_owner_link(l);
    if (!include_invokes && n->is_invoke) {
      l = l->next;
      continue;
    }
    // Stop the outermost routine of a chain; its children go with it.
    while (n->parent) n = node_at(n->parent);
    destroy_node(*n);
    l = owner.routines_.next;  // the list changed: start over
    // Skip invokes already passed over.
    while (l != &owner.routines_ && !include_invokes && detail::node_of_owner_link(l)->is_invoke) l = l->next;
  }
}

void RoutineScheduler::cancel_invokes(Behaviour& owner, const void* key) {
  detail::Link* l = owner.routines_.next;
  while (l != &owner.routines_) {
    detail::RoutineNode* n = detail::node_of_owner_link(l);
    detail::Link* next = l->next;
    if (n->is_invoke && n->parent == 0 && (key == nullptr || n->key == key)) {
      destroy_node(*n);
      next = owner.routines_.next;
    }
    l = next;
  }
}

bool RoutineScheduler::is_invoking(const Behaviour& owner, const void* key) const {
  for (const detail::Link* l = owner.routines_.next; l != &owner.routines_; l = l->next) {
    const detail::RoutineNode* n = detail::node_of_owner_link(const_cast<detail::Link*>(l));
    if (n->is_invoke && n->parent == 0 && (key == nullptr || n->key == key)) return true;
  }
  return false;
}

void RoutineScheduler::run_due() {
  const Time& t = world_.time();
  in_pass_ = true;
  // Resuming inline is safe: a routine that stops another takes it out of
  // whichever list it is in, and new waits join the pass list next time.
  std::vector<detail::RoutineNode*>& list = frame_lists_[0];
  const std::uint64_t frame = t.frame_count;
  // The routines carried over from the last pass were resumed there and wait
  // a frame again (due in any later frame), or were skipped there as too new
  // (their own first frame says when). A second pass in one frame resumes
  // none of them again.
  const std::size_t carried = list.size();
  const std::size_t first = frame == last_pass_frame_ ? carried : 0;
  last_pass_frame_ = frame;
  for (detail::RoutineNode* n : frame_lists_[1]) {
    if (!n) continue;
    n->frame_list = 0;
    n->frame_slot = static_cast<std::uint32_t>(list.size());
    list.push_back(n);
  }
  frame_lists_[1].clear();
  std::size_t holes = 0;
  // The pass list neither grows nor moves while it runs: new waits go to the other one.
  detail::RoutineNode** const slots = list.data();
  const std::size_t count = list.size();
  // A frame is two lines (the node with the frame's header, then the body's
  // own state): ask for both a few routines ahead.
  constexpr std::size_t kAhead = 8;
  for (std::size_t i = first; i < count; ++i) {
    if (i + kAhead < count) {
      if (const char* ahead = reinterpret_cast<const char*>(slots[i + kAhead])) {
        __builtin_prefetch(ahead, 1);
        __builtin_prefetch(ahead + 64, 1);
      }
    }
    detail::RoutineNode* n = slots[i];
    if (!n) {
      ++holes;
      continue;
    }
    if (n->earliest_frame > frame) continue;  // scheduled in this frame: it waits for the next one
    n->wait = detail::WaitKind::None;
    n->resuming = true;
    detail::coro_of(*n).resume();
    n->resuming = false;
    if (n->wait == detail::WaitKind::NextFrame && !n->stop_requested) continue;  // waits a frame again, in place
    if (n->wait == detail::WaitKind::None || n->stop_requested) after_resume(*n);
    // Still here means alive; if it waits for something else now (a timer, a
    // child) it leaves. Ended and stopped routines took themselves out.
    if (slots[i] != n) {
      ++holes;
    } else if (n->wait != detail::WaitKind::NextFrame) {
      leave_frame_list(*n);
      ++holes;
    }
  }
  if (holes > 0) {
    std::size_t kept = 0;
    for (detail::RoutineNode* n : list) {
      if (!n) continue;
      n->frame_slot = static_cast<std::uint32_t>(kept);
      list[kept++] = n;
    }
    list.resize(kept);
  }
  scaled_.collect_due(t.time, t.frame_count, [&](detail::RoutineNode* n) { resume(*n); });
  unscaled_.collect_due(t.unscaled_time, t.frame_count, [&](detail::RoutineNode* n) { resume(*n); });
  in_pass_ = false;
}

}  // namespace eng

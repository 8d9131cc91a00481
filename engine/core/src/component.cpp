/*
 * Connects components and behaviours to their world, and holds the process-wide tables and memory
 * chunks behind component classes. Class ids index a dispatch table that is filled by registration
 * and read by lookup. Behaviour methods keep no routine state here: they forward to the world's
 * routine scheduler, and delayed operations run there too, as routines around a small coroutine
 * loop.
 */
#include "engine/core/component.hpp"

#include "engine/core/world.hpp"

#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace eng {

namespace detail {
ClassId next_class_id() {
  static ClassId next = 1;
  return next++;
}

namespace {
std::vector<std::unique_ptr<ClassDispatch>>& dispatch_table() {
  static std::vector<std::unique_ptr<ClassDispatch>> t;
  return t;
}
}  // namespace

// Returns null for an id that was not registered, including gaps left by resize. The table holds
// pointers, so its growth does not move an entry, but registering the same id again destroys the
// old one.
ClassDispatch* class_dispatch(ClassId id) {
  auto& t = dispatch_table();
  return id < t.size() ? t[id].get() : nullptr;
}

void* pool_chunk_alloc(std::size_t bytes, std::size_t align) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (align == kLargeChunkBytes) {
    // Map one chunk more than asked and keep the aligned part of it.
    const std::size_t span = bytes + align;
    void* m = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(m);
    // Rounds up to a multiple of align, which must be a power of two. With align 16, bytes 16 and
    // start 40, aligned is 48 and end is 72, so 8 bytes are unmapped on each side.
    const std::uintptr_t aligned = (start + align - 1) & ~static_cast<std::uintptr_t>(align - 1);
    const std::uintptr_t end = start + span;
    if (aligned > start) munmap(m, aligned - start);
    if (end > aligned + bytes) munmap(reinterpret_cast<void*>(aligned + bytes), end - (aligned + bytes));
    madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);  // a hint: without large pages it stays as it is
    return reinterpret_cast<void*>(aligned);
  }
#endif
  return ::operator new(bytes, std::align_val_t{align});
}

void pool_chunk_free(void* p, std::size_t bytes, std::size_t align) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // Must choose the same branch as pool_chunk_alloc: mapped chunks go back through munmap, with
  // the size first asked for.
  if (align == kLargeChunkBytes) {
    munmap(p, bytes);
    return;
  }
#endif
  (void)bytes;
  ::operator delete(p, std::align_val_t{align});
}

void register_class_dispatch(ClassId id, ClassDispatch dispatch) {
  auto& t = dispatch_table();
  if (t.size() <= id) t.resize(id + 1);
  t[id] = std::make_unique<ClassDispatch>(std::move(dispatch));
}
}  // namespace detail

Component::~Component() = default;

void Behaviour::set_enabled(bool enabled) { world().set_enabled(*this, enabled); }

RoutineHandle Behaviour::start_routine(Routine routine) {
  if (!game_object().active_in_hierarchy()) {
    // A routine cannot start on an inactive object.
    Log::warning("Routine could not be started on '{}' because the object is inactive", game_object().path());
    // The routine's frame is destroyed on return, without its body having run.
    return {};
  }
  return world().routines().start(*this, std::move(routine));
}

void Behaviour::stop_routine(RoutineHandle& handle) {
  world().routines().stop(handle);
  handle = {};
}

void Behaviour::stop_all_routines() { world().routines().stop_all(*this, false); }

bool Behaviour::routine_running(RoutineHandle handle) const { return world().routines().running(handle); }

namespace {
// With delay 2 and rate 0.5 fn runs at about 2, 2.5 and 3 scaled seconds. A negative rate means
// one call; a rate of 0 repeats each frame.
Routine invoke_body(Behaviour& self, InvokeFn fn, const void* context, float delay, float rate) {
  co_await wait_seconds(delay);
  for (;;) {
    self.world().guarded(&self, "scheduled operation", [&] { fn(self, context); });
    if (rate < 0.0f) break;
    co_await wait_seconds(rate);
  }
}
}  // namespace

void Behaviour::invoke(InvokeFn fn, const void* context, float delay, float repeat_rate) {
  // The context is also the key that cancelling matches. Unlike start_routine, this does not ask
  // whether the object is active.
  world().routines().start(*this, invoke_body(*this, fn, context, delay, repeat_rate), true, context);
}

void Behaviour::cancel_invoke(const void* context) { world().routines().cancel_invokes(*this, context); }

void Behaviour::cancel_all_invokes() { world().routines().cancel_invokes(*this, nullptr); }

bool Behaviour::is_invoking(const void* context) const { return world().routines().is_invoking(*this, context); }

float Behaviour::delta_time() const { return world().time().delta(); }

}  // namespace eng

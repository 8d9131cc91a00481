#include "engine/core/component.hpp"

#include "engine/core/world.hpp"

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

ClassDispatch* class_dispatch(ClassId id) {
  auto& t = dispatch_table();
  return id < t.size() ? t[id].get() : nullptr;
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
  world().routines().start(*this, invoke_body(*this, fn, context, delay, repeat_rate), true, context);
}

void Behaviour::cancel_invoke(const void* context) { world().routines().cancel_invokes(*this, context); }

void Behaviour::cancel_all_invokes() { world().routines().cancel_invokes(*this, nullptr); }

bool Behaviour::is_invoking(const void* context) const { return world().routines().is_invoking(*this, context); }

float Behaviour::delta_time() const { return world().time().delta(); }

}  // namespace eng

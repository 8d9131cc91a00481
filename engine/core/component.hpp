// Components and behaviours.
#pragma once

#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

class Collider;   // physics module
struct Collision;  // physics module

// Dense per-class id, assigned on first use; behaviours of one class are
// updated together, classes in id order.
using ClassId = std::uint32_t;
namespace detail {
ClassId next_class_id();
}
template <typename T>
ClassId class_id_of() {
  static const ClassId id = detail::next_class_id();
  return id;
}

class Component : public Object {
 public:
  virtual ~Component();
  GameObject& game_object() const { return *owner_; }
  Transform& transform() const { return owner_->transform(); }
  World& world() const { return owner_->world(); }
  ClassId class_id() const { return class_id_; }
  // Class name for the log and the registry (set when created).
  const char* class_name() const { return class_name_; }

  template <typename T> T* get_component() const { return owner_->get_component<T>(); }
  template <typename T> T* get_component_in_children(bool include_inactive = false) const {
    return owner_->get_component_in_children<T>(include_inactive);
  }
  template <typename T> T* get_component_in_parent() const { return owner_->get_component_in_parent<T>(); }
  bool compare_tag(std::string_view t) const { return owner_->compare_tag(t); }
  bool compare_tag(const Tag& t) const { return owner_->compare_tag(t); }
  // Whether this is a Behaviour (has an enabled flag and a lifecycle).
  virtual bool is_behaviour() const { return false; }

 private:
  friend class World;
  friend class GameObject;
  GameObject* owner_ = nullptr;
  ClassId class_id_ = 0;
  const char* class_name_ = "Component";
  bool destroying_ = false;
};

using InvokeFn = void (*)(class Behaviour& self, const void* context);

// The physics callbacks a behaviour class overrides (so that event delivery
// can pass over those that ignore an event).
enum EventHook : std::uint8_t {
  kTriggerEnter = 1,
  kTriggerStay = 2,
  kTriggerExit = 4,
  kCollisionEnter = 8,
  kCollisionExit = 16,
};

class Behaviour : public Component {
 public:
  bool is_behaviour() const final { return true; }
  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  bool is_active_and_enabled() const { return enabled_ && game_object().active_in_hierarchy(); }

  // Lifecycle (see docs/ARCHITECTURE.md for the order).
  virtual void awake() {}
  virtual void on_enable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void fixed_update() {}
  virtual void late_update() {}
  virtual void on_disable() {}
  virtual void on_destroy() {}

  // Physics events (delivered by the physics module). handles() tells
  // whether this behaviour's class overrides the callback of `hook`.
  bool handles(EventHook hook) const { return (event_hooks_ & hook) != 0; }
  virtual void on_trigger_enter(Collider&) {}
  virtual void on_trigger_stay(Collider&) {}
  virtual void on_trigger_exit(Collider&) {}
  virtual void on_collision_enter(const Collision&) {}
  virtual void on_collision_exit(const Collision&) {}

  // Routines.
  RoutineHandle start_routine(Routine routine);
  void stop_routine(RoutineHandle& handle);
  void stop_all_routines();
  bool routine_running(RoutineHandle handle) const;

  // Scheduled operations: call fn(this, context) after `delay` seconds of
  // scaled time, then every `repeat_rate` seconds when it is >= 0. `context`
  // also identifies the operation for cancel_invoke and is_invoking.
  void invoke(InvokeFn fn, const void* context, float delay, float repeat_rate = -1.0f);
  void cancel_invoke(const void* context);
  void cancel_all_invokes();
  bool is_invoking(const void* context) const;

  // Seconds of time and frame data (shortcuts to the world's clock).
  float delta_time() const;

 protected:
  Behaviour() { routines_.make_sentinel(); }

 private:
  friend class World;
  friend class RoutineScheduler;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool start_queued_ = false;
  bool enabled_called_ = false;  // on_enable delivered and not yet matched by on_disable
  std::uint8_t hooks_ = 0;       // which phases the class overrides
  std::uint8_t event_hooks_ = 0;  // which physics callbacks it overrides
  std::uint32_t list_index_[3] = {UINT32_MAX, UINT32_MAX, UINT32_MAX};
  detail::Link routines_;        // the routines this behaviour owns
};

// The component T on the object a designer reference names: a Ref<GameObject>,
// a Ref<Transform> or a reference to another component of that object. This is
// the counterpart of `ref.get()` for what must be there: an empty reference, or
// an object without a T, ends the step with the missing-reference line naming
// the owner, the field and (for a missing component) the object's path.
//
//   require<HUD_PopupManager>(gm).onhideControl();
template <typename T, typename R>
T& require(const Ref<R>& ref);
// The same, looking on the object and below it (inactive children too).
template <typename T, typename R>
T& require_in_children(const Ref<R>& ref);
// The component T on an object at hand (a behaviour's own object): without it
// the line names the object's path.
template <typename T>
T& require(GameObject& object);

namespace detail {
inline GameObject& object_of(GameObject& o) { return o; }
inline GameObject& object_of(Transform& t) { return t.game_object(); }
inline GameObject& object_of(const Component& c) { return c.game_object(); }

template <typename T, typename R>
T& found_or_throw(T* found, const Ref<R>& ref, const GameObject& holder) {
  if (!found) throw_missing(&ref, short_type_name<T>(), holder.handle());
  return *found;
}
}  // namespace detail

template <typename T, typename R>
T& require(const Ref<R>& ref) {
  GameObject& o = detail::object_of(*ref);
  return detail::found_or_throw(o.template get_component<T>(), ref, o);
}

template <typename T>
T& require(GameObject& object) {
  if (T* found = object.template get_component<T>()) return *found;
  detail::throw_missing(nullptr, detail::short_type_name<T>(), object.handle());
}

template <typename T, typename R>
T& require_in_children(const Ref<R>& ref) {
  GameObject& o = detail::object_of(*ref);
  return detail::found_or_throw(o.template get_component_in_children<T>(true), ref, o);
}

}  // namespace eng

// The inline bodies of the awaitables and component look-ups need the world.
#include "engine/core/world.hpp"

/*
 * Drives a frame and the life of the objects in it. A behaviour goes from awake to on_enable,
 * waits in pending_starts_ for its start, and joins the phase lists after that, so an update never
 * comes before start. Destruction is marked at once but carried out near the end of step, which
 * keeps pointers usable through the frame's callbacks. Because callbacks can create, disable or
 * destroy objects, loops here work on copies, handles or counts fixed beforehand, and removals
 * leave null holes that are closed later. Services are told of these changes alongside the
 * behaviours.
 */
#include "engine/core/world.hpp"

#include <algorithm>

namespace eng {

namespace {
// Marks a behaviour that is in no list for a phase; zero can't serve, since it is a valid slot.
constexpr std::uint32_t kNoIndex = UINT32_MAX;
// The clocks are sums of many small steps and can land a hair short of a boundary. Without this
// slack, something due exactly now could slip to the next frame.
constexpr double kTimeTolerance = 1e-7;
Behaviour* as_behaviour(Component* c) { return c->is_behaviour() ? static_cast<Behaviour*>(c) : nullptr; }
}  // namespace

World::World() : routines_(*this) {}

World::~World() {
  // Objects go first: destroying them still calls the services and stops their routines.
  clear_objects();
  services_.clear();
}

// The counter is shared by all worlds, so an index names the same service type's place in
// whichever world uses it.
std::size_t World::next_service_index() {
  static std::size_t next = 0;
  return next++;
}

// --- Frame loop -------------------------------------------------------------------

void World::step(float real_seconds) {
  // A negative argument asks for frame_duration_; zero is a real frame in which no time passes.
  float real = real_seconds < 0.0f ? frame_duration_ : real_seconds;
  in_frame_ = true;
  time_.unscaled_delta_time = real;
  time_.unscaled_time += real;
  // The cap and the scale touch scaled time only. With real 0.5, a maximum of 0.1 and a scale of
  // 2, unscaled_time grows by 0.5 and time by 0.2.
  float capped = std::min(real, time_.maximum_delta_time);
  time_.delta_time = time_held_ ? 0.0f : capped * time_.time_scale;
  time_.time += time_.delta_time;

  for (auto& s : services_) s->begin_frame();
  // Behaviours enabled since the last frame get their start here, before the first fixed step or
  // update they take part in.
  run_starts();
  run_fixed_steps();
  run_starts();
  run_phase(detail::kUpdate);
  // Routines resume after the updates and before the late phase, so late code sees what both of
  // them did.
  routines_.run_due();
  for (auto& s : services_) s->after_routines();
  run_phase(detail::kLate);
  // Runs after the last phase: an object destroyed earlier in the frame stays in memory until this
  // point.
  process_destroys();
  for (auto& s : services_) s->end_of_frame();
  // Raised last, so that everything within one frame sees the same number; the routine scheduler
  // compares it to tell whether a wait is due.
  ++time_.frame_count;
  in_frame_ = false;
}

void World::prepare_draw() {
  for (auto& s : services_) s->before_draw();
}

void World::run_fixed_steps() {
  const double step = time_.fixed_delta_time;
  // A step of zero or less would never bring fixed_time up to time, and the loop would not end.
  if (step <= 0.0) return;
  // Time left over carries into the next frame. With steps of 0.02 and time at 0.05, the steps at
  // 0.02 and 0.04 run and 0.01 remains. The cap in step bounds the count: at scale 1, a maximum of
  // 0.1 gives about five steps a frame.
  while (time_.fixed_time + step <= time_.time + kTimeTolerance) {
    time_.fixed_time += step;
    time_.in_fixed_step = true;
    run_phase(detail::kFixed);
    for (auto& s : services_) s->fixed_step();
    time_.in_fixed_step = false;
    // What a fixed step enabled is started before the next one, so it can take part in that step.
    run_starts();
  }
}

void World::step_frames(int frames) {
  for (int i = 0; i < frames; ++i) step();
}

void World::step_seconds(float seconds) {
  // Counted in unscaled time, so a held or slowed clock doesn't prolong the run. Whole frames are
  // run and may overshoot: 0.6 seconds in frames of 0.25 takes three. The tolerance avoids an
  // extra frame when the sum falls just short.
  double end = time_.unscaled_time + seconds - kTimeTolerance;
  while (time_.unscaled_time < end) step();
}

void World::run_starts() {
  // A start may enable further behaviours, which queue for the next round. The limit of 16 ends a
  // chain in which start keeps making new ones; the rest stay queued for the next call.
  for (int round = 0; round < 16 && !pending_starts_.empty(); ++round) {
    // The swap leaves pending_starts_ free to grow while starting_ is walked, and both vectors
    // keep their memory.
    starting_.swap(pending_starts_);
    pending_starts_.clear();
    for (Ref<Behaviour>& ref : starting_) {
      Behaviour* b = ref.get();
      if (!b) continue;
      // Cleared even if the start is skipped below, so that a behaviour disabled while it waited
      // can queue again when it is next enabled.
      b->start_queued_ = false;
      if (b->started_ || !b->enabled_called_ || b->game_object().destroying()) continue;
      // Set before the call: if start disables and re-enables its own behaviour, enable_behaviour
      // then puts it in the lists and does not queue a second start.
      b->started_ = true;
      guarded(b, "start", [&] { b->start(); });
      if (b->enabled_called_) add_to_lists(*b);
    }
    starting_.clear();
  }
}

void World::run_phase(detail::Phase phase) {
  in_phase_[phase] = true;
  auto& classes = phase_classes_[phase];
  // Both counts are fixed before anything runs. Classes and behaviours added during the phase land
  // past them and first run the next time the phase does.
  const std::size_t class_count = classes.size();
  for (std::size_t i = 0; i < class_count; ++i) {
    ClassId id = classes[i];
    PhaseList& list = *lists_[phase][id];
    const std::size_t n = list.items.size();
    if (n == 0) continue;
    detail::class_dispatch(id)->run[phase](list.items, n, *this);
  }
  in_phase_[phase] = false;
  // Close the holes left by behaviours that stopped updating.
  for (ClassId id : classes) {
    // Closing holes waits until the pass is over, because moving entries during it would skip
    // some. A list of A, null, C becomes A, C, and C's index drops from 2 to 1.
    PhaseList& list = *lists_[phase][id];
    if (list.holes == 0) continue;
    std::size_t w = 0;
    for (Behaviour* b : list.items) {
      if (!b) continue;
      b->list_index_[phase] = static_cast<std::uint32_t>(w);
      list.items[w++] = b;
    }
    list.items.resize(w);
    list.holes = 0;
  }
}

void World::add_to_lists(Behaviour& b) {
  for (int p = 0; p < 3; ++p) {
    // Bit p of hooks_ says whether the behaviour takes part in phase p. One that is already listed
    // is left alone, so a repeated call does no harm.
    if (!(b.hooks_ & (1u << p)) || b.list_index_[p] != kNoIndex) continue;
    ClassId id = b.class_id();
    auto& lists = lists_[p];
    if (lists.size() <= id) lists.resize(id + 1);
    if (!lists[id]) {
      lists[id] = std::make_unique<PhaseList>();
      // Classes run in the order in which they first got a listed behaviour for this phase, not in
      // the order of their ids.
      phase_classes_[p].push_back(id);
    }
    b.list_index_[p] = static_cast<std::uint32_t>(lists[id]->items.size());
    lists[id]->items.push_back(&b);
  }
}

void World::remove_from_lists(Behaviour& b) {
  for (int p = 0; p < 3; ++p) {
    std::uint32_t idx = b.list_index_[p];
    if (idx == kNoIndex) continue;
    PhaseList& list = *lists_[p][b.class_id()];
    // Nulled and not erased: the list may be in the middle of its pass, and the indices of later
    // behaviours must stay right. run_phase closes the hole.
    list.items[idx] = nullptr;
    ++list.holes;
    b.list_index_[p] = kNoIndex;
  }
}

// --- Objects and lifecycle ----------------------------------------------------------

GameObject* World::create_object(std::string name, Transform* parent) {
  auto* obj = new GameObject(this, std::move(name));
  obj->world_index_ = static_cast<std::uint32_t>(objects_.size());
  obj->scene_ = &scene_;
  objects_.push_back(obj);
  if (parent) {
    obj->transform_.parent_ = parent;
    parent->children_.push_back(&obj->transform_);
    obj->transform_.mark_dirty();
  }
  obj->active_in_hierarchy_ = parent ? parent->game_object().active_in_hierarchy_ : true;
  if (obj->active_in_hierarchy_) {
    // In a batch the awakes wait for close_batch, so components attached in the meantime are there
    // when the first awake runs. Otherwise the object is activated while still empty, and attach
    // wakes each behaviour as it comes.
    if (batch_depth_ > 0) {
      batch_objects_.push_back(obj);
    } else {
      deliver_activation(*obj);
    }
  }
  return obj;
}

void World::attach(GameObject& obj, Component* c, ClassId id) {
  detail::ClassDispatch* d = detail::class_dispatch(id);
  c->owner_ = &obj;
  c->class_id_ = id;
  // The name is borrowed from the dispatch entry, which must outlive the component.
  c->class_name_ = d->name.c_str();
  obj.components_.push_back(c);
  if (auto* b = as_behaviour(c)) {
    b->hooks_ = d->hooks;
    b->event_hooks_ = d->event_hooks;
    // An object not yet activated is left to deliver_activation, which wakes its behaviours
    // together.
    if (obj.active_in_hierarchy_ && obj.awoken_) awake_and_enable(*b);
  }
}

void World::close_batch() {
  // Batches nest, and only the outermost one delivers.
  if (--batch_depth_ > 0) return;
  detail::ScratchStack<Handle>::Lease handles(handle_scratch_);
  for (GameObject* o : batch_objects_) handles->push_back(o->handle());
  // Emptied before any awake runs, so that a batch opened by an awake gathers and delivers only
  // its own objects.
  batch_objects_.clear();
  const std::size_t told = services_.size();  // a service added meanwhile was not told
  for (std::size_t i = 0; i < told; ++i) services_[i]->begin_bulk();
  for (Handle h : *handles) {
    auto* o = static_cast<GameObject*>(HandleTable::get(h));
    // An object switched off and on again within the batch is listed twice; awoken_ makes the
    // second entry do nothing.
    if (o && o->active_in_hierarchy_ && !o->awoken_) deliver_activation(*o);
  }
  for (std::size_t i = 0; i < told; ++i) services_[i]->end_bulk();
}

void World::deliver_activation(GameObject& obj) {
  bool first = !obj.awoken_;
  // Set before the awakes, so that attach itself wakes a component added by one of them; that
  // component is not in the copy walked below.
  obj.awoken_ = true;
  Handle self = obj.handle();
  // Copy: awake may add components.
  detail::ScratchStack<Component*>::Lease comps(component_scratch_);
  comps->assign(obj.components_.begin(), obj.components_.end());
  for (Component* c : *comps) {
    // An earlier callback may have freed or deactivated this object. The pointers in the copy may
    // then be dead, and the services must not hear of an activation that no longer holds.
    if (HandleTable::get(self) != &obj || !obj.active_in_hierarchy_) return;
    auto* b = as_behaviour(c);
    if (!b) continue;
    if (first) {
      awake_and_enable(*b);
    } else if (b->enabled_) {
      enable_behaviour(*b);
    }
  }
  for (auto& s : services_) s->on_object_activation(obj, true);
}

// A disabled behaviour still gets its awake, once. Its enabled flag is read only afterwards,
// because awake may change it.
void World::awake_and_enable(Behaviour& b) {
  if (!b.awoken_) {
    b.awoken_ = true;
    guarded(&b, "awake", [&] { b.awake(); });
  }
  if (b.enabled_ && b.game_object().active_in_hierarchy_) enable_behaviour(b);
}

void World::enable_behaviour(Behaviour& b) {
  if (b.enabled_called_) return;
  // Reached when activation was cut short before this behaviour's turn: the object counts as
  // awoken, but the behaviour does not.
  if (!b.awoken_) {
    awake_and_enable(b);
    return;
  }
  // Raised before the callback, so that a nested enable returns at once and a nested disable has a
  // flag to lower, which is tested next.
  b.enabled_called_ = true;
  guarded(&b, "on_enable", [&] { b.on_enable(); });
  if (!b.enabled_called_) return;  // disabled itself
  if (!b.started_) {
    // Being disabled and enabled again before the first start must not queue it twice.
    if (!b.start_queued_) {
      b.start_queued_ = true;
      pending_starts_.emplace_back(&b);
    }
  } else {
    // A behaviour that has started goes straight back to its lists; start is not repeated unless
    // start_again cleared the flag.
    add_to_lists(b);
  }
}

// Makes behaviours in the subtree that are not enabled now run start once more when they next are.
// Enabled ones keep their state.
void World::start_again(GameObject& object) {
  detail::ScratchStack<Transform*>::Lease stack(transform_scratch_);
  stack->push_back(&object.transform_);
  while (!stack->empty()) {
    Transform* t = stack->back();
    stack->pop_back();
    for (Component* c : t->game_object().components_)
      if (auto* b = as_behaviour(c); b && !b->enabled_called_) b->started_ = false;
    for (Transform* child : t->children_) stack->push_back(child);
  }
}

void World::disable_behaviour(Behaviour& b) {
  if (!b.enabled_called_) return;
  // Lowered before the callback so that on_disable pairs with one on_enable, even if on_disable
  // disables the behaviour again.
  b.enabled_called_ = false;
  remove_from_lists(b);
  guarded(&b, "on_disable", [&] { b.on_disable(); });
}

void World::set_enabled(Behaviour& b, bool enabled) {
  if (b.enabled_ == enabled) return;
  b.enabled_ = enabled;
  GameObject& obj = b.game_object();
  // Only the flag changes here; deliver_activation reads it when the object becomes active.
  if (!obj.active_in_hierarchy_ || !obj.awoken_) return;
  if (enabled) {
    enable_behaviour(b);
  } else {
    // Routines go on running after this. They are stopped when the object is deactivated or the
    // behaviour is destroyed.
    disable_behaviour(b);
  }
}

void World::set_active(GameObject& obj, bool active) {
  if (obj.active_self_ == active) return;
  obj.active_self_ = active;
  Transform* parent = obj.transform_.parent_;
  bool parent_active = parent ? parent->game_object().active_in_hierarchy_ : true;
  // Under an inactive parent only the object's own flag changes; it takes effect when the parent
  // is activated.
  if (!parent_active) return;
  if (active) {
    detail::ScratchStack<Handle>::Lease handles(handle_scratch_);
    {
      detail::ScratchStack<GameObject*>::Lease changed(object_scratch_);
      activate_subtree(obj, *changed);
      for (GameObject* o : *changed) handles->push_back(o->handle());
    }
    for (Handle h : *handles) {
      auto* o = static_cast<GameObject*>(HandleTable::get(h));
      // The flags of the whole subtree were set before the first callback, and a callback may
      // since have switched this object off or freed it.
      if (!o || !o->active_in_hierarchy_) continue;
      if (batch_depth_ > 0 && !o->awoken_) {
        batch_objects_.push_back(o);
      } else {
        deliver_activation(*o);
      }
    }
  } else {
    deactivate_subtree(obj);
  }
}

void World::activate_subtree(GameObject& root, std::vector<GameObject*>& changed) {
  // A child switched off by itself stops the descent, so what lies below it stays inactive too.
  if (!root.active_self_ || root.active_in_hierarchy_) return;
  root.active_in_hierarchy_ = true;
  changed.push_back(&root);
  for (Transform* c : root.transform_.children_) activate_subtree(c->game_object(), changed);
}

void World::deactivate_subtree(GameObject& root) {
  // Flags first for the whole subtree, then the callbacks in pre-order.
  detail::ScratchStack<GameObject*>::Lease changed(object_scratch_);
  {
    detail::ScratchStack<Transform*>::Lease stack(transform_scratch_);
    stack->push_back(&root.transform_);
    while (!stack->empty()) {
      Transform* t = stack->back();
      stack->pop_back();
      GameObject& o = t->game_object();
      if (!o.active_in_hierarchy_) continue;
      o.active_in_hierarchy_ = false;
      changed->push_back(&o);
      // Pushed in reverse so that the first child is popped first, which gives pre-order.
      for (auto it = t->children_.rbegin(); it != t->children_.rend(); ++it) stack->push_back(*it);
    }
  }
  for (GameObject* o : *changed) {
    for (Component* c : o->components_) {
      auto* b = as_behaviour(c);
      if (!b) continue;
      disable_behaviour(*b);
      // Scheduled operations survive deactivation; destruction passes true and ends them as well.
      routines_.stop_all(*b, false);
    }
    for (auto& s : services_) s->on_object_activation(*o, false);
  }
}

void World::note_moved(Transform& t) {
  t.moved_index_ = static_cast<std::uint32_t>(moved_transforms_.size());
  moved_transforms_.push_back(&t);
}

void World::forget_moved(Transform& t) {
  // The transform must be in the list. Its slot is nulled, since erasing it would put the indices
  // of those after it wrong.
  moved_transforms_[t.moved_index_] = nullptr;
  t.moved_index_ = Transform::kUnwatched;
}

void World::take_moved_transforms(std::vector<Transform*>& out) {
  out.clear();
  // The caller's old buffer becomes the next list, so memory is reused. The result may hold nulls,
  // and freeing an object no longer clears its entry there, so it must be used before objects are
  // freed.
  out.swap(moved_transforms_);
  for (Transform* t : out)
    if (t) t->moved_index_ = Transform::kUnwatched;
}

void World::set_parent(Transform& t, Transform* parent, bool keep_world) {
  if (t.parent_ == parent) return;
  if (parent && parent->is_child_of(t)) {
    Log::warning("Cannot parent '{}' under its own descendant '{}'", t.game_object().path(),
                 parent->game_object().path());
    return;
  }
  // World values are read before the parent changes, as they depend on it.
  Vec3 pos = t.position();
  Quat rot = t.rotation();
  Vec3 scale = t.lossy_scale();
  t.detach_from_parent();
  if (parent) {
    t.parent_ = parent;
    parent->children_.push_back(&t);
  }
  if (keep_world) {
    t.set_position(pos);
    t.set_rotation(rot);
    Vec3 ps = parent ? parent->lossy_scale() : Vec3(1);
    // A world scale of 2 under a parent scale of 4 gives a local 0.5. On an axis where the
    // parent's scale is zero, the world value is taken as it is, to avoid dividing by zero.
    t.local_scale_ = Vec3(ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                          ps.z != 0 ? scale.z / ps.z : scale.z);
  }
  t.mark_dirty();
  GameObject& obj = t.game_object();
  bool parent_active = parent ? parent->game_object().active_in_hierarchy_ : true;
  bool should = parent_active && obj.active_self_;
  if (should == obj.active_in_hierarchy_) return;
  if (should) {
    // Reuse set_active's path: pretend the object was inactive.
    obj.active_self_ = false;
    // set_active returns early when the flag already matches, so it was lowered first; this call
    // raises it again.
    set_active(obj, true);
  } else {
    deactivate_subtree(obj);
  }
}

// --- Destruction ---------------------------------------------------------------------

void World::destroy(GameObject* obj, float delay) {
  if (!obj || obj->destroying_) return;
  if (delay > 0.0f) {
    // Due in scaled time, so a held clock holds the destruction too. A handle is kept because the
    // object may be gone by then, and it is not marked as destroying until it is due.
    delayed_destroys_.push_back({time_.time + delay, obj->handle(), false});
    return;
  }
  detail::ScratchStack<Transform*>::Lease stack(transform_scratch_);
  stack->push_back(&obj->transform_);
  while (!stack->empty()) {
    Transform* t = stack->back();
    stack->pop_back();
    // Marking the whole subtree now hides it from the find functions and pending starts. Only the
    // top object is queued, because destroy_now gathers the rest.
    t->game_object().destroying_ = true;
    for (Transform* c : t->children_) stack->push_back(c);
  }
  destroy_queue_.push_back(obj);
}

void World::destroy(Component* c, float delay) {
  if (!c || c->destroying_) return;
  if (delay > 0.0f) {
    delayed_destroys_.push_back({time_.time + delay, c->handle(), true});
    return;
  }
  c->destroying_ = true;
  destroy_component_queue_.push_back(c);
}

void World::process_destroys() {
  if (!delayed_destroys_.empty()) {
    // Those due leave the list in order; a destroy below may add more.
    std::vector<DelayedDestroy>& due = due_destroys_;
    due.clear();
    const double now = time_.time + kTimeTolerance;
    std::erase_if(delayed_destroys_, [&](const DelayedDestroy& d) {
      if (d.due > now) return false;
      due.push_back(d);
      return true;
    });
    for (std::size_t i = 0; i < due.size(); ++i) {
      const DelayedDestroy d = due[i];
      Object* o = HandleTable::get(d.target);
      if (!o) continue;
      if (d.is_component) {
        destroy(static_cast<Component*>(o));
      } else {
        destroy(static_cast<GameObject*>(o));
      }
    }
    due.clear();
  }
  bool any = false;
  if (destroy_queue_.empty() && destroy_component_queue_.empty()) return;
  const std::size_t told = services_.size();  // a service added meanwhile was not told
  for (std::size_t i = 0; i < told; ++i) services_[i]->begin_bulk();
  // An on_destroy may queue more destructions, which later rounds take. Past 16 rounds the rest
  // waits for the next frame.
  for (int round = 0; round < 16 && (!destroy_queue_.empty() || !destroy_component_queue_.empty()); ++round) {
    {
      detail::ScratchStack<Handle>::Lease comps(handle_scratch_);
      for (Component* c : destroy_component_queue_) comps->push_back(c->handle());
      destroy_component_queue_.clear();
      for (Handle h : *comps)
        if (auto* c = static_cast<Component*>(HandleTable::get(h))) destroy_component_now(*c);
    }
    detail::ScratchStack<Handle>::Lease objs(handle_scratch_);
    // One destruction may free another queued object, for instance one moved under it after both
    // were queued. Its handle then yields null and it is skipped.
    for (GameObject* o : destroy_queue_) objs->push_back(o->handle());
    destroy_queue_.clear();
    for (Handle h : *objs)
      if (auto* o = static_cast<GameObject*>(HandleTable::get(h))) {
        destroy_now(*o);
        any = true;
      }
  }
  for (std::size_t i = 0; i < told; ++i) services_[i]->end_bulk();
  if (any) {
    // free_object left nulls. They are closed once, after all rounds, keeping creation order,
    // which the tag searches compare by index.
    objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
    for (std::size_t i = 0; i < objects_.size(); ++i) objects_[i]->world_index_ = static_cast<std::uint32_t>(i);
  }
}

// Works in passes over the whole subtree: disable, on_destroy, cut routines and services loose,
// then free. No memory goes before the last callback, so an on_destroy can still reach its parent,
// children and siblings.
void World::destroy_now(GameObject& root) {
  // Gather the subtree in pre-order.
  detail::ScratchStack<GameObject*>::Lease lease(object_scratch_);
  std::vector<GameObject*>& subtree = *lease;
  {
    detail::ScratchStack<Transform*>::Lease stack(transform_scratch_);
    stack->push_back(&root.transform_);
    while (!stack->empty()) {
      Transform* t = stack->back();
      stack->pop_back();
      subtree.push_back(&t->game_object());
      for (auto it = t->children_.rbegin(); it != t->children_.rend(); ++it) stack->push_back(*it);
    }
  }
  for (GameObject* o : subtree) o->destroying_ = true;
  if (root.active_in_hierarchy_) deactivate_subtree(root);
  for (GameObject* o : subtree) {
    for (Component* c : o->components_) {
      auto* b = as_behaviour(c);
      // A behaviour that never had its awake gets no on_destroy.
      if (b && b->awoken_) guarded(b, "on_destroy", [&] { b->on_destroy(); });
    }
  }
  for (GameObject* o : subtree) {
    for (Component* c : o->components_) {
      if (auto* b = as_behaviour(c)) {
        // Also ends scheduled operations, which deactivation kept, and routines started by the
        // callbacks above.
        routines_.stop_all(*b, true);
        remove_from_lists(*b);
      }
      for (auto& s : services_) s->on_component_destroyed(*c);
    }
  }
  root.transform_.detach_from_parent();
  // Reverse pre-order frees children before their parents.
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) free_object(**it);
}

void World::free_object(GameObject& obj) {
  // The list of moved transforms would otherwise keep a pointer to freed memory.
  if (obj.transform_.moved_index_ != Transform::kUnwatched) forget_moved(obj.transform_);
  for (auto it = obj.components_.rbegin(); it != obj.components_.rend(); ++it) {
    Component* c = *it;
    detail::class_dispatch(c->class_id())->destroy(c);
  }
  obj.components_.clear();
  obj.transform_.children_.clear();
  // Setting the empty tag takes the object out of its tag's list.
  retag(obj, Tag());
  objects_[obj.world_index_] = nullptr;
  delete &obj;
}

void World::destroy_component_now(Component& c) {
  GameObject& obj = c.game_object();
  if (auto* b = as_behaviour(&c)) {
    disable_behaviour(*b);
    if (b->awoken_) guarded(b, "on_destroy", [&] { b->on_destroy(); });
    routines_.stop_all(*b, true);
    remove_from_lists(*b);
  }
  for (auto& s : services_) s->on_component_destroyed(c);
  auto& comps = obj.components_;
  // Looked up only after the callbacks, which may have changed the list.
  comps.erase(std::find(comps.begin(), comps.end(), &c));
  detail::class_dispatch(c.class_id())->destroy(&c);
}

// Destroys at once, without the queue. Roots are enough, since destroy_now takes their subtrees.
void World::clear_objects() {
  std::vector<Handle> roots;
  for (GameObject* o : objects_)
    if (o && !o->transform_.parent_) roots.push_back(o->handle());
  const std::size_t told = services_.size();  // a service added meanwhile was not told
  for (std::size_t i = 0; i < told; ++i) services_[i]->begin_bulk();
  for (Handle h : roots)
    if (auto* o = static_cast<GameObject*>(HandleTable::get(h))) destroy_now(*o);
  for (std::size_t i = 0; i < told; ++i) services_[i]->end_bulk();
  objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
  for (std::size_t i = 0; i < objects_.size(); ++i) objects_[i]->world_index_ = static_cast<std::uint32_t>(i);
  // What is still queued may point to objects just freed.
  destroy_queue_.clear();
  destroy_component_queue_.clear();
  delayed_destroys_.clear();
  pending_starts_.clear();
  batch_objects_.clear();
}

void World::adopt_children(GameObject& staging) {
  World& from = *staging.world_;
  if (&from == this) return;
  // In one walk over the other world's objects, in creation order: an object
  // moves when its parent is the staging object or an object that moves.
  // Its parent has usually been passed already (it moved here, or it stayed
  // and has a lower index now); one made after its child (re-parented
  // since) is decided by walking further up.
  enum : std::uint8_t { kUnknown, kStays, kMoves };
  std::vector<std::uint8_t> state(from.objects_.size(), kUnknown);
  auto moves = [&](GameObject& o, std::size_t at) {
    for (GameObject* g = &o;;) {
      Transform* p = g->transform_.parent_;
      if (!p) return false;
      g = p->owner_;
      if (g->world_ == this) return true;
      // Objects that stay are renumbered as the walk goes, so a lower index in the old world means
      // already passed and kept. This test must come before the lookup below, since state goes by
      // the old indices, which only objects not yet passed still have.
      if (g == &staging || g->world_index_ < at) return false;
      if (state[g->world_index_] != kUnknown) return state[g->world_index_] == kMoves;
    }
  };
  for (Transform* c : staging.transform_.children_) {
    c->parent_ = nullptr;
    c->mark_dirty();
  }
  const std::vector<Transform*> roots = std::move(staging.transform_.children_);
  staging.transform_.children_.clear();
  // (The roots were cut from the staging object above: mark them first.)
  for (Transform* r : roots) state[r->owner_->world_index_] = kMoves;
  Batch batch(*this);
  const std::size_t first = objects_.size();
  bool parent_after_child = false;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < from.objects_.size(); ++i) {
    GameObject* o = from.objects_[i];
    if (!o) continue;
    if (state[i] == kUnknown) state[i] = moves(*o, i) ? kMoves : kStays;
    if (state[i] == kStays) {
      // The old world's list is closed up in place; kept never runs ahead of i, so no unread entry
      // is overwritten.
      o->world_index_ = static_cast<std::uint32_t>(kept);
      from.objects_[kept++] = o;
      continue;
    }
    if (o->transform_.moved_index_ != Transform::kUnwatched) from.forget_moved(o->transform_);
    if (o->tag_ != Tag()) {
      // Copied first, because the next call clears the object's tag. The two calls move it from
      // one world's tag list to the other's.
      const Tag tag = o->tag_;
      from.retag(*o, Tag());
      retag(*o, tag);
    }
    o->world_ = this;
    o->scene_ = &scene_;
    o->world_index_ = static_cast<std::uint32_t>(objects_.size());
    objects_.push_back(o);
    // Active in the hierarchy as it now stands; its parent has moved already
    // unless it was made after this object.
    Transform* p = o->transform_.parent_;
    // A parent not moved yet still has its flag from the old world, so the value computed below
    // may be wrong and is set again afterwards.
    if (p && p->owner_->world_ != this) parent_after_child = true;
    o->active_in_hierarchy_ = o->active_self_ && (!p || p->owner_->active_in_hierarchy_);
  }
  from.objects_.resize(kept);
  if (parent_after_child) {
    // Set the flags again from each new root down.
    detail::ScratchStack<Transform*>::Lease stack(transform_scratch_);
    for (Transform* r : roots) stack->push_back(r);
    while (!stack->empty()) {
      Transform* t = stack->back();
      stack->pop_back();
      GameObject& g = *t->owner_;
      g.active_in_hierarchy_ = g.active_self_ && (!t->parent_ || t->parent_->owner_->active_in_hierarchy_);
      for (Transform* c : t->children_) stack->push_back(c);
    }
  }
  for (std::size_t i = first; i < objects_.size(); ++i)
    if (objects_[i]->active_in_hierarchy_ && !objects_[i]->awoken_) batch_objects_.push_back(objects_[i]);
}

// --- Finding ---------------------------------------------------------------------------

GameObject* World::find(std::string_view name) const {
  auto slash = name.find('/');
  if (slash != std::string_view::npos) {
    // A leading slash demands a first object without a parent. "/a/b/c" gives first "a" and rest
    // "b/c"; without the slash, "a" may sit anywhere.
    bool rooted = slash == 0;
    std::string_view path = rooted ? name.substr(1) : name;
    slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (GameObject* o : objects_) {
      if (!o || o->name != first || (rooted && o->transform_.parent_)) continue;
      Transform* t = o->transform_.find(rest);
      // A match that is inactive or being destroyed doesn't end the search; another object with
      // the same first name may still lead to one.
      if (t && t->game_object().active_in_hierarchy_ && !t->game_object().destroying_) return &t->game_object();
    }
    return nullptr;
  }
  for (GameObject* o : objects_)
    if (o && o->active_in_hierarchy_ && !o->destroying_ && o->name == name) return o;
  return nullptr;
}

void World::retag(GameObject& obj, Tag tag) {
  if (obj.tag_ == tag) return;
  if (obj.tag_ != Tag()) {
    std::vector<GameObject*>& from = tagged_[obj.tag_.id()];
    // The last entry fills the gap, so removal needs no shifting: taking A from A, B, C leaves C,
    // B, with C at index 0. The list's order therefore means nothing.
    from.back()->tag_index_ = obj.tag_index_;
    from[obj.tag_index_] = from.back();
    from.pop_back();
  }
  obj.tag_ = tag;
  // Untagged objects are in no list, which is why searches for the empty tag walk all objects.
  if (tag == Tag()) return;
  if (tagged_.size() <= tag.id()) tagged_.resize(tag.id() + 1u);
  std::vector<GameObject*>& to = tagged_[tag.id()];
  obj.tag_index_ = static_cast<std::uint32_t>(to.size());
  to.push_back(&obj);
}

GameObject* World::find_with_tag(const Tag& tag) const {
  if (tag == Tag()) {
    for (GameObject* o : objects_)
      if (o && o->active_in_hierarchy_ && !o->destroying_ && o->tag_ == tag) return o;
    return nullptr;
  }
  if (tag.id() >= tagged_.size()) return nullptr;
  // The first in creation order.
  GameObject* first = nullptr;
  for (GameObject* o : tagged_[tag.id()])
    if (o->active_in_hierarchy_ && !o->destroying_ && (!first || o->world_index_ < first->world_index_)) first = o;
  return first;
}

void World::find_all_with_tag(const Tag& tag, std::vector<GameObject*>& out) const {
  if (tag == Tag()) {
    for (GameObject* o : objects_)
      if (o && o->active_in_hierarchy_ && !o->destroying_ && o->tag_ == tag) out.push_back(o);
    return;
  }
  if (tag.id() >= tagged_.size()) return;
  const std::size_t from = out.size();
  for (GameObject* o : tagged_[tag.id()])
    if (o->active_in_hierarchy_ && !o->destroying_) out.push_back(o);
  // Sorts only what this call added, into creation order; entries the caller already had stay
  // where they are.
  std::sort(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(),
            [](const GameObject* a, const GameObject* b) { return a->world_index_ < b->world_index_; });
}

// --- Errors ------------------------------------------------------------------------------

namespace detail {
extern FieldNamer g_field_namer;
}

void World::report(const Component* owner, std::exception_ptr error, const char* step) noexcept {
  // Counted first, so an error is counted even if writing it to the log fails.
  ++errors_reported_;
  try {
    std::string where = owner ? fmt::format("{}.{} on '{}'", owner->class_name(), step, owner->game_object().path())
                              : std::string(step);
    try {
      // Rethrown to sort it by type; the particular types are caught before the general ones.
      std::rethrow_exception(error);
    } catch (const MissingReference& e) {
      std::string field;
      // The namer turns the address of the reference into a field name. Without a namer or an
      // owner the name stays empty and the message does without it.
      if (detail::g_field_namer && owner) field = detail::g_field_namer(owner, e.ref_address());
      std::string type = detail::type_from_pretty(e.type_name());
      if (e.holder()) {
        // The reference is set; the object it names lacks the component.
        auto* holder = static_cast<GameObject*>(HandleTable::get(e.holder()));
        std::string path = holder ? holder->path() : std::string("a destroyed object");
        if (field.empty()) {
          Log::error("MissingReference: '{}' has no {}, in {}", path, type, where);
        } else {
          Log::error("MissingReference: field '{}' names '{}', which has no {}, in {}", field, path, type, where);
        }
      } else if (field.empty()) {
        Log::error("MissingReference: a {} reference is not set, in {}", type, where);
      } else {
        Log::error("MissingReference: field '{}' ({}) is not set, in {}", field, type, where);
      }
    } catch (const IndexOutOfRange& e) {
      std::string field;
      if (detail::g_field_namer && owner) field = detail::g_field_namer(owner, e.array_address());
      Log::error("IndexOutOfRange: {} has no entry {} (it has {}), in {}",
                 field.empty() ? std::string("an array") : fmt::format("field '{}'", field), e.index(), e.size(), where);
    } catch (const std::exception& e) {
      Log::error("Exception in {}: {}", where, e.what());
    } catch (...) {
      Log::error("Unknown exception in {}", where);
    }
  } catch (...) {
    // Never let the log itself end the frame.
  }
}

}  // namespace eng

// The world: objects, behaviours, the frame loop, time and routines.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/routine.hpp"

#include <exception>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace eng {

struct Time {
  double time = 0.0;           // scaled seconds since start
  double unscaled_time = 0.0;  // real seconds since start
  double fixed_time = 0.0;     // scaled seconds of the fixed steps run so far
  float delta_time = 0.0f;     // this frame, scaled
  float unscaled_delta_time = 0.0f;
  float fixed_delta_time = 0.02f;
  float time_scale = 1.0f;
  float maximum_delta_time = 1.0f / 3.0f;
  std::uint64_t frame_count = 0;
  int target_frame_rate = -1;
  bool in_fixed_step = false;
  // The frame's delta, or the fixed step inside a fixed update.
  float delta() const { return in_fixed_step ? fixed_delta_time : delta_time; }
};

struct Scene {
  std::string name;
  int build_index = -1;
  std::string path;
};

// An engine system that takes part in the frame (physics, input, animation,
// the scene manager...). Hooks run in the order the services were added.
class Service {
 public:
  virtual ~Service() = default;
  virtual void begin_frame() {}
  virtual void fixed_step() {}  // after the fixed updates of one step
  virtual void after_routines() {}  // after updates and routines, before late updates
  virtual void end_of_frame() {}  // after destruction
  virtual void on_object_activation(GameObject&, bool /*active*/) {}
  virtual void on_component_destroyed(Component&) {}
  // Many objects come or go together (a scene built or cleared): between the
  // two calls a service may put off work it can then do once for all of them.
  // Nested calls come in pairs; only the outermost end needs to catch up.
  virtual void begin_bulk() {}
  virtual void end_bulk() {}
  // A renderer is about to read the world to draw it (World::prepare_draw):
  // what only a picture shows (a figure's joints) is brought up to date here.
  virtual void before_draw() {}
};

namespace detail {

// Vectors for the world's own passes (activation, destruction), kept from
// frame to frame, one per nesting depth since a callback may start another
// pass: once warm, toggling objects and destroying them allocates nothing here.
template <typename T>
class ScratchStack {
 public:
  class Lease {
   public:
    explicit Lease(ScratchStack& s) : stack_(s), list_(s.acquire()) {}
    ~Lease() {
      list_.clear();
      --stack_.depth_;
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    std::vector<T>& operator*() { return list_; }
    std::vector<T>* operator->() { return &list_; }

   private:
    ScratchStack& stack_;
    std::vector<T>& list_;
  };

 private:
  std::vector<T>& acquire() {
    if (depth_ == lists_.size()) lists_.push_back(std::make_unique<std::vector<T>>());
    return *lists_[depth_++];
  }
  std::vector<std::unique_ptr<std::vector<T>>> lists_;
  std::size_t depth_ = 0;
};

enum Phase : std::uint8_t { kUpdate = 0, kFixed = 1, kLate = 2 };
enum Hook : std::uint8_t { kHookUpdate = 1, kHookFixed = 2, kHookLate = 4 };

struct ClassDispatch {
  std::string name;
  std::uint8_t hooks = 0;
  std::uint8_t event_hooks = 0;
  void (*run[3])(std::vector<Behaviour*>&, std::size_t, World&) = {nullptr, nullptr, nullptr};
  void (*destroy)(Component*) = nullptr;
};

ClassDispatch* class_dispatch(ClassId id);
void register_class_dispatch(ClassId id, ClassDispatch dispatch);

// Memory for component pools. A chunk of kLargeChunkBytes is aligned to its
// size and offered to the system as one large page where it has them: a pass
// over a class of many thousand behaviours then walks a few pages rather than
// thousands (each a translation the core would otherwise look up).
inline constexpr std::size_t kLargeChunkBytes = std::size_t{2} << 20;
void* pool_chunk_alloc(std::size_t bytes, std::size_t align);
void pool_chunk_free(void* p, std::size_t bytes, std::size_t align) noexcept;

// Pools per class keep each class's components together, in creation order
// while none are freed: the update pass over a class then walks its memory
// forwards. Chunks double in size (32 objects first) until one would take a
// quarter of a large chunk, then come as large chunks: a class with many
// behaviours is a few long runs rather than many short ones.
template <typename T>
class ComponentPool {
 public:
  static void* allocate() {
    auto& p = self();
    if (!p.free_) p.grow();
    FreeNode* n = p.free_;
    p.free_ = n->next;
    return n;
  }
  static void release(void* mem) {
    auto& p = self();
    auto* n = static_cast<FreeNode*>(mem);
    n->next = p.free_;
    p.free_ = n;
  }

 private:
  struct FreeNode {
    FreeNode* next;
  };
  static constexpr std::size_t kSize = sizeof(T) > sizeof(FreeNode) ? sizeof(T) : sizeof(FreeNode);
  static constexpr std::size_t kAlign = alignof(T) > alignof(FreeNode) ? alignof(T) : alignof(FreeNode);
  static constexpr std::size_t kStride = (kSize + kAlign - 1) / kAlign * kAlign;
  static constexpr std::size_t kFirstChunk = 32;
  struct Chunk {
    unsigned char* base;
    std::size_t bytes;
    std::size_t align;
  };
  static ComponentPool& self() {
    static ComponentPool p;
    return p;
  }
  ~ComponentPool() {
    for (const Chunk& c : chunks_) pool_chunk_free(c.base, c.bytes, c.align);
  }
  void grow() {
    std::size_t count = next_chunk_;
    std::size_t bytes = count * kStride;
    std::size_t align = kAlign;
    if (bytes >= kLargeChunkBytes / 4 && kStride <= kLargeChunkBytes) {
      count = kLargeChunkBytes / kStride;
      bytes = kLargeChunkBytes;
      align = kLargeChunkBytes;
    } else {
      next_chunk_ *= 2;
    }
    auto* base = static_cast<unsigned char*>(pool_chunk_alloc(bytes, align));
    chunks_.push_back({base, bytes, align});
    for (std::size_t i = count; i-- > 0;) {
      auto* n = reinterpret_cast<FreeNode*>(base + i * kStride);
      n->next = free_;
      free_ = n;
    }
  }
  std::vector<Chunk> chunks_;
  FreeNode* free_ = nullptr;
  std::size_t next_chunk_ = kFirstChunk;
};

template <typename T>
constexpr bool overrides_update = !std::is_same_v<decltype(&T::update), void (Behaviour::*)()>;
template <typename T>
constexpr bool overrides_fixed = !std::is_same_v<decltype(&T::fixed_update), void (Behaviour::*)()>;
template <typename T>
constexpr bool overrides_late = !std::is_same_v<decltype(&T::late_update), void (Behaviour::*)()>;
template <typename T>
constexpr std::uint8_t event_hooks_of() {
  std::uint8_t h = 0;
  if (!std::is_same_v<decltype(&T::on_trigger_enter), void (Behaviour::*)(Collider&)>) h |= kTriggerEnter;
  if (!std::is_same_v<decltype(&T::on_trigger_stay), void (Behaviour::*)(Collider&)>) h |= kTriggerStay;
  if (!std::is_same_v<decltype(&T::on_trigger_exit), void (Behaviour::*)(Collider&)>) h |= kTriggerExit;
  if (!std::is_same_v<decltype(&T::on_collision_enter), void (Behaviour::*)(const Collision&)>) h |= kCollisionEnter;
  if (!std::is_same_v<decltype(&T::on_collision_exit), void (Behaviour::*)(const Collision&)>) h |= kCollisionExit;
  return h;
}

template <typename T, int P>
void run_phase(std::vector<Behaviour*>& items, std::size_t n, World& world);

template <typename T>
void destroy_component(Component* c) {
  T* t = static_cast<T*>(c);
  t->~T();
  ComponentPool<T>::release(t);
}

template <typename T>
const std::string& class_name_of() {
  static const std::string name = type_from_pretty(short_type_name<T>());
  return name;
}

template <typename T>
ClassId ensure_class() {
  ClassId id = class_id_of<T>();
  if (!class_dispatch(id)) {
    ClassDispatch d;
    d.name = class_name_of<T>();
    d.destroy = &destroy_component<T>;
    if constexpr (std::is_base_of_v<Behaviour, T>) {
      if constexpr (overrides_update<T>) { d.hooks |= kHookUpdate; d.run[kUpdate] = &run_phase<T, kUpdate>; }
      if constexpr (overrides_fixed<T>) { d.hooks |= kHookFixed; d.run[kFixed] = &run_phase<T, kFixed>; }
      if constexpr (overrides_late<T>) { d.hooks |= kHookLate; d.run[kLate] = &run_phase<T, kLate>; }
      d.event_hooks = event_hooks_of<T>();
    }
    register_class_dispatch(id, std::move(d));
  }
  return id;
}

}  // namespace detail

// Owns the routines of every behaviour of a world.
class RoutineScheduler {
 public:
  explicit RoutineScheduler(World& world);
  ~RoutineScheduler();
  RoutineHandle start(Behaviour& owner, Routine routine, bool is_invoke = false, const void* key = nullptr);
  void stop(RoutineHandle handle);
  // Stops the owner's routines; scheduled operations too when asked.
  void stop_all(Behaviour& owner, bool include_invokes);
  void cancel_invokes(Behaviour& owner, const void* key);  // key null: all
  bool is_invoking(const Behaviour& owner, const void* key) const;
  bool running(RoutineHandle handle) const;
  std::size_t count() const { return live_; }
  // Resumes every routine that is due in this frame.
  void run_due();

  // Used by the awaitables.
  inline void schedule(detail::RoutineNode& node, detail::WaitKind kind, float seconds);
  void leave_frame_list(detail::RoutineNode& node) {
    if (!node.in_frame_list()) return;
    const detail::RoutineRecord& r = *node.record();
    frame_lists_[r.frame_list][r.frame_slot] = nullptr;
    node.set_in_frame_list(false);
  }
  bool start_child(detail::RoutineNode& parent, Routine::handle_type child);

 private:
  friend void detail::routine_failed(detail::RoutineNode&, std::exception_ptr) noexcept;
  static constexpr std::uint32_t kRecordShift = 8;  // records come in chunks of 256
  detail::RoutineRecord& record(std::uint32_t slot) const {
    return record_chunks_[slot >> kRecordShift][slot & ((1u << kRecordShift) - 1)];
  }
  detail::RoutineRecord* record_at(std::uint32_t slot) const { return slot ? &record(slot) : nullptr; }
  detail::RoutineRecord& new_record();
  void free_record(detail::RoutineRecord& r);
  inline void resume(detail::RoutineNode& node);
  void after_resume(detail::RoutineNode& node);  // the routine ended, failed or was stopped
  // A routine of the pass list that did not wait a frame again.
  void left_pass(detail::RoutineNode& node, std::size_t index, std::size_t& holes);
  void join_frame_waits(std::uint64_t frame);
  void finish(detail::RoutineRecord& r);
  void destroy_node(detail::RoutineRecord& r);
  RoutineHandle handle_of(const detail::RoutineRecord& r) const { return {r.slot, r.generation}; }

  World& world_;
  TimerWheel scaled_;
  TimerWheel unscaled_;
  // Routines waiting for the next frame: [0] those the pass resumes, each
  // keeping its place while it waits a frame again (the common case costs no
  // bookkeeping), and [1] new waits, which join [0] at the first pass of a
  // frame they may resume in. Plain arrays rather than a linked list:
  // resuming walks them without chasing pointers.
  std::vector<detail::RoutineNode*> frame_lists_[2];
  // Records at fixed addresses (the timer and owner lists link them), in
  // chunks; slot 0 is no routine.
  std::vector<std::unique_ptr<detail::RoutineRecord[]>> record_chunks_;
  std::uint32_t record_count_ = 1;
  std::uint32_t free_head_ = 0;
  std::size_t live_ = 0;
  bool in_pass_ = false;  // inside run_due
  std::uint64_t last_pass_frame_ = 0;  // the frame of the last pass
  std::exception_ptr failure_;  // what the routine just resumed threw
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  RoutineScheduler& routines() { return routines_; }
  Random& random() { return random_; }

  // Real duration of one headless frame (default 1/60 s).
  float frame_duration() const { return frame_duration_; }
  void set_frame_duration(float seconds) { frame_duration_ = seconds; }

  // --- Frame loop ---------------------------------------------------------
  // Runs one frame of `real_seconds` (the headless frame duration when < 0).
  void step(float real_seconds = -1.0f);
  void step_frames(int frames);
  // Steps frames until at least `seconds` of real time have passed.
  void step_seconds(float seconds);
  // Whether a frame is running now (false between frames).
  bool in_frame() const { return in_frame_; }
  // Called by whatever draws the world, between frames and before it reads
  // transforms: the services bring what is only seen up to date. Headless
  // nobody calls it.
  void prepare_draw();

  // --- Objects ------------------------------------------------------------
  GameObject* create_object(std::string name = "GameObject", Transform* parent = nullptr);
  // The behaviours of a switched-off object and of its children get start
  // again when they are next enabled, as a fresh copy's would (an object
  // kept to be used again). Behaviours that are enabled now are left alone.
  void start_again(GameObject& object);
  // Marks for destruction at the end of the frame (or after `delay` seconds of scaled time).
  void destroy(GameObject* object, float delay = 0.0f);
  void destroy(Component* component, float delay = 0.0f);
  // Destroys every object of the scene now (the scene manager replaces scenes with it).
  void clear_objects();
  // Moves what lies under `staging`, an object of another world, into this
  // one: its children become roots here, each object keeps its components,
  // fields and handles, and the objects keep their creation order. Meant for
  // objects that were never active (built under an inactive staging object,
  // as a scene's check builds them): those active here get awake and enable
  // together once the move is done, as a batch of new objects would.
  void adopt_children(GameObject& staging);
  const std::vector<GameObject*>& objects() const { return objects_; }

  // Active objects only, in creation order. `name` may be a path "a/b/c".
  GameObject* find(std::string_view name) const;
  GameObject* find_with_tag(const Tag& tag) const;
  GameObject* find_with_tag(std::string_view tag) const { return find_with_tag(Tag(tag)); }
  void find_all_with_tag(const Tag& tag, std::vector<GameObject*>& out) const;
  template <typename T> T* find_object_of_type(bool include_inactive = false) const;
  template <typename T> void find_objects_of_type(std::vector<T*>& out, bool include_inactive = false) const;

  // --- Scenes ---------------------------------------------------------------
  Scene& active_scene() { return scene_; }
  const Scene& active_scene() const { return scene_; }

  // While a batch is open, created objects get awake and enable only when it
  // closes, all together: a loaded scene's behaviours see each other's fields.
  class Batch {
   public:
    explicit Batch(World& w) : w_(w) { ++w_.batch_depth_; }
    ~Batch() { w_.close_batch(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    World& w_;
  };

  // --- Watched transforms ------------------------------------------------------
  // The watched transforms that changed since the list was last taken, in the
  // order they changed; swapped into `out` (its old content is dropped). An
  // entry is null when its transform stopped being watched meanwhile.
  void take_moved_transforms(std::vector<Transform*>& out);

  // --- Services ---------------------------------------------------------------
  template <typename S, typename... Args> S& add_service(Args&&... args);
  template <typename S> S* service() const;

  // --- Error boundary -------------------------------------------------------------
  // Runs fn(); a MissingReference or other exception ends the step with one
  // error line in the log naming `step` and the behaviour.
  template <typename F>
  void guarded(Component* owner, const char* step, F&& fn) noexcept {
    try {
      fn();
    } catch (...) {
      report(owner, std::current_exception(), step);
    }
  }
  void report(const Component* owner, std::exception_ptr error, const char* step) noexcept;
  std::uint64_t errors_reported() const { return errors_reported_; }

  // Application quit request (the platform layer asks; the runner stops).
  bool quit_requested() const { return quit_requested_; }
  void request_quit() { quit_requested_ = true; }
  // Holds scaled time as the system does for an app that is covered (an
  // advertisement on screen): frames go on with a scaled delta of 0 and no
  // fixed steps, while the time scale itself stays what the game set.
  void set_time_held(bool held) { time_held_ = held; }
  bool time_held() const { return time_held_; }

  // Internal: used by GameObject and Behaviour.
  void attach(GameObject& object, Component* component, ClassId id);
  void set_active(GameObject& object, bool active);
  void set_enabled(Behaviour& behaviour, bool enabled);
  void set_parent(Transform& t, Transform* parent, bool keep_world);
  void note_moved(Transform& t);
  void forget_moved(Transform& t);

 private:
  template <typename T, int P>
  friend void detail::run_phase(std::vector<Behaviour*>&, std::size_t, World&);
  friend class GameObject;

  void run_starts();
  void run_phase(detail::Phase phase);
  void run_fixed_steps();
  void process_destroys();
  void close_batch();
  void activate_subtree(GameObject& root, std::vector<GameObject*>& changed);
  void deactivate_subtree(GameObject& root);
  void deliver_activation(GameObject& object);
  void awake_and_enable(Behaviour& b);
  void enable_behaviour(Behaviour& b);
  void disable_behaviour(Behaviour& b);
  void add_to_lists(Behaviour& b);
  void remove_from_lists(Behaviour& b);
  void destroy_now(GameObject& object);
  void destroy_component_now(Component& c);
  void free_object(GameObject& object);
  void retag(GameObject& object, Tag tag);
  template <typename S> static std::size_t service_index() {
    static const std::size_t idx = next_service_index();
    return idx;
  }
  static std::size_t next_service_index();

  struct PhaseList {
    std::vector<Behaviour*> items;
    std::size_t holes = 0;
  };
  struct DelayedDestroy {
    double due;
    Handle target;
    bool is_component;
  };

  Time time_;
  float frame_duration_ = 1.0f / 60.0f;
  double fixed_accumulator_ = 0.0;
  Random random_;
  Scene scene_;
  std::vector<GameObject*> objects_;
  // The objects of each tag but "Untagged", by tag id, in no order: finding
  // by tag walks only the objects that carry it.
  std::vector<std::vector<GameObject*>> tagged_;
  std::vector<std::unique_ptr<PhaseList>> lists_[3];  // per phase, per class id (stable addresses)
  std::vector<ClassId> phase_classes_[3];  // classes with a list, in id order
  std::vector<Ref<Behaviour>> pending_starts_;
  std::vector<Ref<Behaviour>> starting_;
  std::vector<GameObject*> destroy_queue_;
  std::vector<Component*> destroy_component_queue_;
  std::vector<DelayedDestroy> delayed_destroys_;
  std::vector<DelayedDestroy> due_destroys_;  // scratch of process_destroys
  std::vector<GameObject*> batch_objects_;
  std::vector<Transform*> moved_transforms_;
  detail::ScratchStack<GameObject*> object_scratch_;
  detail::ScratchStack<Transform*> transform_scratch_;
  detail::ScratchStack<Component*> component_scratch_;
  detail::ScratchStack<Handle> handle_scratch_;
  int batch_depth_ = 0;
  bool in_phase_[3] = {false, false, false};
  std::vector<std::unique_ptr<Service>> services_;
  std::vector<Service*> service_by_index_;
  std::uint64_t errors_reported_ = 0;
  bool quit_requested_ = false;
  bool time_held_ = false;
  bool in_frame_ = false;
  RoutineScheduler routines_;
};

// ---------------------------------------------------------------------------
// Template definitions.

namespace detail {
template <typename T, int P>
void run_phase(std::vector<Behaviour*>& items, std::size_t n, World& world) {
  static constexpr const char* kStep = P == kUpdate ? "update" : (P == kFixed ? "fixed_update" : "late_update");
  // An update may enable behaviours of this class (the list grows and may
  // move): read it through the vector each time. A behaviour disabled during
  // the pass (or whose object was switched off) left a hole (null) in its place.
  auto run = [&](Behaviour* b) {
    if (!b) return;
    try {
      if constexpr (P == kUpdate) static_cast<T*>(b)->T::update();
      else if constexpr (P == kFixed) static_cast<T*>(b)->T::fixed_update();
      else static_cast<T*>(b)->T::late_update();
    } catch (...) {
      world.report(b, std::current_exception(), kStep);
    }
  };
  // The pass is bound by memory at scale: ask well ahead for the line where
  // the class's own fields begin (what an update reads first). Asking for a
  // hole's line does nothing.
  constexpr std::size_t kAhead = 128;
  constexpr std::size_t kFieldsAt = sizeof(Behaviour) < sizeof(T) ? sizeof(Behaviour) : 0;
  std::size_t i = 0;
  for (; i + kAhead < n; ++i) {
    __builtin_prefetch(reinterpret_cast<const char*>(items[i + kAhead]) + kFieldsAt, 1);
    run(items[i]);
  }
  for (; i < n; ++i) run(items[i]);
}
}  // namespace detail

inline void RoutineScheduler::schedule(detail::RoutineNode& node, detail::WaitKind kind, float seconds) {
  if (node.stop_requested()) return;  // stopped from inside its own body
  const Time& t = world_.time();
  detail::RoutineRecord& r = *node.record();
  node.set_wait(kind);
  // Inside a frame the wait lasts at least until the next frame; between
  // frames (scene set-up, tests) the next frame to run counts.
  r.earliest_frame = t.frame_count + (in_pass_ || world_.in_frame() ? 1 : 0);
  switch (kind) {
    case detail::WaitKind::Scaled:
      leave_frame_list(node);
      r.due = t.time + static_cast<double>(seconds);
      scaled_.insert(&r);
      break;
    case detail::WaitKind::Unscaled:
      leave_frame_list(node);
      r.due = t.unscaled_time + static_cast<double>(seconds);
      unscaled_.insert(&r);
      break;
    case detail::WaitKind::NextFrame:
      if (node.in_frame_list()) break;  // resumed by the pass: it keeps its place
      r.frame_list = 1;
      r.frame_slot = static_cast<std::uint32_t>(frame_lists_[1].size());
      frame_lists_[1].push_back(&node);
      node.set_in_frame_list(true);
      break;
    default:
      break;
  }
}

inline void RoutineScheduler::resume(detail::RoutineNode& node) {
  node.set_wait(detail::WaitKind::Running);
  detail::coro_of(node).resume();
  // A routine that suspended on a new wait is the common case; anything else
  // (it ended, it threw, it was stopped) is handled out of line.
  if (node.wait() == detail::WaitKind::Running) after_resume(node);
}

inline void WaitSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  auto& n = h.promise().node;
  if (n.stop_requested()) return;  // stopped from inside its own body (its owner may be gone)
  n.record()->scheduler->schedule(n, detail::WaitKind::Scaled, seconds);
}
inline void WaitRealtime::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  auto& n = h.promise().node;
  if (n.stop_requested()) return;  // stopped from inside its own body (its owner may be gone)
  n.record()->scheduler->schedule(n, detail::WaitKind::Unscaled, seconds);
}
inline void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  auto& n = h.promise().node;
  // Resumed by the frame pass and waiting a frame again: it keeps its place
  // in the pass's list, and the next pass knows it is due in the next frame,
  // so only the wait itself is written (and the body calls nothing).
  if ((n.bits & (detail::RoutineNode::kStopped | detail::RoutineNode::kInFrameList)) ==
      detail::RoutineNode::kInFrameList) {
    n.set_wait(detail::WaitKind::NextFrame);
    return;
  }
  detail::wait_next_frame(n);
}

template <typename T, typename... Args>
T* GameObject::add_component(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  ClassId id = detail::ensure_class<T>();
  void* mem = detail::ComponentPool<T>::allocate();
  T* c = new (mem) T(std::forward<Args>(args)...);
  world_->attach(*this, c, id);
  return c;
}

namespace detail {
// `c` as a T: a component of exactly that class is known by its class id,
// a subclass of it the slower way.
template <typename T>
T* component_as(Component* c) {
  if constexpr (std::is_base_of_v<Component, T>) {
    if (c && c->class_id() == class_id_of<T>()) return static_cast<T*>(c);
  }
  return dynamic_cast<T*>(c);
}
}  // namespace detail

template <typename T>
T* GameObject::get_component() const {
  for (Component* c : components_)
    if (auto* t = detail::component_as<T>(c)) return t;
  return nullptr;
}

template <typename T>
void GameObject::get_components(std::vector<T*>& out) const {
  for (Component* c : components_)
    if (auto* t = detail::component_as<T>(c)) out.push_back(t);
}

template <typename T>
T* GameObject::get_component_in_children(bool include_inactive) const {
  if (!include_inactive && !active_in_hierarchy_) return nullptr;
  if (T* t = get_component<T>()) return t;
  for (Transform* child : transform_.children())
    if (T* t = child->game_object().get_component_in_children<T>(include_inactive)) return t;
  return nullptr;
}

template <typename T>
void GameObject::get_components_in_children(std::vector<T*>& out, bool include_inactive) const {
  if (!include_inactive && !active_in_hierarchy_) return;
  get_components<T>(out);
  for (Transform* child : transform_.children())
    child->game_object().get_components_in_children<T>(out, include_inactive);
}

template <typename T>
T* GameObject::get_component_in_parent() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (T* c = t->game_object().get_component<T>()) return c;
  return nullptr;
}

template <typename T>
T* World::find_object_of_type(bool include_inactive) const {
  for (GameObject* o : objects_) {
    if (o->destroying() || (!include_inactive && !o->active_in_hierarchy())) continue;
    if (T* t = o->get_component<T>()) return t;
  }
  return nullptr;
}

template <typename T>
void World::find_objects_of_type(std::vector<T*>& out, bool include_inactive) const {
  for (GameObject* o : objects_) {
    if (o->destroying() || (!include_inactive && !o->active_in_hierarchy())) continue;
    o->get_components<T>(out);
  }
}

template <typename S, typename... Args>
S& World::add_service(Args&&... args) {
  auto s = std::make_unique<S>(std::forward<Args>(args)...);
  S& ref = *s;
  std::size_t idx = service_index<S>();
  if (service_by_index_.size() <= idx) service_by_index_.resize(idx + 1, nullptr);
  service_by_index_[idx] = &ref;
  services_.push_back(std::move(s));
  return ref;
}

template <typename S>
S* World::service() const {
  std::size_t idx = service_index<S>();
  return idx < service_by_index_.size() ? static_cast<S*>(service_by_index_[idx]) : nullptr;
}

}  // namespace eng

// Animators: parameters (trigger, bool, integer, float), layers with a
// current state, play and cross-fade of named states, transitions on
// parameter conditions, clip events that call operations by name, an avatar.
//
// The world's AnimationSystem advances every active animator once per frame,
// after the routines (world.add_service<eng::AnimationSystem>()).
//
// Names are resolved once: keep an AnimParam("Run") (or the ids from
// Animator::parameter_id and state_id) for per-frame use; the name-based calls hash the
// name once per call (fine for events). A parameter or state the controller
// lacks writes one warning per animator and name and changes nothing. Without a
// controller, parameters and played states are only recorded, so behaviours
// and tests can read them back.
#pragma once

#include "engine/anim/controller.hpp"
#include "engine/core/world.hpp"
#include "engine/reflect/reflect.hpp"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Animator;

struct AnimatorStateInfo {
  int short_name_hash = 0;
  int full_path_hash = 0;
  std::string_view name;     // valid while the controller (or the animator) lives
  float normalized_time = 0.0f;
  float length = 0.0f;       // seconds (0 when unknown)
  float speed = 1.0f;
  bool loop = false;
  bool valid = false;        // false: no state (no layer of that index)
  bool is_name(std::string_view n) const { return valid && animator_hash(n) == short_name_hash; }
};

enum class AnimatorUpdateMode { Normal = 0, UnscaledTime = 2 };
std::vector<std::pair<const char*, AnimatorUpdateMode>> describe_enum(AnimatorUpdateMode);

class AnimationSystem final : public Service {
 public:
  explicit AnimationSystem(World& world) : world_(world) {}
  void after_routines() override;
  // Poses what is only seen (figures' joints, things with only renderers)
  // where its pose is behind the states (World::prepare_draw).
  void before_draw() override { pose_figures(); }
  void pose_figures();
  std::size_t animator_count() const { return live_; }

 private:
  friend class Animator;
  void add(Animator& a);
  void remove(Animator& a);
  World& world_;
  std::vector<Animator*> animators_;
  std::size_t live_ = 0;
  bool in_pass_ = false;
  bool holes_ = false;
};

class Animator final : public Behaviour {
 public:
  // Designer fields.
  Ref<AnimatorController> controller;
  Ref<Avatar> avatar;
  float speed = 1.0f;
  bool applyRootMotion = false;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
  bool keepAnimatorStateOnDisable = false;
  bool fireEvents = true;

  Animator();
  ~Animator() override;

  // Ids. parameter_id and state_id also remember the name for warnings.
  static int string_to_hash(std::string_view name) { return animator_hash(name); }
  static int parameter_id(std::string_view name);
  static int state_id(std::string_view name) { return parameter_id(name); }

  // Parameters.
  void set_trigger(int id) { set_param(id, {}, AnimatorParameterType::Trigger, 0.0f, 1); }
  void set_trigger(std::string_view name) { set_param(animator_hash(name), name, AnimatorParameterType::Trigger, 0.0f, 1); }
  void reset_trigger(int id) { set_param(id, {}, AnimatorParameterType::Trigger, 0.0f, 0); }
  void reset_trigger(std::string_view name) { set_param(animator_hash(name), name, AnimatorParameterType::Trigger, 0.0f, 0); }
  void set_bool(int id, bool value) { set_param(id, {}, AnimatorParameterType::Bool, 0.0f, value ? 1 : 0); }
  void set_bool(std::string_view name, bool value) {
    set_param(animator_hash(name), name, AnimatorParameterType::Bool, 0.0f, value ? 1 : 0);
  }
  void set_float(int id, float value) { set_param(id, {}, AnimatorParameterType::Float, value, 0); }
  void set_float(std::string_view name, float value) { set_param(animator_hash(name), name, AnimatorParameterType::Float, value, 0); }
  void set_integer(int id, int value) { set_param(id, {}, AnimatorParameterType::Int, 0.0f, value); }
  void set_integer(std::string_view name, int value) { set_param(animator_hash(name), name, AnimatorParameterType::Int, 0.0f, value); }
  // Bools and triggers (set / not set); 0 for an unknown parameter.
  bool get_bool(int id) const { return get_param(id, {}).i != 0; }
  bool get_bool(std::string_view name) const { return get_param(animator_hash(name), name).i != 0; }
  float get_float(int id) const { return get_param(id, {}).f; }
  float get_float(std::string_view name) const { return get_param(animator_hash(name), name).f; }
  int get_integer(int id) const { return get_param(id, {}).i; }
  int get_integer(std::string_view name) const { return get_param(animator_hash(name), name).i; }
  bool has_parameter(int id) const;
  bool has_parameter(std::string_view name) const { return has_parameter(animator_hash(name)); }
  int parameter_count() const;

  // Layers and states.
  int layer_count() const;
  std::string_view layer_name(int layer) const;
  int layer_index(std::string_view name) const;  // -1 when there is none
  float layer_weight(int layer) const;
  void set_layer_weight(int layer, float weight);
  AnimatorStateInfo current_state(int layer = 0) const;
  AnimatorStateInfo next_state(int layer = 0) const;  // the destination while in transition
  bool is_in_transition(int layer = 0) const;
  bool has_state(int layer, int state_hash) const;

  // Plays `state` at `normalized_time` (negative infinity: from the start,
  // or where it is when it is already the current state). Layer -1: the first
  // layer that has the state. Takes effect at once.
  void play(std::string_view state, int layer = -1, float normalized_time = kKeepTime) {
    play_impl(animator_hash(state), state, layer, normalized_time);
  }
  void play(int state_hash, int layer = -1, float normalized_time = kKeepTime) {
    play_impl(state_hash, {}, layer, normalized_time);
  }
  // Cross-fades over a fraction of the current state's length.
  void cross_fade(std::string_view state, float normalized_duration, int layer = -1, float normalized_offset = 0.0f);
  // Cross-fades over `seconds`; the offset is in seconds too.
  void cross_fade_in_fixed_time(std::string_view state, float seconds, int layer = -1, float fixed_offset = 0.0f);

  Avatar* get_avatar() const { return avatar.get(); }
  // A new avatar may mean another model below: the curves bind again.
  void set_avatar(Avatar* a) {
    avatar = a;
    rebind();
  }
  // The transforms the controller's curves move are found again on the next
  // update (call after building or swapping the model below the animator).
  void rebind() { channels_bound_ = false; }
  // How many of the controller's curve targets were found (after an update).
  int bound_channel_count() const;
  void set_controller(AnimatorController* c);
  bool has_controller() const { return controller.get() != nullptr; }

  // Advances by `dt` seconds now (the system calls this once per frame).
  // The states, parameters, transitions and events advance every time; the
  // curves are applied at once, except those on transforms that are only
  // seen: the joints of a jointed figure (`Rig`) and things that carry
  // nothing but renderers. Those are applied when something is about to draw
  // them (pose()), curve by curve: one animator may move both.
  void update_by(float dt);
  // Applies the curves on what is only seen now if their pose is behind the
  // states (not posed since the animator last advanced); otherwise does nothing.
  void pose() {
    if (pose_behind_) {
      pose_behind_ = false;
      evaluate(true);
    }
  }
  // Whether every curve moves only what is seen, so nothing is applied until
  // something draws (known after an update).
  bool poses_only_when_drawn() const { return live_channels_ == 0 && drawn_channels_ > 0; }
  // How many of the bound curves wait for a draw, and how many apply every frame.
  int drawn_channel_count() const { return drawn_channels_; }
  int live_channel_count() const { return live_channels_; }

  // Clip events also reach `receiver`, a behaviour on another object (a
  // move's logic kept apart from the figure that plays it), while it lives.
  void add_event_receiver(Behaviour& receiver);
  void remove_event_receiver(const Behaviour& receiver);

  void on_enable() override;
  void on_disable() override;
  static void reflect(Reflector<Animator>& r);

  static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

 private:
  friend class AnimationSystem;
  struct Param {
    int id = 0;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float f = 0.0f;
    int i = 0;  // ints, bools and triggers
  };
  struct Layer {
    int state = -1;        // index in the compiled layer, -1: none
    double time = 0.0;     // normalised
    int next = -1;         // destination while in transition
    double next_time = 0.0;
    float elapsed = 0.0f;  // seconds into the transition
    float duration = 0.0f; // seconds of the transition
    float weight = 1.0f;
    // What the transitions were last tested against.
    std::uint32_t checked_version = 0;
    int checked_state = -1;
    // Without a controller: the state that was played, by name.
    int recorded_hash = 0;
    std::string recorded_name;
  };
  void play_impl(int hash, std::string_view name, int layer, float normalized_time);
  void fade_impl(int hash, std::string_view name, int layer, float seconds, bool normalized, float offset, bool offset_normalized);
  void bind() const;
  void ensure_bound() const {
    const AnimatorController* c = controller.get();
    if (bound_handle_ != controller.handle() || (c && c->compiled_if_built() != compiled_.get())) bind();
  }
  void set_param(int id, std::string_view name, AnimatorParameterType type, float f, int i);
  Param get_param(int id, std::string_view name) const;
  // One warning per animator and key.
  void warn_once(int key, const std::string& text) const;
  int find_layer_for(int state_hash, int layer, std::string_view name) const;
  void start_state(int layer, int state, double normalized_time);
  void start_transition(int layer, int to, float seconds, double offset);
  void advance(int layer, float dt);
  void queue_events(int layer, int state, double from, double to);
  void dispatch_events();
  void reset_state() const;
  void bind_channels();
  // Applies the curves of one kind: those on what is only seen, or the others.
  void evaluate(bool drawn);
  void accumulate(const AnimatorController::Compiled& c, int layer, int state, double normalized_time, float weight,
                  bool additive, bool drawn);
  // A transform property the controller's curves move, bound to this object's transforms.
  struct Bound {
    Handle handle{};
    Transform* transform = nullptr;  // null: not found
    CurveProperty property = CurveProperty::Rotation;
    Vec4 rest{0.0f};   // the value when bound
    Vec4 acc{0.0f};    // the pose being built
    Vec4 sum{0.0f};    // one layer's weighted values
    Vec4 last{0.0f};   // the value last written
    float weight = 0.0f;
    int contributions = 0;  // clips adding to `sum`
    bool touched = false;
    bool written = false;
    bool drawn = false;  // only seen: applied when something draws (pose())
  };

  mutable std::shared_ptr<const AnimatorController::Compiled> compiled_;
  mutable Handle bound_handle_{};
  mutable std::vector<Param> params_;
  mutable std::vector<Layer> layers_;
  mutable std::vector<int> warned_;
  mutable bool channels_bound_ = false;
  mutable std::uint32_t params_version_ = 1;  // bumped when a parameter changes
  std::vector<Bound> bound_;
  std::vector<float> motion_weights_;  // scratch, sized when bound
  std::vector<const void*> pending_;      // clip events due this update
  std::vector<Component*> receivers_;     // scratch for event dispatch
  std::vector<Ref<Behaviour>> event_receivers_;  // on other objects
  int drawn_channels_ = 0;    // bound curves on what is only seen
  int live_channels_ = 0;     // bound curves applied every frame
  bool pose_behind_ = false;  // advanced since the drawn curves were last applied
  AnimationSystem* system_ = nullptr;
  std::uint32_t system_index_ = UINT32_MAX;
  bool was_disabled_ = false;
};

// An animator parameter (or state) name resolved once, as eng::Tag resolves a
// tag: keep one as a constant beside the behaviour that sets it, and pass it
// wherever the animator takes an id.
//
//   const eng::AnimParam kOpen("open");
//   animator.set_trigger(kOpen);
class AnimParam {
 public:
  explicit AnimParam(std::string_view name) : id_(Animator::parameter_id(name)) {}
  int id() const { return id_; }
  operator int() const { return id_; }

 private:
  int id_;
};

}  // namespace eng

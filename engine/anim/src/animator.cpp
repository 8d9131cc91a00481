/*
 * Steps the state machines of an animator's layers and blends the clips of their states onto
 * transforms. AnimationSystem::after_routines calls update_by on each listed animator, which
 * advances the layers, writes the live channels and last sends the clip events gathered on the
 * way. Channels that matter only to drawing are left owed, marked by pose_behind_, and the
 * system's pose_figures calls pose for them. params_, layers_ and bound_ are indexed like the
 * lists of compiled_, so they are rebuilt whenever it changes. Without a controller, parameter and
 * play calls are only recorded for reading back.
 */
#include "engine/anim/animator.hpp"

#include "compiled.hpp"
#include "engine/anim/rig.hpp"
#include "engine/render/renderer.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace eng {

using Compiled = AnimatorController::Compiled;

std::vector<std::pair<const char*, AnimatorUpdateMode>> describe_enum(AnimatorUpdateMode) {
  return {{"Normal", AnimatorUpdateMode::Normal}, {"UnscaledTime", AnimatorUpdateMode::UnscaledTime}};
}

namespace {

// Names behind ids, for warnings about id-based calls.
std::unordered_map<int, std::string>& known_names() {
  // A function-local static exists from the first call on, so ids made by other static
  // initialisers find the table ready.
  static std::unordered_map<int, std::string> names;
  return names;
}

// Prefers the name the caller gave, then one noted by an earlier call, and falls back to the bare
// number, such as "#42".
std::string name_for(int id, std::string_view given) {
  if (!given.empty()) return std::string(given);
  auto it = known_names().find(id);
  return it != known_names().end() ? it->second : fmt::format("#{}", id);
}

const char* type_name(AnimatorParameterType t) {
  switch (t) {
    case AnimatorParameterType::Float: return "float";
    case AnimatorParameterType::Int: return "integer";
    case AnimatorParameterType::Bool: return "bool";
    case AnimatorParameterType::Trigger: return "trigger";
  }
  return "?";
}

// Times here are normalised and count laps. A looping state with an exit time below 1 can leave on
// each lap: for 0.75, a step from 1.7 to 1.8 takes the floor from 0 to 1 and fires. An exit time
// of 1 or more is crossed once, so 2.5 fires only on the step that passes 2.5. A state that does
// not loop stays past its exit time, so its conditions may come true later.
bool exit_reached(float exit_time, double prev, double cur, bool loop) {
  const double e = exit_time;
  if (!loop) return cur >= e;
  if (e < 1.0) return std::floor(prev - e) < std::floor(cur - e);
  return prev < e && cur >= e;
}

// One flag shared by all animators, so a world without the system logs a single warning and not
// one for each object.
bool warned_no_system = false;

}  // namespace

int Animator::parameter_id(std::string_view name) {
  const int id = animator_hash(name);
  // try_emplace keeps the first name noted for an id. The table serves messages only; lookups go
  // by the id alone.
  known_names().try_emplace(id, std::string(name));
  return id;
}

Animator::Animator() = default;

Animator::~Animator() {
  // UINT32_MAX marks an animator that is not in the system's list.
  if (system_ && system_index_ != UINT32_MAX) system_->remove(*this);
}

// --- Binding ---------------------------------------------------------------------

void Animator::bind() const {
  // The shared pointer keeps the compiled data alive even if the controller is invalidated or
  // swapped, since state indices and queued events refer into it. Clearing warned_ lets the new
  // data report its own faults, and clearing channels_bound_ makes the next evaluation look up the
  // transforms again.
  const AnimatorController* c = controller.get();
  compiled_ = c ? c->compiled_shared() : nullptr;
  bound_handle_ = controller.handle();
  channels_bound_ = false;
  warned_.clear();
  reset_state();
}

// Puts parameters and layers back to the controller's defaults, or drops whatever was recorded
// when there is no controller. The transforms are not touched; they change with the next
// evaluation.
void Animator::reset_state() const {
  if (!compiled_) {
    params_.clear();
    layers_.clear();
    return;
  }
  ++params_version_;
  params_.clear();
  params_.reserve(compiled_->params.size());
  // The order must stay that of the compiled list: conditions and blend parameters index params_
  // directly instead of searching by id.
  for (const Compiled::Param& p : compiled_->params) params_.push_back({p.id, p.type, p.f, p.i});
  layers_.assign(compiled_->layers.size(), Layer{});
  for (std::size_t l = 0; l < layers_.size(); ++l) {
    layers_[l].state = compiled_->layers[l].default_state;
    layers_[l].weight = compiled_->layers[l].weight;
  }
}

void Animator::set_controller(AnimatorController* c) {
  controller = c;
  ensure_bound();
}

// Keys last until the next bind and are this animator's own. Callers mix a layer or a constant
// into the id so that different complaints about the same name are less likely to silence each
// other.
void Animator::warn_once(int key, const std::string& text) const {
  if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
  warned_.push_back(key);
  Log::warning("Animator on \"{}\": {}", game_object().path(), text);
}

// --- Parameters --------------------------------------------------------------------

void Animator::set_param(int id, std::string_view name, AnimatorParameterType type, float f, int i) {
  ensure_bound();
  Param* p = nullptr;
  for (Param& q : params_)
    if (q.id == id) p = &q;
  if (!compiled_) {
    // No controller: record, so behaviours and tests can read it back.
    if (!p) {
      if (!name.empty()) known_names().try_emplace(id, std::string(name));
      params_.push_back({id, type, 0.0f, 0});
      p = &params_.back();
    }
    // With nothing to declare the parameter, its type follows the latest call.
    p->type = type;
  } else if (!p) {
    warn_once(id, fmt::format("parameter \"{}\" does not exist; nothing changed", name_for(id, name)));
    return;
  } else if (p->type != type) {
    warn_once(id, fmt::format("parameter \"{}\" is a {}, not a {}; nothing changed", name_for(id, name),
                              type_name(p->type), type_name(type)));
    return;
  }
  // The version moves only on a real change. Code that sets the same value every frame therefore
  // does not make the layers test all their transitions again. Floats live in f, the other types
  // in i.
  if (type == AnimatorParameterType::Float ? p->f != f : p->i != i) ++params_version_;
  if (type == AnimatorParameterType::Float) p->f = f;
  else p->i = i;
}

Animator::Param Animator::get_param(int id, std::string_view name) const {
  ensure_bound();
  for (const Param& q : params_)
    if (q.id == id) return q;
  // Without a controller an unset parameter is no mistake, so it quietly reads as the default
  // value.
  if (compiled_) warn_once(id, fmt::format("parameter \"{}\" does not exist", name_for(id, name)));
  return {};
}

bool Animator::has_parameter(int id) const {
  ensure_bound();
  for (const Param& q : params_)
    if (q.id == id) return true;
  return false;
}

int Animator::parameter_count() const {
  ensure_bound();
  return static_cast<int>(params_.size());
}

// --- Layers and states -------------------------------------------------------------

int Animator::layer_count() const {
  ensure_bound();
  return static_cast<int>(layers_.size());
}

std::string_view Animator::layer_name(int layer) const {
  ensure_bound();
  if (!compiled_ || layer < 0 || layer >= static_cast<int>(compiled_->layers.size())) return {};
  return compiled_->layers[static_cast<std::size_t>(layer)].name;
}

int Animator::layer_index(std::string_view name) const {
  ensure_bound();
  if (!compiled_) return -1;
  for (std::size_t l = 0; l < compiled_->layers.size(); ++l)
    if (compiled_->layers[l].name == name) return static_cast<int>(l);
  return -1;
}

float Animator::layer_weight(int layer) const {
  ensure_bound();
  return layer >= 0 && layer < static_cast<int>(layers_.size()) ? layers_[static_cast<std::size_t>(layer)].weight : 0.0f;
}

void Animator::set_layer_weight(int layer, float weight) {
  ensure_bound();
  // Stored as given; evaluate clamps it to 0..1 when blending and ignores it for the first layer,
  // which always counts in full.
  if (layer >= 0 && layer < static_cast<int>(layers_.size())) layers_[static_cast<std::size_t>(layer)].weight = weight;
}

bool Animator::has_state(int layer, int state_hash) const {
  ensure_bound();
  if (!compiled_ || layer < 0 || layer >= static_cast<int>(compiled_->layers.size())) return false;
  return compiled_->layers[static_cast<std::size_t>(layer)].find(state_hash) >= 0;
}

namespace {
// normalized_time keeps the whole laps of a looping state: 2.25 means a quarter of the way through
// the third lap.
AnimatorStateInfo info_of(const Compiled::State& s, double time) {
  AnimatorStateInfo i;
  i.short_name_hash = s.hash;
  i.full_path_hash = s.full_hash;
  i.name = s.name;
  i.normalized_time = static_cast<float>(time);
  i.length = s.length;
  i.speed = s.speed;
  i.loop = s.loop;
  i.valid = true;
  return i;
}
}  // namespace

AnimatorStateInfo Animator::current_state(int layer) const {
  ensure_bound();
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
  const Layer& L = layers_[static_cast<std::size_t>(layer)];
  // Reads back what play_impl recorded. A layer that nothing was played on has neither hash nor
  // name and gives an invalid info.
  if (!compiled_) {
    AnimatorStateInfo i;
    if (L.recorded_hash == 0 && L.recorded_name.empty()) return i;
    i.short_name_hash = L.recorded_hash;
    i.full_path_hash = L.recorded_hash;
    i.name = L.recorded_name;
    i.normalized_time = static_cast<float>(L.time);
    i.valid = true;
    return i;
  }
  if (L.state < 0) return {};
  return info_of(compiled_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(L.state)], L.time);
}

AnimatorStateInfo Animator::next_state(int layer) const {
  ensure_bound();
  if (!compiled_ || layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
  const Layer& L = layers_[static_cast<std::size_t>(layer)];
  if (L.next < 0) return {};
  return info_of(compiled_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(L.next)], L.next_time);
}

bool Animator::is_in_transition(int layer) const {
  ensure_bound();
  return compiled_ && layer >= 0 && layer < static_cast<int>(layers_.size()) &&
         layers_[static_cast<std::size_t>(layer)].next >= 0;
}

// Needs compiled_ to be set. A layer of 0 or more must itself hold the state; a negative one means
// the first layer that has it. Each failure returns -1 after a warning, and callers then leave the
// animator as it was.
int Animator::find_layer_for(int hash, int layer, std::string_view name) const {
  const int count = static_cast<int>(compiled_->layers.size());
  if (layer >= count) {
    // The hex constant does not fit an int and is unsigned, so the product wraps harmlessly; it
    // gives each layer its own warning key for the same state.
    warn_once(hash ^ (layer * 0x9e3779b1),
              fmt::format("layer {} does not exist (the controller has {}); state \"{}\" not played", layer, count,
                          name_for(hash, name)));
    return -1;
  }
  if (layer >= 0) {
    if (compiled_->layers[static_cast<std::size_t>(layer)].find(hash) >= 0) return layer;
    warn_once(hash ^ (layer * 0x9e3779b1),
              fmt::format("state \"{}\" does not exist in layer {}; nothing changed", name_for(hash, name), layer));
    return -1;
  }
  for (int l = 0; l < count; ++l)
    if (compiled_->layers[static_cast<std::size_t>(l)].find(hash) >= 0) return l;
  warn_once(hash, fmt::format("state \"{}\" does not exist; nothing changed", name_for(hash, name)));
  return -1;
}

void Animator::play_impl(int hash, std::string_view name, int layer, float normalized_time) {
  ensure_bound();
  if (!compiled_) {
    // Any negative layer is recorded on layer 0, and the list grows to hold whichever layer is
    // asked for.
    const std::size_t l = layer < 0 ? 0 : static_cast<std::size_t>(layer);
    if (l >= layers_.size()) layers_.resize(l + 1);
    Layer& L = layers_[l];
    const bool same = L.recorded_hash == hash;
    L.time = normalized_time == kKeepTime ? (same ? L.time : 0.0) : normalized_time;
    L.recorded_hash = hash;
    L.recorded_name = name_for(hash, name);
    return;
  }
  const int l = find_layer_for(hash, layer, name);
  if (l < 0) return;
  const int s = compiled_->layers[static_cast<std::size_t>(l)].find(hash);
  Layer& L = layers_[static_cast<std::size_t>(l)];
  double t = normalized_time;
  // Playing the state that already runs, with no fade under way, keeps its time, so calling this
  // every frame does not restart it. A different state, or a fade in progress, begins at 0.
  if (normalized_time == kKeepTime) t = (L.state == s && L.next < 0) ? L.time : 0.0;
  start_state(l, s, t);
}

// The duration is a fraction of the current state's length and the offset a fraction of the
// destination's; the fixed-time form below takes seconds for both.
void Animator::cross_fade(std::string_view state, float normalized_duration, int layer, float normalized_offset) {
  fade_impl(animator_hash(state), state, layer, normalized_duration, true, normalized_offset, true);
}

void Animator::cross_fade_in_fixed_time(std::string_view state, float seconds, int layer, float fixed_offset) {
  fade_impl(animator_hash(state), state, layer, seconds, false, fixed_offset, false);
}

void Animator::fade_impl(int hash, std::string_view name, int layer, float duration, bool normalized, float offset,
                         bool offset_normalized) {
  ensure_bound();
  if (!compiled_) {
    // An offset in seconds cannot be made a fraction while no state length is known, so it is
    // recorded as 0.
    play_impl(hash, name, layer, offset_normalized ? offset : 0.0f);
    return;
  }
  const int l = find_layer_for(hash, layer, name);
  if (l < 0) return;
  const Compiled::Layer& CL = compiled_->layers[static_cast<std::size_t>(l)];
  const int s = CL.find(hash);
  const Layer& L = layers_[static_cast<std::size_t>(l)];
  const Compiled::State& dest = CL.states[static_cast<std::size_t>(s)];
  float seconds = duration;
  // A duration of 0.25 while a 2 second state runs gives a fade of 0.5 seconds. With no current
  // state there is nothing to fade from, and 0 makes start_transition cut.
  if (normalized) seconds = L.state >= 0 ? duration * CL.states[static_cast<std::size_t>(L.state)].length : 0.0f;
  // Layer times are normalised, so an offset of 0.5 seconds into a 2 second state becomes 0.25.
  const double start = offset_normalized ? offset : offset / dest.length;
  start_transition(l, s, seconds, start);
}

// Cuts to the state and drops any fade in progress. next_time may keep an old value, as it is read
// only while next is not negative.
void Animator::start_state(int layer, int state, double normalized_time) {
  Layer& L = layers_[static_cast<std::size_t>(layer)];
  L.state = state;
  L.time = normalized_time;
  L.next = -1;
  L.elapsed = 0.0f;
  L.duration = 0.0f;
}

void Animator::start_transition(int layer, int to, float seconds, double offset) {
  Layer& L = layers_[static_cast<std::size_t>(layer)];
  // Written as a negation so that a NaN duration also cuts instead of starting a fade that could
  // not end.
  if (L.state < 0 || !(seconds > 0.0f)) {
    start_state(layer, to, offset);
    return;
  }
  // The current state stays the source. A fade started during another one replaces its destination
  // and begins again from that source at zero elapsed time.
  L.next = to;
  L.next_time = offset;
  L.elapsed = 0.0f;
  L.duration = seconds;
}

// --- Update --------------------------------------------------------------------------

void Animator::update_by(float dt) {
  ensure_bound();
  if (!compiled_) return;
  // The animator's speed scales fades as well as clips, because the same step feeds both.
  dt *= speed;
  // The order matters: layers advance first so that the pose shows this step's times, and events
  // go out last because a handler may play another state or swap the controller, which must not
  // happen halfway through a blend.
  for (std::size_t l = 0; l < layers_.size(); ++l) advance(static_cast<int>(l), dt);
  if (!compiled_->channels.empty()) {
    if (!channels_bound_) bind_channels();
    if (drawn_channels_ > 0) pose_behind_ = true;
    if (live_channels_ > 0) evaluate(false);
  }
  dispatch_events();
}

// --- Curves --------------------------------------------------------------------------

namespace {

// The first transform named `name` below `root`, an active one before an inactive one.
Transform* find_named(Transform& root, std::string_view name) {
  Transform* inactive = nullptr;
  // Children are pushed in reverse so that they come off the stack in order: an object is tested
  // before those below it, and its whole subtree before its next sibling.
  std::vector<Transform*> stack(root.children().rbegin(), root.children().rend());
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    if (t->game_object().name == name) {
      if (t->game_object().active_in_hierarchy()) return t;
      if (!inactive) inactive = t;
    }
    for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
  }
  return inactive;
}

// Whether `t` is a joint (or the root) of a figure a Rig built.
bool in_figure(const Transform& t) {
  // Climbs from the transform, asking at each step whether the parent's Rig built the child just
  // left. A figure's root is thus recognised as well as the joints below it.
  for (const Transform* c = &t; const Transform* p = c->parent(); c = p)
    if (const Rig* r = p->game_object().get_component<Rig>(); r && r->figure() == &c->game_object()) return true;
  return false;
}

// Whether `t` is only seen: it and everything below it carry renderers and
// nothing else (`self`, the animator moving it, aside), so no behaviour,
// collider or camera reads where it stands.
bool only_drawn(const Transform& t, const Component& self) {
  bool renderer = false;
  std::vector<const Transform*> stack{&t};
  while (!stack.empty()) {
    const Transform* at = stack.back();
    stack.pop_back();
    for (const Component* c : at->game_object().components()) {
      if (c == &self) continue;
      if (!dynamic_cast<const Renderer*>(c)) return false;
      renderer = true;
    }
    for (const Transform* child : at->children()) stack.push_back(child);
  }
  // A subtree holding no component besides the animator itself is not drawn either, so it gives
  // false.
  return renderer;
}

// Uses the layout of the sampled keys, xyz or a quaternion's xyzw, so that rest values and samples
// can be summed directly.
Vec4 value_of(const Transform& t, CurveProperty p) {
  switch (p) {
    case CurveProperty::Position: return Vec4(t.local_position(), 0.0f);
    case CurveProperty::Scale: return Vec4(t.local_scale(), 0.0f);
    case CurveProperty::Rotation: {
      const Quat& q = t.local_rotation();
      return Vec4(q.x, q.y, q.z, q.w);
    }
  }
  return Vec4(0.0f);
}

Quat as_quat(const Vec4& v) { return Quat(v.w, v.x, v.y, v.z); }
Vec4 as_vec(const Quat& q) { return Vec4(q.x, q.y, q.z, q.w); }
Vec4 normalized_quat(const Vec4& v) {
  const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w);
  // Rotations that cancel out leave a sum near zero with no direction; no turn is used then, which
  // avoids dividing by almost nothing.
  return n > 1e-8f ? v / n : Vec4(0.0f, 0.0f, 0.0f, 1.0f);
}
// `v` on the hemisphere of `ref`, so that weighted sums of rotations stay short.
Vec4 aligned(const Vec4& v, const Vec4& ref) { return glm::dot(v, ref) < 0.0f ? -v : v; }

}  // namespace

int Animator::bound_channel_count() const {
  int n = 0;
  for (const Bound& b : bound_) n += b.transform ? 1 : 0;
  return n;
}

void Animator::bind_channels() {
  channels_bound_ = true;
  const Compiled& c = *compiled_;
  bound_.assign(c.channels.size(), Bound{});
  // Scratch space for the state with the most motions, so accumulate need not allocate while
  // blending.
  motion_weights_.assign(std::max<std::size_t>(c.max_motions, 1), 0.0f);
  Transform& root = game_object().transform();
  drawn_channels_ = live_channels_ = 0;
  // A curve may wait for a draw only when every state of the first layer keys
  // it: its value is then made afresh from the states whenever it is posed.
  // One that some state leaves alone keeps what was last applied, which a
  // late pose would not have applied.
  std::vector<int> keyed(c.channels.size(), 0), seen(c.channels.size(), -1);
  // Numbers the motions across all states of the first layer. seen holds the last motion that
  // keyed a channel, so two curves of one motion count once. With states of one and two motions
  // the total is 3, and a channel keyed by only two of them stays live.
  int motions = 0;
  if (!c.layers.empty() && !c.layers[0].states.empty()) {
    for (const Compiled::State& st : c.layers[0].states) {
      if (st.motions.empty()) {
        motions = -1;  // standing in it keys nothing
        break;
      }
      for (const Compiled::Motion& m : st.motions) {
        for (const int ch : m.channel)
          if (ch >= 0 && seen[static_cast<std::size_t>(ch)] != motions) {
            seen[static_cast<std::size_t>(ch)] = motions;
            ++keyed[static_cast<std::size_t>(ch)];
          }
        ++motions;
      }
    }
  }
  for (std::size_t i = 0; i < c.channels.size(); ++i) {
    const Compiled::Channel& ch = c.channels[i];
    Bound& b = bound_[i];
    b.property = ch.property;
    Transform* t = ch.path.empty()                              ? &root
                   : ch.path.find('/') != std::string::npos ? root.find(ch.path)
                                                                 : find_named(root, ch.path);
    if (!t) continue;
    b.transform = t;
    b.handle = t->handle();
    // The pose found at binding is the base that each evaluation starts from, below the first
    // layer.
    b.rest = value_of(*t, ch.property);
    b.last = b.rest;
    // This is decided once for each binding. When some state has no motions the count is -1, and
    // all channels are written at every update.
    b.drawn = motions > 0 && keyed[i] == motions && (in_figure(*t) || only_drawn(*t, *this));
    ++(b.drawn ? drawn_channels_ : live_channels_);
  }
  pose_behind_ = false;
}

void Animator::accumulate(const Compiled& c, int layer, int state, double normalized_time, float weight, bool additive,
                          bool drawn) {
  // Adds one state's samples to sum, weight and contributions of the channels in this pass, scaled
  // by the state's share of the layer. It writes no transform; evaluate calls it once for the
  // current state and again for a fade's destination, then combines the result.
  const Compiled::State& s = c.layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
  if (!(weight > 0.0f) || s.motions.empty()) return;
  const std::size_t n = s.motions.size();
  float* w = motion_weights_.data();
  if (n == 1) {
    w[0] = 1.0f;
  } else {
    // Gradient-band weights: each motion's weight falls to 0 on the way to
    // each of the others; a point past the outermost motion takes it whole.
    const float px = s.blend_x >= 0 ? params_[static_cast<std::size_t>(s.blend_x)].f : 0.0f;
    const float py = s.blend_y >= 0 ? params_[static_cast<std::size_t>(s.blend_y)].f : 0.0f;
    float total = 0.0f;
    // In one dimension, motions at 0, 1 and 3 with the parameter at 0.25 get 0.75, 0.25 and 0: the
    // third is cut to nothing by the one at 1. The weights are then divided by their total, since
    // in two dimensions they need not add up to 1.
    for (std::size_t i = 0; i < n; ++i) {
      const Compiled::Motion& mi = s.motions[i];
      const float ix = mi.x, iy = s.blend_y >= 0 ? mi.y : 0.0f;
      float wi = 1.0f;
      for (std::size_t j = 0; j < n && wi > 0.0f; ++j) {
        if (j == i) continue;
        const float dx = s.motions[j].x - ix, dy = (s.blend_y >= 0 ? s.motions[j].y : 0.0f) - iy;
        const float len2 = dx * dx + dy * dy;
        // Motions at the same point do not reduce each other, which would divide by zero; they
        // share the weight evenly instead.
        if (len2 <= 1e-12f) continue;
        wi = std::min(wi, 1.0f - ((px - ix) * dx + (py - iy) * dy) / len2);
      }
      w[i] = std::max(0.0f, wi);
      total += w[i];
    }
    if (total > 0.0f)
      for (std::size_t i = 0; i < n; ++i) w[i] /= total;
    else
      w[0] = 1.0f;
  }
  double clip_time = normalized_time;
  // A looping time keeps its fraction, so 2.25 samples at 0.25 and -0.25 at 0.75. Otherwise the
  // clip holds its first or last pose outside the range.
  if (s.loop) clip_time -= std::floor(clip_time);
  else clip_time = std::clamp(clip_time, 0.0, 1.0);
  const Vec4 identity(0.0f, 0.0f, 0.0f, 1.0f);
  for (std::size_t i = 0; i < n; ++i) {
    const float ww = weight * w[i];
    if (!(ww > 0.0f)) continue;
    const Compiled::Motion& m = s.motions[i];
    // Each motion is sampled at the same fraction of its own length, which keeps blended clips in
    // step: at 0.5, clips of 1 and 0.6 seconds are read at 0.5 and 0.3.
    const float t = static_cast<float>(clip_time) * m.length;
    for (std::size_t k = 0; k < m.clip->curves.size(); ++k) {
      Bound& b = bound_[static_cast<std::size_t>(m.channel[k])];
      if (!b.transform || b.drawn != drawn) continue;
      const AnimationClip::Sampled::Curve& curve = m.clip->curves[k];
      Vec4 v = sample_curve(curve, t);
      // A quaternion and its negative are the same turn but would cancel in a sum, hence the sign
      // is matched before adding.
      if (b.property == CurveProperty::Rotation) {
        // On one hemisphere with what this layer has so far (additive: with no turn).
        if (additive) v = aligned(v, identity);
        else if (b.contributions > 0) v = aligned(v, b.sum);
      }
      b.sum += v * ww;
      b.weight += ww;
      ++b.contributions;
    }
  }
}

// Handles one half of the channels, the live or the drawn ones, and leaves the other half's values
// alone. Within a layer the states are summed first and then laid over acc, the result of the
// layers below.
void Animator::evaluate(bool drawn) {
  if (!channels_bound_) bind_channels();
  for (Bound& b : bound_) {
    if (b.drawn != drawn) continue;
    if (b.transform && HandleTable::get(b.handle) != b.transform) b.transform = nullptr;  // destroyed
    // Starting from the rest pose, not from the last result, keeps additive layers from piling up
    // from one evaluation to the next.
    b.acc = b.rest;
    b.touched = false;
  }
  const Compiled& c = *compiled_;
  const Vec4 identity(0.0f, 0.0f, 0.0f, 1.0f);
  for (std::size_t l = 0; l < layers_.size(); ++l) {
    const Layer& L = layers_[l];
    if (L.state < 0) continue;
    const float lw = l == 0 ? 1.0f : std::clamp(L.weight, 0.0f, 1.0f);
    if (!(lw > 0.0f)) continue;
    const bool additive = c.layers[l].blending == LayerBlending::Additive;
    for (Bound& b : bound_) {
      if (b.drawn != drawn) continue;
      b.sum = Vec4(0.0f);
      b.weight = 0.0f;
      b.contributions = 0;
    }
    // The fade's progress is the destination's share, and the source has the remainder: 0.1 of 0.4
    // seconds gives 0.25 and 0.75.
    const float f = L.next >= 0 && L.duration > 0.0f ? std::clamp(L.elapsed / L.duration, 0.0f, 1.0f) : 0.0f;
    accumulate(c, static_cast<int>(l), L.state, L.time, 1.0f - f, additive, drawn);
    if (L.next >= 0) accumulate(c, static_cast<int>(l), L.next, L.next_time, f, additive, drawn);
    for (Bound& b : bound_) {
      if (b.drawn != drawn || !(b.weight > 0.0f)) continue;
      b.touched = true;
      // The part of the layer that does not key this channel leaves the pose below showing. If
      // only the source of that fade keys it, its weight is 0.75 and 0.25 comes from below.
      const float rest_w = std::max(0.0f, 1.0f - b.weight);
      if (b.property == CurveProperty::Rotation) {
        if (additive) {
          // The missing share is filled with no turn, and the layer's weight then shortens the
          // result towards no turn. Multiplying on the right applies it in the local frame of the
          // pose below.
          const Vec4 d = normalized_quat(b.sum + identity * rest_w);
          const Vec4 dl = normalized_quat(identity * (1.0f - lw) + d * lw);
          b.acc = normalized_quat(as_vec(as_quat(b.acc) * as_quat(dl)));
        } else if (b.contributions == 1 && rest_w <= 0.0f && lw >= 1.0f) {
          b.acc = b.sum;  // one clip at full weight: its value as sampled
        } else {
          // The sum is turned to the sign of the pose below before mixing, and normalised since a
          // weighted sum of quaternions is not of unit length.
          const Vec4 target = normalized_quat(aligned(b.sum, b.acc) + b.acc * rest_w);
          b.acc = lw >= 1.0f ? target : normalized_quat(b.acc * (1.0f - lw) + aligned(target, b.acc) * lw);
        }
      } else if (additive) {
        // Missing weight needs no filling here, because an offset that is not keyed counts as
        // zero.
        b.acc += b.sum * lw;
      } else {
        const Vec4 target = b.sum + b.acc * rest_w;
        b.acc += (target - b.acc) * lw;
      }
    }
  }
  for (Bound& b : bound_) {
    // An unchanged value is not written again, so a change made elsewhere stays until the animated
    // value moves. The written flag forces the first write, for which last holds only the rest
    // value.
    if (b.drawn != drawn || !b.touched || !b.transform || (b.written && b.acc == b.last)) continue;
    b.last = b.acc;
    b.written = true;
    switch (b.property) {
      case CurveProperty::Position: b.transform->set_local_position(Vec3(b.acc)); break;
      case CurveProperty::Scale: b.transform->set_local_scale(Vec3(b.acc)); break;
      case CurveProperty::Rotation: b.transform->set_local_rotation(as_quat(b.acc)); break;
    }
  }
}

void Animator::advance(int layer, float dt) {
  Layer& L = layers_[static_cast<std::size_t>(layer)];
  if (L.state < 0) return;
  const Compiled::Layer& CL = compiled_->layers[static_cast<std::size_t>(layer)];
  const Compiled::State& s = CL.states[static_cast<std::size_t>(L.state)];
  const double from = L.time;
  // Seconds become a share of the state: a step of 0.1 at speed 2 in a 4 second state adds 0.05.
  // This relies on the compiled length not being zero.
  L.time += static_cast<double>(dt) * s.speed / s.length;
  queue_events(layer, L.state, from, L.time);
  // During a fade both states run on and both queue their events. No transition is tested until it
  // ends, so a trigger set meanwhile waits. The destination then becomes current at the time it
  // has reached.
  if (L.next >= 0) {
    const Compiled::State& n = CL.states[static_cast<std::size_t>(L.next)];
    const double nfrom = L.next_time;
    L.next_time += static_cast<double>(dt) * n.speed / n.length;
    queue_events(layer, L.next, nfrom, L.next_time);
    L.elapsed += dt;
    if (L.elapsed >= L.duration) start_state(layer, L.next, L.next_time);
    return;
  }
  // Transitions: any-state ones first, then the current state's, in data order.
  // One without an exit time can only start to hold once a parameter or the
  // state has changed since the layer last looked.
  const bool fresh = L.checked_version != params_version_ || L.checked_state != L.state;
  // Tests one transition and starts it if everything holds. All conditions are checked before a
  // trigger is cleared, so a transition that fails on its last condition uses up none.
  auto try_fire = [&](int index) {
    const Compiled::Transition& t = CL.transitions[static_cast<std::size_t>(index)];
    if (!t.exit && !fresh) return false;
    // An any-state transition does not restart the state it leads to, which it would otherwise do
    // for as long as its condition held.
    if (t.from < 0 && t.to == L.state) return false;
    if (t.exit && !exit_reached(t.exit_time, from, L.time, s.loop)) return false;
    for (const Compiled::Condition& c : t.conditions) {
      const Param& p = params_[static_cast<std::size_t>(c.param)];
      bool ok = false;
      switch (c.mode) {
        case ConditionMode::If: ok = p.i != 0; break;
        case ConditionMode::IfNot: ok = p.i == 0; break;
        case ConditionMode::Greater:
          ok = p.type == AnimatorParameterType::Float ? p.f > c.threshold : static_cast<float>(p.i) > c.threshold;
          break;
        case ConditionMode::Less:
          ok = p.type == AnimatorParameterType::Float ? p.f < c.threshold : static_cast<float>(p.i) < c.threshold;
          break;
        case ConditionMode::Equals: ok = static_cast<float>(p.i) == c.threshold; break;
        case ConditionMode::NotEqual: ok = static_cast<float>(p.i) != c.threshold; break;
      }
      if (!ok) return false;
    }
    // The transition consumes the triggers it tested.
    for (const Compiled::Condition& c : t.conditions) {
      Param& p = params_[static_cast<std::size_t>(c.param)];
      if (p.type == AnimatorParameterType::Trigger && p.i != 0) {
        p.i = 0;
        // Clearing a trigger is a change too: other layers with conditions on it must look again.
        ++params_version_;
      }
    }
    const float seconds = t.fixed ? t.duration : t.duration * s.length;
    start_transition(layer, t.to, seconds, t.offset);
    return true;
  };
  // The first that fires ends the search, so the order in the data is the priority. When nothing
  // has changed, only the lists of transitions with an exit time are walked.
  for (int index : fresh ? CL.any_state : CL.any_state_exit)
    if (try_fire(index)) return;
  for (int index : fresh ? s.transitions : s.exit_transitions)
    if (try_fire(index)) return;
  // Reached only when nothing fired; until a parameter or the state changes, later steps can skip
  // the transitions without an exit time.
  L.checked_version = params_version_;
  L.checked_state = L.state;
}

void Animator::queue_events(int layer, int state, double from, double to) {
  // A paused or backward step covers no forward time and queues nothing.
  if (!fireEvents || !(to > from)) return;
  const Compiled::State& s =
      compiled_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
  if (s.events.empty()) return;
  const double len = s.length;
  // The open end leaves an event lying exactly on a step's boundary to the next step, so it is not
  // sent twice.
  const double a = from * len, b = to * len;  // seconds of clip time, [a, b)
  for (const Compiled::Event& e : s.events) {
    if (!s.loop) {
      if (e.time >= a && e.time < b) pending_.push_back(&e);
      continue;
    }
    // Finds the first lap whose event is not before a. With length 2, an event at 0.5 and a step
    // from 4.3 to 4.7 seconds, k is 2 and the event falls at 4.5. One step sends an event for at
    // most four laps, which bounds the work after a very long step.
    double k = std::max(0.0, std::ceil((a - e.time) / len));
    for (int n = 0; n < 4 && e.time + k * len < b; ++n, k += 1.0)
      if (e.time + k * len >= a) pending_.push_back(&e);
  }
}

void Animator::dispatch_events() {
  if (pending_.empty()) return;
  const std::shared_ptr<const Compiled> keep = compiled_;  // an event may swap the controller
  GameObject& object = game_object();
  const Handle self = handle();
  const OpArg none;
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    // A handler may destroy this animator; the events still waiting are then dropped.
    if (HandleTable::get(self) != this) break;
    const auto* e = static_cast<const Compiled::Event*>(pending_[i]);
    // The list is copied because a handler may add or remove components while it is being walked.
    // Extra receivers join only while they are alive and enabled.
    receivers_.assign(object.components().begin(), object.components().end());
    for (const Ref<Behaviour>& r : event_receivers_)
      if (Behaviour* b = r.get(); b && b->is_active_and_enabled()) receivers_.push_back(b);
    int received = 0;
    for (Component* c : receivers_) {
      if (!c->is_behaviour()) continue;
      const ClassId id = c->class_id();
      // The operation is looked up once for each class and kept with the event. resolved tells a
      // class known to lack it from one not yet looked up, as by_class is null for both.
      if (e->resolved.size() <= id) {
        e->resolved.resize(id + 1, 0);
        e->by_class.resize(id + 1, nullptr);
      }
      if (!e->resolved[id]) {
        const OpInfo* op = find_op(*c, e->op);
        // An operation that cannot be invoked, or wants an object that events do not carry, counts
        // as absent.
        if (op && (!op->invoke || op->arg == ArgKind::Object)) op = nullptr;
        e->by_class[id] = op;
        e->resolved[id] = 1;
      }
      const OpInfo* op = e->by_class[id];
      if (!op) continue;
      const OpArg& arg = op->arg == ArgKind::None ? none : e->args[static_cast<int>(op->arg)];
      ++received;
      world().guarded(c, "animation event", [&] { op->invoke(*c, arg); });
    }
    if (received == 0)
      warn_once(animator_hash(e->op) ^ 0x5bd1e995,
                fmt::format("animation event \"{}\" has no receiver on this object", e->op));
  }
  pending_.clear();
}

void Animator::add_event_receiver(Behaviour& receiver) {
  for (const Ref<Behaviour>& r : event_receivers_)
    if (r.get() == &receiver) return;
  event_receivers_.emplace_back(&receiver);
}

void Animator::remove_event_receiver(const Behaviour& receiver) {
  // References whose receiver is gone are cleared out on the same occasion.
  std::erase_if(event_receivers_, [&](const Ref<Behaviour>& r) { return r.get() == &receiver || !r.get(); });
}

// --- Lifecycle ---------------------------------------------------------------------

void Animator::on_enable() {
  // Applies only when enabling after a disable, so values set before the first enable survive.
  if (was_disabled_ && !keepAnimatorStateOnDisable && compiled_) reset_state();
  was_disabled_ = false;
  system_ = world().service<AnimationSystem>();
  if (!system_) {
    if (!warned_no_system) {
      warned_no_system = true;
      Log::warning("Animator on \"{}\": the world has no animation system; animators do not advance",
                   game_object().path());
    }
    return;
  }
  system_->add(*this);
}

void Animator::on_disable() {
  // Switched off while its figure stays in the level: the figure keeps the
  // pose it had reached.
  if (pose_behind_ && game_object().active_in_hierarchy() && !game_object().destroying()) pose();
  // The index is checked because an animator enabled in a world without the system was never
  // listed.
  if (system_ && system_index_ != UINT32_MAX) system_->remove(*this);
  was_disabled_ = true;
}

void Animator::reflect(Reflector<Animator>& r) {
  r.field<&Animator::controller>("controller")
      .field<&Animator::avatar>("avatar")
      .field<&Animator::speed>("speed")
      .field<&Animator::applyRootMotion>("applyRootMotion")
      .field<&Animator::updateMode>("updateMode")
      .field<&Animator::keepAnimatorStateOnDisable>("keepAnimatorStateOnDisable")
      .field<&Animator::fireEvents>("fireEvents");
  r.op_fn("SetTrigger", ArgKind::String,
          [](Component& c, const OpArg& a) { static_cast<Animator&>(c).set_trigger(std::string_view(a.s)); });
  r.op_fn("ResetTrigger", ArgKind::String,
          [](Component& c, const OpArg& a) { static_cast<Animator&>(c).reset_trigger(std::string_view(a.s)); });
  r.op_fn("Play", ArgKind::String,
          [](Component& c, const OpArg& a) { static_cast<Animator&>(c).play(std::string_view(a.s)); });
}

// --- The system ----------------------------------------------------------------------

void AnimationSystem::add(Animator& a) {
  // Adding twice changes nothing. The index kept in the animator lets remove find its slot without
  // a search.
  if (a.system_index_ != UINT32_MAX) return;
  a.system_index_ = static_cast<std::uint32_t>(animators_.size());
  animators_.push_back(&a);
  ++live_;
}

void AnimationSystem::remove(Animator& a) {
  const std::uint32_t i = a.system_index_;
  // The slot must really hold this animator before its count and index are touched.
  if (i == UINT32_MAX || i >= animators_.size() || animators_[i] != &a) return;
  a.system_index_ = UINT32_MAX;
  --live_;
  if (in_pass_) {
    // During the pass the slot is only emptied: moving another animator into it could make the
    // loop skip that one. after_routines closes the holes.
    animators_[i] = nullptr;
    holes_ = true;
    return;
  }
  // The last one moves into the gap (unless it is the one leaving, whose
  // index must stay cleared, or it would never be added again).
  Animator* last = animators_.back();
  animators_.pop_back();
  if (last == &a) return;
  animators_[i] = last;
  if (last) last->system_index_ = i;
}

void AnimationSystem::pose_figures() {
  for (Animator* a : animators_)
    if (a) a->pose();
}

void AnimationSystem::after_routines() {
  const Time& t = world_.time();
  in_pass_ = true;
  // Goes by index and reads the size each time, since an event may enable another animator and
  // make the vector grow; one added this way is still updated in this pass.
  for (std::size_t i = 0; i < animators_.size(); ++i) {
    Animator* a = animators_[i];
    if (!a) continue;
    const float dt = a->updateMode == AnimatorUpdateMode::UnscaledTime ? t.unscaled_delta_time : t.delta_time;
    a->update_by(dt);
  }
  in_pass_ = false;
  // Closes the gaps while keeping the order, and gives each animator its new index so that later
  // removals find the right slot.
  if (holes_) {
    std::size_t w = 0;
    for (std::size_t i = 0; i < animators_.size(); ++i) {
      Animator* a = animators_[i];
      if (!a) continue;
      a->system_index_ = static_cast<std::uint32_t>(w);
      animators_[w++] = a;
    }
    animators_.resize(w);
    holes_ = false;
  }
}

}  // namespace eng

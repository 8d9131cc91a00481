/*
 * Turns a queue of input events into the key, pointer, touch and axis state of one frame.
 * begin_frame drives it: roll_over clears the last frame's edges, the sources are polled, drain
 * applies the queue in order, and update_axes derives the axes from the result. When a key or
 * button would change twice in one frame, the second event stays queued and blocks its control, so
 * that control's following events wait as well. Touches use the same scheme and can also drive the
 * primary pointer button, so both paths meet in buttons_[0] and pointer_blocked_.
 */
#include "engine/input/input.hpp"

#include "engine/core/log.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace eng {

const char* to_string(TouchPhase phase) {
  switch (phase) {
    case TouchPhase::Began: return "Began";
    case TouchPhase::Moved: return "Moved";
    case TouchPhase::Stationary: return "Stationary";
    case TouchPhase::Ended: return "Ended";
    case TouchPhase::Canceled: return "Canceled";
  }
  return "?";
}

std::vector<AxisDef> default_axes() {
  std::vector<AxisDef> axes;
  auto keys = [&](const char* name, Key neg, Key pos, Key alt_neg, Key alt_pos) -> AxisDef& {
    AxisDef d;
    d.name = name;
    d.negative = neg;
    d.positive = pos;
    d.alt_negative = alt_neg;
    d.alt_positive = alt_pos;
    axes.push_back(std::move(d));
    return axes.back();
  };
  keys("Horizontal", Key::Left, Key::Right, Key::A, Key::D);
  keys("Vertical", Key::Down, Key::Up, Key::S, Key::W);
  // The vehicle's controls on the same keys, for a keyboard where no
  // on-screen stick or pedal stands in for them.
  keys("Steer", Key::Left, Key::Right, Key::A, Key::D);
  keys("Throttle", Key::Down, Key::Up, Key::S, Key::W);
  // A rate of 1000 per second makes these axes act like switches: with a 0.016 s frame the step is
  // 16, far more than the 0 to 1 range, so smoothing ends within the frame.
  auto button = [&](const char* name, Key key, Key alt, int pointer) {
    AxisDef& d = keys(name, Key::None, key, Key::None, alt);
    d.pointer_button = pointer;
    d.gravity = 1000.0f;
    d.sensitivity = 1000.0f;
  };
  button("Fire1", Key::LeftCtrl, Key::None, 0);
  button("Fire2", Key::LeftAlt, Key::None, 1);
  button("Fire3", Key::LeftShift, Key::None, 2);
  button("Jump", Key::Space, Key::None, -1);
  button("Submit", Key::Return, Key::KeypadEnter, -1);
  button("Cancel", Key::Escape, Key::None, -1);
  button("Sprint", Key::LeftShift, Key::RightShift, -1);
  button("Brake", Key::Space, Key::None, -1);
  // Motion axes scale the frame's pointer or wheel movement: 20 pixels at 0.1 read as 2.0.
  // update_axes does not read gravity, dead or snap for these kinds.
  auto motion = [&](const char* name, AxisDef::Kind kind) {
    AxisDef d;
    d.name = name;
    d.kind = kind;
    d.sensitivity = 0.1f;
    d.gravity = 0.0f;
    d.dead = 0.0f;
    d.snap = false;
    axes.push_back(std::move(d));
  };
  motion("Mouse X", AxisDef::Kind::PointerX);
  motion("Mouse Y", AxisDef::Kind::PointerY);
  motion("Mouse ScrollWheel", AxisDef::Kind::Wheel);
  return axes;
}

Input::Input(World& world, InputConfig config) : world_(world), controls_(*this) {
  screen_w_ = config.screen_width;
  screen_h_ = config.screen_height;
  smooth_ = config.smooth_axes;
  simulate_mouse_ = config.simulate_mouse_with_touches;
  std::vector<AxisDef> axes = config.axes.empty() ? default_axes() : std::move(config.axes);
  for (AxisDef& d : axes) define_axis(std::move(d));
  queue_.reserve(256);
}

Input::~Input() = default;

// Takes ownership; source must not be null. attach runs before the source joins the list, so its
// names can be resolved by the time poll is first called.
void Input::adopt_source(std::unique_ptr<InputSource> source) {
  source->attach(*this);
  sources_.push_back(std::move(source));
}

// Matches by address and destroys the source, which leaves the caller's reference dangling. An
// unknown source is ignored. Not to be called from a poll, since begin_frame is then iterating
// over sources_.
void Input::remove_source(InputSource& source) {
  auto it = std::find_if(sources_.begin(), sources_.end(), [&](const auto& s) { return s.get() == &source; });
  if (it != sources_.end()) sources_.erase(it);
}

void Input::enqueue(const InputEvent& event, bool from_source) { queue_.push_back({event, from_source}); }

// Redefining a name keeps its index, so ids handed out earlier stay good, while the state of the
// axis starts afresh.
AxisId Input::define_axis(AxisDef def) {
  auto it = axis_by_name_.find(std::string_view(def.name));
  AxisId id;
  if (it != axis_by_name_.end()) {
    id.index = it->second;
    axes_[id.index] = AxisState{};
  } else {
    id.index = static_cast<std::uint32_t>(axes_.size());
    axis_by_name_.emplace(def.name, id.index);
    axes_.emplace_back();
  }
  axes_[id.index].def = std::move(def);
  controls_.resolve_engine_axes();
  return id;
}

AxisId Input::axis_id(std::string_view name) const {
  auto it = axis_by_name_.find(name);
  return it == axis_by_name_.end() ? AxisId{} : AxisId{it->second};
}

Key Input::lookup_key(std::string_view name) const {
  if (auto k = key_from_name(name)) return *k;
  warn_once(kWarnKey, name);
  return Key::None;
}

AxisId Input::lookup_axis(std::string_view name, WarnKind kind) const {
  AxisId id = axis_id(name);
  if (!id.valid()) warn_once(kind, name);
  return id;
}

// Keeps one set of names per kind, so a lookup repeated every frame logs once, while the same
// unknown name asked for as an axis and as a button logs twice.
void Input::warn_once(WarnKind kind, std::string_view name) const {
  auto& seen = warned_[kind];
  if (seen.find(name) != seen.end()) return;
  seen.emplace(name);
  switch (kind) {
    case kWarnKey: Log::warning("Input: no key named '{}'; it reads as not pressed", name); break;
    case kWarnAxis: Log::warning("Input: no axis named '{}'; it reads 0", name); break;
    case kWarnButton: Log::warning("Input: no button named '{}'; it reads as not pressed", name); break;
  }
}

// ---------------------------------------------------------------------------
// The frame.

void Input::begin_frame() {
  frame_.frame = world_.time().frame_count;
  frame_.time = world_.time().unscaled_time;
  // The marks must be cleared before drain, or events held over from the last frame would stay
  // blocked. Those events sit ahead of what the sources add now, so the order of arrival holds.
  roll_over();
  for (auto& s : sources_) s->poll(frame_, *this);
  drain();
  update_axes();
}

void Input::roll_over() {
  for (KeyState& k : keys_) k.down = k.up = k.changed = k.blocked = false;
  for (KeyState& b : buttons_) b.down = b.up = b.changed = b.blocked = false;
  pointer_blocked_ = false;
  pointer_delta_ = {0.0f, 0.0f};
  scroll_ = {0.0f, 0.0f};

  // Closes the gaps left by finished touches, so an ended touch stays visible for the one frame in
  // which it ended. With slots {ended, moved}, the second touch is copied to slot 0 and the count
  // becomes 1.
  int kept = 0;
  for (int i = 0; i < touch_count_; ++i) {
    TouchSlot& t = touches_[i];
    if (t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled) continue;
    t.touch.phase = TouchPhase::Stationary;
    t.touch.delta_position = {0.0f, 0.0f};
    t.changed = false;
    if (kept != i) touches_[kept] = t;
    ++kept;
  }
  touch_count_ = kept;
  blocked_finger_count_ = 0;
  controls_.begin_frame();
}

void Input::drain() {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < queue_.size(); ++i) {
    const Queued q = queue_[i];
    if (try_apply(q.event)) {
      // The observer gets the event with the frame it took effect in, which may be later than the
      // one it arrived in. Events that changed nothing are reported too.
      if (q.from_source && observer_) observer_->on_input(frame_, q.event);
    } else {
      queue_[kept++] = q;
    }
  }
  queue_.resize(kept);
}

// Applies one event; false when it has to wait for the next frame because
// its control already changed in this one (or an earlier event of the same
// control waits). Events that change nothing are consumed.
bool Input::try_apply(const InputEvent& e) {
  using T = InputEvent::Type;
  switch (e.type) {
    case T::KeyDown:
    case T::KeyUp: {
      std::size_t i = key_index(e.key);
      if (i == 0 || i >= kKeyCount) return true;
      KeyState& k = keys_[i];
      bool press = e.type == T::KeyDown;
      // This test has to come before the held check. For down, up, down in one frame the first
      // down applies and the up waits; the second down would then look like a repeat and be
      // dropped, leaving the key up. Instead the three land in three successive frames.
      if (k.blocked) return false;
      if (k.held == press) return true;  // repeat or stray release
      if (k.changed) {
        k.blocked = true;
        return false;
      }
      k.held = press;
      k.changed = true;
      (press ? k.down : k.up) = true;
      keys_held_ += press ? 1 : -1;
      return true;
    }
    case T::PointerMove:
      if (pointer_blocked_) return false;
      move_pointer({e.x, e.y}, true);
      return true;
    case T::PointerDown:
    case T::PointerUp: {
      if (!valid_button(e.index)) return true;
      if (pointer_blocked_) return false;
      bool press = e.type == T::PointerDown;
      if (buttons_[e.index].changed && buttons_[e.index].held != press) {
        // This holds back moves and the other buttons as well, since they share one position and a
        // later move must not overtake the waiting click.
        pointer_blocked_ = true;
        return false;
      }
      move_pointer({e.x, e.y}, true);
      apply_pointer_button(e.index, press);
      return true;
    }
    case T::Scroll:
      scroll_ += Vec2{e.x, e.y};
      return true;
    case T::TouchBegin:
    case T::TouchMove:
    case T::TouchEnd:
    case T::TouchCancel:
      return apply_touch(e);
    case T::ButtonPress:
    case T::ButtonRelease: {
      bool press = e.type == T::ButtonPress;
      if (!controls_.can_apply_button(e.control, press)) return false;
      controls_.apply_button(e.control, press);
      return true;
    }
    case T::AxisSet:
      controls_.apply_axis(e.control, e.value);
      return true;
    case T::ScreenSize:
      if (e.x >= 1.0f && e.y >= 1.0f) {
        screen_w_ = static_cast<int>(e.x);
        screen_h_ = static_cast<int>(e.y);
      }
      return true;
  }
  return true;
}

bool Input::apply_pointer_button(int b, bool press) {
  KeyState& s = buttons_[b];
  if (s.held == press) return false;
  s.held = press;
  s.changed = true;
  (press ? s.down : s.up) = true;
  return true;
}

void Input::move_pointer(Vec2 to, bool counts_as_motion) {
  if (counts_as_motion) pointer_delta_ += to - pointer_;
  pointer_ = to;
}

int Input::find_touch(int finger) const {
  for (int i = 0; i < touch_count_; ++i)
    if (touches_[i].touch.finger_id == finger) return i;
  return -1;
}

bool Input::finger_blocked(int finger) const {
  for (int i = 0; i < blocked_finger_count_; ++i)
    if (blocked_fingers_[i] == finger) return true;
  return false;
}

void Input::block_finger(int finger) {
  if (finger_blocked(finger)) return;
  // More blocked fingers than slots cannot happen with kMaxTouches touches.
  if (blocked_finger_count_ < static_cast<int>(blocked_fingers_.size()))
    blocked_fingers_[blocked_finger_count_++] = finger;
}

bool Input::apply_touch(const InputEvent& e) {
  using T = InputEvent::Type;
  const int finger = e.index;
  // A finger with a waiting event holds back its later ones, so a move cannot pass a delayed lift.
  if (finger_blocked(finger)) return false;
  const int slot = find_touch(finger);
  auto ended = [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; };
  // The primary pointer button cannot change twice in a frame either.
  auto pointer_busy = [&] { return pointer_blocked_ || buttons_[0].changed; };
  auto wait = [&](bool with_pointer) {
    block_finger(finger);
    if (with_pointer) pointer_blocked_ = true;
    return false;
  };

  switch (e.type) {
    case T::TouchBegin: {
      if (slot >= 0) {
        // Lifted in this frame: it goes down again in the next one.
        if (ended(touches_[slot].touch)) return wait(false);
        return true;  // already down
      }
      // The event is consumed rather than queued. The finger gets no slot, so its later moves and
      // lift find nothing and are dropped as well.
      if (touch_count_ == kMaxTouches) {
        if (!warned_touch_overflow_) {
          warned_touch_overflow_ = true;
          Log::warning("Input: more than {} touches at once; finger {} is ignored", kMaxTouches, finger);
        }
        return true;
      }
      // One finger at a time drives the pointer, and it can take over only while the primary
      // button is up.
      const bool drives = simulate_mouse_ && primary_finger_ < 0 && !buttons_[0].held;
      if (drives && pointer_busy()) return wait(true);
      TouchSlot& t = touches_[touch_count_++];
      t.touch = Touch{finger, TouchPhase::Began, {e.x, e.y}, {0.0f, 0.0f}};
      t.changed = true;
      if (drives) {
        primary_finger_ = finger;
        move_pointer({e.x, e.y}, false);  // a finger lands; the pointer does not travel
        apply_pointer_button(0, true);
      }
      return true;
    }
    case T::TouchMove: {
      if (slot < 0 || ended(touches_[slot].touch)) return true;
      const bool primary = finger == primary_finger_;
      if (primary && pointer_blocked_) return wait(true);
      Touch& t = touches_[slot].touch;
      Vec2 to{e.x, e.y};
      Vec2 d = to - t.position;
      // A touch that began in this frame keeps its Began phase and zero delta, with just the
      // position updated. Otherwise moves add up: 10 to 14 to 20 gives a delta of 10.
      if (t.phase != TouchPhase::Began && (d.x != 0.0f || d.y != 0.0f)) {
        t.phase = TouchPhase::Moved;
        t.delta_position += d;
      }
      t.position = to;
      if (primary) move_pointer(to, true);
      return true;
    }
    case T::TouchEnd:
    case T::TouchCancel: {
      if (slot < 0 || ended(touches_[slot].touch)) return true;
      const bool primary = finger == primary_finger_;
      // The begin sets changed, so a tap within one frame shows Began now and Ended in the next.
      // Moves do not set it, so a move and a lift can share a frame.
      if (touches_[slot].changed || (primary && pointer_busy())) return wait(primary);
      touches_[slot].touch.phase = e.type == T::TouchEnd ? TouchPhase::Ended : TouchPhase::Canceled;
      touches_[slot].changed = true;
      if (primary) {
        primary_finger_ = -1;
        apply_pointer_button(0, false);
      }
      return true;
    }
    default:
      return true;
  }
}

void Input::update_axes() {
  const float dt = world_.time().unscaled_delta_time;
  auto held = [&](Key k) { return k != Key::None && keys_[key_index(k)].held; };
  for (AxisState& a : axes_) {
    const AxisDef& d = a.def;
    const bool was_held = a.held;
    switch (d.kind) {
      case AxisDef::Kind::Keys: {
        bool pos = held(d.positive) || held(d.alt_positive) ||
                   (valid_button(d.pointer_button) && buttons_[d.pointer_button].held);
        bool neg = held(d.negative) || held(d.alt_negative);
        // Opposite keys cancel to 0, yet held stays true, so the smoothed value falls back by
        // gravity without an up edge.
        float raw = (pos ? 1.0f : 0.0f) - (neg ? 1.0f : 0.0f);
        if (d.invert) raw = -raw;
        a.raw = raw;
        a.held = pos || neg;
        float v = a.smoothed;
        if (!smooth_) {
          v = raw;
        } else if (raw != 0.0f) {
          // Snap drops the old direction at once: at v 0.6 with raw -1 and a step of 0.06, v goes
          // to 0 and then -0.06. Without snap it would be 0.54.
          if (d.snap && v * raw < 0.0f) v = 0.0f;
          v = math::move_towards(v, raw, d.sensitivity * dt);
        } else {
          v = math::move_towards(v, 0.0f, d.gravity * dt);
        }
        a.smoothed = v;
        // The dead zone hides small values but leaves smoothed alone. With dead 0.05 and a step of
        // 0.03, value reads 0 and then 0.06; were smoothed zeroed too, it would not get past the
        // zone.
        a.value = std::fabs(v) < d.dead ? 0.0f : v;
        break;
      }
      case AxisDef::Kind::PointerX:
      case AxisDef::Kind::PointerY:
      case AxisDef::Kind::Wheel: {
        float m = d.kind == AxisDef::Kind::PointerX   ? pointer_delta_.x
                  : d.kind == AxisDef::Kind::PointerY ? pointer_delta_.y
                                                      : scroll_.y;
        float v = m * d.sensitivity * (d.invert ? -1.0f : 1.0f);
        a.raw = a.value = a.smoothed = v;
        a.held = false;
        break;
      }
    }
    // The edges compare with the last frame, so swapping Left for Right within one frame raises
    // neither.
    a.down = a.held && !was_held;
    a.up = !a.held && was_held;
  }
}

}  // namespace eng

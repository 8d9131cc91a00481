// Engine input: keys, pointer, touches, engine axes and buttons, screen size,
// and the touch-controls layer on top. A World service: add it first, so
// that every other service and behaviour sees this frame's input.
//
//   auto& input = world.add_service<eng::Input>(world);
//   input.add_source<eng::LiveInputSource>();
//
// All state changes happen at the start of a frame (begin_frame): the sources
// are polled, their events applied in order, and the per-frame edges (went
// down / went up this frame) computed. Within a frame every read is stable.
// A control changes at most once per frame: a key pressed and released between
// two frames is down in one frame and up in the next, so no press is lost.
#pragma once

#include "engine/core/math.hpp"
#include "engine/core/world.hpp"
#include "engine/input/keys.hpp"
#include "engine/input/source.hpp"
#include "engine/input/touch_controls.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace eng {

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Canceled };
const char* to_string(TouchPhase phase);

struct Touch {
  int finger_id = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 position{0.0f, 0.0f};        // pixels, origin bottom-left, y up
  Vec2 delta_position{0.0f, 0.0f};  // movement since the last frame (0 when it began)
};

enum class CursorLock : std::uint8_t { None, Locked, Confined };

// An engine axis (and the button of the same name), as in the project's input
// settings. Key axes move towards their raw value (-1, 0 or 1) by
// `sensitivity` per second and fall back to 0 by `gravity` per second; pointer
// and wheel axes are the frame's movement times `sensitivity`.
struct AxisDef {
  enum class Kind : std::uint8_t { Keys, PointerX, PointerY, Wheel };
  std::string name;
  Kind kind = Kind::Keys;
  Key negative = Key::None;
  Key positive = Key::None;
  Key alt_negative = Key::None;
  Key alt_positive = Key::None;
  int pointer_button = -1;  // this pointer button also counts as the positive key
  float gravity = 3.0f;
  float sensitivity = 3.0f;
  float dead = 0.001f;  // smoothed values below this read 0
  bool snap = true;     // reversing direction jumps to 0 first
  bool invert = false;
};

// Handle of an engine axis, resolved once by name.
struct AxisId {
  static constexpr std::uint32_t kInvalid = 0xffffffffu;
  std::uint32_t index = kInvalid;
  bool valid() const { return index != kInvalid; }
};

struct InputConfig {
  int screen_width = 1280;
  int screen_height = 720;
  bool smooth_axes = true;                  // key axes ease; when false they read raw
  bool simulate_mouse_with_touches = true;  // the first touch drives the pointer
  // The engine axes; empty means default_axes().
  std::vector<AxisDef> axes;
};

// Horizontal, Vertical (arrows and WASD), Steer and Throttle (the same keys),
// Fire1-3, Jump, Submit, Cancel, Sprint (shift), Brake (space), Mouse X,
// Mouse Y, Mouse ScrollWheel.
std::vector<AxisDef> default_axes();

// Sees every event a source delivered, in the frame it took effect
// (a recorder writes these out as a script that replays the run).
class InputObserver {
 public:
  virtual ~InputObserver() = default;
  virtual void on_input(const InputFrame& frame, const InputEvent& event) = 0;
};

class Input final : public Service, private InputSink {
 public:
  static constexpr int kPointerButtons = 3;
  static constexpr int kMaxTouches = 10;

  explicit Input(World& world, InputConfig config = {});
  ~Input() override;
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  TouchControls& controls() { return controls_; }
  const TouchControls& controls() const { return controls_; }

  // --- Sources ----------------------------------------------------------------
  template <typename S, typename... Args>
  S& add_source(Args&&... args) {
    auto s = std::make_unique<S>(std::forward<Args>(args)...);
    S& ref = *s;
    adopt_source(std::move(s));
    return ref;
  }
  void remove_source(InputSource& source);
  // Queues an event for the start of the next frame, as a source would.
  void push(const InputEvent& event) override { enqueue(event, true); }
  void set_observer(InputObserver* observer) { observer_ = observer; }

  // --- Keys -----------------------------------------------------------------
  bool key(Key k) const { return keys_[key_index(k)].held; }
  bool key_down(Key k) const { return keys_[key_index(k)].down; }
  bool key_up(Key k) const { return keys_[key_index(k)].up; }
  // By name ("space", "left shift"); an unknown name reads false and warns once.
  bool key(std::string_view name) const { return key(lookup_key(name)); }
  bool key_down(std::string_view name) const { return key_down(lookup_key(name)); }
  bool key_up(std::string_view name) const { return key_up(lookup_key(name)); }
  bool any_key() const { return keys_held_ > 0; }

  // --- Pointer --------------------------------------------------------------
  // Button 0 primary, 1 secondary, 2 middle; other numbers read false.
  bool pointer_button(int b) const { return valid_button(b) && buttons_[b].held; }
  bool pointer_button_down(int b) const { return valid_button(b) && buttons_[b].down; }
  bool pointer_button_up(int b) const { return valid_button(b) && buttons_[b].up; }
  Vec2 pointer_position() const { return pointer_; }
  Vec2 pointer_delta() const { return pointer_delta_; }
  Vec2 scroll_delta() const { return scroll_; }

  // --- Engine axes and buttons --------------------------------------------------
  AxisId axis_id(std::string_view name) const;  // invalid when unknown (no warning)
  float axis(AxisId id) const { return id.index < axes_.size() ? axes_[id.index].value : 0.0f; }
  float axis_raw(AxisId id) const { return id.index < axes_.size() ? axes_[id.index].raw : 0.0f; }
  float axis(std::string_view name) const { return axis(lookup_axis(name, kWarnAxis)); }
  float axis_raw(std::string_view name) const { return axis_raw(lookup_axis(name, kWarnAxis)); }
  // The button of an axis: held while any of its keys (or its pointer button) is.
  bool button(AxisId id) const { return id.index < axes_.size() && axes_[id.index].held; }
  bool button_down(AxisId id) const { return id.index < axes_.size() && axes_[id.index].down; }
  bool button_up(AxisId id) const { return id.index < axes_.size() && axes_[id.index].up; }
  bool button(std::string_view name) const { return button(lookup_axis(name, kWarnButton)); }
  bool button_down(std::string_view name) const { return button_down(lookup_axis(name, kWarnButton)); }
  bool button_up(std::string_view name) const { return button_up(lookup_axis(name, kWarnButton)); }
  // Adds an engine axis, or replaces the one with the same name.
  AxisId define_axis(AxisDef def);
  const AxisDef& axis_def(AxisId id) const { return axes_.at(id.index).def; }
  bool smooth_axes() const { return smooth_; }
  void set_smooth_axes(bool on) { smooth_ = on; }

  // --- Touches --------------------------------------------------------------
  int touch_count() const { return touch_count_; }
  // In the order the fingers went down; index must be below touch_count().
  const Touch& touch(int index) const { return touches_.at(static_cast<std::size_t>(index)).touch; }
  bool simulate_mouse_with_touches() const { return simulate_mouse_; }
  void set_simulate_mouse_with_touches(bool on) { simulate_mouse_ = on; }

  // --- Screen and cursor ------------------------------------------------------
  int screen_width() const { return screen_w_; }
  int screen_height() const { return screen_h_; }
  // Recorded here; the window front end applies them.
  bool cursor_visible() const { return cursor_visible_; }
  void set_cursor_visible(bool visible) { cursor_visible_ = visible; }
  CursorLock cursor_lock() const { return cursor_lock_; }
  void set_cursor_lock(CursorLock lock) { cursor_lock_ = lock; }

  // The frame whose input is current (the world's frame count at its start).
  std::uint64_t frame() const { return frame_.frame; }
  // Events waiting for a later frame (pushed since the start of this one, or
  // held back because their control already changed in this frame).
  std::size_t queued() const { return queue_.size(); }

  void begin_frame() override;

 private:
  friend class TouchControls;
  struct KeyState {
    bool held = false, down = false, up = false;
    bool changed = false;  // had its one transition this frame
    bool blocked = false;  // a later event waits for the next frame
  };
  struct AxisState {
    AxisDef def;
    float value = 0.0f;
    float raw = 0.0f;
    float smoothed = 0.0f;
    bool held = false, down = false, up = false;
  };
  struct TouchSlot {
    Touch touch;
    bool changed = false;  // began or ended this frame
  };
  struct Queued {
    InputEvent event;
    bool from_source = true;
  };
  enum WarnKind : std::uint8_t { kWarnKey, kWarnAxis, kWarnButton };

  static bool valid_button(int b) { return b >= 0 && b < kPointerButtons; }
  void adopt_source(std::unique_ptr<InputSource> source);
  void enqueue(const InputEvent& event, bool from_source);
  Key lookup_key(std::string_view name) const;
  AxisId lookup_axis(std::string_view name, WarnKind kind) const;
  void warn_once(WarnKind kind, std::string_view name) const;

  void roll_over();
  void drain();
  bool try_apply(const InputEvent& e);
  bool apply_pointer_button(int b, bool press);
  void move_pointer(Vec2 to, bool counts_as_motion);
  int find_touch(int finger) const;
  bool finger_blocked(int finger) const;
  void block_finger(int finger);
  bool apply_touch(const InputEvent& e);
  void update_axes();

  World& world_;
  TouchControls controls_;
  std::vector<std::unique_ptr<InputSource>> sources_;
  InputObserver* observer_ = nullptr;
  InputFrame frame_;

  std::vector<Queued> queue_;
  std::array<KeyState, kKeyCount> keys_{};
  int keys_held_ = 0;
  std::array<KeyState, kPointerButtons> buttons_{};
  bool pointer_blocked_ = false;
  Vec2 pointer_{0.0f, 0.0f};
  Vec2 pointer_delta_{0.0f, 0.0f};
  Vec2 scroll_{0.0f, 0.0f};

  std::array<TouchSlot, kMaxTouches> touches_{};
  int touch_count_ = 0;
  int primary_finger_ = -1;  // the touch that drives the pointer
  bool simulate_mouse_ = true;
  bool warned_touch_overflow_ = false;
  std::array<int, 2 * kMaxTouches> blocked_fingers_{};
  int blocked_finger_count_ = 0;

  std::vector<AxisState> axes_;
  std::unordered_map<std::string, std::uint32_t, TouchControls::NameHash, std::equal_to<>> axis_by_name_;
  bool smooth_ = true;

  int screen_w_ = 1280;
  int screen_h_ = 720;
  bool cursor_visible_ = true;
  CursorLock cursor_lock_ = CursorLock::None;

  mutable std::array<std::unordered_set<std::string, TouchControls::NameHash, std::equal_to<>>, 3> warned_;
};

}  // namespace eng

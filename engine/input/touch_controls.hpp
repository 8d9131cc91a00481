// The touch-controls layer: virtual axes and buttons by name (on-screen sticks
// and buttons write them), falling back to the engine's own axes and buttons,
// plus touches, the mouse-from-touches option and the cursor state.
#pragma once

#include "engine/input/source.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng {

struct Touch;
enum class CursorLock : std::uint8_t;

class TouchControls {
 public:
  explicit TouchControls(Input& input);
  TouchControls(const TouchControls&) = delete;
  TouchControls& operator=(const TouchControls&) = delete;

  // --- Names ----------------------------------------------------------------
  // The handle of a name (axes and buttons share one name table). Resolve once
  // at load or when enabled; the handle-based calls below never touch strings.
  ControlId id(std::string_view name);
  // The handle if the name is known, else an invalid handle; never adds.
  ControlId find(std::string_view name) const;
  std::string_view name(ControlId id) const;

  // --- Virtual axes ---------------------------------------------------------
  // Registers (or replaces: the value goes back to 0) a virtual axis.
  ControlId register_axis(std::string_view name);
  void remove_axis(ControlId id);
  void remove_axis(std::string_view name) { remove_axis(find(name)); }
  bool axis_registered(ControlId id) const;
  bool axis_registered(std::string_view name) const { return axis_registered(find(name)); }
  // Sets the value now (registering the axis when it is not).
  void set_axis(ControlId id, float value);
  void set_axis(std::string_view name, float value) { set_axis(id(name), value); }
  // The virtual value when the axis is registered, else the engine axis of
  // that name; an unknown name reads 0 and warns once.
  float axis(ControlId id) const { return read_axis(id, false); }
  float axis(std::string_view name) { return read_axis(id(name), false); }
  float axis_raw(ControlId id) const { return read_axis(id, true); }
  float axis_raw(std::string_view name) { return read_axis(id(name), true); }

  // --- Virtual buttons --------------------------------------------------------
  // Registers (or replaces: released, no edges) a virtual button.
  ControlId register_button(std::string_view name);
  void remove_button(ControlId id);
  void remove_button(std::string_view name) { remove_button(find(name)); }
  bool button_registered(ControlId id) const;
  bool button_registered(std::string_view name) const { return button_registered(find(name)); }
  // Press and release take effect at the start of the next frame, like every
  // other input; they register the button when it is not.
  void press(ControlId id);
  void press(std::string_view name) { press(id(name)); }
  void release(ControlId id);
  void release(std::string_view name) { release(id(name)); }
  // Held / went down this frame / went up this frame. An unregistered name
  // falls back to the engine button of that name ("Jump", "Vertical"...);
  // an unknown one reads false and warns once.
  bool button(ControlId id) const { return read_button(id, kHeld); }
  bool button(std::string_view name) { return read_button(id(name), kHeld); }
  bool button_down(ControlId id) const { return read_button(id, kDown); }
  bool button_down(std::string_view name) { return read_button(id(name), kDown); }
  bool button_up(ControlId id) const { return read_button(id, kUp); }
  bool button_up(std::string_view name) { return read_button(id(name), kUp); }

  // --- Touches, mouse simulation, cursor (the engine input's state) -----------
  int touch_count() const;
  const Touch& touch(int index) const;
  bool simulate_mouse_with_touches() const;
  void set_simulate_mouse_with_touches(bool on);
  bool cursor_visible() const;
  void set_cursor_visible(bool visible);
  CursorLock cursor_lock() const;
  void set_cursor_lock(CursorLock lock);

 private:
  friend class Input;
  enum ButtonQuery : std::uint8_t { kHeld, kDown, kUp };
  struct Entry {
    std::string name;
    std::int32_t engine_axis = -1;  // engine axis/button of the same name
    float value = 0.0f;
    bool axis_registered = false;
    bool button_registered = false;
    bool held = false;
    bool down = false;     // went down this frame
    bool up = false;       // went up this frame
    bool changed = false;  // had its one transition this frame
    bool blocked = false;  // a later press or release waits for the next frame
    mutable bool warned_axis = false;
    mutable bool warned_button = false;
  };
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  float read_axis(ControlId id, bool raw) const;
  bool read_button(ControlId id, ButtonQuery q) const;
  Entry* entry(ControlId id) { return id.index < entries_.size() ? &entries_[id.index] : nullptr; }
  const Entry* entry(ControlId id) const { return id.index < entries_.size() ? &entries_[id.index] : nullptr; }
  // Called by Input.
  void begin_frame();
  bool can_apply_button(ControlId id, bool press);
  void apply_button(ControlId id, bool press);
  void apply_axis(ControlId id, float value);
  void resolve_engine_axes();

  Input& input_;
  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::uint32_t, NameHash, std::equal_to<>> by_name_;
};

}  // namespace eng

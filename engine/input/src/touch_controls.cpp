/*
 * Keeps one table of named controls, each usable as a virtual axis, a virtual button or both, and
 * backed by the engine axis of the same name if there is one. Ids are indexes into that table, and
 * entries are never erased, so an id stays valid after its control is removed. Axis writes change
 * the entry at once, while press and release queue events in Input, which come back through
 * can_apply_button and apply_button. Reads combine the virtual state with the engine's.
 */
#include "engine/input/touch_controls.hpp"

#include "engine/core/log.hpp"
#include "engine/input/input.hpp"

namespace eng {

TouchControls::TouchControls(Input& input) : input_(input) { entries_.reserve(32); }

ControlId TouchControls::id(std::string_view name) {
  auto it = by_name_.find(name);
  if (it != by_name_.end()) return ControlId{it->second};
  auto index = static_cast<std::uint32_t>(entries_.size());
  Entry e;
  e.name = std::string(name);
  // The engine axis is looked up once, when the name is added; -1 means there is none.
  // resolve_engine_axes repeats this for the whole table.
  AxisId engine = input_.axis_id(name);
  e.engine_axis = engine.valid() ? static_cast<std::int32_t>(engine.index) : -1;
  entries_.push_back(std::move(e));
  by_name_.emplace(std::string(name), index);
  return ControlId{index};
}

ControlId TouchControls::find(std::string_view name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? ControlId{} : ControlId{it->second};
}

// The view points into the entry, and adding a name can move the entries, so copy it if it must
// last.
std::string_view TouchControls::name(ControlId id) const {
  const Entry* e = entry(id);
  return e ? std::string_view(e->name) : std::string_view();
}

void TouchControls::resolve_engine_axes() {
  for (Entry& e : entries_) {
    AxisId engine = input_.axis_id(e.name);
    e.engine_axis = engine.valid() ? static_cast<std::int32_t>(engine.index) : -1;
  }
}

// --- Axes -------------------------------------------------------------------

ControlId TouchControls::register_axis(std::string_view name) {
  ControlId c = id(name);
  // Take this reference only after id(), which may reallocate entries_.
  Entry& e = entries_[c.index];
  e.axis_registered = true;
  e.value = 0.0f;
  return c;
}

void TouchControls::remove_axis(ControlId id) {
  if (Entry* e = entry(id)) {
    e->axis_registered = false;
    e->value = 0.0f;
  }
}

bool TouchControls::axis_registered(ControlId id) const {
  const Entry* e = entry(id);
  return e && e->axis_registered;
}

void TouchControls::set_axis(ControlId id, float value) {
  if (Entry* e = entry(id)) {
    e->axis_registered = true;
    e->value = value;
  }
}

void TouchControls::apply_axis(ControlId id, float value) { set_axis(id, value); }

// With an engine axis present, a stick at 0.3 reads 0.3, and a stick at 0 reads the engine axis.
// `raw` affects only the engine value.
float TouchControls::read_axis(ControlId id, bool raw) const {
  const Entry* e = entry(id);
  if (!e) return 0.0f;
  // An on-screen control at rest gives way to the engine axis of the same
  // name, so the keyboard drives what the stick drives while no finger is on it.
  if (e->axis_registered && (e->value != 0.0f || e->engine_axis < 0)) return e->value;
  if (e->engine_axis >= 0) {
    AxisId a{static_cast<std::uint32_t>(e->engine_axis)};
    return raw ? input_.axis_raw(a) : input_.axis(a);
  }
  if (!e->warned_axis) {
    e->warned_axis = true;
    Log::warning("Touch controls: no axis named '{}' (virtual or engine); it reads 0", e->name);
  }
  return 0.0f;
}

// --- Buttons ------------------------------------------------------------------

ControlId TouchControls::register_button(std::string_view name) {
  ControlId c = id(name);
  Entry& e = entries_[c.index];
  e.button_registered = true;
  // Clearing the state directly gives no up edge, even if the button was held.
  e.held = e.down = e.up = false;
  return c;
}

void TouchControls::remove_button(ControlId id) {
  if (Entry* e = entry(id)) {
    e->button_registered = false;
    e->held = e->down = e->up = false;
  }
}

bool TouchControls::button_registered(ControlId id) const {
  const Entry* e = entry(id);
  return e && e->button_registered;
}

void TouchControls::press(ControlId id) {
  if (entry(id)) input_.enqueue(InputEvent::button_press(id), false);
}

void TouchControls::release(ControlId id) {
  if (entry(id)) input_.enqueue(InputEvent::button_release(id), false);
}

bool TouchControls::read_button(ControlId id, ButtonQuery q) const {
  const Entry* e = entry(id);
  if (!e) return false;
  if (e->button_registered) {
    const bool own = q == kHeld ? e->held : (q == kDown ? e->down : e->up);
    // Either source is enough: a key held on the engine side reads as held while the on-screen
    // button is up.
    if (own || e->engine_axis < 0) return own;
    AxisId a{static_cast<std::uint32_t>(e->engine_axis)};
    return q == kHeld ? input_.button(a) : (q == kDown ? input_.button_down(a) : input_.button_up(a));
  }
  if (e->engine_axis >= 0) {
    AxisId a{static_cast<std::uint32_t>(e->engine_axis)};
    return q == kHeld ? input_.button(a) : (q == kDown ? input_.button_down(a) : input_.button_up(a));
  }
  if (!e->warned_button) {
    e->warned_button = true;
    Log::warning("Touch controls: no button named '{}' (virtual or engine); it reads as not pressed", e->name);
  }
  return false;
}

// Has to run before the frame's events are applied, or it would wipe their edges. `held` is kept,
// since it spans frames.
void TouchControls::begin_frame() {
  for (Entry& e : entries_) e.down = e.up = e.changed = e.blocked = false;
}

// False means the event has to wait. For press, release, press on a button that is up, the press
// is applied, the release finds `changed` set and blocks the button, and the second press waits
// too. Testing `blocked` before the no-change case keeps that order, as the second press would
// otherwise pass as a repeat.
bool TouchControls::can_apply_button(ControlId id, bool press) {
  Entry* e = entry(id);
  if (!e) return true;  // dropped
  if (e->blocked) return false;
  if (e->button_registered && e->held == press) return true;  // no change
  if (e->changed) {
    e->blocked = true;
    return false;
  }
  return true;
}

void TouchControls::apply_button(ControlId id, bool press) {
  Entry* e = entry(id);
  if (!e) return;
  // A release of an unregistered button registers it but makes no edge, because `held` already
  // equals `press` below.
  if (!e->button_registered) {
    e->button_registered = true;
    e->held = false;
  }
  if (e->held == press) return;
  e->held = press;
  e->changed = true;
  (press ? e->down : e->up) = true;
}

// --- Engine state seen through the package ------------------------------------

int TouchControls::touch_count() const { return input_.touch_count(); }
const Touch& TouchControls::touch(int index) const { return input_.touch(index); }
bool TouchControls::simulate_mouse_with_touches() const { return input_.simulate_mouse_with_touches(); }
void TouchControls::set_simulate_mouse_with_touches(bool on) { input_.set_simulate_mouse_with_touches(on); }
bool TouchControls::cursor_visible() const { return input_.cursor_visible(); }
void TouchControls::set_cursor_visible(bool visible) { input_.set_cursor_visible(visible); }
CursorLock TouchControls::cursor_lock() const { return input_.cursor_lock(); }
void TouchControls::set_cursor_lock(CursorLock lock) { input_.set_cursor_lock(lock); }

}  // namespace eng

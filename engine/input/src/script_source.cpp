/*
 * Plays scripted input into the engine and records live input in the same event form. Attaching
 * turns each script event into a ready-made item in one of three lists: by frame, by time, or by
 * delay after a named target first shows. Each poll collects the items that have come due, puts
 * them back in script order and pushes them to the sink. The recorder works the other way, turning
 * the events it observes into script events tied to their frame.
 */
#include "engine/input/script.hpp"

#include <algorithm>

namespace eng {

using Action = ScriptEvent::Action;

ScriptedInputSource::ScriptedInputSource(InputScript script) : script_(std::move(script)) {}

// Rebuilds all playback state, so attaching again restarts the script. Control names become ids
// here, once, and poll then needs no strings.
void ScriptedInputSource::attach(Input& input) {
  TouchControls& controls = input.controls();
  by_frame_.clear();
  by_time_.clear();
  by_shown_.clear();
  targets_.clear();
  std::uint32_t order = 0;
  for (const ScriptEvent& e : script_.events()) {
    Item item;
    item.order = order++;
    item.frame = e.when.frame;
    item.time = e.when.time;
    auto pair = [&](InputEvent a, InputEvent b) {
      item.first = a;
      item.second = b;
      item.has_second = true;
    };
    switch (e.action) {
      case Action::KeyDown: item.first = InputEvent::key_down(e.key); break;
      case Action::KeyUp: item.first = InputEvent::key_up(e.key); break;
      case Action::KeyTap: pair(InputEvent::key_down(e.key), InputEvent::key_up(e.key)); break;
      case Action::ButtonPress: item.first = InputEvent::button_press(controls.id(e.name)); break;
      case Action::ButtonRelease: item.first = InputEvent::button_release(controls.id(e.name)); break;
      case Action::ButtonTap: {
        // Both halves go out in one poll. For a button that was up,
        // TouchControls::can_apply_button refuses the release until the next frame, so the press
        // is seen.
        ControlId c = controls.id(e.name);
        pair(InputEvent::button_press(c), InputEvent::button_release(c));
        break;
      }
      case Action::Axis: item.first = InputEvent::axis_set(controls.id(e.name), e.value); break;
      case Action::PointerDown: item.first = InputEvent::pointer_down(e.index, e.x, e.y); break;
      case Action::PointerUp: item.first = InputEvent::pointer_up(e.index, e.x, e.y); break;
      case Action::PointerMove: item.first = InputEvent::pointer_move(e.x, e.y); break;
      case Action::Tap: pair(InputEvent::pointer_down(0, e.x, e.y), InputEvent::pointer_up(0, e.x, e.y)); break;
      case Action::Scroll: item.first = InputEvent::scroll(e.x, e.y); break;
      case Action::TouchBegin: item.first = InputEvent::touch_begin(e.index, e.x, e.y); break;
      case Action::TouchMove: item.first = InputEvent::touch_move(e.index, e.x, e.y); break;
      case Action::TouchEnd: item.first = InputEvent::touch_end(e.index); break;
      case Action::TouchCancel: item.first = InputEvent::touch_cancel(e.index); break;
      case Action::Screen:
        item.first = InputEvent::screen_size(static_cast<int>(e.x), static_cast<int>(e.y));
        break;
    }
    if (e.when.kind == ScriptTrigger::Kind::Shown) {
      std::size_t t = 0;
      while (t < targets_.size() && targets_[t].name != e.when.target) ++t;
      if (t == targets_.size()) targets_.push_back(Target{e.when.target});
      item.target = static_cast<std::uint32_t>(t);
      // Only a tap may follow its target, because fire_shown overwrites the coordinates of both
      // halves.
      item.on_target = e.action == Action::Tap && e.on_target;
      by_shown_.push_back(item);
    } else {
      (e.when.kind == ScriptTrigger::Kind::Frame ? by_frame_ : by_time_).push_back(item);
    }
  }
  // poll stops at the first item not yet due, so the frame and time lists must be ascending.
  std::stable_sort(by_frame_.begin(), by_frame_.end(), [](const Item& a, const Item& b) { return a.frame < b.frame; });
  std::stable_sort(by_time_.begin(), by_time_.end(), [](const Item& a, const Item& b) { return a.time < b.time; });
  std::stable_sort(by_shown_.begin(), by_shown_.end(), [](const Item& a, const Item& b) { return a.time < b.time; });
  next_frame_ = next_time_ = 0;
  shown_left_ = by_shown_.size();
  due_.clear();
  // due_ points into the three lists, so they must not change between collecting and pushing.
  due_.reserve(by_frame_.size() + by_time_.size() + by_shown_.size());
  if (screen_) set_screen(screen_);
}

// Works before or after attach, which calls it again to get handles for the rebuilt targets. With
// a null screen, items waiting on a target stay pending.
void ScriptedInputSource::set_screen(ScriptScreen* screen) {
  screen_ = screen;
  if (screen_)
    for (Target& t : targets_) t.handle = screen_->watch(t.name);
}

void ScriptedInputSource::fire_shown(const InputFrame& frame) {
  if (shown_left_ == 0 || !screen_) return;
  // The first sighting is latched, and a target that disappears later still counts as seen. If it
  // first shows at time 2.0, an item with time 0.5 is due at 2.5.
  for (Target& t : targets_)
    if (!t.seen && screen_->shown(t.handle, t.x, t.y)) {
      t.seen = true;
      t.since = frame.time;
    }
  for (Item& item : by_shown_) {
    if (item.done) continue;
    Target& t = targets_[item.target];
    // Due times depend on each target's own sighting, so a later item may be ready first:
    // continue, not break.
    if (!t.seen || t.since + item.time > frame.time + kTimeTolerance) continue;
    if (item.on_target) {
      // Where the control is now; gone meanwhile, where it was last seen.
      float x = t.x, y = t.y;
      if (screen_->shown(t.handle, x, y)) {
        t.x = x;
        t.y = y;
      }
      item.first.x = item.second.x = t.x;
      item.first.y = item.second.y = t.y;
    }
    item.done = true;
    --shown_left_;
    due_.push_back(&item);
  }
}

void ScriptedInputSource::poll(const InputFrame& frame, InputSink& out) {
  due_.clear();
  // The <= catches skipped frames: if polls go from frame 4 to 6, an item for frame 5 fires at 6.
  while (next_frame_ < by_frame_.size() && by_frame_[next_frame_].frame <= frame.frame)
    due_.push_back(&by_frame_[next_frame_++]);
  while (next_time_ < by_time_.size() && by_time_[next_time_].time <= frame.time + kTimeTolerance)
    due_.push_back(&by_time_[next_time_++]);
  fire_shown(frame);
  if (due_.empty()) return;
  // Script order decides across the lists: a timed item written before a frame item goes out first
  // when both come due in the same poll.
  std::sort(due_.begin(), due_.end(), [](const Item* a, const Item* b) { return a->order < b->order; });
  for (const Item* item : due_) {
    out.push(item->first);
    if (item->has_second) out.push(item->second);
  }
}

// ---------------------------------------------------------------------------

InputRecorder::InputRecorder(Input& input) : input_(input) { input_.set_observer(this); }

// Calls into the input, which therefore has to outlive the recorder.
InputRecorder::~InputRecorder() { input_.set_observer(nullptr); }

// Stores the frame number and no time, so a replay follows frames. A scripted tap is recorded as
// its two separate halves.
void InputRecorder::on_input(const InputFrame& frame, const InputEvent& in) {
  using T = InputEvent::Type;
  ScriptEvent e;
  e.when = ScriptTrigger{ScriptTrigger::Kind::Frame, frame.frame, 0.0, {}};
  auto point = [&](Action a, int index, float x, float y) {
    e.action = a;
    e.index = index;
    e.x = x;
    e.y = y;
  };
  switch (in.type) {
    case T::KeyDown: e.action = Action::KeyDown; e.key = in.key; break;
    case T::KeyUp: e.action = Action::KeyUp; e.key = in.key; break;
    case T::PointerMove: point(Action::PointerMove, 0, in.x, in.y); break;
    case T::PointerDown: point(Action::PointerDown, in.index, in.x, in.y); break;
    case T::PointerUp: point(Action::PointerUp, in.index, in.x, in.y); break;
    case T::Scroll: point(Action::Scroll, 0, in.x, in.y); break;
    case T::TouchBegin: point(Action::TouchBegin, in.index, in.x, in.y); break;
    case T::TouchMove: point(Action::TouchMove, in.index, in.x, in.y); break;
    case T::TouchEnd: point(Action::TouchEnd, in.index, 0, 0); break;
    case T::TouchCancel: point(Action::TouchCancel, in.index, 0, 0); break;
    case T::ButtonPress:
    case T::ButtonRelease:
      e.action = in.type == T::ButtonPress ? Action::ButtonPress : Action::ButtonRelease;
      // Ids are table indexes given out in order of first use and can differ in another run, so
      // the name is recorded instead.
      e.name = std::string(input_.controls().name(in.control));
      break;
    case T::AxisSet:
      e.action = Action::Axis;
      e.name = std::string(input_.controls().name(in.control));
      e.value = in.value;
      break;
    case T::ScreenSize: point(Action::Screen, 0, in.x, in.y); break;
  }
  script_.add(std::move(e));
}

}  // namespace eng

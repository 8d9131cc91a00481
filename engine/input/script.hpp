// Input scripts: timed input for headless runs, tests and replays.
//
// A script is a list of events, each at a frame number or at a time in real
// seconds since the run started. Build one in code:
//
//   eng::InputScript s;
//   s.frame(10).key_down(eng::Key::Space).frame(11).key_up(eng::Key::Space)
//    .at(2.0).tap(640, 360).at(3.0).press("Jump");
//
// or read one from text (docs/INPUT.md describes the format):
//
//   frame 10 key down space
//   at 2.0 tap 640 360        # pointer down, then up in the next frame
//
// and play it with a ScriptedInputSource. write_input_script() writes the
// text back so that parsing it gives the same script, floats included.
#pragma once

#include "engine/input/input.hpp"
#include "engine/input/keys.hpp"
#include "engine/input/source.hpp"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct ScriptTrigger {
  enum class Kind : std::uint8_t { Frame, Time, Shown };
  Kind kind = Kind::Frame;
  std::uint64_t frame = 0;  // Frame: the world's frame count (the first frame is 0)
  double time = 0.0;        // Time: real seconds since the run started; Shown: seconds after it was shown
  std::string target;       // Shown: the control on the screen waited for, by name
  bool operator==(const ScriptTrigger&) const = default;
};

struct ScriptEvent {
  enum class Action : std::uint8_t {
    KeyDown, KeyUp, KeyTap,                  // key
    ButtonPress, ButtonRelease, ButtonTap,   // name (virtual button)
    Axis,                                    // name (virtual axis), value
    PointerDown, PointerUp, PointerMove,     // x, y, index (pointer button)
    Tap,                                     // x, y: primary button down, up in the next frame
    Scroll,                                  // x, y: wheel notches
    TouchBegin, TouchMove,                   // index (finger), x, y
    TouchEnd, TouchCancel,                   // index (finger)
    Screen,                                  // x, y: width and height in pixels
  };
  ScriptTrigger when;
  Action action = Action::KeyDown;
  Key key = Key::None;
  std::string name;
  int index = 0;
  float x = 0.0f;
  float y = 0.0f;
  float value = 0.0f;
  bool on_target = false;  // Tap: at the middle of the trigger's control, where it is drawn
  bool operator==(const ScriptEvent&) const = default;
};

class InputScript {
 public:
  // Where the following events go (the default is frame 0).
  InputScript& frame(std::uint64_t n);
  InputScript& at(double seconds);
  // `seconds` after the control named `target` was first shown and could be
  // pressed (the screen the script is given tells; see ScriptScreen).
  InputScript& after_shown(std::string_view target, double seconds = 0.0);

  InputScript& key_down(Key k) { return key(ScriptEvent::Action::KeyDown, k); }
  InputScript& key_up(Key k) { return key(ScriptEvent::Action::KeyUp, k); }
  InputScript& key_tap(Key k) { return key(ScriptEvent::Action::KeyTap, k); }
  // By name; an unknown key name throws std::invalid_argument.
  InputScript& key_down(std::string_view name) { return key_down(named_key(name)); }
  InputScript& key_up(std::string_view name) { return key_up(named_key(name)); }
  InputScript& key_tap(std::string_view name) { return key_tap(named_key(name)); }
  InputScript& press(std::string_view button) { return named(ScriptEvent::Action::ButtonPress, button, 0); }
  InputScript& release(std::string_view button) { return named(ScriptEvent::Action::ButtonRelease, button, 0); }
  InputScript& tap_button(std::string_view button) { return named(ScriptEvent::Action::ButtonTap, button, 0); }
  InputScript& axis(std::string_view axis, float value) { return named(ScriptEvent::Action::Axis, axis, value); }
  InputScript& pointer_down(float x, float y, int button = 0) { return point(ScriptEvent::Action::PointerDown, button, x, y); }
  InputScript& pointer_up(float x, float y, int button = 0) { return point(ScriptEvent::Action::PointerUp, button, x, y); }
  InputScript& pointer_move(float x, float y) { return point(ScriptEvent::Action::PointerMove, 0, x, y); }
  InputScript& tap(float x, float y) { return point(ScriptEvent::Action::Tap, 0, x, y); }
  // A tap in the middle of the control the trigger waits for (after_shown only).
  InputScript& tap_target();
  InputScript& scroll(float dx, float dy) { return point(ScriptEvent::Action::Scroll, 0, dx, dy); }
  InputScript& touch_begin(int finger, float x, float y) { return point(ScriptEvent::Action::TouchBegin, finger, x, y); }
  InputScript& touch_move(int finger, float x, float y) { return point(ScriptEvent::Action::TouchMove, finger, x, y); }
  InputScript& touch_end(int finger) { return point(ScriptEvent::Action::TouchEnd, finger, 0, 0); }
  InputScript& touch_cancel(int finger) { return point(ScriptEvent::Action::TouchCancel, finger, 0, 0); }
  InputScript& screen(int width, int height) {
    return point(ScriptEvent::Action::Screen, 0, static_cast<float>(width), static_cast<float>(height));
  }

  void add(ScriptEvent event) { events_.push_back(std::move(event)); }
  const std::vector<ScriptEvent>& events() const { return events_; }
  std::size_t size() const { return events_.size(); }
  bool empty() const { return events_.empty(); }
  // Same events in the same order (the builder's current trigger is not compared).
  bool operator==(const InputScript& other) const { return events_ == other.events_; }

 private:
  static Key named_key(std::string_view name);
  InputScript& key(ScriptEvent::Action a, Key k);
  InputScript& named(ScriptEvent::Action a, std::string_view name, float value);
  InputScript& point(ScriptEvent::Action a, int index, float x, float y);

  std::vector<ScriptEvent> events_;
  ScriptTrigger cursor_;
};

struct ScriptIssue {
  int line = 0;  // 1-based; 0 when the fault is not on a line (a file that cannot be read)
  std::string message;
};

// A script that could not be read. what() lists every fault, one per line,
// as "file:line: message".
class ScriptError : public std::runtime_error {
 public:
  ScriptError(std::string file, std::vector<ScriptIssue> issues);
  const std::string& file() const { return file_; }
  const std::vector<ScriptIssue>& issues() const { return issues_; }
  int line() const { return issues_.empty() ? 0 : issues_.front().line; }  // the first fault's

 private:
  std::string file_;
  std::vector<ScriptIssue> issues_;
};

// Parses script text; `file` names it in errors. Throws ScriptError. Script
// text echoed in a fault is quoted, escaped and cut short.
InputScript parse_input_script(std::string_view text, std::string_view file = "<script>");
// The largest script file read (a recording of a long run is far smaller).
inline constexpr std::size_t kMaxScriptBytes = std::size_t{16} << 20;
// Reads a regular file of at most kMaxScriptBytes and parses it. Throws ScriptError.
InputScript load_input_script(const std::filesystem::path& path);
// The text of a script, one event per line.
std::string write_input_script(const InputScript& script);
void save_input_script(const InputScript& script, const std::filesystem::path& path);
// One event as it appears on its line, without the newline.
std::string write_input_event(const ScriptEvent& event);

// What a script can wait on: controls on the screen, by name. The input layer
// knows no screen; whoever draws one (the runner) gives the script this view.
class ScriptScreen {
 public:
  virtual ~ScriptScreen() = default;
  // A handle for the control named `name`; asked once per name when the
  // script is given the screen.
  virtual std::size_t watch(std::string_view name) = 0;
  // Whether the control is shown and a finger can press it now; if so, its
  // middle in screen pixels.
  virtual bool shown(std::size_t handle, float& x, float& y) = 0;
};

// Plays a script. Events fire in the first frame that reaches their frame
// number or time; events due in the same frame fire in script order. Taps
// deliver the press and the release together, and Input turns them into a
// press in this frame and a release in the next.
//
// Events waiting on a control (`when shown NAME`, `after NAME +S`) count
// from the first frame at whose start the control is shown: the screen as
// the frame before left it. Without a screen they never fire.
class ScriptedInputSource final : public InputSource {
 public:
  explicit ScriptedInputSource(InputScript script);
  void attach(Input& input) override;
  void poll(const InputFrame& frame, InputSink& out) override;
  // The screen that events waiting on a control look at (null: none).
  void set_screen(ScriptScreen* screen);
  // Every event delivered.
  bool finished() const {
    return next_frame_ == by_frame_.size() && next_time_ == by_time_.size() && shown_left_ == 0;
  }
  const InputScript& script() const { return script_; }

  // A frame reaches a time when its time is at least that time less this
  // (float frame durations add up a hair short of round numbers).
  static constexpr double kTimeTolerance = 1e-6;

 private:
  struct Item {
    std::uint32_t order = 0;
    std::uint64_t frame = 0;
    double time = 0.0;
    InputEvent first;
    InputEvent second;
    bool has_second = false;
    std::uint32_t target = 0;  // waiting on a control: its index in targets_
    bool on_target = false;    // a tap at the control's middle
    bool done = false;
  };
  // A control that events wait on, and when it was first seen shown.
  struct Target {
    std::string name;
    std::size_t handle = 0;
    bool seen = false;
    double since = 0.0;
    float x = 0.0f, y = 0.0f;  // its middle when last seen
  };
  void fire_shown(const InputFrame& frame);

  InputScript script_;
  std::vector<Item> by_frame_;
  std::vector<Item> by_time_;
  std::vector<Item> by_shown_;  // by offset
  std::vector<Target> targets_;
  ScriptScreen* screen_ = nullptr;
  std::size_t next_frame_ = 0;
  std::size_t next_time_ = 0;
  std::size_t shown_left_ = 0;
  std::vector<Item*> due_;
};

// Records what the sources delivered, frame by frame, as a script with frame
// triggers: played back on the same build it gives the same input each frame.
// Input made by the game itself (on-screen buttons pressing virtual buttons)
// is not recorded; the replayed pointer input makes it again.
class InputRecorder final : public InputObserver {
 public:
  explicit InputRecorder(Input& input);
  ~InputRecorder() override;
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  const InputScript& script() const { return script_; }
  void on_input(const InputFrame& frame, const InputEvent& event) override;

 private:
  Input& input_;
  InputScript script_;
};

}  // namespace eng

// What feeds the input each frame: events, the source interface, the live source.
#pragma once

#include "engine/input/keys.hpp"

#include <cstdint>
#include <vector>

namespace eng {

class Input;

// Handle of a name in the touch-controls layer (a virtual axis or button).
// Resolved once from the name; stays valid for the life of the Input.
struct ControlId {
  static constexpr std::uint32_t kInvalid = 0xffffffffu;
  std::uint32_t index = kInvalid;
  bool valid() const { return index != kInvalid; }
  bool operator==(const ControlId&) const = default;
};

// One input happening. Screen positions are pixels with the origin at the
// bottom-left corner of the screen and y pointing up.
struct InputEvent {
  enum class Type : std::uint8_t {
    KeyDown,        // key
    KeyUp,          // key
    PointerMove,    // x, y
    PointerDown,    // button (0 primary, 1 secondary, 2 middle) at x, y
    PointerUp,      // button at x, y
    Scroll,         // x, y: wheel notches this event (y > 0 away from the user)
    TouchBegin,     // finger at x, y
    TouchMove,      // finger to x, y
    TouchEnd,       // finger
    TouchCancel,    // finger
    ButtonPress,    // virtual button `control`
    ButtonRelease,  // virtual button `control`
    AxisSet,        // virtual axis `control` := value
    ScreenSize,     // width = x, height = y (whole pixels)
  };

  Type type = Type::KeyDown;
  Key key = Key::None;
  int index = 0;  // pointer button or finger id
  ControlId control;
  float x = 0.0f;
  float y = 0.0f;
  float value = 0.0f;

  bool operator==(const InputEvent&) const = default;

  static InputEvent key_down(Key k) { InputEvent e; e.type = Type::KeyDown; e.key = k; return e; }
  static InputEvent key_up(Key k) { InputEvent e; e.type = Type::KeyUp; e.key = k; return e; }
  static InputEvent pointer_move(float x, float y) { return at(Type::PointerMove, 0, x, y); }
  static InputEvent pointer_down(int button, float x, float y) { return at(Type::PointerDown, button, x, y); }
  static InputEvent pointer_up(int button, float x, float y) { return at(Type::PointerUp, button, x, y); }
  static InputEvent scroll(float dx, float dy) { return at(Type::Scroll, 0, dx, dy); }
  static InputEvent touch_begin(int finger, float x, float y) { return at(Type::TouchBegin, finger, x, y); }
  static InputEvent touch_move(int finger, float x, float y) { return at(Type::TouchMove, finger, x, y); }
  static InputEvent touch_end(int finger) { return at(Type::TouchEnd, finger, 0, 0); }
  static InputEvent touch_cancel(int finger) { return at(Type::TouchCancel, finger, 0, 0); }
  static InputEvent button_press(ControlId c) { InputEvent e; e.type = Type::ButtonPress; e.control = c; return e; }
  static InputEvent button_release(ControlId c) { InputEvent e; e.type = Type::ButtonRelease; e.control = c; return e; }
  static InputEvent axis_set(ControlId c, float v) {
    InputEvent e; e.type = Type::AxisSet; e.control = c; e.value = v; return e;
  }
  static InputEvent screen_size(int width, int height) {
    return at(Type::ScreenSize, 0, static_cast<float>(width), static_cast<float>(height));
  }

 private:
  static InputEvent at(Type t, int index, float x, float y) {
    InputEvent e; e.type = t; e.index = index; e.x = x; e.y = y; return e;
  }
};

// The frame an input source is asked to deliver for.
struct InputFrame {
  std::uint64_t frame = 0;  // the world's frame count (0 in the first frame)
  double time = 0.0;        // real seconds since the run started, at this frame
};

// Where sources deliver: Input's event queue.
class InputSink {
 public:
  virtual ~InputSink() = default;
  virtual void push(const InputEvent& event) = 0;
};

// Something that feeds input: the window, a script, a network peer...
// Polled at the start of every frame, in the order the sources were added.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // Called once when added to an Input: resolve names to ids here.
  virtual void attach(Input& /*input*/) {}
  // Deliver everything that happened since the last poll (or is due now).
  virtual void poll(const InputFrame& frame, InputSink& out) = 0;
};

// The live source: the window front end writes key, pointer and touch events
// into it as they arrive; they reach the game at the start of the next frame.
class LiveInputSource final : public InputSource {
 public:
  LiveInputSource() { pending_.reserve(256); }

  void write(const InputEvent& event) { pending_.push_back(event); }
  void key_down(Key k) { write(InputEvent::key_down(k)); }
  void key_up(Key k) { write(InputEvent::key_up(k)); }
  void pointer_move(float x, float y) { write(InputEvent::pointer_move(x, y)); }
  void pointer_down(int button, float x, float y) { write(InputEvent::pointer_down(button, x, y)); }
  void pointer_up(int button, float x, float y) { write(InputEvent::pointer_up(button, x, y)); }
  void scroll(float dx, float dy) { write(InputEvent::scroll(dx, dy)); }
  void touch_begin(int finger, float x, float y) { write(InputEvent::touch_begin(finger, x, y)); }
  void touch_move(int finger, float x, float y) { write(InputEvent::touch_move(finger, x, y)); }
  void touch_end(int finger) { write(InputEvent::touch_end(finger)); }
  void touch_cancel(int finger) { write(InputEvent::touch_cancel(finger)); }
  void screen_size(int width, int height) { write(InputEvent::screen_size(width, height)); }

  std::size_t pending() const { return pending_.size(); }
  void poll(const InputFrame& frame, InputSink& out) override;

 private:
  std::vector<InputEvent> pending_;
};

}  // namespace eng

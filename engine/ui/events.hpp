// Pointer events and the event system.
//
// The event system is a World service. It owns the lists of enabled canvases
// and graphics, the screen size, the state of the pointer and the on-screen
// keyboard. Pointer samples come from a PointerSource (the input module's
// pointer, see input_pointer.hpp) at the start of every frame, or straight
// from pointer_down / pointer_move / pointer_up (tests, scripted input).
//
// Event rules, as the game's screens rely on them:
// - A pointer hits the topmost active, enabled raycast-target graphic under
//   it whose canvases are enabled and whose canvas groups block raycasts.
//   Topmost: the root canvas with the highest sorting order (ties: the one
//   enabled last), then the element drawn last in hierarchy order.
// - An event goes to the nearest object, from the hit object up its parents,
//   that has an active and enabled behaviour implementing the event's handler
//   interface; every such behaviour on that object receives it. A label on a
//   button therefore clicks the button.
// - Down: to the press handler (down, else click). Move while pressed: once the
//   pointer has moved `drag_threshold` pixels from the press, begin drag, then
//   drag on every move. When a drag starts on another object than the press,
//   the press gets its up event and the click is cancelled.
// - Up: up to the press object; click when the object under the pointer has
//   the same click handler; then, when dragging, drop on the object under the
//   pointer; then end drag. Drop comes before end drag.
// - Inactive objects and disabled behaviours receive nothing. An exception in
//   a handler ends that handler with one line in the engine log.
#pragma once

#include "engine/core/world.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng::ui {

class Canvas;
class Graphic;
class TouchScreenKeyboard;

struct PointerEventData {
  Vec2 position{0.0f, 0.0f};        // screen pixels, origin bottom-left, y up
  Vec2 delta{0.0f, 0.0f};           // movement since the last pointer event
  Vec2 press_position{0.0f, 0.0f};  // where the press began
  int button = 0;                   // 0 primary
  bool pressed = false;             // the button is held
  bool dragging = false;
  bool eligible_for_click = false;
  bool use_drag_threshold = true;  // a potential-drag handler may clear it
  Ref<GameObject> pointer_press;      // the object that took the press
  Ref<GameObject> raw_pointer_press;  // the object hit by the press
  Ref<GameObject> pointer_drag;       // the object being dragged (or that would be)
  Ref<GameObject> pointer_current;    // the object under the pointer now
};

// Handler interfaces a behaviour implements to receive pointer events.
class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void on_pointer_down(PointerEventData& e) = 0;
};
class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void on_pointer_up(PointerEventData& e) = 0;
};
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void on_pointer_click(PointerEventData& e) = 0;
};
class InitializePotentialDragHandler {
 public:
  virtual ~InitializePotentialDragHandler() = default;
  virtual void on_initialize_potential_drag(PointerEventData& e) = 0;
};
class BeginDragHandler {
 public:
  virtual ~BeginDragHandler() = default;
  virtual void on_begin_drag(PointerEventData& e) = 0;
};
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void on_drag(PointerEventData& e) = 0;
};
class EndDragHandler {
 public:
  virtual ~EndDragHandler() = default;
  virtual void on_end_drag(PointerEventData& e) = 0;
};
class DropHandler {
 public:
  virtual ~DropHandler() = default;
  virtual void on_drop(PointerEventData& e) = 0;
};

// What feeds the pointer: sampled at the start of every frame.
struct PointerSample {
  Vec2 position{0.0f, 0.0f};
  bool held = false;  // primary button (or first touch)
  int screen_width = 0;  // 0: unchanged
  int screen_height = 0;
};
class PointerSource {
 public:
  virtual ~PointerSource() = default;
  virtual void sample(PointerSample& out) = 0;
};

// One graphic to draw, in draw order (front ends read these).
struct DrawItem {
  const Graphic* graphic = nullptr;
  const Canvas* canvas = nullptr;  // the root canvas
  Vec2 corners[4];                 // screen pixels: bottom-left, top-left, top-right, bottom-right
  float alpha = 1.0f;              // colour alpha x renderer alpha x canvas groups
  bool outline = false;            // a text to draw with an outline (mark_outlined_texts)
};

// Marks the texts of a draw list that need an outline to be read: a text over the 3D view (no
// image drawn before it, under it, with a drawn alpha of at least `opaque` holds the middle of
// its rect) and a text whose backing (the topmost such image) is too close to it in brightness
// (a contrast ratio of relative luminances below `min_contrast`: white on yellow). The front end
// draws those with an outline of the opposite brightness, so a caption, a timer or a hint reads
// over any sky, cloud or ground, and a label on any button colour; the rest keep their plain look.
void mark_outlined_texts(std::vector<DrawItem>& items, float opaque = 0.5f, float min_contrast = 3.0f);
// The contrast ratio of two colours' relative luminances, 1 (the same) to 21 (black on white).
float contrast_ratio(const Color& a, const Color& b);

class EventSystem final : public Service {
 public:
  explicit EventSystem(World& world);
  ~EventSystem() override;
  EventSystem(const EventSystem&) = delete;
  EventSystem& operator=(const EventSystem&) = delete;

  World& world() const { return world_; }

  // --- Screen -----------------------------------------------------------------
  int screen_width() const { return screen_w_; }
  int screen_height() const { return screen_h_; }
  // Re-lays out every root canvas.
  void set_screen_size(int width, int height);

  // --- Pointer ----------------------------------------------------------------
  void pointer_down(Vec2 position, int button = 0);
  void pointer_move(Vec2 position);
  void pointer_up(Vec2 position, int button = 0);
  // Down, then up at the same place: a tap.
  void tap(Vec2 position) {
    pointer_down(position);
    pointer_up(position);
  }
  // Down at `from`, moves in `steps` equal steps to `to`, up at `to`.
  void drag(Vec2 from, Vec2 to, int steps = 4);
  const PointerEventData& pointer() const { return data_; }
  // Pixels the pointer must move from the press before a drag begins.
  float drag_threshold = 10.0f;
  // Not owned; null stops sampling. Sampled in begin_frame.
  void set_pointer_source(PointerSource* source) { source_ = source; }
  // The event system takes ownership of a source made for it.
  void own_pointer_source(std::unique_ptr<PointerSource> source);

  // --- Queries ----------------------------------------------------------------
  // The topmost graphic that the pointer would hit at `screen`, or null.
  Graphic* raycast_graphic(Vec2 screen) const;
  GameObject* raycast(Vec2 screen) const;
  // Every visible graphic of the enabled root canvases, in draw order.
  void collect_draw_list(std::vector<DrawItem>& out) const;
  const std::vector<Canvas*>& canvases() const { return canvases_; }
  std::size_t graphic_count() const { return graphics_.size(); }

  // --- On-screen keyboard -------------------------------------------------------
  // Opens the keyboard with `text`; a keyboard still open is cancelled.
  Ref<TouchScreenKeyboard> open_keyboard(std::string text = {});
  bool keyboard_visible() const;
  // The keyboard opened last (null before the first open).
  TouchScreenKeyboard* keyboard() const;

  void begin_frame() override;

  // Registration (graphics and canvases call these when enabled and disabled).
  void add_graphic(Graphic& g);
  void remove_graphic(Graphic& g);
  void add_canvas(Canvas& c);
  void remove_canvas(Canvas& c);

 private:
  struct Hit;
  bool hit_allowed(const Graphic& g, const Canvas*& root) const;
  bool draws_above(const Graphic& a, const Canvas* ra, const Graphic& b, const Canvas* rb) const;
  void collect(const Transform& t, const Canvas* root, float alpha, std::vector<DrawItem>& out) const;

  World& world_;
  int screen_w_ = 1280;
  int screen_h_ = 720;
  std::vector<Graphic*> graphics_;
  std::vector<Canvas*> canvases_;
  std::uint64_t next_canvas_sequence_ = 1;
  PointerEventData data_;
  PointerSource* source_ = nullptr;
  std::unique_ptr<PointerSource> owned_source_;
  std::vector<std::unique_ptr<TouchScreenKeyboard>> keyboards_;
  mutable std::vector<const Transform*> chain_a_;
  mutable std::vector<const Transform*> chain_b_;
  mutable std::vector<const Canvas*> sorted_roots_;
};

// The world's event system; adds one when there is none yet (add the input
// service before it, so that the pointer is sampled after the input frame).
EventSystem& event_system(World& world);

}  // namespace eng::ui

// Rect layout for the user interface: rect transforms, canvases and canvas groups.
//
// Screen space: pixels, origin at the bottom-left corner, y up (as the input
// module reports the pointer). A root canvas places its object at the centre
// of the screen and scales it from the canvas reference resolution to the
// screen, so that the world position of every element below it IS its screen
// position in pixels. The core Transform keeps the placement: a RectTransform
// adds the rect (anchors, pivot, size) and keeps the anchored position as a
// view of the Transform's local position, so moving an element through its
// Transform (e.g. to the pointer while dragging) and through its anchored
// position are the same thing.
#pragma once

#include "engine/core/world.hpp"
#include "engine/reflect/reflect.hpp"

#include <utility>
#include <vector>

namespace eng::ui {

class Canvas;

struct Rect {
  Vec2 min{0.0f, 0.0f};
  Vec2 size{0.0f, 0.0f};
  Vec2 max() const { return min + size; }
  Vec2 center() const { return min + size * 0.5f; }
  bool contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y; }
};

// Layout of one user-interface element. Values are in canvas units (the
// reference resolution) relative to the parent's rect. Set them through the
// setters at run time: a change of size, anchors or pivot keeps the anchored
// positions of the children, so elements anchored to a corner stay there.
class RectTransform final : public Behaviour {
 public:
  const Vec2& anchor_min() const { return anchor_min_; }
  const Vec2& anchor_max() const { return anchor_max_; }
  const Vec2& pivot() const { return pivot_; }
  const Vec2& size_delta() const { return size_delta_; }
  // Position of the pivot relative to the anchor reference point in the parent.
  Vec2 anchored_position() const;

  void set_anchor_min(Vec2 v);
  void set_anchor_max(Vec2 v);
  void set_anchors(Vec2 min, Vec2 max);
  void set_pivot(Vec2 v);
  void set_size_delta(Vec2 v);
  void set_anchored_position(Vec2 v);
  // All at once: anchors, pivot, anchored position and size delta.
  void set_layout(Vec2 anchor_min, Vec2 anchor_max, Vec2 pivot, Vec2 anchored_position, Vec2 size_delta);
  // Fills the parent's rect exactly.
  void stretch_to_parent() { set_layout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}); }

  // The rect's size in canvas units, and the rect in local space (pivot at 0,0).
  Vec2 size() const;
  Rect rect() const;
  // Corners in screen pixels: bottom-left, top-left, top-right, bottom-right.
  void screen_corners(Vec2 out[4]) const;
  // Axis-aligned bounds of the corners in screen pixels.
  Rect screen_rect() const;
  // Whether a screen point lies inside the rect (rotation and scale included).
  bool contains_screen_point(Vec2 screen) const;
  // A screen point in the rect's local space (pivot at 0,0).
  Vec2 screen_to_local(Vec2 screen) const;

  // The rect transform of the parent object, if it has one.
  RectTransform* parent_rect() const;
  // Whether a root canvas drives this rect (its size is the canvas size).
  bool driven_by_canvas() const { return driven_; }

  void awake() override;
  static void reflect(Reflector<RectTransform>& r);

 private:
  friend class Canvas;
  Vec2 anchor_reference() const;
  void place(Vec2 anchored);
  template <typename F>
  void change_rect(F&& mutate);

  Vec2 anchor_min_{0.5f, 0.5f};
  Vec2 anchor_max_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 anchored_position_{0.0f, 0.0f};  // the designer's value; read anchored_position()
  Vec2 size_delta_{100.0f, 100.0f};
  bool driven_ = false;
  // Placed at least once: before that (a scene object not awake yet) the
  // designer's anchored position is the truth, not the Transform.
  bool placed_ = false;
  Vec2 driven_size_{0.0f, 0.0f};
  mutable const Transform* parent_key_ = nullptr;
  mutable Ref<RectTransform> parent_rect_;
};

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };
enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
std::vector<std::pair<const char*, RenderMode>> describe_enum(RenderMode);
std::vector<std::pair<const char*, ScaleMode>> describe_enum(ScaleMode);

// A canvas: the root of a drawn user-interface tree. Disabling it hides its
// elements and takes them out of pointer events. A canvas below another one
// is nested: it follows its parent's layout and draw order, and disabling it
// hides its own subtree. Root canvases draw by sorting order, then in the
// order they were enabled; inside a canvas, hierarchy order is draw order.
class Canvas final : public Behaviour {
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;
  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{1280.0f, 720.0f};
  // 0 matches the width, 1 the height. Matching the height by default: on a
  // landscape phone wider than the reference the canvas keeps its height and
  // gains width, so elements placed from the bottom-left corner stay on screen.
  float matchWidthOrHeight = 1.0f;
  float scaleFactor = 1.0f;         // for ConstantPixelSize

  bool is_root() const;
  // The root canvas of this one (itself when it is a root).
  Canvas* root_canvas();
  // Pixels per canvas unit.
  float scale() const { return scale_; }
  // The canvas rect's size in canvas units.
  Vec2 size() const { return size_; }
  // Re-applies the screen size to a root canvas (the event system calls this
  // when the screen changes; call it after changing the scaler fields).
  void apply_screen();
  // Enable order (ties of sorting order draw in it).
  std::uint64_t sequence() const { return sequence_; }

  void awake() override;
  void on_enable() override;
  void on_disable() override;
  static void reflect(Reflector<Canvas>& r);

 private:
  friend class EventSystem;
  float scale_ = 1.0f;
  Vec2 size_{1280.0f, 720.0f};
  std::uint64_t sequence_ = 0;
  std::uint32_t index_ = UINT32_MAX;  // in the event system's canvas list
};

// Alpha, interaction and pointer blocking for a subtree. A group that does not
// block raycasts makes its elements transparent to the pointer (events go to
// what lies beneath); a group that is not interactable leaves its elements
// hit but switches its buttons, sliders and fields off. Groups multiply with
// the groups above them unless `ignoreParentGroups` is set.
class CanvasGroup final : public Behaviour {
 public:
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  float alpha() const { return alpha_; }
  void set_alpha(float a);  // clamped to 0..1

  static void reflect(Reflector<CanvasGroup>& r);

 private:
  float alpha_ = 1.0f;
};

// Walks from `object` up its parents: whether the canvas groups let the
// pointer hit it, whether they allow interaction, and their combined alpha.
struct GroupState {
  bool blocks_raycasts = true;
  bool interactable = true;
  float alpha = 1.0f;
};
GroupState group_state(const GameObject& object);

// The nearest canvas at or above `object` (enabled or not), or null.
Canvas* canvas_of(const GameObject& object);

}  // namespace eng::ui

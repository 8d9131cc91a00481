// The autoplay's surfer: on a surfing run it sets the speed on the slider
// once the level has started, then holds the steering pad and steers the
// board towards the ring on show (with none, the next coin ahead), round the
// barrels in the way. It looks at
// the screen only: the slider, the pad, the board, the ring and the barrels
// it can see. The autoplay's skater (`SkateAutoplay`) rides a skate run the
// same way: along the drawn lane to the items on show, then the goal.
#pragma once

#include "engine/core/world.hpp"

#include <vector>

namespace eng {
class GameObject;
class MeshRenderer;
namespace ui {
class Canvas;
class RectTransform;
class Slider;
}  // namespace ui
}  // namespace eng

namespace mission {

// What the finger should do next.
struct FingerPlan {
  enum class Kind { None, Tap, Hold };
  Kind kind = Kind::None;
  eng::Vec2 at{0.0f};      // the tap, or the held control's centre
  eng::Vec2 offset{0.0f};  // held: the finger's way from the centre
};

class SurfAutoplay {
 public:
  void scene_loaded(eng::World& world);
  // Looks at the screen after every frame (the start button coming and going).
  void look();
  // Whether a surfing run is on the screen and under way.
  bool playing() const;
  FingerPlan plan(eng::World& world);

 private:
  eng::Ref<eng::ui::Slider> slider_;
  eng::Ref<eng::ui::RectTransform> slider_rect_;
  eng::Ref<eng::ui::RectTransform> pad_;
  eng::Ref<eng::GameObject> board_;
  eng::Ref<eng::GameObject> start_button_;
  eng::Ref<eng::ui::Canvas> popups_;
  std::vector<eng::Ref<eng::GameObject>> rings_;
  std::vector<eng::Ref<eng::GameObject>> barrels_;
  std::vector<eng::Ref<eng::GameObject>> coins_;
  bool start_seen_ = false;  // the start button came up (the level then starts when it goes)
  int speed_taps_ = 0;
  std::uint64_t last_tap_ = 0;
};

// The skater: while a skate run is on screen (its turn buttons shown, the
// skater rolling), it holds the turn button towards where it goes next and
// lets go when the skater rolls that way. Where it goes: the nearest item on
// show, else the goal, along the lane as it is drawn (the flat boards the
// skater rides on): when the target lies on another board than the skater,
// first the square where the two boards meet.
class SkateAutoplay {
 public:
  void scene_loaded(eng::World& world);
  bool playing() const { return on_show() != nullptr; }
  FingerPlan plan();

 private:
  struct Board {
    eng::Ref<eng::GameObject> object;
    eng::Vec3 min{0.0f}, max{0.0f};  // its footprint on the ground (world x, z)
  };
  // One skate run of the scene (a map holds several): what is under the skater's parent.
  struct Run {
    eng::Ref<eng::GameObject> skater;
    eng::Ref<eng::ui::RectTransform> left, right;
    std::vector<eng::Ref<eng::GameObject>> items;
    eng::Ref<eng::GameObject> goal;
    std::vector<Board> boards;
  };
  const Run* on_show() const;
  static const Board* board_under(const Run& run, const eng::Vec3& at);

  std::vector<Run> runs_;
};

}  // namespace mission

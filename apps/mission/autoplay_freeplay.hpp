// The autoplay at the free-play map's stations that are played by getting
// about rather than by a panel of buttons: the walkers (their start button,
// then the stick, the held arrow or the arrow key their intro asks for, to
// their flag), the escape (running rings round the chaser until the clock
// runs out), the trap fight (standing beyond the trap so that the thug walks
// over it), the car smash (walking up to the car, then its attack button) and
// the ram chases (driving at the car to stop, backing off after each ram with
// the brake and the stick). Like the rest of the autoplay it reads only what is
// drawn (where the figures, cars, flags and traps stand, which buttons show)
// and answers with one finger, or the key a station's intro names.
// docs/RUNNER.md, "The free-play map's stations".
#pragma once

#include "apps/mission/autoplay_surf.hpp"
#include "engine/core/world.hpp"
#include "engine/input/keys.hpp"

#include <vector>

namespace eng {
class Camera;
namespace ui {
class EventSystem;
class Image;
class Slider;
}
}  // namespace eng

namespace mission {

// The finger's plan, and a key held with it (Key::None: no key).
struct FreePlayPlan {
  FingerPlan finger;
  eng::Key key = eng::Key::None;
};

class FreePlayPlayer {
 public:
  void scene_loaded(eng::World& world);
  // Whether one of the stations above is on screen (its figure or car drawn).
  bool playing() const;
  FreePlayPlan plan(eng::World& world);

 private:
  enum class Kind { Skater, Walker, SideStepper, KeyWalker, Escape, Trap, Smash, Ram };
  struct Station {
    Kind kind = Kind::Walker;
    eng::Ref<eng::GameObject> root;     // the activity
    eng::Ref<eng::GameObject> me;       // the figure or car played
    eng::Ref<eng::GameObject> goal;     // the flag, the chaser, the trap, the car to smash or to ram
    eng::Ref<eng::GameObject> other;    // the thug (trap); the bar's panel (ram); the attack button (smash)
    eng::Ref<eng::GameObject> pedal;    // the brake (ram)
    eng::Ref<eng::GameObject> left, right;  // the arrows (side-stepper)
    std::vector<eng::Ref<eng::GameObject>> buttons;  // the activity's buttons (the intro's start)
    eng::Ref<eng::ui::Slider> slider;  // the ram counter's bar (ram)
    eng::Ref<eng::ui::Image> fill;     // or the damage bar (ram)
    float bar_seen = 0.0f;
    double close_since = -1.0;
    bool backing = false;
    double backing_since = 0.0;
  };

  const Station* on_screen() const;
  Station* on_screen();
  const eng::Camera* camera() const;
  FingerPlan stick_towards(const eng::Vec3& from, const eng::Vec3& to);
  eng::Vec2 stick_centre();
  FingerPlan walker(Station& s);
  FingerPlan escape(Station& s);
  FingerPlan ram(eng::World& world, Station& s);
  FingerPlan tap(const eng::GameObject& o) const;
  bool on_top(const eng::GameObject& o) const;

  std::vector<Station> stations_;
  std::vector<eng::Ref<eng::Camera>> cameras_;
  eng::Ref<eng::GameObject> stick_;
  bool stick_seen_ = false;
  eng::Vec2 stick_rest_{0.0f};
  eng::ui::EventSystem* events_ = nullptr;
};

}  // namespace mission

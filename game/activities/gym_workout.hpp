// The gym workout: the dummy performs an exercise when the two exercise
// buttons are pressed, and the bar must be tapped full faster than it drains.
// A bar past its threshold wins the level one second later, an empty bar
// fails it one second later. The four stations of the gym differ only in
// their values (`GymValues`).
#pragma once

#include "engine/anim/animator.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/ui/ui.hpp"
#include "game/activities/progress_bar.hpp"

namespace game {

class LevelManager;

// What sets one gym station apart from the others.
struct GymValues {
  float drain;                   // fixed part of a frame's drain
  float tap;                     // fixed part of a tap
  float threshold;               // the bar wins above this
  const eng::AnimParam* won;     // trigger set on the dummy with the win, or none
  const eng::AnimParam* exercise;  // trigger of both exercise buttons
  float next_wait;               // seconds before the next button shows
};

class GymWorkout : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> gm;  // carries the GameManager
  eng::Ref<eng::GameObject> curbt;  // the first exercise button
  eng::Ref<eng::ui::Image> Mask;
  eng::Ref<eng::GameObject> myplayer;  // not read
  eng::Ref<eng::GameObject> gm2;  // carries the HUD_PopupManager whose HUD goes
  eng::Ref<eng::GameObject> gmf;  // not read
  eng::Ref<eng::GameObject> bar;  // the bar's panel
  eng::Ref<LevelManager> LM;      // not read
  eng::Ref<eng::GameObject> birthcamera;
  eng::Ref<eng::GameObject> btnext;   // the second exercise button
  eng::Ref<eng::GameObject> btnext2;  // shown after the second exercise
  eng::Ref<eng::GameObject> gym;      // not read
  eng::Ref<eng::GameObject> dummy;    // the animated gym character

  void btex();
  void btpreex();
  void btn1();
  // Through black and back: in over 1 s, out again 1 s later. Kept for the
  // scenes; the workout never starts it.
  eng::Routine fade();

  void start() override;
  void update() override;
  void on_trigger_enter(eng::Collider& other) override;

  const GymValues& values() const { return values_; }

 protected:
  explicit GymWorkout(const GymValues& values) : values_(values), bar_(values.threshold) {}
  template <typename T>
  static void reflect_workout(eng::Reflector<T>& r);

 private:
  eng::Routine show_after_wait(eng::Ref<eng::GameObject> GymWorkout::*button);
  eng::Routine lvlup();
  eng::Routine lvlup2();

  const GymValues& values_;
  ProgressBar bar_;
  Outcome ended_;
};

class gymcontrols final : public GymWorkout {
 public:
  gymcontrols();
  static void reflect(eng::Reflector<gymcontrols>& r);
};

class gymcontrols2 final : public GymWorkout {
 public:
  gymcontrols2();
  static void reflect(eng::Reflector<gymcontrols2>& r);
};

class gymcontrols3 final : public GymWorkout {
 public:
  gymcontrols3();
  static void reflect(eng::Reflector<gymcontrols3>& r);
};

class gymcontrols4 final : public GymWorkout {
 public:
  gymcontrols4();
  static void reflect(eng::Reflector<gymcontrols4>& r);
};

}  // namespace game

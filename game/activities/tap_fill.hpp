// Tap-to-fill games on a draining bar: the held body released once the bar
// is tapped full (`tap`), the building that rises in stages (`tapcontrols`),
// and the gym exercise with a danger button (`gymcontrolsnew`). Each sits on
// an object that stays off until its game begins: the bar drains from the
// start.
#pragma once

#include "engine/anim/animator.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/ui/ui.hpp"
#include "game/activities/progress_bar.hpp"

namespace game {

class LevelManager;

// The fields `tap` and `tapcontrols` share, in their scene order.
class TapFillBase : public eng::Behaviour {
 public:
  eng::Ref<eng::ui::Image> Mask;
  eng::Ref<eng::GameObject> myplayer;  // not read
  eng::Ref<eng::GameObject> gm;        // carries the GameManager and the HUD_PopupManager
  eng::Ref<eng::GameObject> gmf;       // not read
  eng::Ref<eng::GameObject> bar;       // the bar's panel
  eng::Ref<eng::GameObject> rigizero;  // not read
  eng::Ref<LevelManager> LM;           // not read
  eng::Ref<eng::Rigidbody> rb;

  // Lets the body go: its damping to 0.
  void unstop();
  // Through black and back: in over 1 s, out again 1 s later. Kept for the
  // scenes; neither game starts it.
  eng::Routine fade();

 protected:
  TapFillBase() = default;
  template <typename T>
  static void reflect_base(eng::Reflector<T>& r);
};

// Holds `rb` in place (damping 20) until the bar is tapped past 0.9. No failure.
class tap final : public TapFillBase {
 public:
  eng::Ref<eng::GameObject> tapbtn;  // not read

  void btn1();
  // Kept for the scenes; the held body never starts them.
  eng::Routine lvlup();
  eng::Routine lvlup2();

  void start() override;
  void update() override;
  static void reflect(eng::Reflector<tap>& r);
};

// The building shows its first stage above 0.3, its second above 0.5 and
// stands complete above 0.9 (the level won 2 s later); an empty bar fails
// the level 1 s later.
class tapcontrols final : public TapFillBase {
 public:
  eng::Ref<eng::GameObject> castlehalf;
  eng::Ref<eng::GameObject> castlefull;
  eng::Ref<eng::GameObject> buildcam;
  eng::Ref<eng::GameObject> castlehalf2;
  eng::Ref<eng::GameObject> tapbtn;  // not read

  void btn1();

  void start() override;
  void update() override;
  static void reflect(eng::Reflector<tapcontrols>& r);

 private:
  eng::Routine lvlup();
  eng::Routine lvlup2();
  Outcome ended_;
};

// Each press of the exercise button adds 0.15 and swaps it for `btnnext`
// for 2 s; past 0.95 the level is won 1 s later; the danger button fails it
// at once.
class gymcontrolsnew final : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> dummy;
  eng::Ref<eng::GameObject> birthcamera;
  eng::Ref<eng::GameObject> btncur;
  eng::Ref<eng::GameObject> btnnext;
  eng::Ref<eng::GameObject> gm;   // carries the GameManager
  eng::Ref<eng::GameObject> gm2;  // carries the HUD_PopupManager
  eng::Ref<eng::GameObject> gym;  // the activity's panel
  eng::Ref<eng::ui::Image> Mask;

  void btn();
  void btndanger();

  void start() override;
  void update() override;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<gymcontrolsnew>& r);

 private:
  eng::Routine lvlup2();
  eng::Routine btnfail();
  ProgressBar bar_{0.95f};
  Outcome ended_;
};

}  // namespace game

// Yoga and jogging: the two-pose yoga routine (`yogamoves`), the group run
// tapped along a slowly draining bar (`joging`), and the run button's hold
// timer (`btnjog`).
#pragma once

#include "engine/anim/animator.hpp"
#include "engine/core/world.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/ui/ui.hpp"
#include "game/activities/progress_bar.hpp"

namespace game {

class AudioManager;

// The first pose, 3 s later the second pose's button, 4 s after that pose
// the routine closes and the level is won. No failure.
class yogamoves final : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> dummy;
  eng::Ref<eng::ui::Button> d1;
  eng::Ref<eng::ui::Button> d2;
  eng::Ref<eng::GameObject> btnnext;
  eng::Ref<eng::GameObject> yogasystem;
  eng::Ref<eng::GameObject> realcontrols;
  eng::Ref<eng::GameObject> gm;  // carries the GameManager
  eng::Ref<eng::GameObject> yogacam;

  void btn();
  void btn1();

  void start() override;
  static void reflect(eng::Reflector<yogamoves>& r);

 private:
  eng::Routine activbtn();
  eng::Routine activbtn2();
};

// Each tap moves the four runners (alternately "yoga" and "yoga1") and adds
// 0.01 to the bar; the bar at 0.95 or more wins, an empty bar fails.
class joging final : public eng::Behaviour {
 public:
  eng::Ref<AudioManager> AM;
  eng::Ref<eng::GameObject> myPlayer;
  eng::Ref<eng::GameObject> y1;
  eng::Ref<eng::GameObject> y2;
  eng::Ref<eng::GameObject> y3;
  eng::Ref<eng::GameObject> GM;  // carries the GameManager
  eng::Ref<eng::ui::Image> Mask;
  bool a = true;   // the next tap sets "yoga"
  bool d = false;  // the lose clip has played
  bool e = false;  // the win clip has played

  void btn();

  void start() override;
  void update() override;
  static void reflect(eng::Reflector<joging>& r);

 private:
  Outcome ended_;
};

// Counts the seconds the run button is held while the shared flag is set.
class btnjog final : public eng::Behaviour {
 public:
  static bool mouseDown;
  eng::Ref<eng::GameObject> myplayer;
  float timeMouseDown = 0.0f;

  void update() override;
  static void reflect(eng::Reflector<btnjog>& r);
};

}  // namespace game

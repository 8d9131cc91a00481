// The weight hold: four exercise buttons push the bar up a little and make
// the figure exercise; the fifth starts a 10 s hold. Holding to the end wins
// the level, the drop button pressed with time left fails it. The bar only
// decides when the figure goes back to idle and the last exercise button
// goes.
#pragma once

#include "engine/anim/animator.hpp"
#include "engine/core/world.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/ui/ui.hpp"
#include "game/activities/progress_bar.hpp"

namespace game {

class AudioManager;
class GameManager;
class LevelManager;

class gyn final : public eng::Behaviour {
 public:
  eng::Ref<LevelManager> LM;  // its game manager's object carries the fader
  float timeRemaining = 10.0f;  // the hold's countdown, seconds
  eng::Ref<eng::ui::Text> timeText;
  float startTime = 0.0f;  // not read
  eng::Ref<GameManager> GM;
  eng::Ref<eng::ui::Image> Mask;
  eng::Ref<eng::GameObject> myplayer;  // the exercising figure
  eng::Ref<eng::GameObject> btn;       // not read
  eng::Ref<eng::GameObject> btn1;      // hidden while the bar is full
  eng::Ref<AudioManager> AM;
  eng::Ref<eng::GameObject> weighlong;  // the long weight of the third exercise
  bool c = true;    // the third exercise's fade has not run yet
  bool a = false;   // the countdown is shown
  bool timerIsRunning = false;
  bool d = false;   // the win clip has played

  void gym1();
  void gym2();
  void gym3();
  void gym4();
  void gym5();
  void gym5fail();

  void start() override;
  void update() override;
  static void reflect(eng::Reflector<gyn>& r);

 private:
  void exercise(const eng::AnimParam& trigger);
  eng::Routine fade();
  Outcome dropped_;  // the drop fails the level once
};

}  // namespace game

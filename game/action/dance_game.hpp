// The dance game: every 4 s (the first after 3 s) one of four move buttons
// lights up, and the player presses it before the next one lights. A right
// press scores, a wrong press or a missed turn costs one of three lives. Ten
// points win the level, no lives left loses it.
#pragma once

#include "engine/anim/animator.hpp"
#include "engine/core/world.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/ui/ui.hpp"

#include <vector>

namespace game {

class AudioManager;

class Lvl7scr final : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> gamemanager;  // carries the GameManager and the HUD
  eng::Ref<AudioManager> AM;
  std::vector<eng::Ref<eng::ui::Button>> buttons;  // the four moves
  int lives = 3;
  int score = 0;
  int currentval = 0;     // the button lit now
  bool canpress = false;  // the lit button is not answered yet
  bool runonce = false;   // the outcome is reported
  std::vector<eng::Ref<eng::ui::Text>> livesnscore;  // lives, then score
  eng::Ref<eng::Animator> playeranimator;

  void dance0() { dance(0); }
  void dance1() { dance(1); }
  void dance2() { dance(2); }
  void dance3() { dance(3); }
  // One turn: a turn left unanswered costs a life, then a new button lights.
  void chooserand();

  void start() override;
  void update() override;
  static void reflect(eng::Reflector<Lvl7scr>& r);

 private:
  void dance(int move);
  void dim_all();
  void tint(int button, float alpha);
};

}  // namespace game

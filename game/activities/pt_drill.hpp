// The training drill: four target buttons light up one at a time, at random,
// every 6 s (4 s dark, 2 s lit); four exercise buttons make the whole group
// exercise. An exercise followed by a lit target scores 10; 100 wins the
// level. The drill cannot be lost.
#pragma once

#include "engine/anim/animator.hpp"
#include "engine/core/world.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/ui/ui.hpp"
#include "game/activities/outcome.hpp"

#include <vector>

namespace game {

class forcePT final : public eng::Behaviour {
 public:
  std::vector<eng::Ref<eng::Animator>> anim;  // the trainees
  int countt = 0;                             // exercise presses (not read)
  std::vector<eng::Ref<eng::ui::Button>> btns;  // the four targets
  bool IsActiveNot = true;  // no cycle runs: the next frame starts one
  bool a = true;            // the last score is used: an exercise may play
  bool b = false;           // set by every exercise press (not read)
  int scorevalue = 0;
  eng::Ref<eng::ui::Text> score;
  eng::Ref<eng::GameObject> levelsucesss;  // not read
  eng::Ref<eng::GameObject> levelfail;     // not read
  eng::Ref<eng::GameObject> GM;            // carries the GameManager
  eng::Ref<eng::GameObject> btnsss;        // the exercise panel, hidden at the win
  eng::Ref<eng::GameObject> controlss;     // hidden at the start and by every exercise
  float timer = 10.0f;                     // not read

  void situpss();
  void pushups();
  void circless();
  void bellys();

  void start() override;
  void update() override;
  static void reflect(eng::Reflector<forcePT>& r);

 private:
  void exercise(const eng::AnimParam& trigger, int target);
  void show_score();
  eng::Routine cycle();
  Outcome won_;
};

}  // namespace game

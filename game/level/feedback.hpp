// What the player sees and hears when something goes their way or not: a
// particle burst at the player for an objective done, a coin taken, a win and
// a loss, and the coin's sound. The level flow plays the objective's, and the
// win's and the loss's on its usual ways there; where a level is won or lost
// another way (the clock, an activity ending it, the barrel popup, a popup
// shown directly) this plays `Win` or `Lose`. It watches the level flow
// rather than being called by it: the objective count, the coins added and
// the outcome popups (the success popup, either fail popup).
#pragma once

#include "engine/reflect/reflect.hpp"
#include "engine/render/particles.hpp"

namespace game {

class LevelFeedback : public eng::Behaviour {
 public:
  eng::Ref<eng::ParticleSystem> objectiveBurst;
  eng::Ref<eng::ParticleSystem> coinBurst;
  eng::Ref<eng::ParticleSystem> winBurst;
  eng::Ref<eng::ParticleSystem> loseBurst;
  float height = 1.2f;  // above the player's feet

  void start() override;
  void update() override;
  // Plays `burst` at the player (on foot, else the vehicle); nothing when empty.
  void burst(eng::ParticleSystem* burst);
  // How many bursts have played (tests and the log read it).
  int played() const { return played_; }
  static void reflect(eng::Reflector<LevelFeedback>& r);

 private:
  int objectives_ = 0;
  int coins_ = 0;
  bool won_ = false, lost_ = false;
  int wins_heard_ = 0, losses_heard_ = 0;  // the sound player's Win and Lose plays at the last outcome
  int played_ = 0;
};

}  // namespace game

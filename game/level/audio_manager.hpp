// The level's sound player: the feedback clips of the level flow and the activities.
#pragma once

#include "game/level/engine_links.hpp"

namespace game {

class AudioManager : public eng::Behaviour {
 public:
  static eng::Ref<AudioManager> instance;  // the running sound player

  eng::Ref<AudioSource> SoundManagerGameObject;  // plays every clip below
  eng::Ref<AudioSource> MusicManagerGameObject;  // the music; not driven by code
  eng::Ref<AudioClip> Click;       // button presses
  eng::Ref<AudioClip> Win;         // last objective done, won races and chases
  eng::Ref<AudioClip> Lose;        // a failed level, lost races, barrel hits
  eng::Ref<AudioClip> popUpSound;  // the pause popup
  eng::Ref<AudioClip> TaskSound;   // an objective done that is not the last
  eng::Ref<AudioClip> correct;     // a correct checkpoint of the surfing run
  eng::Ref<AudioClip> wrong;       // the coin pickup
  eng::Ref<AudioClip> explosion;   // a barrel hit

  // Plays `ac` once on the sound source, over anything playing; an unset clip
  // plays nothing.
  void PlaySound(const eng::Ref<AudioClip>& ac);
  // How many times `Win` and `Lose` were played (the feedback plays an
  // outcome's clip where the way to the outcome did not).
  int win_plays() const { return win_plays_; }
  int lose_plays() const { return lose_plays_; }

  void start() override;
  static void reflect(eng::Reflector<AudioManager>& r);

 private:
  int win_plays_ = 0;
  int lose_plays_ = 0;
};

}  // namespace game

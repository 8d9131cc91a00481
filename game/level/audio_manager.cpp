/*
 * Publishes the running sound player through `instance` and plays clips on one shared source,
 * keeping count of the win and lose clips for code that polls them.
 */
#include "game/level/audio_manager.hpp"

namespace game {

eng::Ref<AudioManager> AudioManager::instance;

void AudioManager::PlaySound(const eng::Ref<AudioClip>& ac) {
  AudioClip* clip = ac.get();
  if (!clip) return;
  // Matches by clip identity. The return above keeps an unset `ac` from matching an unset `Win` or
  // `Lose`.
  win_plays_ += clip == Win.get();
  lose_plays_ += clip == Lose.get();
  SoundManagerGameObject->play_one_shot(clip);
}

void AudioManager::start() { instance = this; }

void AudioManager::reflect(eng::Reflector<AudioManager>& r) {
  r.field<&AudioManager::SoundManagerGameObject>("SoundManagerGameObject")
      .field<&AudioManager::MusicManagerGameObject>("MusicManagerGameObject")
      .field<&AudioManager::Click>("Click")
      .field<&AudioManager::Win>("Win")
      .field<&AudioManager::Lose>("Lose")
      .field<&AudioManager::popUpSound>("popUpSound")
      .field<&AudioManager::TaskSound>("TaskSound")
      .field<&AudioManager::correct>("correct")
      .field<&AudioManager::wrong>("wrong")
      .field<&AudioManager::explosion>("explosion");
}

}  // namespace game

/*
 * Polls the level flow every frame and turns changes into particle bursts and sounds. `start`
 * takes the current counts as a baseline, `update` compares live counts and popup visibility with
 * the remembered ones, and `burst` moves a particle system to the player and restarts it.
 */
#include "game/level/feedback.hpp"

#include "game/level/audio_manager.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/level/level_manager.hpp"

namespace game {

void LevelFeedback::start() {
  if (LevelManager* lm = LevelManager::instance.get()) objectives_ = lm->ObjectiveCompleted;
  if (GameManager* gm = GameManager::Instance.get()) coins_ = gm->coin_gains();
  if (AudioManager* am = AudioManager::instance.get()) {
    wins_heard_ = am->win_plays();
    losses_heard_ = am->lose_plays();
  }
}

void LevelFeedback::update() {
  if (LevelManager* lm = LevelManager::instance.get()) {
    if (lm->ObjectiveCompleted > objectives_) burst(objectiveBurst.get());
    objectives_ = lm->ObjectiveCompleted;
  }
  if (GameManager* gm = GameManager::Instance.get()) {
    // Several gains between two updates make one burst and one sound, since only a rise of the
    // count is tested.
    if (gm->coin_gains() > coins_) {
      burst(coinBurst.get());
      if (AudioManager* am = AudioManager::instance.get()) am->PlaySound(am->correct);
    }
    coins_ = gm->coin_gains();
  }
  if (HUD_PopupManager* hud = HUD_PopupManager::Instance.get()) {
    auto up = [](const eng::Ref<eng::GameObject>& popup) {
      const eng::GameObject* o = popup.get();
      return o && o->active_in_hierarchy();
    };
    const bool won = up(hud->LevelUpPopup), lost = up(hud->LevelFailPopup) || up(hud->LevelBarrelFail);
    AudioManager* am = AudioManager::instance.get();
    // Fires on the frame the popup appears, not while it stays up.
    if (won && !won_) {
      burst(winBurst.get());
      // Won without the Win clip since the last outcome (an activity that ends the level itself).
      if (am && am->win_plays() == wins_heard_) am->PlaySound(am->Win);
      // Read after the play above, so that play is included: with 0 heard and 0 played, the clip
      // plays and both stand at 1.
      if (am) wins_heard_ = am->win_plays();
    }
    if (lost && !lost_) {
      burst(loseBurst.get());
      if (am && am->lose_plays() == losses_heard_) am->PlaySound(am->Lose);
      if (am) losses_heard_ = am->lose_plays();
    }
    won_ = won;
    lost_ = lost;
  }
}

void LevelFeedback::burst(eng::ParticleSystem* ps) {
  if (!ps) return;
  eng::GameObject* at = world().find_with_tag("Player");
  if (!at) at = world().find_with_tag("PlayerVehicle");
  if (at) ps->transform().set_position(at->transform().position() + eng::Vec3(0.0f, height, 0.0f));
  // Clearing first lets a burst that is still running start over at the new position.
  ps->stop_and_clear();
  ps->play();
  ++played_;
}

void LevelFeedback::reflect(eng::Reflector<LevelFeedback>& r) {
  r.field<&LevelFeedback::objectiveBurst>("objectiveBurst")
      .field<&LevelFeedback::coinBurst>("coinBurst")
      .field<&LevelFeedback::winBurst>("winBurst")
      .field<&LevelFeedback::loseBurst>("loseBurst")
      .field<&LevelFeedback::height>("height");
}

}  // namespace game

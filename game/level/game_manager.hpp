// The game manager: the start button, pause and resume, the success and fail
// sequences with their popups, the popups' buttons, the coin count and the
// advertisement moments.
#pragma once

#include "game/level/audio_manager.hpp"
#include "game/level/engine_links.hpp"

namespace game {

class HUD_PopupManager;
class LevelManager;

class GameManager : public eng::Behaviour {
 public:
  eng::Ref<HUD_PopupManager> hudPopupManager;
  eng::Ref<game::AudioManager> AudioManager;
  eng::Ref<LevelManager> levelManager;  // set by the level manager when it starts
  static eng::Ref<GameManager> Instance;
  eng::Ref<eng::GameObject> star1, star2, star3;
  eng::Ref<eng::GameObject> player;      // the object tagged "Player"
  eng::Ref<eng::GameObject> cablestart;  // the object tagged "cablestart"
  // Coin gains so far in this scene (the level's feedback counts them).
  int coin_gains() const { return coin_gains_; }

  // Buttons.
  void StartOK();
  void OnPause();
  void OnResume();
  void onReload();
  void onHome();
  void onHomeSuccess();
  virtual void onNextLevel();
  virtual void onVideoSkip();
  void onRateUs();
  void OnRateUsLater();
  void onHideObjective();
  // Outcomes, called by the level manager and the activities. Virtual, with
  // the next-level and skip buttons: the free-play map's manager
  // (game/frontend/freeplay.hpp) ends a station instead of a level.
  virtual void onSuccess();
  virtual void onFail();
  virtual void onbarrelFail();
  // Adds `value` to the saved coin balance and shows it.
  void CoinsAddition(int value);

  void start() override;
  void update() override;
  void on_destroy() override;
  static void reflect(eng::Reflector<GameManager>& r);

 private:
  void AdMoment();
  void PlayClick();
  void set_time_scale(float scale);
  void load(const char* scene);
  void OnLevelSkipped();
  eng::Routine SuccessSequence();
  eng::Routine FailSequence(eng::Ref<eng::GameObject> HUD_PopupManager::*popup);

  int interstitial_shown_id_ = 0;
  int rewarded_shown_id_ = 0;
  int skip_id_ = 0;  // the skip handler, while one is registered
  int coin_gains_ = 0;
  bool timer_before_pause_ = false;  // the clock ran when the pause popup came up
};

}  // namespace game

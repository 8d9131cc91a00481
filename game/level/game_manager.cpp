/*
 * Runs a level from its start button to its outcome. `start` publishes the instance, finds the
 * tagged objects and subscribes to advertisement events, and `on_destroy` drops the subscriptions.
 * The buttons and outcomes work through the HUD manager and the level manager: they switch
 * canvases and the level clock, and set the time scale to 0 under the pause and outcome popups and
 * back to 1 for play. Outcomes are routines, so the HUD is hidden some time before the popup
 * appears. Coins and the open level are kept in the player preferences.
 */
#include "game/level/game_manager.hpp"

#include "engine/prefs/prefs.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/frontend/level_content.hpp"
#include "game/frontend/progress.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/level/level_manager.hpp"
#include "game/player/path_followers.hpp"
#include "game/tags.hpp"

#include <fmt/format.h>

namespace game {

eng::Ref<GameManager> GameManager::Instance;

namespace {
const eng::Tag& cablestart_tag() {
  static const eng::Tag t("cablestart");
  return t;
}
}  // namespace

void GameManager::start() {
  // The pause and outcome popups stop time, and the buttons that load a scene from them leave it
  // stopped, so a level sets it running again here.
  set_time_scale(1.0f);
  if (Screen* screen = world().service<Screen>()) screen->set_orientation(ScreenOrientation::LandscapeLeft);
  Instance = this;
  player = world().find_with_tag(player_tag());
  cablestart = world().find_with_tag(cablestart_tag());
  hudPopupManager->CoinsText->text = fmt::format("{}", eng::PlayerPrefs::current().get_int(keys::Coins));
  // Only the renderer is turned off; the object stays active and reachable through `cablestart`.
  eng::require<MeshRenderer>(cablestart).set_enabled(false);
  if (Ads* ads = world().service<Ads>()) {
    ads->load_rewarded_video();
    ads->load_interstitial();
    // Showing an advertisement loads the next one of its kind. The handlers capture the service
    // and not this manager, and the returned ids are kept so that `on_destroy` can remove them.
    interstitial_shown_id_ = ads->subscribe(eng::AdEvent::InterstitialShown, [ads] { ads->load_interstitial(); });
    rewarded_shown_id_ = ads->subscribe(eng::AdEvent::RewardedVideoShown, [ads] { ads->load_rewarded_video(); });
  }
}

void GameManager::on_destroy() {
  if (Ads* ads = world().service<Ads>()) {
    if (interstitial_shown_id_) ads->unsubscribe(eng::AdEvent::InterstitialShown, interstitial_shown_id_);
    if (rewarded_shown_id_) ads->unsubscribe(eng::AdEvent::RewardedVideoShown, rewarded_shown_id_);
    if (skip_id_) ads->unsubscribe(eng::AdEvent::RewardedVideoCompleted, skip_id_);
  }
  // An id of 0 means no subscription, so a repeated call would unsubscribe nothing twice.
  interstitial_shown_id_ = rewarded_shown_id_ = skip_id_ = 0;
}

void GameManager::update() {
  world().time().target_frame_rate = 300;
  if (eng::Input* input = world().service<eng::Input>()) {
    // If both keys are released in the same frame, the fail wins. Both calls are virtual, so a
    // derived manager gets its own outcome.
    if (input->key_up(eng::Key::Alpha0)) onFail();
    else if (input->key_up(eng::Key::Alpha1)) onSuccess();
  }
}

void GameManager::set_time_scale(float scale) { world().time().time_scale = scale; }

void GameManager::PlayClick() {
  game::AudioManager& am = *AudioManager;
  am.PlaySound(am.Click);
}

void GameManager::AdMoment() {
  // The advertisement covers the screen while the game goes on; nothing waits for it.
  Ads* ads = world().service<Ads>();
  if (!ads) return;
  // A rewarded video goes first when one is ready; the interstitial is the fallback.
  if (ads->is_rewarded_video_available()) ads->show_rewarded_video();
  else ads->show_interstitial();
}

void GameManager::load(const char* scene) {
  if (auto* scenes = world().service<eng::SceneManager>()) scenes->load_scene(scene);
}

void GameManager::StartOK() {
  AdMoment();
  set_time_scale(1.0f);
  HUD_PopupManager& hud = *hudPopupManager;
  hud.StartOKButton->game_object().set_active(false);
  hud.PopCanvas->set_enabled(false);
  // This reads the player's state through `levelManager`, which therefore has to be set before the
  // start button is pressed.
  hud.onShowHUD();
  PlayClick();
  LevelManager& lm = *levelManager;
  if (lm.isTimeTrial) {
    lm.UseTimer = true;
  } else if (eng::Transform* panel = hud.TimeText->transform().parent()) {
    // The parent of the time text is the whole timer panel, so a level without a time trial hides
    // the frame along with the digits.
    panel->game_object().set_active(false);
  }
  if (eng::GameObject* p = player.get())
    if (auto* rider = p->get_component<followpath>()) rider->set_enabled(true);
}

void GameManager::OnPause() {
  AdMoment();
  HUD_PopupManager& hud = *hudPopupManager;
  hud.PopCanvas->set_enabled(true);
  hud.onHideHUD();
  hud.PausePopup->set_active(true);
  game::AudioManager& am = *AudioManager;
  am.PlaySound(am.popUpSound);
  // A clock that a checkpoint started in a level that is not a time trial
  // runs again on resume, as a time trial's does: a pause never stops it.
  timer_before_pause_ = levelManager->UseTimer;
  levelManager->UseTimer = false;
  set_time_scale(0.0f);
}

void GameManager::OnResume() {
  set_time_scale(1.0f);
  AdMoment();
  PlayClick();
  HUD_PopupManager& hud = *hudPopupManager;
  hud.PopCanvas->set_enabled(false);
  hud.onShowHUD();
  hud.PausePopup->set_active(false);
  LevelManager& lm = *levelManager;
  // In a level that is not a time trial, a clock that stood still at the pause stays off.
  if (lm.isTimeTrial || timer_before_pause_) lm.UseTimer = true;
}

void GameManager::onSuccess() {
  AdMoment();
  start_routine(SuccessSequence());
}

void GameManager::onFail() {
  AdMoment();
  start_routine(FailSequence(&HUD_PopupManager::LevelFailPopup));
}

void GameManager::onbarrelFail() {
  AdMoment();
  start_routine(FailSequence(&HUD_PopupManager::LevelBarrelFail));
}

eng::Routine GameManager::SuccessSequence() {
  // A won level's clock stops here too (an activity may report the win with
  // the timer still running), so it cannot also fail during the wait.
  if (LevelManager* lm = levelManager.get()) lm->UseTimer = false;
  hudPopupManager->onHideHUD();
  // Passes the number after the won level, so winning level 3 passes 4. It comes before the wait,
  // so it does not depend on the popup being reached.
  levelmanager::UpdateLevel(levelManager->getLevelNumber() + 1);
  co_await eng::wait_seconds(1.0f);
  // Taken after the wait, so no plain reference is held while the routine is suspended.
  HUD_PopupManager& hud = *hudPopupManager;
  hud.LevelUpPopup->set_active(true);
  hud.PopCanvas->set_enabled(true);
  set_time_scale(0.0f);
}

// `popup` is a pointer to a member and names which popup of the HUD manager to show, so both kinds
// of failure share one sequence. It is applied to the manager only after the one-frame wait.
eng::Routine GameManager::FailSequence(eng::Ref<eng::GameObject> HUD_PopupManager::*popup) {
  hudPopupManager->onHideHUD();
  co_await eng::next_frame();
  HUD_PopupManager& hud = *hudPopupManager;
  (hud.*popup)->set_active(true);
  hud.PopCanvas->set_enabled(true);
  set_time_scale(0.0f);
}

void GameManager::onReload() {
  PlayClick();
  load(levelManager->LevelName.c_str());
}

void GameManager::onHome() {
  PlayClick();
  load(scenes::Menu);
}

void GameManager::onHomeSuccess() { onHome(); }

void GameManager::onNextLevel() {
  PlayClick();
  // After the last level there is no next one to select, and a level without content is not
  // selected either: level selection comes up with the last level still chosen.
  const int next = levelManager->getLevelNumber() + 1;
  const lvl* levels = lvl::of(world());
  // The count is tested first, so content is not looked up for a number past the last level.
  // Without an `lvl` in the world, the count alone decides.
  if (next <= kLevelCount && (!levels || levels->has_content(next))) levelmanager::setLevel(world(), next);
  load(scenes::levelselecion);
}

void GameManager::onVideoSkip() {
  PlayClick();
  Ads* ads = world().service<Ads>();
  if (!ads) return;
  // One handler however often the button is pressed: one watched video skips one level.
  if (!skip_id_) skip_id_ = ads->subscribe(eng::AdEvent::RewardedVideoCompleted, [self = eng::Ref<GameManager>(this)] {
    // The handler holds a `Ref` and resolves it when the event arrives, so it does nothing if the
    // manager is gone by then.
    if (GameManager* gm = self.get()) gm->world().guarded(gm, "rewarded video completed", [gm] { gm->OnLevelSkipped(); });
  });
  ads->show_rewarded_video();
}

void GameManager::OnLevelSkipped() {
  // The reward is paid once; the handler goes with it.
  if (Ads* ads = world().service<Ads>(); ads && skip_id_) ads->unsubscribe(eng::AdEvent::RewardedVideoCompleted, skip_id_);
  // Back to 0, so that a later press of the skip button can register a handler again.
  skip_id_ = 0;
  eng::PlayerPrefs& prefs = eng::PlayerPrefs::current();
  // Raises the saved number by one, for example from 4 to 5, before level selection is loaded.
  prefs.set_int(keys::openlevel, prefs.get_int(keys::openlevel) + 1);
  load(scenes::levelselecion);
}

void GameManager::onRateUs() { PlayClick(); }
void GameManager::OnRateUsLater() { PlayClick(); }

void GameManager::onHideObjective() {
  HUD_PopupManager& hud = *hudPopupManager;
  hud.PopCanvas->set_enabled(false);
  hud.ObjectiveList->hide();
}

void GameManager::CoinsAddition(int value) {
  eng::PlayerPrefs& prefs = eng::PlayerPrefs::current();
  const int balance = prefs.get_int(keys::Coins) + value;
  hudPopupManager->CoinsText->text = fmt::format("{}", balance);
  prefs.set_int(keys::Coins, balance);
  // Counts gains, not amounts. Adding 50 to a balance of 200 saves and shows 250 and raises the
  // count by one; with -50 the balance becomes 150 and the count stays, so no coin burst follows.
  if (value > 0) ++coin_gains_;
}

void GameManager::reflect(eng::Reflector<GameManager>& r) {
  using G = GameManager;
  r.field<&G::hudPopupManager>("hudPopupManager")
      .field<&G::AudioManager>("AudioManager")
      .field<&G::levelManager>("levelManager")
      .field<&G::star1>("star1")
      .field<&G::star2>("star2")
      .field<&G::star3>("star3")
      .field<&G::player>("player")
      .field<&G::cablestart>("cablestart")
      .op<&G::StartOK>("StartOK")
      .op<&G::OnPause>("OnPause")
      .op<&G::OnResume>("OnResume")
      .op<&G::onReload>("onReload")
      .op<&G::onHome>("onHome")
      .op<&G::onHomeSuccess>("onHomeSuccess")
      .op<&G::onNextLevel>("onNextLevel")
      .op<&G::onVideoSkip>("onVideoSkip")
      .op<&G::onRateUs>("onRateUs")
      .op<&G::OnRateUsLater>("OnRateUsLater")
      .op<&G::onHideObjective>("onHideObjective")
      .op<&G::onSuccess>("onSuccess")
      .op<&G::onFail>("onFail")
      .op<&G::onbarrelFail>("onbarrelFail")
      .op<&G::CoinsAddition>("CoinsAddition");
}

}  // namespace game

#include "game/activities/stage.hpp"

#include "game/level/hud_popup_manager.hpp"
#include "game/level/level_manager.hpp"

namespace game {

void StageGameManager::onSuccess() {
  if (!ended_.first(true)) return;
  LevelManager::instance->TaskCompleted(ObjectiveName);
  start_routine(hand_back());
}

eng::Routine StageGameManager::hand_back() {
  // The frame's last steps of the activity (a camera it switches on with its
  // report) are over by the next frame.
  co_await eng::next_frame();
  HUD_PopupManager& hud = *HUD_PopupManager::Instance;
  hud.onShowHUD();
  hud.onshowcontrol();
  for (eng::Ref<eng::GameObject>& o : hideOnWin)
    if (o) o->set_active(false);
}

void StageGameManager::onFail() {
  if (ended_.first(true)) GameManager::Instance->onFail();
}

void StageGameManager::onbarrelFail() {
  if (ended_.first(true)) GameManager::Instance->onbarrelFail();
}

void StageGameManager::reflect(eng::Reflector<StageGameManager>& r) {
  r.field<&StageGameManager::ObjectiveName>("ObjectiveName")
      .names("objective")
      .field<&StageGameManager::hideOnWin>("hideOnWin");
}

}  // namespace game

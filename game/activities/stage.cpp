#include "game/activities/stage.hpp"

#include "game/level/hud_popup_manager.hpp"
#include "game/level/level_manager.hpp"

namespace game {

void StageGameManager::onSuccess() {
  if (!ended_.first(true)) return;
  for (eng::Ref<eng::GameObject>& o : hideOnWin)
    if (o) o->set_active(false);
  HUD_PopupManager& hud = *HUD_PopupManager::Instance;
  hud.onShowHUD();
  hud.onshowcontrol();
  LevelManager::instance->TaskCompleted(ObjectiveName);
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

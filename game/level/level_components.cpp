/*
 * Small start-up and trigger reactions for level objects: winning the level, switching lights and
 * an animator on, and looking up the managers. Each acts on its own, through references set in the
 * scene or the shared GameManager.
 */
#include "game/level/level_components.hpp"

#include "game/frontend/progress.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/tags.hpp"

namespace game {

// Needs GameManager::Instance to be set before this object starts.
void levelcomp::start() { GameManager::Instance->onSuccess(); }

void LightActivator::start() { toActivate->set_enabled(false); }

void LightActivator::on_trigger_enter(eng::Collider&) { toActivate->set_enabled(true); }

void LightActivator::reflect(eng::Reflector<LightActivator>& r) {
  r.field<&LightActivator::toActivate>("toActivate");
}

void DynamicLightsActivator::start() {
  for (auto& light : lights) light->set_active(true);
}

void DynamicLightsActivator::reflect(eng::Reflector<DynamicLightsActivator>& r) {
  r.field<&DynamicLightsActivator::lights>("lights");
}

void Level1::start() {
  // One tagged object must hold all three managers; each lookup replaces whatever the scene had
  // set.
  eng::Ref<eng::GameObject> managers = world().find_with_tag(game_manager_tag());
  GM = managers->get_component<GameManager>();
  LM = managers->get_component<levelmanager>();
  hudM = managers->get_component<HUD_PopupManager>();
}

void Level1::reflect(eng::Reflector<Level1>& r) {
  r.field<&Level1::GM>("GM").field<&Level1::LM>("LM").field<&Level1::hudM>("hudM");
}

}  // namespace game

// What the activities reach on designer objects: the managers on the level's
// manager object and the animator on a figure. A missing object or component
// ends the current step (the engine logs the missing reference).
#pragma once

#include "engine/anim/animator.hpp"
#include "engine/core/world.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"

namespace game::activity {

inline HUD_PopupManager& hud_on(const eng::Ref<eng::GameObject>& gm) {
  eng::Ref<HUD_PopupManager> hud = gm->get_component<HUD_PopupManager>();
  return *hud;
}
inline GameManager& game_on(const eng::Ref<eng::GameObject>& gm) {
  eng::Ref<GameManager> game = gm->get_component<GameManager>();
  return *game;
}
inline eng::Animator& animator_of(const eng::Ref<eng::GameObject>& object) {
  eng::Ref<eng::Animator> a = object->get_component<eng::Animator>();
  return *a;
}
inline void show(const eng::Ref<eng::GameObject>& object, bool on) { object->set_active(on); }

}  // namespace game::activity

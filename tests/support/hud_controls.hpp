// The HUD manager's on-foot controls as a level's HUD has them (the pause
// button, the controls canvas, the stick), on managers that never start: only
// their calls are used. It is the HUD manager's instance while it lives.
#pragma once

#include "engine/core/world.hpp"
#include "engine/ui/ui.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/level/level_manager.hpp"
#include "game/player/joystick.hpp"

namespace test {

class HudControls {
 public:
  explicit HudControls(eng::World& world) {
    managers = world.create_object("Managers");
    managers->set_active(false);  // their own start-up is the level flow's
    hud = managers->add_component<game::HUD_PopupManager>();
    auto* gm = managers->add_component<game::GameManager>();
    gm->levelManager = world.create_object("LevelManager")->add_component<game::LevelManager>();
    gm->levelManager->game_object().set_active(false);
    hud->PauseButton = world.create_object("Pause")->add_component<eng::ui::Button>();
    hud->PlayerControls = world.create_object("Controls")->add_component<eng::ui::Canvas>();
    hud->controlss = world.create_object("Stick");
    hud->controlss->add_component<game::Joystick>();
    game::HUD_PopupManager::Instance = hud;
  }
  ~HudControls() { game::HUD_PopupManager::Instance = nullptr; }
  HudControls(const HudControls&) = delete;
  HudControls& operator=(const HudControls&) = delete;

  // The controls and the pause button on screen.
  bool shown() const { return hud->PlayerControls->enabled() && hud->PauseButton->game_object().active_self(); }

  eng::GameObject* managers = nullptr;
  game::HUD_PopupManager* hud = nullptr;
};

}  // namespace test

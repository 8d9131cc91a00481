// Worlds for the companion, dialogue and door tests: a bare world with
// physics and the UI event system for the small behaviours, and the door
// level (scenes/tests/doors.scene.json) played through the scene manager with
// the real physics, animation, input and event system.
#pragma once

#include "engine/anim/animator.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/ui/ui.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/level/level_manager.hpp"
#include "game/registry.hpp"
#include "tests/support/level_scene.hpp"
#include "tests/support/physics_helpers.hpp"

#include <filesystem>
#include <functional>
#include <string>

namespace test {

class DoorLevelFixture : public LevelSceneFixture {
 protected:
  DoorLevelFixture() : LevelSceneFixture({{"doors", "doors.scene.json"}}) {}

  // Loads the door level, lets `before_start` change designer values, plays
  // up to the start button and presses it.
  void start_level(const std::function<void()>& before_start = {}) {
    eng::SceneReport report;
    ASSERT_TRUE(scenes->load_scene_now("doors", &report)) << report.to_string();
    lm = obj("LevelManager")->get_component<game::LevelManager>();
    hud = obj("GameManager")->get_component<game::HUD_PopupManager>();
    player = obj("Player");
    ASSERT_TRUE(lm && hud && player);
    if (before_start) before_start();
    for (int i = 0; i < 600 && !active("StartOKButton"); ++i) world.step();
    ASSERT_TRUE(active("StartOKButton"));
    press("StartOKButton");
    world.step();
  }

  // `who` walks into / out of a volume through the physics step.
  void enter(const std::string& volume, const std::string& who = "Player") {
    ASSERT_GT(enter_trigger(world, *obj(who), *obj(volume)), 0);
  }
  void leave(const std::string& volume, const std::string& who = "Player") {
    ASSERT_GT(leave_trigger(world, *obj(who), *obj(volume)), 0);
  }

  eng::Animator& animator(const std::string& name) const { return *obj(name)->get_component<eng::Animator>(); }
  bool controls_shown() const {
    return active("PauseButton") && obj("PlayerControls")->get_component<eng::ui::Canvas>()->enabled();
  }

  game::LevelManager* lm = nullptr;
  game::HUD_PopupManager* hud = nullptr;
  eng::GameObject* player = nullptr;
};

}  // namespace test

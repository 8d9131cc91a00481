// The level-flow test scene (scenes/tests/levelflow.scene.json) with its
// managers at hand.
#pragma once

#include "engine/input/input.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/ui/ui.hpp"
#include "game/level/audio_manager.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/level/level_manager.hpp"
#include "game/registry.hpp"
#include "tests/support/level_scene.hpp"

#include <functional>
#include <string>

namespace test {

class LevelFlowFixture : public LevelSceneFixture {
 protected:
  LevelFlowFixture() : LevelSceneFixture({{"levelflow", "levelflow.scene.json"}}) {}

  // Loads the level scene; `before_start` may change designer values before
  // any behaviour starts (the first frame).
  void load_level(const std::function<void()>& before_start = {}) {
    eng::SceneReport report;
    ASSERT_TRUE(scenes->load_scene_now("levelflow", &report)) << report.to_string();
    lm = obj("LevelManager")->get_component<game::LevelManager>();
    gm = obj("GameManager")->get_component<game::GameManager>();
    hud = obj("GameManager")->get_component<game::HUD_PopupManager>();
    sound = obj("Sound")->get_component<game::AudioSource>();
    ASSERT_TRUE(lm && gm && hud && sound);
    if (before_start) before_start();
  }

  // Loads the level and plays it up to the start button, then presses it
  // through the event system.
  void start_level(const std::function<void()>& before_start = {}) {
    load_level(before_start);
    if (HasFatalFailure()) return;
    play_until([&] { return active("StartOKButton"); });
    press("StartOKButton");
  }

  eng::ui::Dropdown& objective_list() const { return *obj("ObjectiveList")->get_component<eng::ui::Dropdown>(); }
  // One-shot plays of a clip so far.
  int played(const std::string& clip) const { return static_cast<int>(audio->count(eng::AudioEvent::OneShot, clip)); }
  float time_scale() const { return world.time().time_scale; }

  game::LevelManager* lm = nullptr;
  game::GameManager* gm = nullptr;
  game::HUD_PopupManager* hud = nullptr;
  game::AudioSource* sound = nullptr;
};

}  // namespace test

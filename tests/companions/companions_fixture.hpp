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
#include "tests/support/fixture.hpp"
#include "tests/support/physics_helpers.hpp"

#include <filesystem>
#include <functional>
#include <string>

namespace test {

inline std::filesystem::path companion_scene_dir() {
  return std::filesystem::path(MISSION_SOURCE_DIR) / "scenes" / "tests";
}

class DoorLevelFixture : public WorldFixture {
 protected:
  DoorLevelFixture() {
    game::register_all_classes();
    input = &world.add_service<eng::Input>(world);
    physics = &physics_of(world);
    world.add_service<eng::AnimationSystem>(world);
    es = &eng::ui::event_system(world);
    {
      eng::LocalAdSettings settings;
      settings.display_seconds = 0.0f;  // a shown advertisement closes at the next frame
      settings.require_load = false;
      settings.rewarded_available = false;
      auto provider = std::make_unique<eng::LocalAds>(settings);
      local_ads = provider.get();
      ads = &world.add_service<eng::Ads>(world, std::move(provider));
    }
    world.add_service<eng::Screen>(world);
    eng::BuildList list;
    list.add("doors", companion_scene_dir() / "doors.scene.json");
    for (const char* name : {"Menu", "levelselecion", "characterselection", "select_map"})
      list.add(name, companion_scene_dir() / "stub.scene.json");
    scenes = &world.add_service<eng::SceneManager>(world, std::move(list));
    prefs.prefs().set_int("openlevel", 4);
    prefs.prefs().set_int("key", 4);
  }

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

  // Taps the centre of a button through the event system (it must be the
  // topmost element there).
  void press(const std::string& name) {
    eng::GameObject* o = obj(name);
    ASSERT_NE(o, nullptr) << name;
    ASSERT_TRUE(o->active_in_hierarchy()) << name << " is not shown";
    const eng::Vec2 at = o->get_component<eng::ui::RectTransform>()->screen_rect().center();
    ASSERT_EQ(es->raycast(at), o) << name << " is not the topmost element under the pointer";
    es->tap(at);
  }

  // `who` walks into / out of a volume through the physics step.
  void enter(const std::string& volume, const std::string& who = "Player") {
    ASSERT_GT(enter_trigger(world, *obj(who), *obj(volume)), 0);
  }
  void leave(const std::string& volume, const std::string& who = "Player") {
    ASSERT_GT(leave_trigger(world, *obj(who), *obj(volume)), 0);
  }

  // Any live object by name, active or not.
  eng::GameObject* obj(const std::string& name) const {
    for (eng::GameObject* o : world.objects())
      if (o->name == name && !o->destroying()) return o;
    return nullptr;
  }
  bool active(const std::string& name) const {
    eng::GameObject* o = obj(name);
    return o && o->active_in_hierarchy();
  }
  eng::Animator& animator(const std::string& name) const { return *obj(name)->get_component<eng::Animator>(); }
  std::string text_of(const std::string& name) const { return obj(name)->get_component<eng::ui::Text>()->text; }
  bool controls_shown() const {
    return active("PauseButton") && obj("PlayerControls")->get_component<eng::ui::Canvas>()->enabled();
  }

  eng::Input* input = nullptr;
  eng::PhysicsWorld* physics = nullptr;
  eng::ui::EventSystem* es = nullptr;
  eng::Ads* ads = nullptr;
  eng::LocalAds* local_ads = nullptr;
  eng::SceneManager* scenes = nullptr;
  game::LevelManager* lm = nullptr;
  game::HUD_PopupManager* hud = nullptr;
  eng::GameObject* player = nullptr;
};

}  // namespace test

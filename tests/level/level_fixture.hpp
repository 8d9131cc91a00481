// A world that plays the level-flow test scene (scenes/tests/levelflow.scene.json)
// through the scene manager, with the input, the user-interface event system,
// the ad service and the screen settings, and an in-memory preference store.
#pragma once

#include "engine/input/input.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/ui/ui.hpp"
#include "game/level/audio_manager.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/level/level_manager.hpp"
#include "game/registry.hpp"
#include "tests/support/fixture.hpp"

#include <functional>
#include <string>

namespace test {

inline std::filesystem::path scene_dir() { return std::filesystem::path(MISSION_SOURCE_DIR) / "scenes" / "tests"; }

class LevelFlowFixture : public WorldFixture {
 protected:
  LevelFlowFixture() {
    game::register_all_classes();
    input = &world.add_service<eng::Input>(world);
    es = &eng::ui::event_system(world);
    audio = world.add_service<eng::Audio>(world).headless();
    {
      eng::LocalAdSettings settings;
      settings.display_seconds = 0.0f;  // a shown advertisement closes at the next frame
      settings.require_load = false;
      settings.rewarded_available = false;
      auto provider = std::make_unique<eng::LocalAds>(settings);
      local_ads = provider.get();
      ads = &world.add_service<eng::Ads>(world, std::move(provider));
    }
    screen = &world.add_service<eng::Screen>(world);
    eng::BuildList list;
    list.add("levelflow", scene_dir() / "levelflow.scene.json");
    for (const char* name : {"Menu", "levelselecion", "characterselection"}) list.add(name, scene_dir() / "stub.scene.json");
    scenes = &world.add_service<eng::SceneManager>(world, std::move(list));
    // Level 4 is selected and is the highest level unlocked.
    prefs.prefs().set_int("openlevel", 4);
    prefs.prefs().set_int("key", 4);
  }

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

  // Plays frames until `done` holds (at most `limit` seconds); returns the
  // game seconds it took.
  double play_until(const std::function<bool()>& done, float limit = 30.0f) {
    const double from = world.time().time;
    const double real_from = world.time().unscaled_time;
    while (!done() && world.time().unscaled_time - real_from < limit) world.step();
    EXPECT_TRUE(done()) << "still waiting after " << limit << " s";
    return world.time().time - from;
  }

  // Loads the level and plays it up to the start button, then presses it
  // through the event system.
  void start_level(const std::function<void()>& before_start = {}) {
    load_level(before_start);
    if (HasFatalFailure()) return;
    play_until([&] { return active("StartOKButton"); });
    press("StartOKButton");
  }

  // Taps the centre of a button's rect through the event system.
  void press(const std::string& name) {
    eng::GameObject* o = obj(name);
    ASSERT_NE(o, nullptr) << name;
    auto* rt = o->get_component<eng::ui::RectTransform>();
    ASSERT_NE(rt, nullptr) << name;
    const eng::Vec2 at = rt->screen_rect().center();
    eng::GameObject* hit = es->raycast(at);
    ASSERT_EQ(hit, o) << name << " is not the topmost element under the pointer: " << (hit ? hit->path() : "nothing");
    es->tap(at);
  }

  // Any object of the world by name (active or not).
  eng::GameObject* obj(const std::string& name) const {
    for (eng::GameObject* o : world.objects())
      if (o->name == name && !o->destroying()) return o;
    return nullptr;
  }
  bool active(const std::string& name) const {
    eng::GameObject* o = obj(name);
    return o && o->active_in_hierarchy();
  }
  bool canvas_on(const std::string& name) const { return obj(name)->get_component<eng::ui::Canvas>()->enabled(); }
  std::string text_of(const std::string& name) const { return obj(name)->get_component<eng::ui::Text>()->text; }
  eng::ui::Dropdown& objective_list() const { return *obj("ObjectiveList")->get_component<eng::ui::Dropdown>(); }
  // One-shot plays of a clip so far.
  int played(const std::string& clip) const { return static_cast<int>(audio->count(eng::AudioEvent::OneShot, clip)); }
  float time_scale() const { return world.time().time_scale; }

  eng::Input* input = nullptr;
  eng::HeadlessAudio* audio = nullptr;
  eng::ui::EventSystem* es = nullptr;
  eng::Ads* ads = nullptr;
  eng::LocalAds* local_ads = nullptr;
  eng::Screen* screen = nullptr;
  eng::SceneManager* scenes = nullptr;
  game::LevelManager* lm = nullptr;
  game::GameManager* gm = nullptr;
  game::HUD_PopupManager* hud = nullptr;
  game::AudioSource* sound = nullptr;
};

}  // namespace test

// A world that plays the level test scenes of scenes/tests through the scene
// manager, with the engine's services installed as the game installs them
// (eng::install_engine): headless audio, the local ad placeholder (closing at
// the next frame), a URL launcher that only records, and an in-memory
// preference store in which level 4 is selected and is the highest level
// unlocked. The tests tap the event system directly. The menus a level's
// buttons load are stubs. Fixtures of the level, checkpoint and door tests
// derive from it.
#pragma once

#include "engine/platform/runtime.hpp"
#include "engine/ui/ui.hpp"
#include "game/registry.hpp"
#include "tests/support/fixture.hpp"
#include "tests/support/physics_helpers.hpp"
#include "tests/support/recording_launcher.hpp"

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

namespace test {

inline std::filesystem::path test_scene_dir() { return std::filesystem::path(MISSION_SOURCE_DIR) / "scenes" / "tests"; }

class LevelSceneFixture : public WorldFixture {
 protected:
  using SceneFiles = std::initializer_list<std::pair<const char*, const char*>>;

  // `level_scenes`: scene names and their files under scenes/tests.
  explicit LevelSceneFixture(SceneFiles level_scenes) {
    game::register_all_classes();
    eng::EngineSetup setup;
    eng::LocalAdSettings settings;
    settings.display_seconds = 0.0f;  // a shown advertisement closes at the next frame
    settings.require_load = false;
    settings.rewarded_available = false;
    auto provider = std::make_unique<eng::LocalAds>(settings);
    local_ads = provider.get();
    setup.ads = std::move(provider);
    setup.launcher = std::make_unique<RecordingLauncher>();
    eng::BuildList list;
    for (const auto& [name, file] : level_scenes) list.add(name, test_scene_dir() / file);
    for (const char* name : {"Menu", "levelselecion", "characterselection", "select_map"})
      list.add(name, test_scene_dir() / "stub.scene.json");
    setup.scene_list = std::move(list);
    eng::Engine& engine = eng::install_engine(world, std::move(setup));
    input = &engine.input;
    physics = &engine.physics;
    es = &engine.events;
    // The tests press and drag through the event system itself (press() and
    // the stick helpers), so it does not also sample the input's pointer.
    es->own_pointer_source(nullptr);
    audio = engine.audio.headless();
    ads = &engine.ads;
    screen = &engine.screen;
    scenes = engine.scenes;
    prefs.prefs().set_int("openlevel", 4);
    prefs.prefs().set_int("key", 4);
  }

  // Plays frames until `done` holds (at most `limit` real seconds); returns
  // the game seconds it took.
  double play_until(const std::function<bool()>& done, float limit = 30.0f) {
    const double from = world.time().time;
    const double real_from = world.time().unscaled_time;
    while (!done() && world.time().unscaled_time - real_from < limit) world.step();
    EXPECT_TRUE(done()) << "still waiting after " << limit << " s";
    return world.time().time - from;
  }

  // Taps the centre of a button's rect through the event system; it must be
  // shown and the topmost element there.
  void press(const std::string& name) {
    eng::GameObject* o = obj(name);
    ASSERT_NE(o, nullptr) << name;
    ASSERT_TRUE(o->active_in_hierarchy()) << name << " is not shown";
    auto* rt = o->get_component<eng::ui::RectTransform>();
    ASSERT_NE(rt, nullptr) << name;
    const eng::Vec2 at = rt->screen_rect().center();
    eng::GameObject* hit = es->raycast(at);
    ASSERT_EQ(hit, o) << name << " is not the topmost element under the pointer: " << (hit ? hit->path() : "nothing");
    es->tap(at);
  }

  // Any live object of the world by name, active or not.
  eng::GameObject* obj(const std::string& name) const {
    for (eng::GameObject* o : world.objects())
      if (o->name == name && !o->destroying()) return o;
    return nullptr;
  }
  // Level `n` of the loaded "Main_Scene" (the shipped scene, given to the
  // fixture under that name) from its start until its start button is
  // pressed, `settle` frames on.
  void start_level(int n, int settle = 1) {
    prefs.prefs().set_int("key", n);
    eng::SceneReport report;
    ASSERT_TRUE(scenes->load_scene_now("Main_Scene", &report)) << report.to_string();
    play_until([&] { return active("StartOKButton"); });
    press("StartOKButton");
    frames(settle);
  }
  bool active(const std::string& name) const {
    eng::GameObject* o = obj(name);
    return o && o->active_in_hierarchy();
  }
  bool canvas_on(const std::string& name) const { return obj(name)->get_component<eng::ui::Canvas>()->enabled(); }
  std::string text_of(const std::string& name) const { return obj(name)->get_component<eng::ui::Text>()->text; }

  eng::Input* input = nullptr;
  eng::PhysicsWorld* physics = nullptr;
  eng::ui::EventSystem* es = nullptr;
  eng::HeadlessAudio* audio = nullptr;
  eng::Ads* ads = nullptr;
  eng::LocalAds* local_ads = nullptr;
  eng::Screen* screen = nullptr;
  eng::SceneManager* scenes = nullptr;
};

}  // namespace test

// A world for the front-end screens: the engine's services installed as the
// game installs them (eng::install_engine), with a URL launcher that only
// records, and on request a scene manager whose scenes are all empty (so a
// test sees which scene a screen asked for without building real scenes).
#pragma once

#include "engine/platform/platform.hpp"
#include "engine/platform/runtime.hpp"
#include "engine/ui/ui.hpp"
#include "game/frontend/progress.hpp"
#include "game/frontend/scene_names.hpp"
#include "game/registry.hpp"
#include "tests/support/fixture.hpp"
#include "tests/support/recording_launcher.hpp"

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace test {

inline eng::BuildList empty_scenes() {
  eng::BuildList list;
  for (const char* name : {"Splash", "Menu", "PlayerSelection", "levelselecion", "characterselection",
                           "characterSelection", "Loading", "Main_Scene", "SchoolSceneMenu", "select_map"})
    list.add(name, "tests/frontend/data/empty.scene.json");
  return list;
}

class FrontendFixture : public WorldFixture {
 protected:
  FrontendFixture() {
    game::register_all_classes();
    eng::EngineSetup setup;
    auto provider = std::make_unique<eng::LocalAds>();
    local_ads = provider.get();
    setup.ads = std::move(provider);
    auto launcher = std::make_unique<RecordingLauncher>();
    launched = &launcher->launched;
    setup.launcher = std::move(launcher);
    eng::Engine& engine = eng::install_engine(world, std::move(setup));
    input = &engine.input;
    es = &engine.events;
    ads = &engine.ads;
    screen = &engine.screen;
    opener = &engine.urls;
    activity = &engine.activity;
  }

  // A failed test shows the engine log, which names what went wrong.
  void TearDown() override {
    if (!HasFailure()) return;
    for (const auto& line : log.lines()) std::fprintf(stderr, "  log: [%s] %s\n", eng::to_string(line.level), line.text.c_str());
  }

  // Scene loads go to empty scenes named as the game's (the scene manager
  // comes last in the frame, as install_engine adds it).
  eng::SceneManager& with_empty_scenes() {
    scenes = &world.add_service<eng::SceneManager>(world, empty_scenes());
    return *scenes;
  }
  // The scene active after one more frame ("" when none was loaded yet).
  std::string scene_after_frame() {
    frames(1);
    return world.active_scene().name;
  }

  void key_down(eng::Key k) { push(eng::InputEvent::Type::KeyDown, k); }
  void key_up(eng::Key k) { push(eng::InputEvent::Type::KeyUp, k); }

  eng::GameObject* child(eng::GameObject* parent, const std::string& name = "child") { return make(name, parent); }
  std::vector<eng::Ref<eng::GameObject>> objects(int n, bool active, const std::string& prefix = "o") {
    std::vector<eng::Ref<eng::GameObject>> out;
    for (int i = 0; i < n; ++i) {
      eng::GameObject* o = make(prefix + std::to_string(i));
      o->set_active(active);
      out.emplace_back(o);
    }
    return out;
  }
  static std::vector<bool> shown(const std::vector<eng::Ref<eng::GameObject>>& list) {
    std::vector<bool> out;
    for (const auto& o : list) out.push_back(o->active_self());
    return out;
  }

  eng::PlayerPrefs& store() { return eng::PlayerPrefs::current(); }

  eng::Input* input = nullptr;
  eng::ui::EventSystem* es = nullptr;
  eng::LocalAds* local_ads = nullptr;
  eng::Ads* ads = nullptr;
  eng::Screen* screen = nullptr;
  eng::UrlOpener* opener = nullptr;
  eng::Activity* activity = nullptr;
  std::vector<std::vector<std::string>>* launched = nullptr;  // by the URL opener
  eng::SceneManager* scenes = nullptr;

 private:
  void push(eng::InputEvent::Type type, eng::Key k) {
    eng::InputEvent e;
    e.type = type;
    e.key = k;
    input->push(e);
  }
};

}  // namespace test

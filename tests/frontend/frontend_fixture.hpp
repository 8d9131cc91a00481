// A world for the front-end screens: input, the event system, the phone
// service stand-ins, and a scene manager whose scenes are all empty (so a
// test sees which scene a screen asked for without building real scenes).
#pragma once

#include "engine/input/input.hpp"
#include "engine/platform/platform.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/ui/input_pointer.hpp"
#include "engine/ui/ui.hpp"
#include "game/frontend/progress.hpp"
#include "game/frontend/scene_names.hpp"
#include "game/registry.hpp"
#include "tests/support/fixture.hpp"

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

// Records what the URL opener would start instead of starting it.
struct RecordingLauncher : eng::ProcessLauncher {
  bool launch(const std::vector<std::string>& argv) override {
    launched.push_back(argv);
    return true;
  }
  std::vector<std::vector<std::string>> launched;
};

class FrontendFixture : public WorldFixture {
 protected:
  FrontendFixture() {
    game::register_all_classes();
    input = &world.add_service<eng::Input>(world);
    es = &eng::ui::event_system(world);
    eng::ui::connect_input(*es, *input);
    auto provider = std::make_unique<eng::LocalAds>();
    local_ads = provider.get();
    ads = &world.add_service<eng::Ads>(world, std::move(provider));
    screen = &world.add_service<eng::Screen>(world);
    auto launcher = std::make_unique<RecordingLauncher>();
    launched = &launcher->launched;
    opener = &world.add_service<eng::UrlOpener>(std::move(launcher));
    activity = &world.add_service<eng::Activity>();
  }

  // A failed test shows the engine log, which names what went wrong.
  void TearDown() override {
    if (!HasFailure()) return;
    for (const auto& line : log.lines()) std::fprintf(stderr, "  log: [%s] %s\n", eng::to_string(line.level), line.text.c_str());
  }

  // Scene loads go to empty scenes named as the game's.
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

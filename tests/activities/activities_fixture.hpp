// The school test level (scenes/tests/school.scene.json) and the labelling
// screens (scenes/tests/labelling.scene.json) played through the scene
// manager: pictures are dragged with the pointer through the event system,
// buttons are tapped, and the clips' lengths come from the sound files the
// build made (MISSION_CLIP_DIR).
#pragma once

#include "game/activities/labelling.hpp"
#include "game/activities/school.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/level/level_manager.hpp"
#include "tests/support/level_scene.hpp"

#include <string>

namespace test {

class ActivitiesFixture : public LevelSceneFixture {
 protected:
  ActivitiesFixture()
      : LevelSceneFixture({{"school", "school.scene.json"}, {"labelling", "labelling.scene.json"}}) {
    world.service<eng::Audio>()->set_clip_dir(MISSION_CLIP_DIR);
  }

  // Loads a scene now; nothing in it has started until the next frame.
  void load(const std::string& scene) {
    eng::SceneReport report;
    ASSERT_TRUE(scenes->load_scene_now(scene, &report)) << report.to_string();
  }

  // Loads the school level, plays up to its start button and presses it.
  void start_school() {
    load_school();
    for (int i = 0; i < 600 && !active("StartOKButton"); ++i) world.step();
    ASSERT_TRUE(active("StartOKButton"));
    press("StartOKButton");
    world.step();
  }
  void load_school() {
    load("school");
    lm = obj("LevelManager")->get_component<game::LevelManager>();
    hud = obj("GameManager")->get_component<game::HUD_PopupManager>();
  }

  eng::Vec2 centre(const std::string& name) const {
    return obj(name)->get_component<eng::ui::RectTransform>()->screen_rect().center();
  }
  // Drags `picture` with the pointer from its centre to `to`, then plays a frame.
  void drag_to(const std::string& picture, eng::Vec2 to) {
    ASSERT_TRUE(active(picture)) << picture << " is not shown";
    es->drag(centre(picture), to, 6);
    world.step();
  }
  void drag_onto(const std::string& picture, const std::string& slot) { drag_to(picture, centre(slot)); }

  bool controls_shown() const { return canvas_on("PlayerControls"); }
  template <typename T>
  T& component(const std::string& name) const {
    T* c = obj(name)->get_component<T>();
    EXPECT_NE(c, nullptr) << name;
    return *c;
  }
  game::LevelManager* lm = nullptr;
  game::HUD_PopupManager* hud = nullptr;

  std::size_t played(const std::string& clip) const {
    return audio->count(eng::AudioEvent::OneShot, clip) + audio->count(eng::AudioEvent::Play, clip);
  }
};

}  // namespace test

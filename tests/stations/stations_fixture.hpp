// The station activities on the level-flow test level
// (scenes/tests/levelflow.scene.json), started through its start button: each
// test builds its activity's objects on the running level, so the activity
// reports to the level's real game, HUD and level managers.
#pragma once

#include "engine/anim/animator.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/level/level_manager.hpp"
#include "tests/support/level_scene.hpp"

#include <string>

namespace test {

class StationFixture : public LevelSceneFixture {
 protected:
  StationFixture() : LevelSceneFixture({{"levelflow", "levelflow.scene.json"}}) {}

  void SetUp() override {
    eng::SceneReport report;
    ASSERT_TRUE(scenes->load_scene_now("levelflow", &report)) << report.to_string();
    play_until([&] { return active("StartOKButton"); });
    press("StartOKButton");
    world.step();
    gm = obj("GameManager");
    lm = obj("LevelManager")->get_component<game::LevelManager>();
    ASSERT_TRUE(gm && lm);
  }

  // A scene object for an activity's field, shown or hidden.
  eng::Ref<eng::GameObject> part(const std::string& name, bool shown = true) {
    eng::GameObject* o = world.create_object(name);
    o->set_active(shown);
    return o;
  }
  // A figure with an animator.
  eng::Ref<eng::GameObject> figure(const std::string& name, bool shown = true) {
    eng::Ref<eng::GameObject> o = part(name, shown);
    o->add_component<eng::Animator>();
    return o;
  }
  // A bar: an image whose fill is the activity's state.
  eng::Ref<eng::ui::Image> bar(const std::string& name) { return part(name)->add_component<eng::ui::Image>(); }

  template <typename T>
  T& activity(const std::string& name) {
    return *world.create_object(name)->add_component<T>();
  }

  // Plays `seconds` of game time (or as long in real time once an outcome
  // popup has stopped the clock).
  void play(float seconds) {
    const double until = world.time().time + seconds;
    const double real_until = world.time().unscaled_time + seconds;
    while (world.time().time < until && world.time().unscaled_time < real_until) world.step();
  }
  bool won() const { return active("LevelUpPopup"); }
  bool lost() const { return active("LevelFailPopup"); }
  bool controls_shown() const { return canvas_on("PlayerControls"); }
  static bool trigger_set(const eng::Ref<eng::GameObject>& figure, const char* trigger) {
    return figure->get_component<eng::Animator>()->get_bool(trigger);
  }

  eng::Ref<eng::GameObject> gm;
  game::LevelManager* lm = nullptr;
};

}  // namespace test

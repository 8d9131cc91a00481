// The chases, fights and the cannon on the small level of the level-flow
// tests: the level is started (description closed), and each test builds the
// props it needs beside it, wired to the level's managers. An outcome is an
// advertisement moment of the game manager, so `reports()` counts every
// onSuccess and onFail however close together they come.
#pragma once

#include "engine/anim/animator.hpp"
#include "engine/ui/graphic.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "tests/support/level_scene.hpp"

#include <string>

namespace test {

class ChaseFixture : public LevelSceneFixture {
 protected:
  ChaseFixture() : LevelSceneFixture({{"levelflow", "levelflow.scene.json"}}) {}

  void SetUp() override {
    eng::SceneReport report;
    ASSERT_TRUE(scenes->load_scene_now("levelflow", &report)) << report.to_string();
    gm = obj("GameManager");
    hud = gm->get_component<game::HUD_PopupManager>();
    play_until([&] { return active("StartOKButton"); });
    press("StartOKButton");
    world.step();
    ASSERT_TRUE(controls_shown());
    started_reports_ = raw_reports();
  }

  // Outcomes reported since the level started (each is one advertisement
  // moment; the start button has one of its own).
  int reports() const { return raw_reports() - started_reports_; }
  bool won() const { return active("LevelUpPopup"); }
  bool lost() const { return active("LevelFailPopup"); }
  bool controls_shown() const { return active("PauseButton") && canvas_on("PlayerControls"); }

  // An object, switched off when `on` is false.
  eng::GameObject* thing(const std::string& name, bool on = true) {
    eng::GameObject* o = make(name);
    o->set_active(on);
    return o;
  }
  eng::ui::Image* bar(const std::string& name, float fill = 0.0f) {
    auto* image = make(name)->add_component<eng::ui::Image>();
    image->set_fill_amount(fill);
    return image;
  }
  eng::GameObject* visitor(const std::string& name, const std::string& tag) {
    eng::GameObject* o = make(name);
    o->set_tag(tag);
    o->transform().set_position(eng::Vec3(0.0f, 50.0f, 0.0f));
    visitor_collider(*o);
    return o;
  }
  eng::GameObject* volume(const std::string& name, const eng::Vec3& at) {
    eng::GameObject* o = make(name);
    o->transform().set_position(at);
    make_trigger_volume(*o);
    return o;
  }
  eng::Animator& animator_on(eng::GameObject& o) {
    if (auto* a = o.get_component<eng::Animator>()) return *a;
    return *o.add_component<eng::Animator>();
  }
  // Whether a trigger is set (and not yet used) on an animator.
  static bool trigger_set(const eng::Animator& a, const char* name) { return a.get_bool(name); }

  // One visit: into the volume and out again (a ram, a touch, a hit).
  void visit(eng::GameObject& who, eng::GameObject& where) {
    enter_trigger(world, who, where);
    leave_trigger(world, who, where);
  }
  double now() const { return world.time().time; }
  float frame_step() const { return world.time().delta_time; }

  eng::GameObject* gm = nullptr;
  game::HUD_PopupManager* hud = nullptr;

 private:
  int raw_reports() const {
    const eng::LocalAds::Counts& c = local_ads->counts();
    return c.interstitials_shown + c.refused;
  }
  int started_reports_ = 0;
};

}  // namespace test

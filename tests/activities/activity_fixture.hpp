// A started level (scenes/tests/levelflow.scene.json, its clock off) in which
// a test builds one activity out of plain objects: the bar, the buttons, the
// figures. Outcomes are read as the player sees them (the success and fail
// popups) and counted through the advertisement moment each report opens.
#pragma once

#include "engine/anim/animator.hpp"
#include "engine/ui/ui.hpp"
#include "tests/level/level_fixture.hpp"

#include <string>

namespace test {

constexpr float kFrame = 1.0f / 60.0f;

class ActivityFixture : public LevelFlowFixture {
 protected:
  // Starts the level; the activity is added afterwards and starts on the next frame.
  void begin() {
    start_level([&] { lm->isTimeTrial = false; });
    world.step();
    reports_before = ad_moments();
  }

  // A shown object, or an inactive one.
  eng::GameObject* object(const std::string& name, bool shown = true) {
    eng::GameObject* o = make(name);
    o->set_active(shown);
    return o;
  }
  eng::ui::Image* image(const std::string& name) { return make(name)->add_component<eng::ui::Image>(); }
  eng::ui::Button* button(const std::string& name) {
    eng::GameObject* o = make(name);
    o->add_component<eng::ui::Image>();
    return o->add_component<eng::ui::Button>();
  }
  eng::ui::Text* label(const std::string& name) { return make(name)->add_component<eng::ui::Text>(); }
  eng::GameObject* figure(const std::string& name) {
    eng::GameObject* o = make(name);
    o->add_component<eng::Animator>();
    return o;
  }
  eng::GameObject* manager() const { return obj("GameManager"); }

  // Whether `trigger` was set on the figure since the last look (it is cleared).
  bool triggered(eng::GameObject* figure, const char* trigger) {
    eng::Animator& a = *figure->get_component<eng::Animator>();
    const bool set = a.get_bool(trigger);
    a.reset_trigger(trigger);
    return set;
  }

  // Outcomes reported since the level started (each opens one advertisement moment).
  int reports() const { return ad_moments() - reports_before; }
  bool won() const { return active("LevelUpPopup"); }
  bool lost() const { return active("LevelFailPopup"); }
  void pause() { world.time().time_scale = 0.0f; }
  void resume() { world.time().time_scale = 1.0f; }

 private:
  int ad_moments() const {
    const auto& c = local_ads->counts();
    return c.interstitials_shown + c.rewarded_shown + c.refused;
  }
  int reports_before = 0;
};

}  // namespace test

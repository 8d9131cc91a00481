// The weight hold built out of plain objects on a started level: its
// countdown, bar, lifter and buttons, reporting to the game manager a test
// gives it (the level's own, or a stage's).
#pragma once

#include "game/activities/weight_hold.hpp"
#include "game/level/audio_manager.hpp"
#include "tests/activities/activity_fixture.hpp"

namespace test {

class WeightHoldFixture : public ActivityFixture {
 protected:
  // The weight hold added to `on`, its outcomes going to `reports_to`.
  game::gyn* hold_on(eng::GameObject* on, game::GameManager* reports_to) {
    auto* g = on->add_component<game::gyn>();
    g->LM = lm;
    g->GM = reports_to;
    g->AM = obj("Sound")->get_component<game::AudioManager>();
    g->timeText = label("Countdown");
    g->Mask = image("Mask");
    g->myplayer = figure("Lifter");
    g->btn1 = object("LastExercise");
    g->weighlong = object("LongWeight", false);
    return g;
  }
};

}  // namespace test

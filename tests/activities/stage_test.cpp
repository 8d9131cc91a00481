// A stage of a level: an activity's win completes the stage's objective and
// hands the level back a frame later; its loss is the level's.
#include "game/activities/stage.hpp"
#include "game/activities/weight_hold.hpp"
#include "game/level/audio_manager.hpp"
#include "tests/activities/activity_fixture.hpp"

namespace {

class StageTest : public test::ActivityFixture {
 protected:
  // The weight hold as the level's first stage (its objective "ReachGym").
  game::gyn* staged_hold() {
    eng::GameObject* stage_root = make("Stage");
    stage = stage_root->add_component<game::StageGameManager>();
    stage->ObjectiveName = "ReachGym";
    panel = object("StagePanel");
    stage->hideOnWin = {panel, obj("EventCamera")};
    auto* g = stage_root->add_component<game::gyn>();
    g->LM = lm;
    g->GM = stage;
    g->AM = obj("Sound")->get_component<game::AudioManager>();
    g->timeText = label("Countdown");
    g->Mask = image("Mask");
    g->myplayer = figure("Lifter");
    g->btn1 = object("LastExercise");
    g->weighlong = object("LongWeight", false);
    return g;
  }
  game::StageGameManager* stage = nullptr;
  eng::GameObject* panel = nullptr;
};

TEST_F(StageTest, AWonStageCompletesItsObjectiveAndHandsTheLevelBackOnce) {
  begin();
  auto* g = staged_hold();
  world.step();
  EXPECT_FALSE(canvas_on("PlayerControls"));
  g->gym5();
  play_until([&] { return lm->ObjectiveCompleted == 1; });
  EXPECT_EQ(lm->ObjectiveName, "LiftWeights") << "the chain goes on to the next objective";
  world.step();
  EXPECT_FALSE(panel->active_self());
  EXPECT_FALSE(active("EventCamera")) << "the camera the hold switched on with its win is off again";
  EXPECT_TRUE(canvas_on("PlayerControls"));
  EXPECT_TRUE(canvas_on("HUD"));
  stage->onSuccess();  // a second report counts for nothing
  seconds(2.0f);
  EXPECT_EQ(lm->ObjectiveCompleted, 1);
  EXPECT_EQ(reports(), 0) << "the level's game manager heard nothing";
  EXPECT_FALSE(won());
}

TEST_F(StageTest, ALostStageLosesTheLevel) {
  begin();
  auto* g = staged_hold();
  world.step();
  g->gym5fail();
  play_until([&] { return lost(); });
  EXPECT_EQ(lm->ObjectiveCompleted, 0);
  stage->onSuccess();  // a win after the loss does nothing
  EXPECT_EQ(lm->ObjectiveCompleted, 0);
  EXPECT_EQ(reports(), 1);
}

}  // namespace

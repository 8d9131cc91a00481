// A stage of a level: an activity's win completes the stage's objective and
// hands the level back a frame later; its loss is the level's.
#include "game/activities/stage.hpp"
#include "tests/activities/weight_hold_fixture.hpp"

namespace {

class StageTest : public test::WeightHoldFixture {
 protected:
  // The weight hold as the level's first stage (its objective "ReachGym").
  game::gyn* staged_hold() {
    eng::GameObject* stage_root = make("Stage");
    stage = stage_root->add_component<game::StageGameManager>();
    stage->ObjectiveName = "ReachGym";
    panel = object("StagePanel");
    stage->hideOnWin = {panel, obj("EventCamera")};
    return hold_on(stage_root, stage);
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

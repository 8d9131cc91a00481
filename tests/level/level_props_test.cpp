// The small pieces of the shipped levels that no playthrough needs, in the
// level scene: level 1's coach turns to the player and talks while the player
// is near, its gym lights wait for the player, its hint button stands in for
// the objective list; level 2's headlights come on at the garage gate.
#include "engine/anim/animator.hpp"
#include "tests/support/level_scene.hpp"

namespace {

class LevelProps : public test::LevelSceneFixture {
 protected:
  LevelProps() : LevelSceneFixture({{"Main_Scene", "../Main_Scene.scene.json"}}) {}

  // Level `n` from its start until the player is handed the controls.
  void play_level(int n) {
    prefs.prefs().set_int("key", n);
    eng::SceneReport report;
    ASSERT_TRUE(scenes->load_scene_now("Main_Scene", &report)) << report.to_string();
    play_until([&] { return active("StartOKButton"); });
    press("StartOKButton");
    frames(1);
  }
};

TEST_F(LevelProps, TheCoachTurnsToThePlayerAndTalksWhileThePlayerIsNear) {
  play_level(1);
  eng::GameObject& coach = *obj("Coach");
  eng::Animator& talking = *coach.get_component<eng::Animator>();
  eng::GameObject& player = *obj("Player");
  player.transform().set_position(eng::Vec3(-6, 0, 22));
  frames(1);
  eng::Vec3 to = player.transform().position() - coach.transform().position();
  EXPECT_GT(eng::math::dot(coach.transform().forward(), to) / eng::math::length(to), 0.99f);

  EXPECT_FALSE(talking.get_bool("talk"));
  ASSERT_GT(test::enter_trigger(world, player, *obj("CoachTalkZone")), 0);
  EXPECT_TRUE(talking.get_bool("talk"));
  ASSERT_GT(test::leave_trigger(world, player, *obj("CoachTalkZone")), 0);
  EXPECT_TRUE(talking.get_bool("notalk"));
}

TEST_F(LevelProps, TheGymLightsWaitForThePlayerAndTheHintStandsInForTheObjectives) {
  play_level(1);
  eng::Animator& lights = *obj("GymLights")->get_component<eng::Animator>();
  EXPECT_FALSE(lights.enabled());
  ASSERT_GT(test::enter_trigger(world, *obj("Player"), *obj("GymLightsVolume")), 0);
  EXPECT_TRUE(lights.enabled());

  press("HintButton");
  EXPECT_TRUE(active("HintText"));
  EXPECT_FALSE(active("ObjectiveList"));
  seconds(2.1f);
  EXPECT_FALSE(active("HintText"));
  EXPECT_TRUE(active("ObjectiveList"));
}

TEST_F(LevelProps, TheCarsHeadlightsComeOnAtTheGarageGate) {
  play_level(2);
  EXPECT_FALSE(active("Headlights"));
  ASSERT_GT(test::enter_trigger(world, *obj("Car"), *obj("HeadlightsVolume")), 0);
  EXPECT_TRUE(active("Headlights"));
}

}  // namespace

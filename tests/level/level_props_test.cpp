// The small pieces of the shipped levels that no playthrough needs, in the
// level scene: level 1's coach turns to the player and talks while the player
// is near, its gym lights wait for the player, its hint button stands in for
// the objective list; level 2's headlights come on at the garage gate; level
// 4's head teacher catches a pupil in the corridor who has her behind them,
// and its pupils wander the yard.
#include "engine/anim/animator.hpp"
#include "tests/support/level_scene.hpp"

namespace {

class LevelProps : public test::LevelSceneFixture {
 protected:
  LevelProps() : LevelSceneFixture({{"Main_Scene", "../Main_Scene.scene.json"}}) {}
};

TEST_F(LevelProps, TheCoachTurnsToThePlayerAndTalksWhileThePlayerIsNear) {
  start_level(1);
  eng::GameObject& coach = *obj("Coach");
  eng::Animator& talking = *coach.get_component<eng::Animator>();
  eng::GameObject& player = *obj("Player");
  player.transform().set_position(eng::Vec3(-6, 0, 22));
  frames(1);
  eng::Vec3 to = player.transform().position() - coach.transform().position();
  EXPECT_GT(eng::math::dot(coach.transform().forward(), to) / eng::math::length(to), 0.99f);

  // The triggers start the coach's moves: talking near the player, back to standing after.
  auto in_talk = [&] { return talking.current_state().is_name("Talk") || talking.next_state().is_name("Talk"); };
  EXPECT_FALSE(in_talk());
  ASSERT_GT(test::enter_trigger(world, player, *obj("CoachTalkZone")), 0);
  frames(1);
  EXPECT_TRUE(in_talk());
  ASSERT_GT(test::leave_trigger(world, player, *obj("CoachTalkZone")), 0);
  frames(30);
  EXPECT_FALSE(in_talk());
}

TEST_F(LevelProps, TheGymLightsWaitForThePlayerAndTheHintStandsInForTheObjectives) {
  start_level(1);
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
  start_level(2);
  EXPECT_FALSE(active("Headlights"));
  ASSERT_GT(test::enter_trigger(world, *obj("Car"), *obj("HeadlightsVolume")), 0);
  EXPECT_TRUE(active("Headlights"));
}

// A pupil who comes within 2 m of the head teacher in the corridor with her
// behind them is caught and the level lost; one facing her is left alone
// however long they stand there.
TEST_F(LevelProps, TheHeadTeacherCatchesAPupilWithTheirBackToHerInTheCorridor) {
  for (bool back_to_her : {true, false}) {
    SCOPED_TRACE(back_to_her ? "back to her" : "facing her");
    start_level(4);
    eng::GameObject& player = *obj("Player");
    const eng::Vec3 teacher = obj("HeadTeacher")->transform().position();
    player.transform().set_position(eng::Vec3(teacher.x, 0, teacher.z + 1.5f));
    player.transform().set_forward(eng::Vec3(0, 0, back_to_her ? 1.0f : -1.0f));
    const double start = world.time().time;
    while (!active("LevelFailPopup") && world.time().time - start < 15.0) world.step();
    EXPECT_EQ(active("LevelFailPopup"), back_to_her);
  }
}

TEST_F(LevelProps, ThePupilsWanderTheSchoolYard) {
  start_level(4);
  const eng::Vec3 first = obj("Pupil1")->transform().position();
  const eng::Vec3 second = obj("Pupil2")->transform().position();
  seconds(8.0f);
  EXPECT_GT(eng::math::length(obj("Pupil1")->transform().position() - first), 1.0f);
  EXPECT_GT(eng::math::length(obj("Pupil2")->transform().position() - second), 1.0f);
  for (const char* pupil : {"Pupil1", "Pupil2"}) {
    const eng::Vec3 at = obj(pupil)->transform().position();
    EXPECT_LT(std::abs(at.x), 12.0f) << pupil << " stays in the yard";
    EXPECT_LT(at.z, 10.0f) << pupil << " stays in the yard";
  }
}

}  // namespace

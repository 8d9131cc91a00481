// Level 1's park as it ships: its walkers on the mesh of the paths, waiting
// for the start button where the level says so.
#include "engine/nav/nav.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/action/watchers.hpp"
#include "game/player/path_followers.hpp"
#include "tests/support/level_scene.hpp"

#include <gtest/gtest.h>

using eng::Vec3;

namespace {

class Park : public test::LevelSceneFixture {
 protected:
  Park() : LevelSceneFixture({{"Main_Scene", "../Main_Scene.scene.json"}}) { prefs.prefs().set_int("key", 1); }
  float from(const char* name, const Vec3& p) const { return eng::math::distance(obj(name)->transform().position(), p); }
};

TEST_F(Park, TheWalkersStandOnThePathsAndSetOffAtTheStartButton) {
  ASSERT_TRUE(scenes->load_scene_now("Main_Scene"));
  play_until([&] { return active("StartOKButton"); });
  eng::NavMeshSystem* nav = world.service<eng::NavMeshSystem>();
  ASSERT_NE(nav, nullptr);
  EXPECT_EQ(nav->stats().surfaces, 1u);
  EXPECT_EQ(nav->agents().size(), 7u);
  for (const eng::NavMeshAgent* a : nav->agents()) EXPECT_TRUE(a->is_on_nav_mesh()) << a->game_object().path();

  // Before the start: the keeper and the gym member stand; the jogger is off already.
  const Vec3 keeper_at = obj("ParkKeeper")->transform().position();
  EXPECT_FALSE(obj("ParkKeeper")->get_component<game::NM_Patrol>()->enabled());
  EXPECT_FALSE(obj("GymMember")->get_component<game::NM_MoveToDes>()->enabled());
  EXPECT_LT(from("GymMember", {-0.5f, 0.04f, -2}), 0.05f);
  EXPECT_GT(from("Jogger", {6, 0.04f, 19.5f}), 1.0f);

  press("StartOKButton");
  play_until([&] { return from("GymMember", {7, 0.04f, 43}) < 0.2f; }, 60.0f);  // some 46 m at 1.4 m/s
  play_until([&] { return from("ParkKeeper", keeper_at) > 2.0f; });

  // The dog comes after you along the paths, stopping short of you.
  obj("Player")->transform().set_position({5, 0, 19.5f});
  play_until([&] { return from("CoachDog", {5, 0.04f, 19.5f}) < 2.0f; });

  // The toy boat keeps circling the fountain at the remote's speed.
  auto* boat = obj("ToyBoat")->get_component<game::followpath>();
  const int at = boat->current;
  play_until([&] { return boat->current != at; });
  EXPECT_FLOAT_EQ(boat->speed, 1.0f);
  EXPECT_LT(from("ToyBoat", {16, 1.05f, 20}), 1.2f);
}

}  // namespace

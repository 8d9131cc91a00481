// Level 10, the beach, in "Main_Scene" played through the screen (the speed
// slider and the steering pad): a barrel ends the run at once, a ring missed
// loses at the finish.
#include "engine/scene/scene_manager.hpp"
#include "engine/ui/layout.hpp"
#include "game/action/surf.hpp"
#include "game/checkpoints/companions.hpp"
#include "game/player/path_followers.hpp"
#include "tests/support/level_scene.hpp"

#include <algorithm>

namespace test {
namespace {

class Beach : public LevelSceneFixture {
 protected:
  Beach() : LevelSceneFixture({{"Main_Scene", "../Main_Scene.scene.json"}}) {
    prefs.prefs().set_int("openlevel", 10);
    prefs.prefs().set_int("key", 10);
  }
  void start_level() {
    eng::SceneReport report;
    ASSERT_TRUE(scenes->load_scene_now("Main_Scene", &report)) << report.to_string();
    surfer = obj("Surfer");
    board = obj("Board");
    ASSERT_TRUE(surfer && board);
    rider = surfer->get_component<game::followpath>();
    rings = obj("Rings")->get_component<game::checkpointsScript>();
    for (int i = 0; i < 1800 && !active("StartOKButton"); ++i) world.step();
    ASSERT_TRUE(active("StartOKButton"));
    EXPECT_NEAR(surfer->transform().position().z, 0.0f, 1e-3f) << "the slider starts at 0: the surfer waits";
    press("StartOKButton");
    world.step();
  }
  // Taps the speed slider at `fraction` of its height.
  void set_speed(float fraction) {
    const eng::ui::Rect r = obj("SpeedSlider")->get_component<eng::ui::RectTransform>()->screen_rect();
    es->tap(eng::Vec2(r.center().x, r.min.y + r.size.y * fraction));
  }
  // The game time of the first time `clip` was played, or -1.
  double played_at(const char* clip) const {
    for (const auto& r : audio->records())
      if (r.clip == clip && r.event == eng::AudioEvent::OneShot) return r.time;
    return -1.0;
  }
  bool ended() const { return !rider->enabled(); }

  eng::GameObject* surfer = nullptr;
  eng::GameObject* board = nullptr;
  game::followpath* rider = nullptr;
  game::checkpointsScript* rings = nullptr;
};

TEST_F(Beach, ABarrelStopsTheSurferSinksTheBoardAndShowsItsPopupASecondAfterTheLoseClip) {
  start_level();
  EXPECT_TRUE(active("Ring1"));
  EXPECT_FALSE(active("Ring2")) << "only the next ring shows";
  set_speed(0.6f);
  play_until([&] { return ended(); }, 40.0f);
  // Ridden straight: the third ring (off to the right) is missed, and the barrel behind it hit.
  EXPECT_EQ(rings->index, 2);
  EXPECT_FALSE(active("Ring4"));
  EXPECT_FALSE(obj("Water")->get_component<eng::MeshCollider>()->enabled());
  EXPECT_FALSE(obj("Barrel1")->get_component<eng::MeshRenderer>()->enabled());
  EXPECT_TRUE(active("Barrel1Blast"));
  EXPECT_FALSE(active("SurfCamera"));
  EXPECT_TRUE(active("RotatingCamera"));
  const double lose = played_at("Lose");
  ASSERT_GT(lose, 0.0);
  EXPECT_GT(played_at("explosion"), 0.0);
  const eng::Vec3 stopped = surfer->transform().position();
  const double real_from = world.time().unscaled_time;
  while (!active("LevelBarrelFail") && world.time().unscaled_time - real_from < 3.0) world.step();
  ASSERT_TRUE(active("LevelBarrelFail"));
  EXPECT_NEAR(world.time().unscaled_time - lose, 1.0, 0.05);
  EXPECT_FALSE(active("LevelFailPopup"));
  EXPECT_NEAR(glm::length(surfer->transform().position() - stopped), 0.0f, 1e-4f) << "the surfer stays where it was stopped";
  EXPECT_LT(board->transform().position().y, -1.0f) << "nothing holds the board up any more";
}

TEST_F(Beach, ARingMissedShowsOnlyAtTheFinishWhichLosesTwoSecondsAfterTheLoseClip) {
  start_level();
  set_speed(0.6f);
  world.step();
  // Three metres to the left, and kept there: past the first ring, round every barrel.
  const eng::Vec2 pad = obj("SteerPad")->get_component<eng::ui::RectTransform>()->screen_rect().center();
  es->pointer_down(pad);
  es->pointer_move(pad + eng::Vec2(-50.0f, 0.0f));
  es->pointer_move(pad + eng::Vec2(-100.0f, 0.0f));
  seconds(0.75f);
  es->pointer_up(pad + eng::Vec2(-100.0f, 0.0f));
  play_until([&] { return ended(); }, 40.0f);
  EXPECT_EQ(rings->index, 0) << "the first ring was missed, so no other ever showed";
  EXPECT_TRUE(active("Ring1"));
  EXPECT_FALSE(active("Ring2"));
  EXPECT_GT(surfer->transform().position().z, 190.0f) << "at the finish";
  EXPECT_TRUE(obj("Water")->get_component<eng::MeshCollider>()->enabled());
  const double lose = played_at("Lose");
  ASSERT_GT(lose, 0.0);
  EXPECT_LT(played_at("Win"), 0.0);
  const double real_from = world.time().unscaled_time;
  while (!active("LevelFailPopup") && world.time().unscaled_time - real_from < 4.0) world.step();
  ASSERT_TRUE(active("LevelFailPopup"));
  EXPECT_NEAR(world.time().unscaled_time - lose, 2.0, 0.05);
  EXPECT_EQ(obj("Finish"), nullptr) << "the finish goes with its report";
}

TEST_F(Beach, TheJumpButtonLiftsTheBoardAndTheSwellsMoveOverAFlatSurface) {
  start_level();
  set_speed(0.3f);
  seconds(1.0f);
  // The swells rise and fall; the surface the board rides on stays where it is.
  eng::GameObject* swell = obj("Swell3");
  const eng::Bounds surface = obj("Water")->get_component<eng::MeshCollider>()->bounds();
  float low = swell->transform().position().y, high = low;
  for (int i = 0; i < 240; ++i) {
    world.step();
    low = std::min(low, swell->transform().position().y);
    high = std::max(high, swell->transform().position().y);
  }
  EXPECT_GT(high - low, 0.1f);
  const eng::Bounds later = obj("Water")->get_component<eng::MeshCollider>()->bounds();
  EXPECT_NEAR(glm::length(later.center - surface.center), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::length(later.extents - surface.extents), 0.0f, 1e-4f);
  EXPECT_NEAR(board->transform().position().y, 0.0f, 0.02f) << "riding on the surface";

  // A press of the jump button: up, and back onto the water.
  const eng::Vec2 jump = obj("JumpButton")->get_component<eng::ui::RectTransform>()->screen_rect().center();
  ASSERT_EQ(es->raycast(jump), obj("JumpButton"));
  es->pointer_down(jump);
  frames(2);
  es->pointer_up(jump);
  float top = 0.0f;
  for (int i = 0; i < 90; ++i) {
    world.step();
    top = std::max(top, board->transform().position().y);
  }
  EXPECT_GT(top, 1.0f) << "about 1.5 m at the top";
  EXPECT_NEAR(board->transform().position().y, 0.0f, 0.02f) << "back on the water";
}

}  // namespace
}  // namespace test

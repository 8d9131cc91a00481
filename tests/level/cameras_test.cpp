// The intro camera's moves, the event camera's orbit and the small level
// components.
#include "engine/physics/physics.hpp"
#include "engine/scene/check.hpp"
#include "game/level/level_cameras.hpp"
#include "game/level/level_components.hpp"
#include "tests/level/level_fixture.hpp"

#include <cmath>

namespace {

using game::CutSceneType;

// Angle in degrees of `p` around the vertical axis through `centre`.
float heading(const eng::Vec3& p, const eng::Vec3& centre) {
  // Measured from +z towards +x with height ignored, so a point 10 along +x from the centre gives
  // 90. The result wraps at 180, which is why the tests compare headings with delta_angle and not
  // by subtraction.
  return std::atan2(p.x - centre.x, p.z - centre.z) * eng::math::kRad2Deg;
}

// The target stands at the origin unless a test moves it, so a camera's coordinates double as its
// offset from the target.
class CameraTest : public test::WorldFixture {
 protected:
  CameraTest() {
    game::register_all_classes();
    target = make("target");
    target->transform().set_position({0, 0, 0});
  }
  // Returns before a frame has run. A test can still change fields or add children, and the
  // component finds them in place when it starts on the next frame.
  game::LevelStartCutscene* intro(CutSceneType type, eng::Vec3 at, float speed = 1.0f) {
    eng::GameObject* cam = make("intro");
    cam->transform().set_position(at);
    auto* c = cam->add_component<game::LevelStartCutscene>();
    c->cutSceneType = type;
    c->Target = &target->transform();
    c->Speed = speed;
    return c;
  }
  eng::GameObject* target = nullptr;
};

TEST_F(CameraTest, LerpForwardClosesATenthOfSpeedPerSecondOfTheRestAndStopsAtTheStopDistance) {
  auto* c = intro(CutSceneType::lerpFwd, {0, 0, 100});
  // One unit short of the start: the first steps are about 100 x 0.1 / 60 = 0.17, so the line is
  // crossed after some six frames and the 20 seconds below are ample.
  c->StopDistance = 99.0f;
  frames(1);  // start
  const float before = c->transform().position().z;
  frames(1);
  const float after = c->transform().position().z;
  // With the target at the origin, z is the distance left, so dividing by `before` gives the share
  // of it closed in one frame.
  EXPECT_NEAR((before - after) / before, 0.1f / 60.0f, 1e-6f);  // about 0.17 % per frame
  world.step_seconds(20.0f);
  EXPECT_LE(c->transform().position().z, 99.0f);
  // The last step begins just above 99 and covers 1/600 of that, about 0.165, so the camera cannot
  // end below about 98.835.
  EXPECT_GT(c->transform().position().z, 99.0f - 99.0f * 0.1f / 60.0f - 1e-4f);  // one frame past the line at most
  const float stopped = c->transform().position().z;
  frames(60);
  EXPECT_EQ(c->transform().position().z, stopped);
}

TEST_F(CameraTest, LerpBackwardDriftsAlongItsChildsOffsetForever) {
  auto* c = intro(CutSceneType::lerpBwd, {0, 0, 0}, 2.0f);
  // The offset is the child's, and the child travels with the camera, so the gap does not shrink
  // and the drift has no end point.
  make("ahead", &c->game_object())->transform().set_local_position({0, 0, 5});
  frames(1);
  const eng::Vec3 from = c->transform().position();
  world.step_seconds(1.0f);
  // 5 units x speed 2 x 0.1 per second.
  EXPECT_NEAR(c->transform().position().z - from.z, 1.0f, 0.02f);
  EXPECT_NEAR(c->transform().position().x, 0.0f, 1e-5f);
}

TEST_F(CameraTest, SlerpSwingsAroundTheOriginTowardsTheTarget) {
  target->transform().set_position({0, 0, 10});
  auto* c = intro(CutSceneType::slerp, {10, 0, 0}, 30.0f);
  // Small enough that the stop distance does not hold the camera at its start, which is about 14.1
  // from the target.
  c->StopDistance = 0.5f;
  frames(1);
  world.step_seconds(1.0f);
  const eng::Vec3 p = c->transform().position();
  // This tells a swing from a straight blend: halfway along the straight line from {10, 0, 0} to
  // {0, 0, 10} the length would be about 7.1.
  EXPECT_NEAR(eng::math::length(p), 10.0f, 1e-3f);  // stays on the circle of radius 10
  EXPECT_GT(p.z, 0.5f);
  EXPECT_LT(eng::math::distance(p, target->transform().position()), eng::math::distance({10, 0, 0}, {0, 0, 10}));
}

TEST_F(CameraTest, RotateAroundTurnsTenDegreesPerSecondPerSpeed) {
  auto* c = intro(CutSceneType::rotateAround, {0, 0, 10}, 3.0f);
  frames(1);
  const float h0 = heading(c->transform().position(), {0, 0, 0});
  world.step_seconds(1.0f);
  // h0 is read after the starting frame, so the position is measured over exactly one second. The
  // facing below is measured from 0 and may include that first frame as well.
  const float turned = eng::math::delta_angle(h0, heading(c->transform().position(), {0, 0, 0}));
  // The direction of the turn is left open by fabs. A frame turns 30 / 60 = 0.5 degrees, so the
  // tolerance allows about one frame more or less.
  EXPECT_NEAR(std::fabs(turned), 30.0f, 0.6f);
  // The camera's facing turns with it.
  EXPECT_NEAR(std::fabs(eng::math::delta_angle(0.0f, c->transform().euler_angles().y)), 30.0f, 0.6f);
}

TEST_F(CameraTest, NoneAndAnimatedDoNotMoveAndAnimatedSwitchesTheAnimatorOn) {
  auto* still = intro(CutSceneType::none, {1, 2, 3});
  auto* animated = intro(CutSceneType::Animated, {4, 5, 6});
  auto* anim = animated->game_object().add_component<game::Animator>();
  // Off beforehand, so that finding it enabled at the end can be put down to the cutscene. Both
  // cameras have a target and a speed, so it is their type that keeps them still.
  anim->set_enabled(false);
  world.step_seconds(1.0f);
  EXPECT_TRUE(eng::math::approximately(still->transform().position(), {1, 2, 3}));
  EXPECT_TRUE(eng::math::approximately(animated->transform().position(), {4, 5, 6}));
  EXPECT_TRUE(anim->enabled());
}

TEST_F(CameraTest, PlayerTargetIsTheObjectTaggedPlayer) {
  eng::GameObject* player = make("player");
  player->set_tag("Player");
  auto* c = intro(CutSceneType::lerpFwd, {0, 0, 10});
  // intro() has already assigned the fixture's target, so the check shows that the flag replaces a
  // target that was set. The player is found by tag, not by name.
  c->UsePlayerTarget = true;
  frames(1);
  EXPECT_EQ(c->Target.get(), &player->transform());
}

TEST_F(CameraTest, EventCameraTurnsAFixedAnglePerFrameAndLooksAtTheCentre) {
  struct Case {
    float fps;
    float degrees_per_second;
  };
  // The turn is 0.5 degrees a frame whatever the frame lasts: 60 x 0.5 = 30 and 300 x 0.5 = 150
  // degrees a second. Both stay below 180, beyond which delta_angle would report the shorter way
  // round.
  for (const Case& c : {Case{60, 30}, Case{300, 150}}) {
    world.set_frame_duration(1.0f / c.fps);
    eng::GameObject* cam = make("event");
    eng::GameObject* start = make("start");
    start->transform().set_position({0, 2, -10});
    auto* ec = cam->add_component<game::EventCamera>();
    ec->StartPoint = &start->transform();
    ec->Target = &target->transform();
    // The orbit's centre is the target plus this offset, {0, 2, 0}. The start point lies level
    // with it and 10 away, hence the constant height of 2 and radius of 10 checked below.
    ec->Offset = {0, 2, 0};
    ec->RotateSpeed = 0.5f;
    frames(1);
    const float h0 = heading(cam->transform().position(), {0, 2, 0});
    world.step_seconds(1.0f);
    const float turned = std::fabs(eng::math::delta_angle(h0, heading(cam->transform().position(), {0, 2, 0})));
    EXPECT_NEAR(turned, c.degrees_per_second, 1.0f) << c.fps << " fps";
    EXPECT_NEAR(cam->transform().position().y, 2.0f, 1e-4f);
    EXPECT_NEAR(eng::math::length(cam->transform().position() - eng::Vec3(0, 2, 0)), 10.0f, 1e-3f);
    // It faces the centre.
    const eng::Vec3 to_centre = eng::math::normalized(eng::Vec3(0, 2, 0) - cam->transform().position());
    // A dot product of 0.9999 allows a deviation of about 0.8 degrees.
    EXPECT_GT(eng::math::dot(cam->transform().forward(), to_centre), 0.9999f);
    // Paused: it stands still.
    world.time().time_scale = 0.0f;
    // Ten frames at 0.5 degrees would be a visible 5 degree turn, so a camera that counted frames
    // through a pause would fail here.
    const eng::Vec3 paused_at = cam->transform().position();
    frames(10);
    EXPECT_TRUE(eng::math::approximately(cam->transform().position(), paused_at));
    // Both cases share one world: left at 0, the time scale would keep the next case's camera
    // still.
    world.time().time_scale = 1.0f;
    world.destroy(cam);
    world.destroy(start);
    frames(1);
  }
}

TEST_F(CameraTest, DynamicLightsActivatorSwitchesItsLightsOn) {
  eng::GameObject* a = make("a");
  eng::GameObject* b = make("b");
  a->set_active(false);
  b->set_active(false);
  auto* d = make_with<game::DynamicLightsActivator>("lights");
  d->lights = {a, b};
  frames(1);
  EXPECT_TRUE(a->active_self());
  EXPECT_TRUE(b->active_self());
}

TEST_F(CameraTest, LightActivatorHoldsItsAnimatorOffUntilSomethingEntersItsVolume) {
  eng::EngineSetup setup;
  setup.launcher = std::make_unique<test::RecordingLauncher>();
  eng::install_engine(world, std::move(setup));
  eng::GameObject* lamp = make("lamp");
  auto* anim = lamp->add_component<game::Animator>();
  eng::GameObject* volume = make("volume");
  volume->add_component<eng::BoxCollider>()->is_trigger = true;
  auto* la = volume->add_component<game::LightActivator>();
  la->toActivate = anim;
  eng::GameObject* walker = make("walker");
  // Outside the volume, which sits at the origin, so the first three frames pass without a
  // contact.
  walker->transform().set_position({0, 0, 5});
  walker->add_component<eng::BoxCollider>();
  auto* body = walker->add_component<eng::Rigidbody>();
  // Kinematic, so the body stays where the test puts it and enters the volume when its transform
  // is set.
  body->is_kinematic = true;
  frames(3);
  // The test did not disable the animator itself, so this state comes from the LightActivator.
  EXPECT_FALSE(anim->enabled());
  walker->transform().set_position({0, 0, 0});
  frames(3);
  EXPECT_TRUE(anim->enabled());
}

TEST_F(CameraTest, Level1FindsTheManagersOnTheGameManagerObject) {
  eng::GameObject* managers = make("managers");
  managers->set_tag("GameManager");
  auto* gm = managers->add_component<game::GameManager>();
  gm->set_enabled(false);  // only looked up here
  auto* hud = managers->add_component<game::HUD_PopupManager>();
  hud->set_enabled(false);
  auto* l1 = make_with<game::Level1>("level1");
  frames(1);
  EXPECT_EQ(l1->GM.get(), gm);
  EXPECT_EQ(l1->hudM.get(), hud);
  // The managers object has no LevelManager, and a missing manager leaves the field null. The two
  // others are found although they are disabled.
  EXPECT_EQ(l1->LM.get(), nullptr);
}

TEST(LevelFlowScene, PassesTheSceneCheck) {
  game::register_all_classes();
  eng::CheckResult r = eng::check_scene_paths(
      {test::test_scene_dir() / "levelflow.scene.json", test::test_scene_dir() / "stub.scene.json"});
  EXPECT_EQ(r.report.to_string(), "");
  // An empty report alone would also come from a check that read no files, so the count is part of
  // the proof.
  EXPECT_EQ(r.files, 2u);
}

}  // namespace

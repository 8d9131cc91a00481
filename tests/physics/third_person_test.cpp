// The third-person controller stand-in: speeds, the behaviour manager,
// camera-relative moves and the orbit camera.
#include "engine/anim/animator.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/third_person.hpp"
#include "tests/support/fixture.hpp"

#include <gtest/gtest.h>

namespace {

using eng::Vec3;

class ThirdPersonTest : public test::WorldFixture {
 protected:
  ThirdPersonTest()
      : input(world.add_service<eng::Input>(world)), physics(world.add_service<eng::PhysicsWorld>(world)) {
    eng::GameObject* ground = make("ground");
    ground->transform().set_position({0, -0.5f, 0});
    ground->add_component<eng::BoxCollider>()->size = {200, 1, 200};
    player = make("player");
    player->set_tag("Player");
    player->add_component<eng::CharacterController>();
    manager = player->add_component<eng::ThirdPersonBehaviourManager>();
    move = player->add_component<eng::ThirdPersonMove>();
    camera = make("camera")->add_component<eng::ThirdPersonOrbitCamera>();
    frames(10);  // settle on the ground
  }

  // Metres moved over the ground in `secs` seconds with the stick at (h, v).
  Vec3 walk(float h, float v, float secs) {
    Vec3 start = player->transform().position();
    input.controls().set_axis("Horizontal", h);
    input.controls().set_axis("Vertical", v);
    seconds(secs);
    Vec3 d = player->transform().position() - start;
    d.y = 0;
    return d;
  }

  eng::Input& input;
  eng::PhysicsWorld& physics;
  eng::GameObject* player;
  eng::ThirdPersonBehaviourManager* manager;
  eng::ThirdPersonMove* move;
  eng::ThirdPersonOrbitCamera* camera;
};

TEST_F(ThirdPersonTest, SpeedsTheLevelsSetGiveWalkRunAndSprint) {
  // The checkpoints' values: 0.11, 0.7 and 1.5 units of 4 m/s.
  move->walkSpeed = 0.11f;
  move->runSpeed = 0.7f;
  move->sprintSpeed = 1.5f;
  struct Case {
    const char* name;
    float stick;
    bool sprint;
    float metres_per_second;
  };
  for (Case c : {Case{"walk", 0.3f, false, 0.44f}, Case{"run", 1.0f, false, 2.8f}, Case{"sprint", 1.0f, true, 6.0f}}) {
    SCOPED_TRACE(c.name);
    if (c.sprint) input.controls().press("Sprint");
    frames(1);
    Vec3 d = walk(0, c.stick, 1.0f);
    EXPECT_NEAR(d.z, c.metres_per_second, c.metres_per_second * 0.05f);
    EXPECT_NEAR(d.x, 0.0f, 1e-3f);
    EXPECT_NEAR(move->current_speed(), c.metres_per_second, 1e-4f);
    if (c.sprint) input.controls().release("Sprint");
  }
  EXPECT_TRUE(player->get_component<eng::CharacterController>()->is_grounded());
}

TEST_F(ThirdPersonTest, SpeedZeroHoldsThePlayerStill) {
  move->walkSpeed = move->runSpeed = move->sprintSpeed = 0.0f;
  input.controls().press("Sprint");
  Vec3 before = player->transform().position();
  Vec3 d = walk(1, 1, 1.0f);
  EXPECT_NEAR(eng::math::length(d), 0.0f, 1e-4f);
  EXPECT_NEAR(player->transform().position().y, before.y, 0.01f) << "still standing on the ground";
}

TEST_F(ThirdPersonTest, DisabledManagerMeansNoControl) {
  manager->set_enabled(false);
  EXPECT_NEAR(eng::math::length(walk(0, 1, 0.5f)), 0.0f, 1e-5f);
  manager->set_enabled(true);
  EXPECT_GT(walk(0, 1, 0.5f).z, 1.0f);
}

TEST_F(ThirdPersonTest, MovesRelativeToTheCameraAndTurnsTowardsItsWay) {
  camera->yaw = 90.0f;  // looking along +x
  frames(1);
  Vec3 d = walk(0, 1, 1.0f);
  EXPECT_GT(d.x, 3.5f);
  EXPECT_NEAR(d.z, 0.0f, 0.01f);
  Vec3 facing = player->transform().forward();
  EXPECT_NEAR(facing.x, 1.0f, 1e-3f) << "turned to face where it walks";
  // Stick to the right: the camera's right, which is -z here.
  d = walk(1, 0, 0.5f);
  EXPECT_LT(d.z, -1.5f);
}

// The walk blend gets the stick as the figure sees it: whichever way across
// the world the stick sends it, once turned that way it is all ahead; while
// it turns round, the way starts out behind it.
TEST_F(ThirdPersonTest, TheWalkBlendIsTheWayAsTheFigureFacesIt) {
  auto* anim = player->add_component<eng::Animator>();  // no controller: the floats are recorded
  move->start();  // takes the animator that came after it
  struct Stick {
    const char* name;
    float h, v;
  };
  for (const Stick& s : {Stick{"+x", 1, 0}, Stick{"-x", -1, 0}, Stick{"+z", 0, 1}, Stick{"-z", 0, -1}}) {
    SCOPED_TRACE(s.name);
    walk(s.h, s.v, 1.5f);
    EXPECT_NEAR(anim->get_float("inputV"), 1.0f, 0.02f) << "ahead";
    EXPECT_NEAR(anim->get_float("inputH"), 0.0f, 0.02f) << "not aside";
  }
  // Facing -z; the stick turns it round to +z: the first step is still behind it.
  walk(0, 1, 1.0f / 60.0f);
  EXPECT_LT(anim->get_float("inputV"), 0.0f);
}

TEST_F(ThirdPersonTest, OrbitCameraStaysBehindAndAboveThePlayer) {
  walk(0, 1, 0.5f);
  Vec3 p = player->transform().position();
  Vec3 c = camera->transform().position();
  EXPECT_LT(c.z, p.z - 3.0f) << "behind (it looks along +z)";
  EXPECT_GT(c.y, p.y + 1.6f);
  EXPECT_NEAR(eng::math::distance(c, p + Vec3(0, camera->height, 0)), camera->distance, 1e-3f);
  input.controls().set_axis("Mouse X", 10.0f);  // 30 degrees a frame
  frames(3);
  input.controls().set_axis("Mouse X", 0.0f);
  EXPECT_NEAR(camera->yaw, 90.0f, 1e-3f);
}

// A wall 2 m behind the player (the camera wants to be 4 m behind): a solid
// still wall stops the camera in front of it; a trigger volume, a moving body
// and the player's own collider do not. When the wall goes the camera eases
// back out, not in one jump.
TEST_F(ThirdPersonTest, OrbitCameraStopsBeforeASolidWallAndEasesBackWhenItGoes) {
  frames(2);
  const Vec3 focus = player->transform().position() + Vec3(0, camera->height, 0);
  const float wall_z = focus.z - 2.0f;
  struct Case {
    const char* what;
    bool trigger, body, pulls_in;
  };
  for (Case c : {Case{"a solid wall", false, false, true}, Case{"a trigger volume", true, false, false},
                 Case{"a moving body", false, true, false}}) {
    SCOPED_TRACE(c.what);
    eng::GameObject* wall = make("wall");
    wall->transform().set_position({0, 1.5f, wall_z});
    auto* box = wall->add_component<eng::BoxCollider>();
    box->size = {10, 6, 0.3f};
    box->is_trigger = c.trigger;
    if (c.body) wall->add_component<eng::Rigidbody>()->is_kinematic = true;
    frames(2);
    const Vec3 cam = camera->transform().position();
    if (c.pulls_in) {
      EXPECT_GT(cam.z, wall_z + 0.15f) << "in front of the wall, its surface not in view";
      EXPECT_LT(eng::math::distance(cam, focus), 2.0f);
    } else {
      EXPECT_NEAR(eng::math::distance(cam, focus), camera->distance, 1e-3f);
    }
    world.destroy(wall);
    frames(1);
    if (c.pulls_in) {
      const float first = eng::math::distance(camera->transform().position(), focus);
      EXPECT_LT(first, camera->distance - 0.5f) << "not back in one frame";
      frames(60);
    }
    EXPECT_NEAR(eng::math::distance(camera->transform().position(), focus), camera->distance, 1e-3f);
  }
  // Switched off, it goes through walls as before.
  camera->avoidWalls = false;
  eng::GameObject* wall = make("wall");
  wall->transform().set_position({0, 1.5f, wall_z});
  wall->add_component<eng::BoxCollider>()->size = {10, 6, 0.3f};
  frames(2);
  EXPECT_NEAR(eng::math::distance(camera->transform().position(), focus), camera->distance, 1e-3f);
}

TEST_F(ThirdPersonTest, JumpLeavesTheGroundAndLandsAgain) {
  input.controls().press("Jump");
  float top = 0;
  for (int i = 0; i < 90; ++i) {
    frames(1);
    if (i == 1) input.controls().release("Jump");
    top = std::max(top, player->transform().position().y);
  }
  EXPECT_NEAR(top, move->jumpHeight, 0.15f);
  EXPECT_NEAR(player->transform().position().y, 0.0f, 0.02f);
  EXPECT_TRUE(player->get_component<eng::CharacterController>()->is_grounded());
}

}  // namespace

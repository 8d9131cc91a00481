// The camera behaviours.
#include "tests/player/player_fixture.hpp"

#include "engine/render/camera.hpp"
#include "game/player/cameras.hpp"

namespace {

class Cameras : public test::PlayerFixture {
 protected:
  // The tag is what marks this as the main camera for the behaviours under test, which are given
  // no camera of their own.
  eng::Camera* main_camera(const eng::Vec3& at = eng::Vec3(0.0f)) {
    eng::GameObject* o = make("Main Camera");
    o->set_tag("MainCamera");
    o->transform().set_position(at);
    return o->add_component<eng::Camera>();
  }
  // The direction an object faces, compared with where it should look.
  static float off_by(const eng::Transform& t, const eng::Vec3& point) {
    // Angle between the object's forward axis and the line from it to `point`; 0 means it looks
    // straight at the point.
    return eng::math::angle(t.forward(), point - t.position());
  }
};

TEST_F(Cameras, FollowCameraClosesATenthOfTheGapEachStepAndKeepsItsHeight) {
  eng::GameObject* target = make("Target");
  eng::GameObject* cam = make("Follow");
  cam->transform().set_position(eng::Vec3(0, 5, 0));
  auto* follow = cam->add_component<game::CameraFollow>();
  follow->target = &target->transform();
  follow->ZOffset = -10.0f;
  target->transform().set_position(eng::Vec3(10, 0, 10));
  world.step(0.02f);  // one physics step
  // The goal is x 10 and z 10 + (-10) = 0. One step covers a tenth of the gap: x goes from 0 to 1,
  // z has no gap, and y stays at the camera's own 5.
  EXPECT_TRUE(near(cam->transform().position(), eng::Vec3(1.0f, 5.0f, 0.0f)));
  // A rising target: the camera stays at its own height.
  for (int i = 0; i < 200; ++i) {
    // The target climbs to 99.5 over the loop while its x and z stay put, so any leak of its
    // height into the camera would show. The x gap shrinks by a factor of 0.9 each step and is
    // negligible after 200.
    target->transform().set_position(eng::Vec3(10, 0.5f * static_cast<float>(i), 10));
    world.step(0.02f);
  }
  EXPECT_EQ(cam->transform().position().y, 5.0f);
  EXPECT_NEAR(cam->transform().position().x, 10.0f, 1e-3f);
  EXPECT_NEAR(cam->transform().position().z, 0.0f, 1e-3f);
}

TEST_F(Cameras, LagCameraArrivesAfterAJumpWithoutOvershootAndLooksAtItsTarget) {
  eng::GameObject* point = make("Attach");
  eng::GameObject* look = make("Look");
  look->transform().set_position(eng::Vec3(0, 0, 50));
  eng::GameObject* cam = make("Lag");
  auto* lag = cam->add_component<game::CameraLag>();
  lag->attach = &point->transform();
  lag->target = &look->transform();
  // Lets the camera settle at the attach point first, so the jump below is the only movement
  // measured.
  frames(1);
  EXPECT_TRUE(near(cam->transform().position(), eng::Vec3(0.0f)));
  point->transform().set_position(eng::Vec3(10, 0, 0));
  float last = 0.0f;
  bool arrived = false;
  double arrived_at = 0.0;
  const double from = now();
  while (now() - from < 10.0) {
    frames(1);
    const float x = cam->transform().position().x;
    // Compared with the previous frame, so even a small swing back at the end of the approach
    // fails.
    ASSERT_GE(x, last) << "never moves back";
    ASSERT_LE(x, 10.0f) << "never overshoots";
    last = x;
    if (!arrived && x > 9.99f) {
      arrived = true;
      arrived_at = now() - from;
    }
    // The aim must hold on every frame of the move, not just on arrival.
    EXPECT_LT(off_by(cam->transform(), look->transform().position()), 0.05f);
  }
  EXPECT_TRUE(arrived);
  EXPECT_GT(arrived_at, 2.0) << "gradually, over a few smoothing times";
  EXPECT_LT(arrived_at, 10.0);
  // A wall between the target and the trailing point: the camera stops in
  // front of it, still looking at the target, while `pos` keeps trailing.
  point->transform().set_position(eng::Vec3(0, 0, 60));
  // Long enough for the trailing position to settle at z 60 before the wall goes in, so the wall
  // alone explains the camera's new place.
  frames(900);
  eng::GameObject* wall = make("Wall");
  wall->transform().set_position(eng::Vec3(0, 0, 56));
  // Centred on z 56 and 0.5 thick, the wall spans 55.75 to 56.25. It stands between the target at
  // 50 and the trailing point at 60, so the camera has to end up between 50 and 55.75.
  wall->add_component<eng::BoxCollider>()->size = eng::Vec3(10, 10, 0.5f);
  frames(2);
  EXPECT_NEAR(lag->pos.z, 60.0f, 0.05f);
  EXPECT_LT(cam->transform().position().z, 55.75f);
  EXPECT_GT(cam->transform().position().z, 50.0f);
  EXPECT_LT(off_by(cam->transform(), look->transform().position()), 0.05f);
  world.destroy(wall);
  frames(120);
  // With the wall gone the camera returns to the trailing point, which never stopped at the wall.
  EXPECT_NEAR(cam->transform().position().z, 60.0f, 0.05f);
  // Without `attach` it does nothing.
  lag->attach = nullptr;
  // Moved away by hand: a camera still being driven would leave this spot within the two frames.
  cam->transform().set_position(eng::Vec3(3, 3, 3));
  frames(2);
  EXPECT_TRUE(near(cam->transform().position(), eng::Vec3(3, 3, 3)));
  EXPECT_EQ(world.errors_reported(), 0u);
}

TEST_F(Cameras, ZoomStopsAtTenInwardsAndGrowsWithoutBoundOutwards) {
  eng::Camera* camera = main_camera(eng::Vec3(0, 2, -5));
  eng::GameObject* pivot = make("CameraP");
  auto* view = make("View")->add_component<game::test_mera_ch>();
  // In its first frame the view finds the pivot by the name `CameraP` and stores the camera's zoom
  // and position as the defaults that the reset returns to.
  frames(1);
  ASSERT_EQ(view->cameraParent.get(), pivot);
  EXPECT_EQ(view->defaultZoom, 60.0f);
  EXPECT_TRUE(near(view->defaultPosition, eng::Vec3(0, 2, -5)));
  // From 60 at 2 degrees a notch, the limit of 10 is reached after 25 notches; the other 15 push
  // against it.
  for (int i = 0; i < 40; ++i) {
    live->scroll(0.0f, -1.0f);  // each notch in is 0.1 on the wheel axis: 2 degrees
    frames(1);
    ASSERT_GE(camera->fieldOfView, 10.0f);
  }
  EXPECT_EQ(camera->fieldOfView, 10.0f);
  for (int i = 0; i < 600; ++i) {
    live->scroll(0.0f, 1.0f);
    frames(1);
  }
  // 600 notches of 2 degrees on top of 10 give 1210.
  EXPECT_NEAR(camera->fieldOfView, 10.0f + 600 * 2.0f, 1e-2f) << "no upper limit";

  // A right-button drag turns the pivot about its up axis only; the middle button puts everything back.
  live->pointer_move(100, 100);
  // Takes up the jump to the starting point before the button goes down, so only the drag itself
  // turns the pivot.
  frames(1);
  live->pointer_down(1, 100, 100);
  frames(1);
  live->pointer_move(110, 140);  // 10 px right: Mouse X 1; 40 px up: ignored
  frames(1);
  // Ten pixels are 1 on the Mouse X axis, and that turns the pivot by 10 degrees.
  EXPECT_NEAR(pivot->transform().euler_angles().y, 10.0f, 1e-3f);
  EXPECT_NEAR(pivot->transform().euler_angles().x, 0.0f, 1e-3f);
  live->pointer_up(1, 110, 140);
  // Displaced on purpose, so that the reset has a position to restore as well as a zoom and a
  // rotation.
  camera->transform().set_position(eng::Vec3(7, 7, 7));
  live->pointer_down(2, 110, 140);
  frames(1);
  EXPECT_EQ(camera->fieldOfView, 60.0f);
  EXPECT_TRUE(near(camera->transform().position(), eng::Vec3(0, 2, -5)));
  EXPECT_NEAR(eng::math::angle(pivot->transform().rotation(), eng::math::kIdentity), 0.0f, 1e-3f);
}

TEST_F(Cameras, ZoomStillWorksWithoutThePivot) {
  eng::Camera* camera = main_camera();
  make("View")->add_component<game::test_mera_ch>();
  frames(1);
  // The missing pivot is reported once.
  EXPECT_EQ(log.count_containing("CameraP"), 1u);
  live->pointer_down(1, 100, 100);
  frames(1);
  live->pointer_move(150, 100);
  live->scroll(0.0f, 2.0f);
  frames(5);
  // Two notches outwards add 4 to the default 60. The drag made in the same frame has no pivot to
  // turn and must not stop the zoom or raise errors.
  EXPECT_EQ(camera->fieldOfView, 64.0f);
  EXPECT_EQ(world.errors_reported(), 0u);
}

TEST_F(Cameras, BillboardFacesTheCameraEveryFrameOrOnlyOnce) {
  eng::Camera* camera = main_camera(eng::Vec3(0, 0, -10));
  eng::GameObject* every = make("Every");
  every->add_component<game::LookAtCamera>();
  eng::GameObject* once = make("Once");
  once->transform().set_position(eng::Vec3(5, 0, 0));
  auto* once_b = once->add_component<game::LookAtCamera>();
  // Set before the first frame, when the single look takes place.
  once_b->lookOnlyOnAwake = true;
  frames(1);
  EXPECT_EQ(once_b->lookAtCamera.get(), camera) << "the main camera when unset";
  const eng::Quat first = once->transform().rotation();
  EXPECT_LT(off_by(once->transform(), camera->transform().position()), 0.05f);
  // Moving the camera separates the two modes: the first object must turn to the new place, the
  // second must keep the rotation saved above.
  camera->transform().set_position(eng::Vec3(20, 5, 10));
  frames(1);
  EXPECT_LT(off_by(every->transform(), camera->transform().position()), 0.05f);
  EXPECT_NEAR(eng::math::angle(once->transform().rotation(), first), 0.0f, 1e-3f) << "keeps its first orientation";
}

TEST_F(Cameras, SpinnersCirclersAndLookers) {
  // camerarotation: speed degrees a second about its own up axis.
  auto* spin = make("Spin")->add_component<game::camerarotation>();
  spin->speed = 90.0f;
  // rotatecamera: circles its target while facing it.
  eng::GameObject* centre = make("Centre");
  eng::GameObject* circler = make("Circler");
  circler->transform().set_position(eng::Vec3(0, 0, -5));
  circler->add_component<game::rotatecamera>()->target = &centre->transform();
  // LookAtPlayer: faces the world point at the target's local coordinates.
  eng::GameObject* parent = make("Parent");
  parent->transform().set_position(eng::Vec3(100, 0, 0));
  eng::GameObject* child = make("Child", parent);
  // In the world this child is at (100, 0, 10), but its local position is (0, 0, 10). From the
  // looker at (10, 0, 0) these lie in clearly different directions, so the last check can tell
  // which one is used.
  child->transform().set_local_position(eng::Vec3(0, 0, 10));
  eng::GameObject* looker = make("Looker");
  looker->transform().set_position(eng::Vec3(10, 0, 0));
  looker->add_component<game::LookAtPlayer>()->target = &child->transform();
  // RotateWithMouse: about the world up axis by Mouse X x turnSpeed.
  eng::GameObject* turner = make("Turner");
  // Tilted by 30 degrees, so that a turn about its own up axis would differ from one about the
  // world's.
  turner->transform().set_euler_angles(eng::Vec3(30, 0, 0));
  turner->add_component<game::RotateWithMouse>();

  frames(1);
  live->pointer_move(0, 0);
  frames(1);
  // The yaw is read after the pointer has settled, so the difference below comes from the 20-pixel
  // move alone. The pointer then rests for the remaining second and adds nothing.
  const float yaw0 = turner->transform().euler_angles().y;
  live->pointer_move(20, 0);  // Mouse X 2: 6 degrees
  world.step_seconds(1.0f);
  EXPECT_NEAR(eng::math::delta_angle(yaw0, turner->transform().euler_angles().y), 6.0f, 1e-2f);
  EXPECT_NEAR(turner->transform().euler_angles().x, 30.0f, 1e-2f) << "about the world axis";
  // The expected yaw is the speed times the world's time, wrapped at 360 because Euler angles come
  // back within one turn.
  EXPECT_NEAR(spin->transform().euler_angles().y, std::fmod(90.0f * static_cast<float>(now()), 360.0f), 0.5f);
  EXPECT_LT(off_by(circler->transform(), eng::Vec3(0.0f)), 1.0f);
  EXPECT_NEAR(glm::length(circler->transform().position()), 5.0f, 0.2f) << "it circles at about its distance";
  // It started at x 0, so a clearly positive x shows both that it moved and which way round it
  // goes.
  EXPECT_GT(circler->transform().position().x, 0.5f);
  EXPECT_LT(off_by(looker->transform(), eng::Vec3(0, 0, 10)), 0.05f) << "the local position, read as a world point";
}

TEST_F(Cameras, LookatRemovesItsObjectAfterItsTime) {
  eng::GameObject* o = make("Shot");
  auto* l = o->add_component<game::Lookat>();
  l->destroytime = 2;
  // The reference turns false once the object is destroyed, whereas a plain pointer would be left
  // dangling. Checks at 1.9 s and 2.1 s bracket the two seconds.
  eng::Ref<eng::GameObject> ref = o;
  world.step_seconds(1.9f);
  EXPECT_TRUE(ref);
  world.step_seconds(0.2f);
  EXPECT_FALSE(ref);
}

}  // namespace

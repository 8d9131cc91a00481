/*
 * Checks which camera counts as the main or current one, and how world points, screen pixels and
 * pick rays map onto each other. The fixture sets an 800 by 600 screen through the RenderSettings
 * service, so the centre is (400, 300) and the aspect is 4:3; the expected numbers follow from
 * that. Cameras come from one helper and start with default settings, which a test changes before
 * it projects anything. One test uses a world without the service to see the fallback size.
 */
#include "engine/render/camera.hpp"
#include "engine/render/render.hpp"
#include "tests/support/fixture.hpp"

namespace {

class CameraTest : public test::WorldFixture {
 protected:
  CameraTest() {
    eng::register_render_classes();
    world.add_service<eng::RenderSettings>().set_screen_size(800, 600);
  }
  // The tag goes on the object, not on the camera component, and is set before the camera is
  // added.
  eng::Camera* camera(const std::string& name, bool main_tag = false) {
    auto* o = make(name);
    if (main_tag) o->set_tag("MainCamera");
    return o->add_component<eng::Camera>();
  }
};

TEST_F(CameraTest, MainCameraIsTheActiveEnabledOneTaggedMainCamera) {
  auto* player = camera("PlayerCamera", true);
  auto* vehicle = camera("VehiclesCamera", true);
  auto* event = camera("EventCamera");
  event->depth = 5;
  vehicle->game_object().set_active(false);
  EXPECT_EQ(eng::Camera::main(world), player);
  // The rigs show one camera at a time by activation.
  player->game_object().set_active(false);
  vehicle->game_object().set_active(true);
  EXPECT_EQ(eng::Camera::main(world), vehicle);
  // This switches off the component while its object stays active; the lines above did it by
  // deactivating the object. Either way the camera stops being main.
  vehicle->set_enabled(false);
  EXPECT_EQ(eng::Camera::main(world), nullptr);
  // The untagged camera is the only one still active and enabled, so current() does not depend on
  // the tag.
  EXPECT_EQ(eng::Camera::current(world), event);
}

TEST_F(CameraTest, ScreenCentreRayGoesAlongForward) {
  auto* cam = camera("cam");
  cam->transform().set_position({1, 2, 3});
  cam->transform().set_euler_angles({0, 90, 0});  // looking along +x
  const eng::Ray r = cam->screen_point_to_ray(eng::Vec2(400, 300));
  EXPECT_NEAR(r.direction.x, 1.0f, 1e-5f);
  EXPECT_NEAR(r.direction.y, 0.0f, 1e-5f);
  EXPECT_NEAR(r.origin.x, 1.0f + cam->nearClipPlane, 1e-4f) << "the ray starts on the near plane";
}

TEST_F(CameraTest, ScreenEdgesSpanTheFieldOfView) {
  auto* cam = camera("cam");
  // The angle is vertical: 90 degrees gives 45 up from the centre. Half the width is 800/600 times
  // half the height, so the right edge lies at atan(1.333), about 53.1 degrees.
  cam->fieldOfView = 90.0f;
  // Top centre: 45 degrees up. Right centre: atan(aspect) sideways.
  const eng::Ray top = cam->screen_point_to_ray(eng::Vec2(400, 600));
  EXPECT_NEAR(eng::math::angle(top.direction, eng::math::kForward), 45.0f, 1e-3f);
  EXPECT_GT(top.direction.y, 0.0f) << "y is up on the screen";
  const eng::Ray right = cam->screen_point_to_ray(eng::Vec2(800, 300));
  EXPECT_NEAR(std::atan2(right.direction.x, right.direction.z) * eng::math::kRad2Deg,
              std::atan(800.0f / 600.0f) * eng::math::kRad2Deg, 1e-3f);
}

TEST_F(CameraTest, WorldToScreenAndBackAgree) {
  auto* cam = camera("cam");
  cam->transform().set_position({0, 5, -10});
  cam->transform().look_at(eng::Vec3(0, 0, 0));
  const eng::Vec3 points[] = {{0, 0, 0}, {2, 1, 3}, {-4, 0.5f, 8}};
  for (const eng::Vec3& p : points) {
    // x and y are pixels and z tells the depth, which the way back needs to pick one point along
    // the ray.
    const eng::Vec3 s = cam->world_to_screen_point(p);
    EXPECT_GT(s.z, 0.0f);
    const eng::Vec3 back = cam->screen_to_world_point(s);
    EXPECT_NEAR(eng::math::distance(back, p), 0.0f, 1e-3f);
    // The pick ray through the projected point passes through the point.
    const eng::Ray r = cam->screen_point_to_ray(s);
    const eng::Vec3 to = p - r.origin;
    // The cross product is zero when the two vectors are parallel, that is when the point lies on
    // the ray's line.
    EXPECT_NEAR(eng::math::length(eng::math::cross(to, r.direction)), 0.0f, 1e-3f);
  }
  const eng::Vec3 centre = cam->world_to_screen_point({0, 0, 0});
  EXPECT_NEAR(centre.x, 400.0f, 1e-2f);
  EXPECT_NEAR(centre.y, 300.0f, 1e-2f);
  // The camera stands at z = -10 and looks towards the origin, so a point at z = -20 gets a
  // negative depth.
  EXPECT_LT(cam->world_to_screen_point({0, 6, -20}).z, 0.0f) << "behind the camera";
}

TEST_F(CameraTest, ViewportRectAndOrthographic) {
  auto* cam = camera("cam");
  // The rect is in fractions of the screen: pixels 400 to 800 across, hence a centre at 600 and a
  // width of 400.
  cam->rect = {0.5f, 0.0f, 0.5f, 1.0f};  // right half of the screen
  EXPECT_NEAR(cam->world_to_screen_point({0, 0, 5}).x, 600.0f, 1e-2f);
  EXPECT_EQ(cam->pixel_width(), 400);
  cam->rect = {};
  cam->orthographic = true;
  // The size is half the view's height, so the top edge starts 2 units up. Orthographic rays stay
  // parallel to forward.
  cam->orthographicSize = 2.0f;
  const eng::Ray r = cam->screen_point_to_ray(eng::Vec2(400, 600));
  EXPECT_NEAR(r.origin.y, 2.0f, 1e-5f);
  EXPECT_NEAR(r.direction.z, 1.0f, 1e-6f);
}

TEST_F(CameraTest, WithoutRenderSettingsTheScreenIsTheDefault) {
  eng::World bare;
  auto* cam = bare.create_object("c")->add_component<eng::Camera>();
  EXPECT_EQ(cam->screen_size(), eng::Vec2(1280, 720));
}

TEST_F(CameraTest, RegisteredWithTheFieldsScenesUse) {
  const eng::ClassInfo* info = eng::Registry::global().find("Camera");
  ASSERT_NE(info, nullptr);
  for (const char* f : {"fieldOfView", "nearClipPlane", "farClipPlane", "backgroundColor", "depth", "rect"})
    EXPECT_NE(info->field(f), nullptr) << f;
}

}  // namespace

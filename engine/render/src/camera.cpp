#include "engine/render/camera.hpp"

#include "engine/render/render.hpp"

#include <cmath>

namespace eng {

std::vector<std::pair<const char*, CameraClearFlags>> describe_enum(CameraClearFlags) {
  return {{"Skybox", CameraClearFlags::Skybox},
          {"SolidColor", CameraClearFlags::SolidColor},
          {"Depth", CameraClearFlags::Depth},
          {"Nothing", CameraClearFlags::Nothing}};
}

namespace {
const Tag& main_camera_tag() {
  static const Tag tag("MainCamera");
  return tag;
}
bool usable(const GameObject& o) { return !o.destroying() && o.active_in_hierarchy(); }
}  // namespace

Camera* Camera::main(const World& world) {
  const Tag& tag = main_camera_tag();
  for (GameObject* o : world.objects()) {
    if (!usable(*o) || !o->compare_tag(tag)) continue;
    for (Component* c : o->components())
      if (auto* cam = dynamic_cast<Camera*>(c); cam && cam->enabled()) return cam;
  }
  return nullptr;
}

Camera* Camera::current(const World& world) {
  Camera* best = nullptr;
  for (GameObject* o : world.objects()) {
    if (!usable(*o)) continue;
    for (Component* c : o->components())
      if (auto* cam = dynamic_cast<Camera*>(c); cam && cam->enabled())
        if (!best || cam->depth >= best->depth) best = cam;
  }
  return best;
}

Vec2 Camera::screen_size() const {
  if (const auto* rs = world().service<RenderSettings>())
    return {static_cast<float>(rs->screen_width()), static_cast<float>(rs->screen_height())};
  return {static_cast<float>(kDefaultScreenWidth), static_cast<float>(kDefaultScreenHeight)};
}

int Camera::pixel_width() const { return static_cast<int>(std::lround(screen_size().x * rect.width)); }
int Camera::pixel_height() const { return static_cast<int>(std::lround(screen_size().y * rect.height)); }

float Camera::aspect() const {
  Vec2 s = screen_size();
  float w = s.x * rect.width, h = s.y * rect.height;
  return h > 0.0f ? w / h : 1.0f;
}

Vec3 Camera::screen_to_viewport_point(const Vec3& p) const {
  Vec2 s = screen_size();
  float w = s.x * rect.width, h = s.y * rect.height;
  float x0 = s.x * rect.x, y0 = s.y * rect.y;
  return {w > 0.0f ? (p.x - x0) / w : 0.0f, h > 0.0f ? (p.y - y0) / h : 0.0f, p.z};
}

Vec3 Camera::viewport_to_screen_point(const Vec3& v) const {
  Vec2 s = screen_size();
  return {s.x * rect.x + v.x * s.x * rect.width, s.y * rect.y + v.y * s.y * rect.height, v.z};
}

Ray Camera::viewport_point_to_ray(const Vec3& v) const {
  const Transform& t = transform();
  const Quat rot = t.rotation();
  const float nx = v.x * 2.0f - 1.0f, ny = v.y * 2.0f - 1.0f;
  Ray ray;
  if (orthographic) {
    Vec3 local{nx * orthographicSize * aspect(), ny * orthographicSize, nearClipPlane};
    ray.origin = t.position() + rot * local;
    ray.direction = rot * math::kForward;
    return ray;
  }
  const float tan_half = std::tan(fieldOfView * 0.5f * math::kDeg2Rad);
  Vec3 local{nx * tan_half * aspect(), ny * tan_half, 1.0f};  // on the plane z = 1
  ray.direction = math::normalized(rot * local);
  ray.origin = t.position() + rot * (local * nearClipPlane);
  return ray;
}

Ray Camera::screen_point_to_ray(const Vec3& p) const { return viewport_point_to_ray(screen_to_viewport_point(p)); }

Vec3 Camera::world_to_viewport_point(const Vec3& world_point) const {
  const Transform& t = transform();
  const Vec3 local = glm::inverse(t.rotation()) * (world_point - t.position());
  if (orthographic) {
    const float half_h = orthographicSize, half_w = orthographicSize * aspect();
    return {(local.x / half_w + 1.0f) * 0.5f, (local.y / half_h + 1.0f) * 0.5f, local.z};
  }
  const float tan_half = std::tan(fieldOfView * 0.5f * math::kDeg2Rad);
  // Points behind the camera project mirrored, as the engine convention has it;
  // callers check z.
  const float z = std::fabs(local.z) > 1e-6f ? local.z : 1e-6f;
  const float nx = local.x / (z * tan_half * aspect());
  const float ny = local.y / (z * tan_half);
  return {(nx + 1.0f) * 0.5f, (ny + 1.0f) * 0.5f, local.z};
}

Vec3 Camera::world_to_screen_point(const Vec3& world_point) const {
  return viewport_to_screen_point(world_to_viewport_point(world_point));
}

Vec3 Camera::screen_to_world_point(const Vec3& screen_point) const {
  const Vec3 v = screen_to_viewport_point(screen_point);
  const Transform& t = transform();
  const float nx = v.x * 2.0f - 1.0f, ny = v.y * 2.0f - 1.0f;
  Vec3 local;
  if (orthographic) {
    local = {nx * orthographicSize * aspect(), ny * orthographicSize, v.z};
  } else {
    const float tan_half = std::tan(fieldOfView * 0.5f * math::kDeg2Rad);
    local = {nx * tan_half * aspect() * v.z, ny * tan_half * v.z, v.z};
  }
  return t.position() + t.rotation() * local;
}

Mat4 Camera::projection_matrix() const {
  if (orthographic) {
    const float h = orthographicSize, w = orthographicSize * aspect();
    return glm::ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
  }
  return glm::perspective(fieldOfView * math::kDeg2Rad, aspect(), nearClipPlane, farClipPlane);
}

Mat4 Camera::world_to_camera_matrix() const {
  // Camera space looks down -z (the graphics convention): flip z of the local frame.
  const Transform& t = transform();
  Mat4 view = glm::mat4_cast(glm::inverse(t.rotation()));
  view = view * glm::translate(Mat4(1.0f), -t.position());
  Mat4 flip(1.0f);
  flip[2][2] = -1.0f;
  return flip * view;
}

void Camera::reflect(Reflector<Camera>& r) {
  r.field<&Camera::fieldOfView>("fieldOfView")
      .field<&Camera::nearClipPlane>("nearClipPlane")
      .field<&Camera::farClipPlane>("farClipPlane")
      .field<&Camera::backgroundColor>("backgroundColor")
      .field<&Camera::clearFlags>("clearFlags")
      .field<&Camera::orthographic>("orthographic")
      .field<&Camera::orthographicSize>("orthographicSize")
      .field<&Camera::depth>("depth")
      .field<&Camera::rect>("rect");
}

}  // namespace eng

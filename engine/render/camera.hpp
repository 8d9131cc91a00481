// Cameras. The main camera is the first active, enabled camera on an object
// tagged "MainCamera"; the level's camera rigs show one camera at a time by
// activation, so that is the one the player looks through.
//
// Screen space is in pixels with the origin at the bottom-left corner and y
// up (as the input module reports the pointer). The camera looks along its
// transform's forward (+z) with +y up.
#pragma once

#include "engine/core/world.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/render/ray.hpp"

namespace eng {

// Normalised viewport rectangle on the screen.
struct ViewRect {
  float x = 0.0f, y = 0.0f, width = 1.0f, height = 1.0f;
  static void reflect(RecordReflector<ViewRect>& r) {
    r.field<&ViewRect::x>("x").field<&ViewRect::y>("y").field<&ViewRect::width>("width").field<&ViewRect::height>("height");
  }
};

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };
std::vector<std::pair<const char*, CameraClearFlags>> describe_enum(CameraClearFlags);

class Camera final : public Behaviour {
 public:
  // Designer fields.
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 0.0f};
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view height in world units
  float depth = 0.0f;             // cameras draw in increasing depth
  ViewRect rect;

  // The main camera of `world`, or null.
  static Camera* main(const World& world);
  // The camera drawn last (highest depth, active and enabled), or null: the
  // view the player sees when no camera carries the main tag.
  static Camera* current(const World& world);

  // Screen size in pixels: the world's render settings, or 1280 x 720.
  Vec2 screen_size() const;
  float aspect() const;
  int pixel_width() const;
  int pixel_height() const;

  // A ray from the near plane through a screen point (pixels; z ignored).
  Ray screen_point_to_ray(const Vec3& screen_point) const;
  Ray screen_point_to_ray(const Vec2& screen_point) const { return screen_point_to_ray(Vec3(screen_point, 0.0f)); }
  // Viewport points are 0..1 over the camera's rectangle.
  Ray viewport_point_to_ray(const Vec3& viewport_point) const;
  // Pixels x, y and the distance in front of the camera as z (negative behind).
  Vec3 world_to_screen_point(const Vec3& world_point) const;
  Vec3 world_to_viewport_point(const Vec3& world_point) const;
  // The world point at a screen point and a distance z in front of the camera.
  Vec3 screen_to_world_point(const Vec3& screen_point) const;
  Vec3 viewport_to_screen_point(const Vec3& viewport_point) const;
  Vec3 screen_to_viewport_point(const Vec3& screen_point) const;

  Mat4 projection_matrix() const;
  Mat4 world_to_camera_matrix() const;

  static void reflect(Reflector<Camera>& r);
};

}  // namespace eng

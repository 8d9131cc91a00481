// The small camera behaviours: a follow camera that keeps its height, a
// lagging camera, spinning and circling cameras, a pointer-turned object, a
// drag-to-turn and scroll-to-zoom view, billboards and a timed removal.
#pragma once

#include "engine/input/input.hpp"
#include "engine/physics/view_clearance.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/render/camera.hpp"

namespace game {

// Closes a tenth of the gap to the target every physics step, on the ground
// plane only: its own height never changes.
class CameraFollow : public eng::Behaviour {
 public:
  eng::Ref<eng::Transform> target;
  float ZOffset = 0.0f;
  void fixed_update() override;
  static void reflect(eng::Reflector<CameraFollow>& r);
};

// Trails `attach` with a critically damped spring (no overshoot) after all
// updates, looking at `target` when set.
class CameraLag : public eng::Behaviour {
 public:
  eng::Ref<eng::Transform> attach;
  eng::Ref<eng::Transform> target;  // optional
  float time = 1.0f;                // smoothing time, seconds
  eng::Vec3 pos{0.0f};
  eng::Vec3 spd{0.0f};
  // The camera stops short of a wall between `target` and `pos` (`pos`
  // itself keeps trailing `attach`).
  bool avoidWalls = true;
  void start() override;
  void late_update() override;
  const eng::ViewClearance& clearance() const { return clearance_; }
  static void reflect(eng::Reflector<CameraLag>& r);

 private:
  eng::ViewClearance clearance_;
};

// Spins about its own up axis at `speed` degrees a second.
class camerarotation : public eng::Behaviour {
 public:
  float speed = 0.0f;
  void update() override;
  static void reflect(eng::Reflector<camerarotation>& r);
};

// Circles `target` while facing it (1 unit a second along its right axis).
class rotatecamera : public eng::Behaviour {
 public:
  eng::Ref<eng::Transform> target;
  void update() override;
  static void reflect(eng::Reflector<rotatecamera>& r);
};

// Turns about the world up axis with the horizontal pointer motion.
class RotateWithMouse : public eng::Behaviour {
 public:
  float turnSpeed = 3.0f;
  void start() override;
  void update() override;
  static void reflect(eng::Reflector<RotateWithMouse>& r);

 private:
  eng::AxisId mouse_x_;
};

// A view turned by dragging with the secondary pointer button (about the
// pivot "CameraP"), zoomed by the scroll wheel (the field of view never
// drops below 10) and put back with the middle button.
class test_mera_ch : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> cameraParent;  // the object named "CameraP"
  eng::Vec3 defaultPosition{0.0f};
  eng::Quat defaultRotation{1.0f, 0.0f, 0.0f, 0.0f};
  float defaultZoom = 0.0f;
  void start() override;
  void update() override;
  static void reflect(eng::Reflector<test_mera_ch>& r);

 private:
  eng::Camera& main_camera();
  eng::Ref<eng::Camera> main_;
  eng::AxisId mouse_x_, mouse_y_, scroll_;
};

// A billboard facing a camera (the main camera when none is set), every
// frame or only once when it starts.
class LookAtCamera : public eng::Behaviour {
 public:
  eng::Ref<eng::Camera> lookAtCamera;
  bool lookOnlyOnAwake = false;
  void start() override;
  void update() override;
  static void reflect(eng::Reflector<LookAtCamera>& r);
};

// Faces the world point at `target`'s local coordinates.
class LookAtPlayer : public eng::Behaviour {
 public:
  eng::Ref<eng::Transform> target;
  void update() override;
  static void reflect(eng::Reflector<LookAtPlayer>& r);
};

// Removes its object `destroytime` seconds after it starts.
class Lookat : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> head;  // not read
  int destroytime = 0;
  void start() override;
  static void reflect(eng::Reflector<Lookat>& r);
};

}  // namespace game

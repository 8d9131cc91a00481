/*
 * Moves and turns cameras and camera-facing objects through small behaviours that share no state
 * with one another. The engine callback each one overrides sets its timing: following runs in the
 * physics step, lagging runs after the frame's updates, and the others act in update or start.
 * Values needed across frames, such as axis ids, the default view and the lagging position, are
 * prepared in start, so start has to run before the per-frame callbacks.
 */
#include "game/player/cameras.hpp"

#include "engine/core/log.hpp"
#include "game/player/player_common.hpp"

#include <stdexcept>

namespace game {

using player_detail::input_of;

// --- CameraFollow ----------------------------------------------------------------------

void CameraFollow::fixed_update() {
  const eng::Vec3 at = target->position();
  const eng::Vec3 here = transform().position();
  // Taking y from the camera itself makes the blend leave the height alone. The factor is not
  // scaled by time, so the speed depends on the step rate: a gap of 10 shrinks to 9, then 8.1.
  const eng::Vec3 desired(at.x, here.y, at.z + ZOffset);
  transform().set_position(eng::math::lerp(here, desired, 0.1f));
}

void CameraFollow::reflect(eng::Reflector<CameraFollow>& r) {
  r.field<&CameraFollow::target>("target").field<&CameraFollow::ZOffset>("ZOffset");
}

// --- CameraLag ----------------------------------------------------------------------------

void CameraLag::start() {
  // Starting at the attach point keeps the camera from sweeping in from the stored pos on the
  // first frames.
  if (eng::Transform* a = attach.get()) pos = a->position();
}

void CameraLag::late_update() {
  eng::Transform* a = attach.get();
  if (!a) return;
  // spd carries the spring's velocity from one frame to the next, so it must not be reset between
  // calls.
  pos = eng::math::smooth_damp(pos, a->position(), spd, time, delta_time());
  eng::Transform* t = target.get();
  eng::Vec3 at = pos;
  // The wall-adjusted point goes into a separate variable; writing it back to pos would feed the
  // shortened distance into the spring. This step is given unscaled time, unlike the trailing
  // above.
  if (t && avoidWalls) at = clearance_.place(world().service<eng::PhysicsWorld>(), t->position(), pos, t, world().time().unscaled_delta_time);
  transform().set_position(at);
  // Aims from the adjusted point rather than from pos, so the target stays centred when a wall
  // moves the camera.
  if (t) transform().set_rotation(eng::math::look_rotation(t->position() - at, eng::math::kUp));
}

void CameraLag::reflect(eng::Reflector<CameraLag>& r) {
  r.field<&CameraLag::attach>("attach")
      .field<&CameraLag::target>("target")
      .field<&CameraLag::time>("time")
      .field<&CameraLag::pos>("pos")
      .field<&CameraLag::spd>("spd")
      .field<&CameraLag::avoidWalls>("avoidWalls");
}

// --- Spinning and circling -------------------------------------------------------------------

void camerarotation::update() { transform().rotate(eng::math::kUp, speed * delta_time(), eng::Space::Self); }

void camerarotation::reflect(eng::Reflector<camerarotation>& r) { r.field<&camerarotation::speed>("speed"); }

void rotatecamera::update() {
  // Facing the target first makes the right axis a tangent of the circle, so the sideways step
  // leads round it. At a distance of 5 a full turn takes about 31 seconds.
  transform().look_at(*target);
  transform().translate(eng::math::kRight * delta_time(), eng::Space::Self);
}

void rotatecamera::reflect(eng::Reflector<rotatecamera>& r) { r.field<&rotatecamera::target>("target"); }

void RotateWithMouse::start() { mouse_x_ = input_of(*this).axis_id("Mouse X"); }

void RotateWithMouse::update() {
  // The axis reading is used without delta time: a reading of 2 at the default turnSpeed of 3
  // turns the object 6 degrees.
  transform().rotate(eng::math::kUp, input_of(*this).axis(mouse_x_) * turnSpeed, eng::Space::World);
}

void RotateWithMouse::reflect(eng::Reflector<RotateWithMouse>& r) {
  r.field<&RotateWithMouse::turnSpeed>("turnSpeed");
}

// --- test_mera_ch -------------------------------------------------------------------------------

eng::Camera& test_mera_ch::main_camera() {
  // The lookup is repeated only while the cached reference is empty. Throwing when it finds
  // nothing means callers always get a real camera and need no check.
  if (!main_) main_ = eng::Camera::main(world());
  if (!main_) throw std::runtime_error("the scene has no main camera");
  return *main_;
}

void test_mera_ch::start() {
  eng::Input& input = input_of(*this);
  mouse_x_ = input.axis_id("Mouse X");
  mouse_y_ = input.axis_id("Mouse Y");
  scroll_ = input.axis_id("Mouse ScrollWheel");
  // Replaces whatever pivot was set through reflection, even when the search finds nothing.
  cameraParent = world().find("CameraP");
  // Without the pivot the view cannot turn; zooming and the reset of the
  // camera's position and zoom still work.
  if (cameraParent) defaultRotation = cameraParent->transform().rotation();
  else eng::Log::warning("test_mera_ch on '{}': no object named \"CameraP\"; the view does not turn", game_object().path());
  eng::Camera& camera = main_camera();
  // Captured before update can zoom, so the middle button returns to the view the scene started
  // with; stored defaults are overwritten.
  defaultPosition = camera.transform().position();
  defaultZoom = camera.fieldOfView;
}

void test_mera_ch::update() {
  const eng::Input& input = input_of(*this);
  eng::GameObject* pivot = cameraParent.get();
  // The vertical reading is multiplied by zero, so dragging turns the pivot only about its own y
  // axis, 10 degrees per unit of horizontal reading.
  if (input.pointer_button(1) && pivot)
    pivot->transform().rotate(eng::Vec3(input.axis_raw(mouse_y_) * 0.0f, input.axis_raw(mouse_x_) * 10.0f, 0.0f),
                              eng::Space::Self);
  eng::Camera& camera = main_camera();
  camera.fieldOfView += input.axis(scroll_) * 20.0f;
  // From a field of view of 11, a scroll reading of -0.1 gives 9, which is raised to 10 here.
  if (camera.fieldOfView < 10.0f) camera.fieldOfView = 10.0f;
  // Comes after turning and zooming, so the reset wins when they happen in the same frame.
  if (input.pointer_button(2)) {
    camera.transform().set_position(defaultPosition);
    if (pivot) pivot->transform().set_rotation(defaultRotation);
    camera.fieldOfView = defaultZoom;
  }
}

void test_mera_ch::reflect(eng::Reflector<test_mera_ch>& r) {
  r.field<&test_mera_ch::cameraParent>("cameraParent")
      .field<&test_mera_ch::defaultPosition>("defaultPosition")
      .field<&test_mera_ch::defaultRotation>("defaultRotation")
      .field<&test_mera_ch::defaultZoom>("defaultZoom");
}

// --- Billboards and removal ----------------------------------------------------------------------

void LookAtCamera::start() {
  // A camera that is already set is kept; the main camera is only the fallback.
  if (!lookAtCamera) lookAtCamera = eng::Camera::main(world());
  if (lookOnlyOnAwake) transform().look_at(lookAtCamera->transform());
}

void LookAtCamera::update() {
  if (!lookOnlyOnAwake) transform().look_at(lookAtCamera->transform());
}

void LookAtCamera::reflect(eng::Reflector<LookAtCamera>& r) {
  r.field<&LookAtCamera::lookAtCamera>("lookAtCamera").field<&LookAtCamera::lookOnlyOnAwake>("lookOnlyOnAwake");
}

void LookAtPlayer::update() { transform().look_at(target->local_position()); }

void LookAtPlayer::reflect(eng::Reflector<LookAtPlayer>& r) { r.field<&LookAtPlayer::target>("target"); }

// The delay is read once here, so changing destroytime afterwards does not move the removal.
void Lookat::start() { world().destroy(&game_object(), static_cast<float>(destroytime)); }

void Lookat::reflect(eng::Reflector<Lookat>& r) { r.field<&Lookat::head>("head").field<&Lookat::destroytime>("destroytime"); }

}  // namespace game

/*
 * Walks a character from stick and button input and keeps an orbiting camera behind it. Both
 * behaviours resolve their input ids and partners once in start(). After that, update() turns the
 * stick into a camera-relative move, adds gravity or a jump, moves the controller, turns the
 * figure and feeds the animator, while late_update() adds input to the yaw and has follow() place
 * the camera. They are coupled through transforms: the move reads the camera's direction, and the
 * camera reads its target's position.
 */
#include "engine/platform/third_person.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

void ThirdPersonBehaviourManager::reflect(Reflector<ThirdPersonBehaviourManager>&) {}

// --- Move ------------------------------------------------------------------------

void ThirdPersonMove::start() {
  cc_ = get_component<CharacterController>();
  manager_ = get_component<ThirdPersonBehaviourManager>();
  if (!cc_) Log::warning("ThirdPersonMove on '{}' has no CharacterController; it will not move", game_object().path());
  input_ = world().service<Input>();
  if (input_) {
    TouchControls& c = input_->controls();
    horizontal_ = c.id("Horizontal");
    vertical_ = c.id("Vertical");
    sprint_ = c.id("Sprint");
    jump_ = c.id("Jump");
  }
  animator_ = get_component<Animator>();
  // Id 0 marks a parameter as not fed; update() tests for it before each set.
  forward_id_ = animatorForward.empty() ? 0 : Animator::parameter_id(animatorForward);
  side_id_ = animatorSide.empty() ? 0 : Animator::parameter_id(animatorSide);
  run_id_ = animatorRun.empty() ? 0 : Animator::parameter_id(animatorRun);
  if (!cameraTransform)
    if (auto* cam = world().find_object_of_type<ThirdPersonOrbitCamera>()) cameraTransform = &cam->transform();
}

void ThirdPersonMove::update() {
  // Cleared before the early returns, so current_speed() reads 0 while control is off.
  speed_ = 0.0f;
  // A missing manager does not block the move, only a disabled one does. The fall speed is kept,
  // so a character halted in mid-air resumes falling at its old rate.
  if (!cc_ || (manager_ && !manager_->is_active_and_enabled())) return;
  const float dt = delta_time();
  if (dt <= 0.0f) return;
  float h = 0.0f, v = 0.0f;
  bool sprint = false, jump = false;
  if (input_) {
    const TouchControls& c = input_->controls();
    h = c.axis(horizontal_);
    v = c.axis(vertical_);
    sprint = c.button(sprint_);
    jump = c.button_down(jump_);
  }
  // Relative to the view, flattened onto the ground.
  Vec3 forward = cameraTransform ? cameraTransform->forward() : math::kForward;
  forward.y = 0.0f;
  // A view straight up or down has no ground direction left after flattening, hence the fallback
  // below.
  forward = math::normalized(forward);
  if (forward == Vec3(0.0f)) forward = math::kForward;
  const Vec3 right = math::cross(math::kUp, forward);
  Vec3 dir = right * h + forward * v;
  // Caps diagonals: h = v = 1 has length 1.41 and counts as 1.
  const float amount = std::min(1.0f, math::length(dir));
  dir = math::normalized(dir);

  // Deflection picks a gait and does not scale the speed. With the defaults 0.3 walks at 0.5 * 4 =
  // 2 m/s and 0.6 runs at 4 m/s; sprint applies at any deflection above the dead zone.
  float unit = amount <= 1e-3f ? 0.0f : (sprint ? sprintSpeed : (amount >= runThreshold ? runSpeed : walkSpeed));
  const float speed = std::max(0.0f, unit) * speedScale;
  const PhysicsWorld* pw = cc_->physics();
  const float g = pw ? pw->gravity().y : -9.81f;
  if (cc_->is_grounded()) {
    fall_speed_ = -1.0f;  // keeps it pressed to the ground
    // Launch speed that just reaches jumpHeight: for 1 m at g = -9.81 it is sqrt(19.62), about
    // 4.43 m/s.
    if (jump && jumpHeight > 0.0f) fall_speed_ = std::sqrt(2.0f * -g * jumpHeight);
  }
  fall_speed_ += g * dt;
  const Vec3 horizontal = dir * speed * dt;
  cc_->move(horizontal + Vec3(0.0f, fall_speed_ * dt, 0.0f));
  speed_ = speed;
  // Standing keeps the last facing, since there is no direction to look in. At 540 degrees per
  // second a half turn takes a third of a second.
  if (speed > 0.0f) {
    Quat want = math::look_rotation(dir);
    transform().set_rotation(math::rotate_towards(transform().rotation(), want, turnSpeed * dt));
  }
  if (animator_) {
    // The stick as the figure sees it: ahead of it once it has turned its
    // way, partly aside or behind while it is still turning.
    const Vec3 own = unit > 0.0f ? transform().inverse_transform_direction(dir * amount) : Vec3(0.0f);
    // Measured after the turn above, so the values match the facing the figure has now.
    if (forward_id_) animator_->set_float(forward_id_, own.z);
    if (side_id_) animator_->set_float(side_id_, own.x);
    if (run_id_) animator_->set_bool(run_id_, unit > 0.0f && (sprint || amount >= runThreshold));
  }
}

void ThirdPersonMove::reflect(Reflector<ThirdPersonMove>& r) {
  r.field<&ThirdPersonMove::walkSpeed>("walkSpeed")
      .field<&ThirdPersonMove::runSpeed>("runSpeed")
      .field<&ThirdPersonMove::sprintSpeed>("sprintSpeed")
      .field<&ThirdPersonMove::speedScale>("speedScale")
      .field<&ThirdPersonMove::runThreshold>("runThreshold")
      .field<&ThirdPersonMove::turnSpeed>("turnSpeed")
      .field<&ThirdPersonMove::jumpHeight>("jumpHeight")
      .field<&ThirdPersonMove::cameraTransform>("cameraTransform")
      .field<&ThirdPersonMove::animatorForward>("animatorForward")
      .field<&ThirdPersonMove::animatorSide>("animatorSide")
      .field<&ThirdPersonMove::animatorRun>("animatorRun");
}

// --- Orbit camera --------------------------------------------------------------------

void ThirdPersonOrbitCamera::start() {
  input_ = world().service<Input>();
  if (input_ && !yawAxis.empty()) yaw_axis_ = input_->controls().id(yawAxis);
  else input_ = nullptr;  // no axis: the yaw stays
  if (!target)
    if (GameObject* p = world().find_with_tag("Player")) target = &p->transform();
  // Places the camera at once rather than at the first late update.
  follow();
}

void ThirdPersonOrbitCamera::late_update() {
  if (input_) yaw += input_->controls().axis(yaw_axis_) * sensitivity;
  follow();
}

void ThirdPersonOrbitCamera::follow() {
  Transform* t = target.get();
  if (!t) return;
  const Quat view = math::euler(pitch, yaw, 0.0f);
  const Vec3 focus = t->position() + Vec3(0.0f, height, 0.0f);
  // Steps back from the focus along the view. With distance 4 and pitch 15 that is about 3.86
  // behind and 1.04 above the focus.
  Vec3 at = focus - view * math::kForward * distance;
  // Unscaled time keeps the wall clearance independent of the game's time scale. Only the position
  // is adjusted; the view angles stay as set.
  if (avoidWalls) at = clearance_.place(world().service<PhysicsWorld>(), focus, at, t, world().time().unscaled_delta_time);
  transform().set_position(at);
  transform().set_rotation(view);
}

void ThirdPersonOrbitCamera::reflect(Reflector<ThirdPersonOrbitCamera>& r) {
  r.field<&ThirdPersonOrbitCamera::target>("target")
      .field<&ThirdPersonOrbitCamera::distance>("distance")
      .field<&ThirdPersonOrbitCamera::height>("height")
      .field<&ThirdPersonOrbitCamera::pitch>("pitch")
      .field<&ThirdPersonOrbitCamera::yaw>("yaw")
      .field<&ThirdPersonOrbitCamera::sensitivity>("sensitivity")
      .field<&ThirdPersonOrbitCamera::yawAxis>("yawAxis")
      .field<&ThirdPersonOrbitCamera::avoidWalls>("avoidWalls");
}

void register_third_person_classes() {
  Registry& r = Registry::global();
  r.add<ThirdPersonBehaviourManager>();
  r.add<ThirdPersonMove>();
  r.add<ThirdPersonOrbitCamera>();
}

}  // namespace eng

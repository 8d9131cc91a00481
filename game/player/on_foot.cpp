/*
 * Moves objects on foot in five independent ways, through a rigid body or a character controller.
 * Most of the movers look their controls up once by name when they wake or start, keep the ids,
 * and read the values through them later. Player and RollerBladeScript do their work once per
 * frame and CharacterSimpleMove in the physics step, while CharacterMove and Jump read input or
 * buttons in update() and leave a value for fixed_update() to act on. input_of serves them all,
 * and path_followers.cpp too.
 */
#include "game/player/on_foot.hpp"

#include "engine/core/log.hpp"
#include "game/player/player_common.hpp"

#include <algorithm>
#include <stdexcept>

namespace game {

namespace player_detail {
// Turns a missing input service into an exception, so callers can use the reference without a
// check of their own.
eng::Input& input_of(const eng::Behaviour& b) {
  eng::Input* input = b.world().service<eng::Input>();
  if (!input) throw std::runtime_error("the world has no input service");
  return *input;
}
}  // namespace player_detail

using player_detail::input_of;

namespace {
const eng::AnimParam kInputH("inputH");
const eng::AnimParam kInputV("inputV");
const eng::AnimParam kRun("run");
const eng::AnimParam kIdle("idle");  // a state
const eng::AnimParam kTurn("Turn");
const eng::AnimParam kSkateForward("SkateForward");
const eng::AnimParam kForwardVelocity("ForwardVelocity");
const eng::AnimParam kBrake("Brake");
}  // namespace

// --- Player -------------------------------------------------------------------------

void Player::start() {
  anim = get_component<eng::Animator>();
  rbody = get_component<eng::Rigidbody>();
  eng::TouchControls& tc = input_of(*this).controls();
  horizontal_ = tc.id("Horizontal");
  vertical_ = tc.id("Vertical");
}

void Player::update() {
  eng::Input& input = input_of(*this);
  if (input.key_down(eng::Key::Alpha1)) anim->play(kIdle, -1, 0.0f);
  const eng::TouchControls& tc = input.controls();
  run = input.key(eng::Key::LeftShift);
  inputH = tc.axis(horizontal_);
  inputV = tc.axis(vertical_);
  // The body goes along the world's axes (below); its figure is told the
  // stick as it faces, so a turned walker still plays the walk it makes.
  player_detail::feed_walk_blend(*anim, transform(), eng::Vec3(inputH, 0.0f, inputV), kInputH, kInputV);
  anim->set_bool(kRun, run);

  const float dt = delta_time();
  // Forward and side keep the ratio 50 to 20, so a full diagonal goes 2.5 times as far forward as
  // sideways, and running triples both to keep that direction. With the stick centred or pulled
  // back, side stays 0 and the run key changes nothing here.
  float forward = inputV * 50.0f * dt;
  float side = 0.0f;
  if (forward > 0.0f) {
    side = inputH * 20.0f * dt;
    if (run) {
      forward *= 3.0f;
      side *= 3.0f;
    }
  }
  rbody->set_velocity(eng::Vec3(side, 0.0f, forward));
}

void Player::reflect(eng::Reflector<Player>& r) {
  r.field<&Player::anim>("anim")
      .field<&Player::rbody>("rbody")
      .field<&Player::inputH>("inputH")
      .field<&Player::inputV>("inputV")
      .field<&Player::run>("run");
}

// --- CharacterMove ----------------------------------------------------------------

void CharacterMove::awake() { _characterController = get_component<eng::CharacterController>(); }

void CharacterMove::start() {
  saveposition = transform().local_position();
  eng::Log::info("({:.2f}, {:.2f}, {:.2f})", saveposition.x, saveposition.y, saveposition.z);
  jump_button_ = input_of(*this).controls().id("Jump");
}

// Chooses the sideways speed that fixed_update() applies. Left wins when both buttons are held.
// Past a limit only the outward speed is zeroed, so at x = -7.2 the left button does nothing while
// the right one still brings it back.
void CharacterMove::update() {
  speed = movementSlider->value();
  const eng::Vec3 local = transform().local_position();
  if (moveleft) {
    horizaontalmove = -speed;
    if (local.x < -7.0f) horizaontalmove = 0.0f;
  } else if (moveright) {
    horizaontalmove = speed;
    if (local.x > 7.0f) horizaontalmove = 0.0f;
  } else {
    // Closes a share of the remaining gap each frame, so the drift slows as it nears the start:
    // with t = 2 and a frame of 0.02 s it covers 4% of what is left. With t = 0 it stays where it
    // was released.
    if (!eng::math::approximately(local, saveposition))
      transform().set_local_position(local + (saveposition - local) * (t * delta_time()));
    horizaontalmove = 0.0f;
  }
}

bool CharacterMove::PlayerJumped() const { return input_of(*this).controls().button_down(jump_button_); }

void CharacterMove::fixed_update() {
  const float dt = delta_time();
  const eng::Vec3 step = transform().right() * (horizaontalmove * dt) * (_moveSpeed * dt);
  // x and z are rebuilt each step, while y carries over from the last one and so holds the course
  // of a jump. With the default values and a step of 0.02 s, y runs 0.5, 0.46, 0.42 and so on
  // until the ground resets it.
  _moveDirection = eng::Vec3(step.x, _moveDirection.y, step.z);
  // Tested before the ground check, which would otherwise set y back to 0 on the very step the
  // jump begins.
  if (PlayerJumped()) {
    _moveDirection.y = _jumpSpeed;
    JumpButton->set_active(false);
  } else if (_characterController->is_grounded()) {
    _moveDirection.y = 0.0f;
    JumpButton->set_active(true);
  } else {
    _moveDirection.y -= _gravity * dt;
  }
  _characterController->move(_moveDirection);
}

void CharacterMove::reflect(eng::Reflector<CharacterMove>& r) {
  using C = CharacterMove;
  r.field<&C::_moveSpeed>("_moveSpeed")
      .field<&C::_jumpSpeed>("_jumpSpeed")
      .field<&C::_gravity>("_gravity")
      .field<&C::saveposition>("saveposition")
      .field<&C::_characterController>("_characterController")
      .field<&C::_moveDirection>("_moveDirection")
      .field<&C::moveleft>("moveleft")
      .field<&C::moveright>("moveright")
      .field<&C::speed>("speed")
      .field<&C::horizaontalmove>("horizaontalmove")
      .field<&C::t>("t")
      .field<&C::velocity>("velocity")
      .field<&C::movementSlider>("movementSlider")
      .field<&C::jump>("jump")
      .field<&C::JumpButton>("JumpButton")
      .op<&C::PointerDownLeft>("PointerDownLeft")
      .op<&C::PointerUpLeft>("PointerUpLeft")
      .op<&C::PointerDownright>("PointerDownright")
      .op<&C::PointerUpright>("PointerUpright");
}

// --- CharacterSimpleMove ------------------------------------------------------------

void CharacterSimpleMove::awake() {
  _characterController = get_component<eng::CharacterController>();
  // A missing input service is let pass here; fixed_update() is where it throws.
  if (eng::Input* input = world().service<eng::Input>()) {
    horizontal_ = input->axis_id("Horizontal");
    vertical_ = input->axis_id("Vertical");
  }
}

void CharacterSimpleMove::fixed_update() {
  const eng::Input& input = input_of(*this);
  const eng::Vec3 local(input.axis(horizontal_), 0.0f, input.axis(vertical_));
  // Turned from the object's axes to the world's. No time step is multiplied in here, unlike in
  // CharacterMove, which hands move() a distance.
  const eng::Vec3 move = transform().transform_direction(local) * _moveSpeed;
  IsGrounded = _characterController->simple_move(move);
}

void CharacterSimpleMove::reflect(eng::Reflector<CharacterSimpleMove>& r) {
  r.field<&CharacterSimpleMove::_moveSpeed>("_moveSpeed")
      .field<&CharacterSimpleMove::_characterController>("_characterController")
      .field<&CharacterSimpleMove::IsGrounded>("IsGrounded");
}

// --- RollerBladeScript ----------------------------------------------------------------

void RollerBladeScript::start() {
  animator = get_component<eng::Animator>();
  controller = get_component<eng::CharacterController>();
  eng::TouchControls& tc = input_of(*this).controls();
  horizontal_ = tc.id("Horizontal");
  vertical_ = tc.id("Vertical");
  jump_ = tc.id("Jump");
}

// Steering, pushing and jumping count only on the ground; in the air moveDirection keeps its last
// heading and only gravity changes it. The animator is told the forwardVelocity left by the
// previous frame, since it is fed before the new one is worked out.
void RollerBladeScript::update() {
  const eng::TouchControls& tc = input_of(*this).controls();
  eng::CharacterController& cc = *controller;
  const float dt = delta_time();
  if (cc.is_grounded()) {
    const float h = tc.axis(horizontal_);
    const float v = tc.axis(vertical_);
    animator->set_float(kTurn, h);
    animator->set_float(kSkateForward, v);
    animator->set_float(kForwardVelocity, forwardVelocity);
    animator->set_bool(kBrake, v < 0.0f && tc.button(vertical_));

    const bool pushed = tc.button_down(vertical_);
    // At top speed only a fresh push gets in; below it the held stick keeps adding. With the
    // defaults and the stick at 1, speed 6 coasts to 5.95, and the next frame climbs to 6.95, is
    // clamped to 6 and coasts to 5.95 again. Fully back, a frame takes off 0.005 for the brake and
    // 0.05 for coasting.
    if (pushed || forwardVelocity < speed) {
      if (v > 0.0f) forwardVelocity += v;
      else if (v < 0.0f) forwardVelocity += v * brakeSpeed;
      // The inner max keeps the upper bound from falling below 0 when speed is negative;
      // std::clamp is undefined with its bounds reversed.
      forwardVelocity = std::clamp(forwardVelocity, 0.0f, std::max(speed, 0.0f));
    }
    if (!pushed) forwardVelocity = std::max(forwardVelocity - slowdownSpeed, 0.0f);

    // The heading is taken before the turn, so this frame's rotation shows in the movement from
    // the next grounded frame on.
    moveDirection = transform().forward() * forwardVelocity;
    transform().rotate(eng::Vec3(0.0f, h, 0.0f), eng::Space::Self);
    if (tc.button(jump_)) moveDirection.y = jumpSpeed;
  }
  moveDirection.y -= gravity * dt;
  cc.move(moveDirection * dt);
}

void RollerBladeScript::reflect(eng::Reflector<RollerBladeScript>& r) {
  using R = RollerBladeScript;
  r.field<&R::animator>("animator")
      .field<&R::controller>("controller")
      .field<&R::speed>("speed")
      .field<&R::jumpSpeed>("jumpSpeed")
      .field<&R::gravity>("gravity")
      .field<&R::slowdownSpeed>("slowdownSpeed")
      .field<&R::brakeSpeed>("brakeSpeed")
      .field<&R::forwardVelocity>("forwardVelocity")
      .field<&R::moveDirection>("moveDirection");
}

// --- Jump -----------------------------------------------------------------------------

void Jump::awake() { _rigidbody = get_component<eng::Rigidbody>(); }

void Jump::update() {
  // A key press lasts one frame, and a frame may pass without a physics step, so the press is kept
  // until fixed_update() uses it. Testing the flag first stops a later frame from clearing it.
  if (!_shouldJump) _shouldJump = input_of(*this).key_down(eng::Key::Space);
}

void Jump::fixed_update() {
  if (!_shouldJump) return;
  _rigidbody->add_force(eng::math::kUp * _jumpForce, eng::ForceMode::Force);
  _shouldJump = false;
}

void Jump::reflect(eng::Reflector<Jump>& r) {
  r.field<&Jump::_rigidbody>("_rigidbody").field<&Jump::_jumpForce>("_jumpForce").field<&Jump::_shouldJump>("_shouldJump");
}

}  // namespace game

// The small stand-alone movers some scenes use instead of the third-person
// controller: a rigid-body walker, a side-stepper with a jump button, a
// character-controller walker, a roller-blade skater and a space-bar jump.
#pragma once

#include "engine/anim/animator.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/ui/widgets.hpp"

namespace game {

// Rigid-body walker: walks forward with "Vertical", sideways with
// "Horizontal" only while walking forward, three times as fast with the left
// shift key held; walking backwards is never sped up.
class Player : public eng::Behaviour {
 public:
  eng::Ref<eng::Animator> anim;    // fetched from this object when it starts
  eng::Ref<eng::Rigidbody> rbody;  // likewise
  float inputH = 0.0f;
  float inputV = 0.0f;
  bool run = false;

  void start() override;
  void update() override;
  static void reflect(eng::Reflector<Player>& r);

 private:
  eng::ControlId horizontal_, vertical_;
};

// Side-stepper: the left and right on-screen buttons move it sideways within
// local x -7..7 at the slider's speed; released, it drifts back to where it
// started. The jump button lifts it; the button hides until it lands.
class CharacterMove : public eng::Behaviour {
 public:
  float _moveSpeed = 10.0f;
  float _jumpSpeed = 0.5f;
  float _gravity = 2.0f;
  eng::Vec3 saveposition{0.0f};  // local position when it starts
  eng::Ref<eng::CharacterController> _characterController;  // fetched when it wakes
  eng::Vec3 _moveDirection{0.0f};
  bool moveleft = false;
  bool moveright = false;
  float speed = 300.0f;  // taken from the slider every frame
  float horizaontalmove = 0.0f;
  float t = 0.0f;  // how fast it drifts back to its lane
  eng::Vec3 velocity{0.0f};
  eng::Ref<eng::ui::Slider> movementSlider;
  bool jump = false;
  eng::Ref<eng::GameObject> JumpButton;

  // Press and release of the left and right on-screen buttons.
  void PointerDownLeft() { moveleft = true; }
  void PointerUpLeft() { moveleft = false; }
  void PointerDownright() { moveright = true; }
  void PointerUpright() { moveright = false; }
  bool Jump() const { return jump; }
  void Jump(bool value) { jump = value; }
  // Whether "Jump" went down in this step (grounded or not).
  bool PlayerJumped() const;

  void awake() override;
  void start() override;
  void update() override;
  void fixed_update() override;
  static void reflect(eng::Reflector<CharacterMove>& r);

 private:
  eng::ControlId jump_button_;
};

// Character-controller walker over the engine's own "Horizontal" and
// "Vertical" axes, in the object's facing.
class CharacterSimpleMove : public eng::Behaviour {
 public:
  float _moveSpeed = 10.0f;
  eng::Ref<eng::CharacterController> _characterController;  // fetched when it wakes
  bool IsGrounded = false;

  void awake() override;
  void fixed_update() override;
  static void reflect(eng::Reflector<CharacterSimpleMove>& r);

 private:
  eng::AxisId horizontal_, vertical_;
};

// Roller-blade skater: pushes forward with the stick, coasts down by
// slowdownSpeed a frame, brakes gently with the stick pulled back, turns
// with the stick and jumps while "Jump" is held on the ground.
class RollerBladeScript : public eng::Behaviour {
 public:
  eng::Ref<eng::Animator> animator;                 // fetched when it starts
  eng::Ref<eng::CharacterController> controller;    // likewise
  float speed = 6.0f;  // top forward speed
  float jumpSpeed = 8.0f;
  float gravity = 20.0f;
  float slowdownSpeed = 0.05f;  // coasting loss per frame
  float brakeSpeed = 0.005f;
  float forwardVelocity = 0.0f;
  eng::Vec3 moveDirection{0.0f};

  void start() override;
  void update() override;
  static void reflect(eng::Reflector<RollerBladeScript>& r);

 private:
  eng::ControlId horizontal_, vertical_, jump_;
};

// A space-bar jump: one upward force on the next physics step, however many
// presses came before it.
class Jump : public eng::Behaviour {
 public:
  eng::Ref<eng::Rigidbody> _rigidbody;  // fetched when it wakes
  float _jumpForce = 300.0f;
  bool _shouldJump = false;

  void awake() override;
  void update() override;
  void fixed_update() override;
  static void reflect(eng::Reflector<Jump>& r);
};

}  // namespace game

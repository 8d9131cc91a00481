// Stand-in for the third-person character-controller package on the on-foot
// player: a behaviour manager (while it is disabled the player cannot move),
// a move behaviour over the object's CharacterController, and an orbit camera.
//
// Input comes through the touch-controls layer: the axes "Horizontal" and
// "Vertical" and the buttons "Sprint" and "Jump" (virtual ones when an
// on-screen stick or button registered them, else the engine's own), and the
// camera's "Mouse X" axis. Names are resolved once, when the behaviour starts.
#pragma once

#include "engine/anim/animator.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/view_clearance.hpp"
#include "engine/reflect/reflect.hpp"

namespace eng {

// Switches the player's control on and off (checkpoints and trigger volumes
// enable and disable it).
class ThirdPersonBehaviourManager final : public Behaviour {
 public:
  static void reflect(Reflector<ThirdPersonBehaviourManager>& r);
};

class ThirdPersonOrbitCamera;

// Moves the object's CharacterController relative to the camera's forward and
// turns the character towards where it goes. Speeds are in units of
// `speedScale` metres per second: with the defaults walking is 2 m/s, running
// 4 m/s and sprinting 6 m/s; the levels' 0.11 / 0.7 / 1.5 give 0.44, 2.8 and
// 6 m/s, and all three at 0 hold the player still.
class ThirdPersonMove final : public Behaviour {
 public:
  float walkSpeed = 0.5f;
  float runSpeed = 1.0f;
  float sprintSpeed = 1.5f;
  float speedScale = 4.0f;      // metres per second per unit of speed
  float runThreshold = 0.5f;    // stick deflection from which it runs
  float turnSpeed = 540.0f;     // degrees per second
  float jumpHeight = 1.0f;      // metres
  Ref<Transform> cameraTransform;  // the view moves are relative to (default: the orbit camera)
  // The animator parameters the move feeds on this object's animator: how far
  // ahead (0 standing, 1 full stick), sideways (0: the figure turns to face
  // its way) and whether it runs. Empty: not fed.
  std::string animatorForward = "inputV";
  std::string animatorSide = "inputH";
  std::string animatorRun = "run";

  void start() override;
  void update() override;
  // The speed of the last frame's move, in metres per second (0 standing).
  float current_speed() const { return speed_; }
  static void reflect(Reflector<ThirdPersonMove>& r);

 private:
  CharacterController* cc_ = nullptr;
  ThirdPersonBehaviourManager* manager_ = nullptr;
  Input* input_ = nullptr;
  ControlId horizontal_, vertical_, sprint_, jump_;
  float fall_speed_ = 0.0f;
  float speed_ = 0.0f;
  Animator* animator_ = nullptr;
  int forward_id_ = 0, side_id_ = 0, run_id_ = 0;
};

// Follows the target from `distance` behind and `height` above, turning about
// it with the "Mouse X" axis (a virtual axis on phones); an empty `yawAxis`
// keeps the yaw as set. With `avoidWalls` it stops short of a wall between
// the target and that place (eng::ViewClearance).
class ThirdPersonOrbitCamera final : public Behaviour {
 public:
  Ref<Transform> target;  // default: the object tagged "Player"
  float distance = 4.0f;
  float height = 1.6f;
  float pitch = 15.0f;       // degrees down
  float yaw = 0.0f;          // degrees about y
  float sensitivity = 3.0f;  // degrees per unit of the axis
  std::string yawAxis = "Mouse X";
  bool avoidWalls = true;

  void start() override;
  void late_update() override;
  // Places the camera now (also done every late update).
  void follow();
  const ViewClearance& clearance() const { return clearance_; }
  static void reflect(Reflector<ThirdPersonOrbitCamera>& r);

 private:
  Input* input_ = nullptr;
  ControlId yaw_axis_;
  ViewClearance clearance_;
};

void register_third_person_classes();

}  // namespace eng

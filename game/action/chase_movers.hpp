// What moves the chases' cars and a fight's enemy until the navigation agents
// take over: a driver that steers a car's own drive (the vehicle stand-in)
// round a loop of waypoints, and a walker that goes at its target (on the
// navigation mesh when it has an agent), lunging in and out when it is close.
#pragma once

#include "engine/anim/animator.hpp"
#include "engine/input/input.hpp"
#include "engine/nav/nav.hpp"
#include "engine/reflect/reflect.hpp"

#include <vector>

namespace game {

class VehicleController;

// Steers `vehicle` round `waypoints` (a loop) by writing the throttle and
// steering axes its drive reads. Give the car axes of its own (not the
// player's "Throttle" and "Steer"). A stopped car (held by its drag) keeps
// its place: the drive ignores the axes then.
class ChaseDriver : public eng::Behaviour {
 public:
  eng::Ref<VehicleController> vehicle;            // this object's when empty
  std::vector<eng::Ref<eng::Transform>> waypoints;
  float throttle = 0.7f;      // how hard it drives (0..1)
  float reach = 6.0f;         // metres from a waypoint at which it heads for the next
  float fullLockAngle = 30.0f;  // degrees off course that take full steering

  // The waypoint it heads for.
  int next_waypoint() const { return next_; }

  void start() override;
  void update() override;
  static void reflect(eng::Reflector<ChaseDriver>& r);

 private:
  eng::ControlId throttle_, steer_;
  VehicleController* drive_ = nullptr;
  int next_ = 0;
};

// Walks its object at `target` at `speed`, facing it: over the navigation
// mesh when the object has a NavMeshAgent (give it `updateRotation` false),
// straight over the ground otherwise. Within `reach` it steps back by
// `recoil` and comes in again, so that its blows land one by one; beyond
// `sight` it stands. An animator on it gets the walk blend "x"/"y", and
// "flinch" when one of the player's blows (a `fight`'s hit volume) lands on
// it: give its object a collider for the blows to land on.
class StraightWalker : public eng::Behaviour {
 public:
  eng::Ref<eng::Transform> target;  // the object tagged "Player" when empty
  float speed = 2.0f;    // metres per second
  float reach = 1.0f;    // metres
  float recoil = 1.0f;   // metres
  float sight = 20.0f;   // metres

  void start() override;
  void update() override;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<StraightWalker>& r);

 private:
  void walk_blend(const eng::Vec3& velocity);

  eng::Ref<eng::NavMeshAgent> agent_;
  eng::Ref<eng::Animator> anim_;  // its walk blend ("x" right, "y" ahead) when it has one
  bool backing_ = false;
};

}  // namespace game

// Characters and riders that move by themselves: the waypoint-loop rider
// driven by the speed slider, and the walkers on the navigation mesh (to a
// goal, wandering between targets, to a tapped point, after a followed
// object), with the delayed start that waits for the level's start button.
#pragma once

#include "engine/anim/animator.hpp"
#include "engine/core/random.hpp"
#include "engine/nav/nav.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/ui/widgets.hpp"

#include <vector>

namespace game {

class GameManager;

// The points of a rider's closed loop, in order.
class waypoincontainer : public eng::Behaviour {
 public:
  std::vector<eng::Ref<eng::Transform>> waypoints;
  static void reflect(eng::Reflector<waypoincontainer>& r);
};

// Rides the loop of the object tagged "Waypoint" at the slider's speed,
// turning towards the point it heads for. The level's start button enables it.
class followpath : public eng::Behaviour {
 public:
  float speed = 0.0f;  // copied from the slider every frame
  float rotationspeed = 0.0f;
  int current = 0;  // the waypoint being approached
  eng::Ref<eng::GameObject> waypointcontainer;  // found by its tag when it starts
  eng::Ref<eng::ui::Slider> boatspeed;

  void start() override;
  void update() override;
  static void reflect(eng::Reflector<followpath>& r);

 private:
  // The loop on `waypointcontainer`, looked up again only when that changes.
  eng::Ref<waypoincontainer> loop_;
  eng::Handle loop_from_;
};

// Walks to `goal` once enabled and feeds the walk blend from its velocity.
class NM_MoveToDes : public eng::Behaviour {
 public:
  eng::Ref<eng::Transform> goal;
  eng::Ref<eng::NavMeshAgent> agent;  // fetched from this object when it starts
  eng::Ref<eng::Animator> anim;       // likewise

  void start() override;
  void update() override;
  static void reflect(eng::Reflector<NM_MoveToDes>& r);
};

// Holds this object's patrol and walk-to-goal behaviours until the level's
// start button is pressed.
class startNavmesh : public eng::Behaviour {
 public:
  eng::Ref<GameManager> GM;  // on the object tagged "GameManager"

  // Enables this object's NM_Patrol and NM_MoveToDes, those it has.
  void startNM();

  // Finds the game manager and has the start button call startNM.
  void start() override;
  static void reflect(eng::Reflector<startNavmesh>& r);
};

// Walks to `desti` at `speed` from the start.
class navmesh : public eng::Behaviour {
 public:
  eng::Ref<eng::Transform> desti;
  eng::Ref<eng::NavMeshAgent> _navMeshAgent;  // fetched when it starts
  float speed = 1.0f;

  // Sends the agent to `desti` when one is set.
  void SetDestination();

  void start() override;
  // A figure on the walker gets its walk blend ("x" right, "y" ahead).
  void update() override;
  static void reflect(eng::Reflector<navmesh>& r);

 private:
  eng::Ref<eng::Animator> anim_;
};

// Wanders between `targets`: a new random target whenever the last one is
// (almost) reached, optionally pausing at each.
class NavigateToTarget : public eng::Behaviour {
 public:
  std::vector<eng::Ref<eng::Transform>> targets;
  float testInterval = 1.0f;  // seconds between destination checks
  float elapsedInterval = 0.0f;
  static eng::Random random;  // shared by every wanderer, made once with the default seed
  bool rotationFix = false;   // turn the model itself towards each target
  float pauseAtDestinationDuration = 0.0f;  // 0: no pause
  bool isPaused = false;
  float pauseElapsed = 0.0f;

  void awake() override;
  void start() override;
  void update() override;
  static void reflect(eng::Reflector<NavigateToTarget>& r);

 private:
  void UpdateDestination();
  eng::Ref<eng::NavMeshAgent> agent_;
};

// Tap to move: the primary pointer's press sends the agent to the point of
// the scene under it.
class NavMeshCharacter : public eng::Behaviour {
 public:
  eng::Ref<eng::NavMeshAgent> _navMeshAgent;  // fetched when it wakes

  void awake() override;
  // Also feeds the walk blend of a figure on it ("x" right, "y" ahead).
  void update() override;
  static void reflect(eng::Reflector<NavMeshCharacter>& r);

 private:
  eng::Ref<eng::Animator> anim_;
};

// Follows `Target` wherever it goes.
class SampleNavMesh : public eng::Behaviour {
 public:
  eng::Ref<eng::Transform> Target;
  eng::Ref<eng::NavMeshAgent> Agent;  // fetched when it starts

  void start() override;
  void update() override;
  static void reflect(eng::Reflector<SampleNavMesh>& r);
};

}  // namespace game

// Vehicle props and the volumes that react to the vehicle: the ram bar
// activator of a chase, a door button switched off, a scenery swap, a
// heading indicator, lights switched on by a trigger, a burst tyre's pose
// and a rising lift.
#pragma once

#include "engine/anim/animation.hpp"
#include "engine/physics/physics.hpp"
#include "engine/reflect/reflect.hpp"

#include <string>

namespace game {

// Enables the chase's ram bar (the carchasesystem3 sitting disabled on
// `carenemy`) and hides the target point when the player's vehicle arrives;
// the bar's start switches the chase's objects on and sets it to 0.01.
class lifeactivator : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> carenemy;  // carries the ram bar
  eng::Ref<eng::GameObject> tgpoint;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<lifeactivator>& r);
};

// Switches off the image of a door button when the vehicle drives in.
class doorbtnoff : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> door;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<doorbtnoff>& r);
};

// Half a second after the player (on foot or in the vehicle) arrives, hides
// `env1` and shows `env2` (when set).
class changeenv : public eng::Behaviour {
 public:
  std::string tagname;  // not read
  eng::Ref<eng::GameObject> env1;
  eng::Ref<eng::GameObject> env2;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<changeenv>& r);

 private:
  eng::Routine swap();
};

// A heading indicator: turns about its local z by minus the target's yaw.
class WheelRotation : public eng::Behaviour {
 public:
  eng::Ref<eng::Transform> target;
  void update() override;
  static void reflect(eng::Reflector<WheelRotation>& r);
};

// Lights hidden at the start, switched on with their animation by anything
// entering the volume.
class CarLights : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> lightToActivate;
  eng::Ref<eng::Animation> anim;  // the light's, fetched when it starts
  void start() override;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<CarLights>& r);
};

// Puts a burst tyre in its tilted pose when it starts.
class tyrebrust : public eng::Behaviour {
 public:
  eng::Ref<eng::Transform> car;  // not read
  void start() override;
  static void reflect(eng::Reflector<tyrebrust>& r);
};

// A lift that rises to its upper stop at 2 units a second (it never goes down).
class elevator : public eng::Behaviour {
 public:
  eng::Ref<eng::Transform> uppos;
  eng::Ref<eng::Transform> downpos;  // not read
  void start() override;
  void update() override;
  static void reflect(eng::Reflector<elevator>& r);
};

}  // namespace game

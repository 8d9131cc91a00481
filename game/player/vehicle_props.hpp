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

// What lifeactivator needs of the chase's ram bar: a behaviour registered
// under this class name, sitting disabled on the fleeing car until the
// player's vehicle arrives; enabling it starts the bar (its start switches
// the chase objects on and sets the bar to 0.01). The ram bar itself belongs
// to the car chases (game/action); it is looked up by name so that this
// volume works with whatever class is registered under it.
inline constexpr const char* kRamBarClass = "carchasesystem3";

// Enables the ram bar on `carenemy` and hides the target point when the
// player's vehicle arrives.
class lifeactivator : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> carenemy;  // carries the ram bar
  eng::Ref<eng::GameObject> tgpoint;
  void awake() override;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<lifeactivator>& r);

 private:
  const eng::ClassInfo* ram_bar_ = nullptr;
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

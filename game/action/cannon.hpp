// The fire engine's water cannon: switching between the vehicle's controls
// and the cannon's, turning it with two buttons or a drag, and the shot that
// puts out both fires and wins the level.
#pragma once

#include "engine/input/input.hpp"
#include "engine/reflect/reflect.hpp"
#include "game/activities/outcome.hpp"

namespace game {

// Switches between driving (`vc`) and the cannon mode (`canonactivate`).
class canonactivation : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> canonactivate;  // the cannon's HUD and the objects that run it
  eng::Ref<eng::GameObject> vc;             // the vehicle's driving controls

  void activation();
  void deactivation();
  static void reflect(eng::Reflector<canonactivation>& r);
};

// The cannon's buttons: the fire panel and camera, and a turn either way.
class cannoncontrols : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> gm;  // carries the HUD
  eng::Ref<eng::GameObject> vc;
  eng::Ref<eng::GameObject> water;  // not read
  eng::Ref<eng::GameObject> watercanvas;
  eng::Ref<eng::GameObject> canon;  // its animator turns it ("left", "right")
  eng::Ref<eng::GameObject> cannoncam;

  void canoncanvas();
  void left();
  void right();

  void start() override;
  static void reflect(eng::Reflector<cannoncontrols>& r);
};

// The shot: the jet comes on, the fires go out 3 s later, the jet stops 1 s
// after them and the level is won 2 s after that. One press, one shot: the
// button does nothing while the water runs or after it.
class canonfire : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> water;  // the jet
  eng::Ref<eng::GameObject> fire, fire1;
  eng::Ref<eng::GameObject> gm;  // carries the game manager

  void fired();
  bool shot() const { return shot_.reported(); }
  static void reflect(eng::Reflector<canonfire>& r);

 private:
  eng::Routine watering();
  Outcome shot_;
};

// Turns the cannon with a drag: a finger moving sideways turns the object
// about its vertical axis by the drag in pixels times `speed` (degrees).
class cannonmovement : public eng::Behaviour {
 public:
  eng::Touch touchcan;  // the last touch read
  float speed = 0.0f;   // degrees per pixel of drag

  void update() override;
  static void reflect(eng::Reflector<cannonmovement>& r);
};

}  // namespace game

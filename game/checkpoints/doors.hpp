// Doors, gates and switches on trigger volumes: animator triggers or the
// animator integer "door" on a designer-animated door, door buttons, a
// locked door opened with its key, and a door broken open with a crowbar.
#pragma once

#include "engine/anim/animator.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/ui/ui.hpp"
#include "game/activities/progress_bar.hpp"

#include <string>

namespace game {

class LevelManager;

// A garage door that opens (animator integer "door" 1) while the right kind
// of player is inside: on foot while the level manager says onFoot, in the
// vehicle while it says onRide.
class GarageDoorController : public eng::Behaviour {
 public:
  eng::Ref<eng::Transform> GarageDoor;
  eng::Ref<eng::Animator> anim;  // taken from GarageDoor when it starts
  eng::Ref<LevelManager> LM;     // found through the tag "LevelManager"

  void start() override;
  void on_trigger_enter(eng::Collider& other) override;
  void on_trigger_stay(eng::Collider& other) override;
  void on_trigger_exit(eng::Collider& other) override;
  static void reflect(eng::Reflector<GarageDoorController>& r);

 private:
  bool right_player(const eng::Collider& other);
};

// Opens the door when the player walks in, closes it when he walks out.
class dooropentrig : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> dumdoor;

  void on_trigger_enter(eng::Collider& other) override;
  void on_trigger_exit(eng::Collider& other) override;
  static void reflect(eng::Reflector<dooropentrig>& r);
};

// A two-winged gate that opens for the player on foot or in the car.
class dooropening : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> dummy;
  eng::Ref<eng::GameObject> dummy2;

  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<dooropening>& r);
};

// What doorclose and lockeddoor share: the door, its button and the door
// sound (the sound object is on for 5 s).
class DoorButtonBase : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> doorToOpen;
  eng::Ref<eng::ui::Button> hand;  // the door button
  eng::Ref<eng::GameObject> dooropensound;

 protected:
  void play_door_sound();

 private:
  eng::Routine door_sound();
};

// Offers the door button while the player is inside; the button closes the door.
class doorclose : public DoorButtonBase {
 public:
  void actionbtndoor();

  void on_trigger_enter(eng::Collider& other) override;
  void on_trigger_exit(eng::Collider& other) override;
  static void reflect(eng::Reflector<doorclose>& r);
};

// Offers the shut-door button (controls hidden); the button shuts the door,
// switches this trigger off and gives the controls back.
class doorclosetrig : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> dumdoor;
  eng::Ref<eng::GameObject> btndoor;
  eng::Ref<eng::GameObject> shutdoortrig;  // this trigger's own object
  eng::Ref<eng::AudioSource> audioclip;
  eng::Ref<eng::GameObject> gm;  // carries the HUD manager

  void shudoor();

  void on_trigger_enter(eng::Collider& other) override;
  void on_trigger_exit(eng::Collider& other) override;
  static void reflect(eng::Reflector<doorclosetrig>& r);
};

// A door that offers its button only while the player holds the key; the
// button opens it, uses the key up, reveals the spear of the inventory's
// item chain and completes `ObjectiveName`.
class lockeddoor : public DoorButtonBase {
 public:
  eng::Ref<eng::ui::Button> keypanelbtn;  // the key's inventory button
  eng::Ref<eng::GameObject> key1;         // the key in hand: active while carried
  std::string ObjectiveName;

  void actionbtndoor();

  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<lockeddoor>& r);
};

// A door broken open by tapping the hit button until the bar is full.
class doorbreakcrowbarr : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> dumdoor;
  eng::Ref<eng::GameObject> player;  // carries the player's animator
  eng::Ref<eng::GameObject> gm;      // carries the HUD manager
  eng::Ref<eng::GameObject> chasecarsystem;
  eng::Ref<eng::GameObject> sysobj;
  eng::Ref<eng::GameObject> attackbtn;  // not used
  eng::Ref<eng::ui::Image> Mask;        // the bar

  void smash();
  void stop() {}

  // Whether the door has been broken open.
  bool broken_open() const { return bar_.done(); }

  void start() override;
  void update() override;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<doorbreakcrowbarr>& r);

 private:
  ProgressBar bar_{0.95f};  // the door opens once, the first frame it is past 0.95
};

}  // namespace game
